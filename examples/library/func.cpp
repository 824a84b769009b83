// An example function library for KARVEN: the extended Rosenbrock function of
// three variables,
//   f(x) = sum_{i=0}^{1} 100 (x_{i+1} - x_i^2)^2 + (1 - x_i)^2,
// with its minimum 0 at (1, 1, 1). The workbench hands func a pointer to the n
// doubles of the point and does not pass n, so a library knows its own number
// of variables: this one reads x[0], x[1] and x[2] (n = 3, the size of a new
// problem).
//
// It also exports func_grad, the value with its gradient, which the
// workbench uses where it wants the gradient; a library without func_grad
// gets its gradient from differences of func.
//
// Build it on its own:
//   cmake -S examples/library -B build-func && cmake --build build-func
// and attach build-func/libkarvenexample.so to a function slot by its full path.

#define KARVEN_EXPORT __attribute__((visibility("default")))

namespace {
constexpr int kVariables = 3;
}

extern "C" KARVEN_EXPORT double func(double* x) {
  double sum = 0.0;
  for (int i = 0; i + 1 < kVariables; ++i) {
    const double valley = x[i + 1] - x[i] * x[i];
    const double slope = 1.0 - x[i];
    sum += 100.0 * valley * valley + slope * slope;
  }
  return sum;
}

// The value at x, with the n partial derivatives written to g:
//   df/dx_i = -400 x_i (x_{i+1} - x_i^2) - 2 (1 - x_i) + 200 (x_i - x_{i-1}^2),
// each term where its index exists.
extern "C" KARVEN_EXPORT double func_grad(double* x, double* g) {
  double sum = 0.0;
  for (int i = 0; i < kVariables; ++i) g[i] = 0.0;
  for (int i = 0; i + 1 < kVariables; ++i) {
    const double valley = x[i + 1] - x[i] * x[i];
    const double slope = 1.0 - x[i];
    sum += 100.0 * valley * valley + slope * slope;
    g[i] += -400.0 * x[i] * valley - 2.0 * slope;
    g[i + 1] += 200.0 * valley;
  }
  return sum;
}
