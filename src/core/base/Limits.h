#pragma once

namespace karven {

// The most variables anything in the system takes: a problem (n <= 100), a
// function text (x0 ... x99) and every method.
inline constexpr int kMaxVariables = 100;

}  // namespace karven
