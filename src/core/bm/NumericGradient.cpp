#include "bm/NumericGradient.h"

#include <cmath>

namespace karven {

void NumericGradient::Gradient(double* x, double fx, double* g, int from, int to) {
  for (int i = from; i < to; ++i) {
    const double s = std::fabs(x[i]);
    double e = (1.0 + 0.001 * s) * step;
    if (relativeStepFactor * s > e) e = relativeStepFactor * s;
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

}  // namespace karven
