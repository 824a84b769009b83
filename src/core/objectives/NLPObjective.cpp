#include "objectives/NLPObjective.h"

#include <algorithm>

#include "objectives/ProblemFunctions.h"
#include "workbench/Workbench.h"

namespace karven {

void NLPObjective::FillVector(const double* x, double* out) { ProblemVector(workbench_, x, out); }

void NLPObjective::EvaluateVector(const double* x, double* out) {
  FillVector(x, out);
  status = StatusAfterEvaluation(workbench_, status);
  ++evaluationCount;
  const int shown = objectiveIndex >= 0
                        ? objectiveIndex
                        : std::clamp(workbench_.problem.constraintCount, 0, kMaxConstraints);
  workbench_.monitor.ReportProgress(out[shown], evaluationCount);
}

}  // namespace karven
