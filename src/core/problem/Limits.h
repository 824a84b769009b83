#pragma once

#include "base/Limits.h"

// Fixed capacities of the problem model. Every store is sized for the largest
// problem (kMaxVariables variables, kMaxConstraints constraints); the counts in
// Problem say how much of each store is in use.
namespace karven {

inline constexpr int kObjectiveSlots = 10;    // objective slots 0 ... 9
inline constexpr int kConstraintSlots = 100;  // equality slots and inequality slots each
inline constexpr int kSlotTextSize = 100;     // text or library path, NUL-terminated (99 chars)
inline constexpr int kMaxTextLength = kSlotTextSize - 1;
inline constexpr int kFunctionConstantCount = 201;

}  // namespace karven
