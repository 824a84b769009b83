/*
 * Computes the selected objective at one point and turns the outcome into text for the user. The
 * slot index is checked first, then the point is copied into a zero-filled buffer, and the slot's
 * kind decides whether the interpreter or the library function gets it. Failures return early with
 * their own status and text, so ValueText is reached by successful values alone.
 */
#include "forms/FunctionCalculator.h"

#include <array>

#include "base/NumberText.h"
#include "eval/Interpreter.h"
#include "problem/Problem.h"

namespace karven {

std::string FunctionCalculator::ValueText(double value) {
  return FormatDouble("Function value = %12.6lg", value);
}

FunctionCalculator::Result FunctionCalculator::Evaluate(Problem& problem,
                                                        std::span<const double> x) {
  Result result;
  const int selected = problem.selectedObjective;
  if (selected < 0 || selected >= kObjectiveSlots) {
    result.status = kNoSuchSlot;
    result.text = "The selected objective " + std::to_string(selected) +
                  " is not one of the objective slots 0 ... 9.";
    return result;
  }
  // A library's func reads as many values as the problem has variables; it
  // gets a full-size point so that a short x is never read past its end.
  const int n = problem.variableCount < 0               ? 0
                : problem.variableCount > kMaxVariables ? kMaxVariables
                                                        : problem.variableCount;
  std::array<double, kMaxVariables> point{};
  // With 3 variables and an x of 2 values, the third stays 0; values beyond n are ignored.
  for (int i = 0; i < n && i < static_cast<int>(x.size()); ++i) point[i] = x[i];

  FunctionSlot& slot = problem.objectives[selected];
  if (slot.kind == SlotKind::Text) {
    for (int i = 0; i < n; ++i) slot.interpreter.SetVariable(i, point[i]);
    result.value = slot.interpreter.Evaluate();
    // The error code is read after Evaluate, since it tells whether that call worked. result.value
    // is already set here, so a caller must look at status before using it.
    if (slot.interpreter.ErrorCode() != Interpreter::kNoError) {
      result.status = kInterpreterError;
      result.errorCode = slot.interpreter.ErrorCode();
      result.text = slot.interpreter.ErrorText();
      return result;
    }
  } else if (slot.function != nullptr) {
    result.value = slot.function(point.data());
  } else {
    result.status = kUndefined;
    result.text = "Function is undefined";
    return result;
  }
  result.text = ValueText(result.value);
  return result;
}

}  // namespace karven
