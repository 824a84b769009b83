/*
 * Estimates derivatives by displacing one entry of the caller's x at a time, in place, and
 * evaluating the function there. Both loops size the displacement with DifferenceStep and test
 * status after each evaluation, before its value enters a quotient.
 */
#include "bm/NumericGradient.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace karven {

double NumericGradient::DifferenceStep(double xi) const {
  const double s = std::fabs(xi);
  const double e = (1.0 + 0.001 * s) * step;
  // With the default factor 1e-13, xi = 100 compares 1e-11 with 1.1 * step, so the relative term
  // wins only for a tiny step.
  return relativeStepFactor * s > e ? relativeStepFactor * s : e;
}

void NumericGradient::Gradient(double* x, double fx, double* g, int from, int to) {
  for (int i = from; i < to; ++i) {
    const double e = DifferenceStep(x[i]);
    const double xi = x[i];
    x[i] = xi + e;
    const double fPlus = Evaluate(x);
    if (status != 0) return;
    if (scheme == kCentral) {
      x[i] = xi - e;
      const double fMinus = Evaluate(x);
      if (status != 0) return;
      g[i] = (fPlus - fMinus) / (2.0 * e);
    } else {
      g[i] = (fPlus - fx) / e;
    }
    x[i] = xi;
  }
}

void NumericGradient::Jacobian(double* x, const double* fx, int rows, const double* lower,
                               const double* upper, double* jac, double* work) {
  // The values at the upper displacement are kept in the rows of jac until
  // the lower one is known.
  for (int i = 0; i < n; ++i) {
    const double xi = x[i];
    const double e = DifferenceStep(xi);
    const double up = std::min(xi + e, upper[i]);
    const double down = std::max(xi - e, lower[i]);
    // Negated so that a NaN coordinate also gets a zero column.
    if (!(up > down)) {  // a fixed variable, or a point outside its box
      for (int k = 0; k < rows; ++k) jac[k * n + i] = 0.0;
      continue;
    }
    if (up > xi) {
      x[i] = up;
      EvaluateVector(x, work);
      // Restored before the status test, so a failed evaluation leaves x intact, unlike in
      // Gradient.
      x[i] = xi;
      if (status != 0) return;
      for (int k = 0; k < rows; ++k) jac[k * n + i] = work[k];
    } else {
      for (int k = 0; k < rows; ++k) jac[k * n + i] = fx[k];
    }
    if (down < xi) {
      x[i] = down;
      EvaluateVector(x, work);
      x[i] = xi;
      if (status != 0) return;
    } else {
      for (int k = 0; k < rows; ++k) work[k] = fx[k];
    }
    // The divisor is the distance really spanned: e, not 2e, with xi on one bound of a wide box.
    for (int k = 0; k < rows; ++k) jac[k * n + i] = (jac[k * n + i] - work[k]) / (up - down);
  }
}

}  // namespace karven
