/*
 * Carries each evaluation from a run to the workbench's evaluator and back, with the monitor's
 * duties around it. Each entry point pumps messages, evaluates, checks the budget against the
 * evaluator's count and, if someone observes, builds a record. The variants differ in what they
 * ask the evaluator for and in whether the objectives are reduced to one weighted sum. Errors are
 * not returned: they stay in the shared evaluator's status, which StatusAfterEvaluation turns into
 * the caller's own.
 */
#include "objectives/ProblemFunctions.h"

#include <algorithm>
#include <array>

#include "nlp/PenaltyMethod.h"
#include "problem/Limits.h"
#include "workbench/Workbench.h"

namespace karven {

namespace {

// The clamped counts bound the loops and copies below, whose arrays are sized by the same limits.
int ObjectiveCount(const Problem& problem) {
  return std::clamp(problem.objectiveCount, 0, kObjectiveSlots);
}

int ConstraintCount(const Problem& problem) {
  return std::clamp(problem.constraintCount, 0, kMaxConstraints);
}

// Sum of w_k * values[k] for k < q, in increasing k.
double Convolve(const Problem& problem, const double* values, int q) {
  // Weights 0.5 and 2 on values 4 and 3 give 2 + 6 = 8; q = 0 gives 0.
  double sum = 0.0;
  for (int k = 0; k < q; ++k) sum += problem.convolutionMultipliers[k] * values[k];
  return sum;
}

// The evaluation just made, to the observers; vector is the problem vector of
// m + 1 values, or null for an evaluation of objectives alone.
[[gnu::noinline]] void Observe(Workbench& workbench, const double* x, double value,
                               const double* vector) {
  // Reads the number and status from the shared evaluator, so it must run before another
  // evaluation replaces them.
  const Problem& problem = workbench.problem;
  EvaluationRecord record;
  record.number = workbench.evaluator.evaluationCount;
  record.point = x;
  record.variableCount = std::clamp(problem.variableCount, 0, kMaxVariables);
  record.value = value;
  if (vector != nullptr) {
    const int m = ConstraintCount(problem);
    record.hasViolation = true;
    // The equality count is held to at most m, so that the violation never takes the objective at
    // index m for a constraint.
    record.violation = ConstraintViolation(vector, std::clamp(problem.equalityCount, 0, m), m);
  }
  record.auxiliaryProblem = workbench.monitor.traceMark.auxiliaryProblem;
  record.phase = workbench.monitor.traceMark.phase;
  record.status = workbench.evaluator.status;
  workbench.monitor.NotifyEvaluated(record);
}

}  // namespace

// The measure of the constrained methods, which know it without the problem.
double ConstraintViolation(const double* F, int a, int m) {
  return PenaltyMethod::Violation(F, a, m);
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
  // A local buffer is needed because the full vector has m + q values while out has room for m +
  // 1: with m = 3 and q = 2, five are evaluated and four handed back.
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
  // A slot of the groups that is not active leaves its place 0.
  std::fill_n(out, m + q, 0.0);
  workbench.evaluator.EvaluateFullVector(x, out);
  workbench.monitor.CheckBudget(workbench.evaluator.evaluationCount);
  if (workbench.monitor.Observed()) [[unlikely]] {
    // The observers' value is the convolution; their violation that of the
    // constraints.
    std::array<double, kMaxConstraints + 1> vector{};
    std::copy_n(out, m, vector.begin());
    // Built in a copy, since out must keep the separate objectives for the caller.
    vector[m] = Convolve(problem, out + m, q);
    Observe(workbench, x, vector[m], vector.data());
  }
}

bool ProblemVectorGradient(Workbench& workbench, const double* x, double* out, double* jacobian) {
  workbench.monitor.PumpMessages();
  workbench.evaluator.EvaluateProblemVectorGradient(x, out, jacobian);
  workbench.monitor.CheckBudget(workbench.evaluator.evaluationCount);
  if (workbench.monitor.Observed()) [[unlikely]]
    Observe(workbench, x, out[ConstraintCount(workbench.problem)], out);
  // Read after the evaluation; false tells the caller not to use the jacobian.
  return workbench.evaluator.gradientDefined;
}

bool ConvolutionProblemVectorGradient(Workbench& workbench, const double* x, double* out,
                                      double* jacobian) {
  workbench.monitor.PumpMessages();
  const Problem& problem = workbench.problem;
  const int n = std::clamp(problem.variableCount, 0, kMaxVariables);
  const int m = ConstraintCount(problem);
  const int q = ObjectiveCount(problem);
  // Zeros first, as in ConvolutionProblemVector: a missing objective adds 0.
  std::array<double, kMaxConstraints + kObjectiveSlots> values{};
  // Sized for the limits but packed by the actual n: row r starts at r * n, not at r *
  // kMaxVariables.
  std::array<double, (kMaxConstraints + kObjectiveSlots) * kMaxVariables> rows{};
  workbench.evaluator.EvaluateFullVectorGradient(x, values.data(), rows.data());
  std::copy_n(values.begin(), m, out);
  // The constraint rows come first and have the same layout in both arrays, so one block copy
  // moves them.
  std::copy_n(rows.begin(), m * n, jacobian);
  out[m] = Convolve(problem, values.data() + m, q);
  for (int k = 0; k < n; ++k) {
    double sum = 0.0;
    // The gradient of a weighted sum is the weighted sum of the gradients. With m = 1, n = 2, q =
    // 2 and k = 1, it reads rows[3] and rows[5] and fills jacobian[3].
    for (int j = 0; j < q; ++j) sum += problem.convolutionMultipliers[j] * rows[(m + j) * n + k];
    jacobian[m * n + k] = sum;
  }
  workbench.monitor.CheckBudget(workbench.evaluator.evaluationCount);
  if (workbench.monitor.Observed()) [[unlikely]]
    Observe(workbench, x, out[m], out);
  return workbench.evaluator.gradientDefined;
}

int StatusAfterEvaluation(const Workbench& workbench, int status) {
  // Tested first so that a stop wins when the same evaluation also failed.
  if (workbench.monitor.stopRequested == 1) return 1;
  if (workbench.evaluator.status != FunctionEvaluator::kOk) return 2;
  return status;
}

}  // namespace karven
