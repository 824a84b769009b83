/*
 * Evaluates the selected objective, updates the status, and counts the call before reporting, so
 * the first report shows 1.
 */
#include "objectives/UCMObjective.h"

#include "objectives/ProblemFunctions.h"
#include "workbench/Workbench.h"

namespace karven {

double UCMObjective::Evaluate(const double* x) {
  const double value = SelectedObjectiveValue(workbench_, x);
  status = StatusAfterEvaluation(workbench_, status);
  ++evaluationCount;
  workbench_.monitor.ReportProgress(value, evaluationCount);
  return value;
}

}  // namespace karven
