/*
 * Gives the problem model its starting constants and resets it for a new document, emptying the
 * slots in place so that the same Problem object serves one document after another.
 */
#include "problem/Problem.h"

namespace karven {

namespace {
constexpr int kNewVariableCount = 3;
constexpr double kNewAccuracy = 0.01;
constexpr double kNewBound = 12.0;
}  // namespace

Problem::Problem() { functionConstants.fill(1.0); }

void Problem::New() {
  variableCount = kNewVariableCount;
  accuracy = kNewAccuracy;
  equalityCount = 0;
  constraintCount = 0;
  selectedObjective = 0;
  // Only the first three bounds are written; later entries keep their values.
  for (int i = 0; i < kNewVariableCount; ++i) {
    lowerBounds[i] = -kNewBound;
    upperBounds[i] = kNewBound;
  }
  for (FunctionSlot& slot : objectives) slot.Empty();  // active flags stay
  for (FunctionSlot& slot : inequalities) {
    slot.Empty();
    slot.active = 0;
  }
  for (FunctionSlot& slot : equalities) {
    slot.Empty();
    slot.active = 0;
  }
  functionConstants.fill(1.0);
}

}  // namespace karven
