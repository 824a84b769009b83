/*
 * Overrides the three virtual methods through which NLPObjective fills its vector, putting the
 * weighted objectives at index m, while the inherited evaluation methods still do the bookkeeping.
 */
#include "objectives/NLPConvolutionObjective.h"

#include "objectives/ProblemFunctions.h"
#include "workbench/Workbench.h"

namespace karven {

void NLPConvolutionObjective::FillVector(const double* x, double* out) {
  ConvolutionProblemVector(workbench_, x, out);
}

bool NLPConvolutionObjective::FillVectorGradient(const double* x, double* out, double* jacobian) {
  return ConvolutionProblemVectorGradient(workbench_, x, out, jacobian);
}

bool NLPConvolutionObjective::HasVectorGradient() const {
  return workbench_.evaluator.HasFullVectorGradient();
}

}  // namespace karven
