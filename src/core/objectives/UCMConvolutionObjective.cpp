/*
 * Evaluates the weighted sum of the objectives, then updates its own status from the stop flag and
 * evaluator.
 */
#include "objectives/UCMConvolutionObjective.h"

#include "objectives/ProblemFunctions.h"
#include "workbench/Workbench.h"

namespace karven {

double UCMConvolutionObjective::Evaluate(const double* x) {
  const double value = ConvolutionValue(workbench_, x);
  status = StatusAfterEvaluation(workbench_, status);
  return value;
}

}  // namespace karven
