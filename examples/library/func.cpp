// An example function library for KARVEN: the extended Rosenbrock function of
// three variables,
//   f(x) = sum_{i=0}^{1} 100 (x_{i+1} - x_i^2)^2 + (1 - x_i)^2,
// with its minimum 0 at (1, 1, 1). The workbench hands func a pointer to the n
// doubles of the point and does not pass n, so a library knows its own number
// of variables: this one reads x[0], x[1] and x[2] (n = 3, the size of a new
// problem).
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
