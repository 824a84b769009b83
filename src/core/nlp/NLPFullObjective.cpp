/*
 * Replaces only the filling step, handing the workbench to FullProblemVector.
 */
#include "nlp/NLPFullObjective.h"

#include "objectives/ProblemFunctions.h"

namespace karven {

void NLPFullObjective::FillVector(const double* x, double* out) {
  FullProblemVector(workbench_, x, out);
}

}  // namespace karven
