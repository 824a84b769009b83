#pragma once

// The texts of the interpreter's sections of karven-bench ("Interpreter",
// "Gradients"): each function as the interpreter, muparser and native C++
// have it.

#include <span>

namespace karven::bench {

using NativeFunction = double (*)(const double* x);

// One text of the benchmark, as each side has it. The muparser expression is
// the interpreter's text after its "=", with sqr defined as a callback
// (Sqr); the native one is the same expression with x[k] for xk, compiled
// with the benchmark.
struct Text {
  const char* name;
  const char* text;
  const char* muparser;
  NativeFunction native;
  const char* nativeText;
  double base[6];  // the point that the walk of points circles around
  // How the text differs from the function's usual form, or nullptr.
  const char* note = nullptr;
  // Why the text is measured outside the targets; nullptr for a text of the table.
  const char* outside = nullptr;
};

// The texts, in the order of the tables.
std::span<const Text> InterpreterTexts();

}  // namespace karven::bench
