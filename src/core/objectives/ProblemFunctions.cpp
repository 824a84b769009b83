#include "objectives/ProblemFunctions.h"

#include <algorithm>
#include <array>

#include "problem/Limits.h"
#include "workbench/Workbench.h"

namespace karven {

namespace {

int ObjectiveCount(const Problem& problem) {
  return std::clamp(problem.objectiveCount, 0, kObjectiveSlots);
}

int ConstraintCount(const Problem& problem) {
  return std::clamp(problem.constraintCount, 0, kMaxConstraints);
}

// Sum of w_k * values[k] for k < q, in increasing k.
double Convolve(const Problem& problem, const double* values, int q) {
  double sum = 0.0;
  for (int k = 0; k < q; ++k) sum += problem.convolutionMultipliers[k] * values[k];
  return sum;
}

}  // namespace

double SelectedObjectiveValue(Workbench& workbench, const double* x) {
  workbench.monitor.PumpMessages();
  return workbench.evaluator.EvaluateSelectedObjective(x);
}

double ConvolutionValue(Workbench& workbench, const double* x) {
  workbench.monitor.PumpMessages();
  const int q = ObjectiveCount(workbench.problem);
  // Zeros first: the evaluator writes only as many values as there are active
  // objective slots, and the terms it leaves out count as 0.
  std::array<double, kObjectiveSlots> values{};
  workbench.evaluator.EvaluateObjectives(x, values.data());
  return Convolve(workbench.problem, values.data(), q);
}

void ProblemVector(Workbench& workbench, const double* x, double* out) {
  workbench.monitor.PumpMessages();
  workbench.evaluator.EvaluateProblemVector(x, out);
}

void ConvolutionProblemVector(Workbench& workbench, const double* x, double* out) {
  workbench.monitor.PumpMessages();
  const Problem& problem = workbench.problem;
  const int m = ConstraintCount(problem);
  const int q = ObjectiveCount(problem);
  std::array<double, kMaxConstraints + kObjectiveSlots> values{};
  workbench.evaluator.EvaluateFullVector(x, values.data());
  std::copy_n(values.begin(), m, out);
  out[m] = Convolve(problem, values.data() + m, q);
}

int StatusAfterEvaluation(const Workbench& workbench, int status) {
  if (workbench.monitor.stopRequested == 1) return 1;
  if (workbench.evaluator.status != FunctionEvaluator::kOk) return 2;
  return status;
}

}  // namespace karven
