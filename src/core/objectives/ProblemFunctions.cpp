#include "objectives/ProblemFunctions.h"

#include <algorithm>
#include <array>
#include <cmath>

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

// The evaluation just made, to the observers; vector is the problem vector of
// m + 1 values, or null for an evaluation of objectives alone.
[[gnu::noinline]] void Observe(Workbench& workbench, const double* x, double value,
                               const double* vector) {
  const Problem& problem = workbench.problem;
  EvaluationRecord record;
  record.number = workbench.evaluator.evaluationCount;
  record.point = x;
  record.variableCount = std::clamp(problem.variableCount, 0, kMaxVariables);
  record.value = value;
  if (vector != nullptr) {
    const int m = ConstraintCount(problem);
    record.hasViolation = true;
    record.violation = ConstraintViolation(vector, std::clamp(problem.equalityCount, 0, m), m);
  }
  record.auxiliaryProblem = workbench.monitor.traceMark.auxiliaryProblem;
  record.phase = workbench.monitor.traceMark.phase;
  record.status = workbench.evaluator.status;
  workbench.monitor.NotifyEvaluated(record);
}

}  // namespace

double ConstraintViolation(const double* F, int a, int m) {
  double v = 0.0;
  for (int i = 0; i < a; ++i) v += std::fabs(F[i]);
  for (int j = a; j < m; ++j) v += std::max(0.0, F[j]);
  return v;
}

double SelectedObjectiveValue(Workbench& workbench, const double* x) {
  workbench.monitor.PumpMessages();
  const double value = workbench.evaluator.EvaluateSelectedObjective(x);
  workbench.monitor.CheckBudget(workbench.evaluator.evaluationCount);
  if (workbench.monitor.Observed()) [[unlikely]]
    Observe(workbench, x, value, nullptr);
  return value;
}

double ConvolutionValue(Workbench& workbench, const double* x) {
  workbench.monitor.PumpMessages();
  const int q = ObjectiveCount(workbench.problem);
  // Zeros first: the evaluator writes only as many values as there are active
  // objective slots, and the terms it leaves out count as 0.
  std::array<double, kObjectiveSlots> values{};
  workbench.evaluator.EvaluateObjectives(x, values.data());
  const double value = Convolve(workbench.problem, values.data(), q);
  workbench.monitor.CheckBudget(workbench.evaluator.evaluationCount);
  if (workbench.monitor.Observed()) [[unlikely]]
    Observe(workbench, x, value, nullptr);
  return value;
}

void ProblemVector(Workbench& workbench, const double* x, double* out) {
  workbench.monitor.PumpMessages();
  workbench.evaluator.EvaluateProblemVector(x, out);
  workbench.monitor.CheckBudget(workbench.evaluator.evaluationCount);
  if (workbench.monitor.Observed()) [[unlikely]]
    Observe(workbench, x, out[ConstraintCount(workbench.problem)], out);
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
  workbench.monitor.CheckBudget(workbench.evaluator.evaluationCount);
  if (workbench.monitor.Observed()) [[unlikely]]
    Observe(workbench, x, out[m], out);
}

void FullProblemVector(Workbench& workbench, const double* x, double* out) {
  workbench.monitor.PumpMessages();
  const Problem& problem = workbench.problem;
  const int m = ConstraintCount(problem);
  const int q = ObjectiveCount(problem);
  std::array<double, kMaxConstraints + kObjectiveSlots> values{};
  workbench.evaluator.EvaluateFullVector(x, values.data());
  std::copy_n(values.begin(), m + q, out);
  workbench.monitor.CheckBudget(workbench.evaluator.evaluationCount);
  if (workbench.monitor.Observed()) [[unlikely]] {
    // The observers' value is the convolution; their violation that of the
    // constraints.
    std::array<double, kMaxConstraints + 1> vector{};
    std::copy_n(values.begin(), m, vector.begin());
    vector[m] = Convolve(problem, values.data() + m, q);
    Observe(workbench, x, vector[m], vector.data());
  }
}

int StatusAfterEvaluation(const Workbench& workbench, int status) {
  if (workbench.monitor.stopRequested == 1) return 1;
  if (workbench.evaluator.status != FunctionEvaluator::kOk) return 2;
  return status;
}

}  // namespace karven
