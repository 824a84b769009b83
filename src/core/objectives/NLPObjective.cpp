/*
 * Runs each evaluation as a virtual fill followed by AfterEvaluation, in that order because the
 * second reads the evaluator's status and the value that the fill has just left.
 */
#include "objectives/NLPObjective.h"

#include <algorithm>

#include "objectives/ProblemFunctions.h"
#include "workbench/Workbench.h"

namespace karven {

void NLPObjective::FillVector(const double* x, double* out) { ProblemVector(workbench_, x, out); }

bool NLPObjective::FillVectorGradient(const double* x, double* out, double* jacobian) {
  return ProblemVectorGradient(workbench_, x, out, jacobian);
}

bool NLPObjective::HasVectorGradient() const {
  return workbench_.evaluator.HasProblemVectorGradient();
}

void NLPObjective::AfterEvaluation(const double* out) {
  // The old status is passed in, so a later good evaluation does not clear an earlier error.
  status = StatusAfterEvaluation(workbench_, status);
  ++evaluationCount;
  const int shown = objectiveIndex >= 0
                        ? objectiveIndex
                        : std::clamp(workbench_.problem.constraintCount, 0, kMaxConstraints);
  workbench_.monitor.ReportProgress(out[shown], evaluationCount);
}

void NLPObjective::EvaluateVector(const double* x, double* out) {
  FillVector(x, out);
  AfterEvaluation(out);
}

bool NLPObjective::EvaluateVectorGradient(const double* x, double* out, double* jacobian) {
  // Kept until the bookkeeping is done, so an evaluation without derivatives is counted too.
  const bool held = FillVectorGradient(x, out, jacobian);
  AfterEvaluation(out);
  return held;
}

}  // namespace karven
