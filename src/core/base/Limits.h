#pragma once

namespace karven {

// The most variables anything in the system takes: a problem (n <= 100), a
// function text (x0 ... x99) and every method.
inline constexpr int kMaxVariables = 100;

// The most constraints a problem or a constrained method takes (m = equalities
// + inequalities <= 100), and the length of the problem vector F: the m
// constraint values, then the objective.
inline constexpr int kMaxConstraints = 100;
inline constexpr int kResultVectorSize = kMaxConstraints + 1;

}  // namespace karven
