/*
 * Fills the problem vector through an overridable step, then updates the status, the count and the
 * progress display.
 */
#include "nlp/NLPObjective.h"

#include "objectives/ProblemFunctions.h"
#include "workbench/Workbench.h"

namespace karven {

void NLPObjective::FillVector(const double* x, double* out) { ProblemVector(workbench_, x, out); }

void NLPObjective::EvaluateVector(const double* x, double* out) {
  FillVector(x, out);
  status = StatusAfterEvaluation(workbench_, status);
  ++evaluationCount;
  // Reads out at objectiveIndex, which must therefore be set before the first evaluation.
  workbench_.monitor.ReportProgress(out[objectiveIndex], evaluationCount);
}

}  // namespace karven
