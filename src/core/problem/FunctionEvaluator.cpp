#include "problem/FunctionEvaluator.h"

#include <algorithm>

#include "problem/Problem.h"

namespace karven {

namespace {
// Counts held by the problem are clamped to what its stores hold, so that a
// count set out of range by an editor can never make a walk leave its array.
int Clamp(int value, int high) { return std::clamp(value, 0, high); }
}  // namespace

double FunctionEvaluator::EvaluateSlot(FunctionSlot& slot, const double* x) {
  const int n = Clamp(problem_.variableCount, kMaxVariables);
  if (slot.kind == SlotKind::Text) {
    for (int k = 0; k < n; ++k) slot.interpreter.SetVariable(k, x[k]);
    const double value = slot.interpreter.Evaluate();
    if (slot.interpreter.ErrorCode() != Interpreter::kNoError) status = kInterpreterError;
    return value;
  }
  if (slot.function != nullptr) {
    std::copy_n(x, n, scratch_);
    return slot.function(scratch_);
  }
  if (slot.kind == SlotKind::Callback) {
    bool failed = false;
    const double value = slot.callback->Evaluate(x, n, &failed);
    if (failed) status = kInterpreterError;
    return value;
  }
  status = kUndefinedFunction;
  return 0.0;
}

template <typename Slots>
void FunctionEvaluator::EvaluateGroup(Slots& slots, int count, const double* x, double* values) {
  int written = 0;
  for (FunctionSlot& slot : slots) {
    if (written >= count) break;
    if (slot.active == 0) continue;
    values[written++] = EvaluateSlot(slot, x);
  }
}

double FunctionEvaluator::EvaluateSelectedObjective(const double* x) {
  ++evaluationCount;
  status = kOk;
  const int k = problem_.selectedObjective;
  if (k < 0 || k >= kObjectiveSlots) {
    status = kUndefinedFunction;
    return 0.0;
  }
  return EvaluateSlot(problem_.objectives[k], x);
}

int FunctionEvaluator::EvaluateConstraintGroups(const double* x, double* values) {
  const int m = Clamp(problem_.constraintCount, kMaxConstraints);
  const int a = Clamp(problem_.equalityCount, m);
  EvaluateGroup(problem_.equalities, a, x, values);
  EvaluateGroup(problem_.inequalities, m - a, x, values + a);
  return m;
}

void FunctionEvaluator::EvaluateProblemVector(const double* x, double* values) {
  ++evaluationCount;
  status = kOk;
  const int m = EvaluateConstraintGroups(x, values);
  const int k = problem_.selectedObjective;
  if (k < 0 || k >= kObjectiveSlots) {
    values[m] = 0.0;
    status = kUndefinedFunction;
  } else {
    values[m] = EvaluateSlot(problem_.objectives[k], x);
  }
}

void FunctionEvaluator::EvaluateConstraints(const double* x, double* values) {
  ++evaluationCount;
  status = kOk;
  EvaluateConstraintGroups(x, values);
}

void FunctionEvaluator::EvaluateFullVector(const double* x, double* values) {
  ++evaluationCount;
  status = kOk;
  const int m = EvaluateConstraintGroups(x, values);
  EvaluateGroup(problem_.objectives, Clamp(problem_.objectiveCount, kObjectiveSlots), x,
                values + m);
}

void FunctionEvaluator::EvaluateObjectives(const double* x, double* values) {
  ++evaluationCount;
  status = kOk;
  EvaluateGroup(problem_.objectives, Clamp(problem_.objectiveCount, kObjectiveSlots), x, values);
}

}  // namespace karven
