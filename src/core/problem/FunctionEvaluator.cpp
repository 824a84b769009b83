/*
 * Turns the problem's function slots into numbers at a point x: single values, packed vectors of
 * constraints and objectives, and the same with gradient rows. The public vector operations count
 * the evaluation, reset status, then walk the slot groups, and every slot ends in EvaluateSlot or
 * EvaluateSlotGradient, which touch status only on failure. The gradient operations also start
 * gradientDefined at true and let any slot clear it. Status, counters and the scratch copy of x
 * are shared by all calls, so a caller reads status before the next operation.
 */
#include "problem/FunctionEvaluator.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "problem/Problem.h"

namespace karven {

namespace {
// Counts held by the problem are clamped to what its stores hold, so that a
// count set out of range by an editor can never make a walk leave its array.
int Clamp(int value, int high) { return std::clamp(value, 0, high); }
}  // namespace

// The kind is tested before the function pointer because a Text slot may still hold a loaded
// library: FunctionSlot::AssignText leaves function set. With the tests swapped, such a slot would
// run the old library instead of its text. A Callback slot reaches its own branch because
// assigning a callback clears function.
double FunctionEvaluator::EvaluateSlot(FunctionSlot& slot, const double* x) {
  const int n = Clamp(problem_.variableCount, kMaxVariables);
  if (slot.kind == SlotKind::Text) {
    for (int k = 0; k < n; ++k) slot.interpreter.SetVariable(k, x[k]);
    const double value = slot.interpreter.Evaluate();
    if (slot.interpreter.ErrorCode() != Interpreter::kNoError) status = kInterpreterError;
    return value;
  }
  if (slot.function != nullptr) {
    // Only the first n entries are refreshed; later ones keep what an earlier call left there.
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
  // Clamping a to m rather than to the store size keeps m - a from going negative: constraintCount
  // 5 with equalityCount 8 gives a = 5 and no inequalities.
  const int a = Clamp(problem_.equalityCount, m);
  EvaluateGroup(problem_.equalities, a, x, values);
  EvaluateGroup(problem_.inequalities, m - a, x, values + a);
  return m;
}

void FunctionEvaluator::EvaluateProblemVector(const double* x, double* values) {
  ++evaluationCount;
  status = kOk;
  // The objective is evaluated after the constraints, so when both fail its status is the one that
  // remains.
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
  // The objectives follow the m constraints directly, so the first active one lands in values[m].
  EvaluateGroup(problem_.objectives, Clamp(problem_.objectiveCount, kObjectiveSlots), x,
                values + m);
}

void FunctionEvaluator::EvaluateObjectives(const double* x, double* values) {
  ++evaluationCount;
  status = kOk;
  EvaluateGroup(problem_.objectives, Clamp(problem_.objectiveCount, kObjectiveSlots), x, values);
}

int FunctionEvaluator::VariableCount() const {
  return Clamp(problem_.variableCount, kMaxVariables);
}

double FunctionEvaluator::EvaluateSlotGradient(FunctionSlot& slot, const double* x,
                                               double* gradient, bool* defined) {
  const int n = VariableCount();
  if (slot.kind == SlotKind::Text) {
    Interpreter& in = slot.interpreter;
    for (int k = 0; k < n; ++k) in.SetVariable(k, x[k]);
    // The interpreter writes into a full-size buffer because its declared variable count may
    // differ from n, while the caller's row has room for just n doubles.
    double full[kMaxVariables];
    const double value = in.EvaluateWithGradient(full);
    if (in.ErrorCode() != Interpreter::kNoError) status = kInterpreterError;
    const int declared = in.DeclaredCount();
    // A variable the text does not declare cannot affect it, so its derivative is 0: with n = 3
    // and 2 declared, gradient[2] is 0.0.
    for (int k = 0; k < n; ++k) gradient[k] = k < declared ? full[k] : 0.0;
    // The flag is only ever cleared here, never set, so one failing slot marks a whole vector; the
    // caller must set it to true beforehand.
    if (!in.GradientDefined()) *defined = false;
    return value;
  }
  if (slot.function != nullptr && slot.gradient != nullptr) {
    std::copy_n(x, n, scratch_);
    // The library's gradient entry returns the value as well, so func is not called a second time.
    const double value = slot.gradient(scratch_, gradient);
    for (int k = 0; k < n; ++k) {
      if (!std::isfinite(gradient[k])) *defined = false;
    }
    return value;
  }
  // Without a gradient the row is filled with NaN, which cannot be mistaken for a real derivative,
  // and the plain evaluation still supplies the value and any failure status.
  std::fill_n(gradient, n, std::numeric_limits<double>::quiet_NaN());
  *defined = false;
  return EvaluateSlot(slot, x);
}

template <typename Slots>
void FunctionEvaluator::EvaluateGroupGradient(Slots& slots, int count, const double* x,
                                              double* values, double* gradients, bool* defined) {
  const int n = VariableCount();
  int written = 0;
  for (FunctionSlot& slot : slots) {
    if (written >= count) break;
    if (slot.active == 0) continue;
    // Rows are indexed by values written, not by slot number, so row and value stay paired when
    // inactive slots are skipped. With n = 3 the second value's row starts at gradients + 3.
    values[written] = EvaluateSlotGradient(slot, x, gradients + written * n, defined);
    ++written;
  }
}

template <typename Slots>
bool FunctionEvaluator::GroupHasGradient(const Slots& slots, int count) {
  int seen = 0;
  for (const FunctionSlot& slot : slots) {
    if (seen >= count) break;
    if (slot.active == 0) continue;
    if (!slot.HasGradient()) return false;
    ++seen;
  }
  return true;
}

// Callers must not count the evaluation or reset status themselves, and must add their objectives
// after this call, since it clears both status and gradientDefined.
int FunctionEvaluator::BeginVectorGradient(const double* x, double* values, double* gradients) {
  ++evaluationCount;
  status = kOk;
  gradientDefined = true;
  const int n = VariableCount();
  const int m = Clamp(problem_.constraintCount, kMaxConstraints);
  const int a = Clamp(problem_.equalityCount, m);
  EvaluateGroupGradient(problem_.equalities, a, x, values, gradients, &gradientDefined);
  // Inequality rows follow the a equality rows: with a = 2 and n = 3 they start at gradients + 6.
  EvaluateGroupGradient(problem_.inequalities, m - a, x, values + a, gradients + a * n,
                        &gradientDefined);
  return m;
}

bool FunctionEvaluator::HasSelectedObjectiveGradient() const {
  const int k = problem_.selectedObjective;
  return k >= 0 && k < kObjectiveSlots && problem_.objectives[k].HasGradient();
}

bool FunctionEvaluator::HasProblemVectorGradient() const {
  const int m = Clamp(problem_.constraintCount, kMaxConstraints);
  const int a = Clamp(problem_.equalityCount, m);
  return HasSelectedObjectiveGradient() && GroupHasGradient(problem_.equalities, a) &&
         GroupHasGradient(problem_.inequalities, m - a);
}

double FunctionEvaluator::EvaluateSelectedObjectiveGradient(const double* x, double* gradient) {
  ++evaluationCount;
  status = kOk;
  gradientDefined = true;
  const int k = problem_.selectedObjective;
  double value = 0.0;
  if (k < 0 || k >= kObjectiveSlots) {
    status = kUndefinedFunction;
    // An out-of-range selection still fills the gradient, so the caller never reads stale numbers
    // from it.
    std::fill_n(gradient, VariableCount(), std::numeric_limits<double>::quiet_NaN());
    gradientDefined = false;
  } else {
    value = EvaluateSlotGradient(problem_.objectives[k], x, gradient, &gradientDefined);
  }
  if (gradientDefined) ++gradientEvaluationCount;
  return value;
}

void FunctionEvaluator::EvaluateProblemVectorGradient(const double* x, double* values,
                                                      double* gradients) {
  const int n = VariableCount();
  const int m = BeginVectorGradient(x, values, gradients);
  const int k = problem_.selectedObjective;
  if (k < 0 || k >= kObjectiveSlots) {
    values[m] = 0.0;
    status = kUndefinedFunction;
    // The objective's row comes after m constraint rows: for m = 4 and n = 3 it is entries 12 to
    // 14.
    std::fill_n(gradients + m * n, n, std::numeric_limits<double>::quiet_NaN());
    gradientDefined = false;
  } else {
    values[m] =
        EvaluateSlotGradient(problem_.objectives[k], x, gradients + m * n, &gradientDefined);
  }
  if (gradientDefined) ++gradientEvaluationCount;
}

bool FunctionEvaluator::HasFullVectorGradient() const {
  const int m = Clamp(problem_.constraintCount, kMaxConstraints);
  const int a = Clamp(problem_.equalityCount, m);
  return GroupHasGradient(problem_.equalities, a) &&
         GroupHasGradient(problem_.inequalities, m - a) &&
         GroupHasGradient(problem_.objectives, Clamp(problem_.objectiveCount, kObjectiveSlots));
}

void FunctionEvaluator::EvaluateFullVectorGradient(const double* x, double* values,
                                                   double* gradients) {
  const int n = VariableCount();
  const int m = BeginVectorGradient(x, values, gradients);
  EvaluateGroupGradient(problem_.objectives, Clamp(problem_.objectiveCount, kObjectiveSlots), x,
                        values + m, gradients + m * n, &gradientDefined);
  // Counted only after the last group, because any slot up to there can still clear the flag.
  if (gradientDefined) ++gradientEvaluationCount;
}

}  // namespace karven
