/*
 * Builds the scalar that the inner minimiser works on. The evaluator fills the problem vector, the
 * constraint terms are summed in units of t, and one division by cf brings the sum to the scale of
 * F[m]. The multipliers are read through a pointer at each call, so changing them between
 * minimisations changes the function.
 */
#include "nlp/LagrangeFunction.h"

#include <cmath>

#include "base/RunMonitor.h"

namespace karven {

double LagrangeFunction::Evaluate(const double* x) {
  double* F = vector_.data();
  if (evaluator != nullptr) evaluator->EvaluateVector(x, F);
  if (status != 0) return 0.0;

  double sum = 0.0;
  if (version >= 1 && version <= 3) {
    for (int i = 0; i < a; ++i) {
      const double t = cf * F[i];
      sum += t * (multipliers[i] + 0.5 * t);
    }
    for (int j = a; j < m; ++j) {
      const double lambda = multipliers[j];
      const double t = cf * F[j];
      const double s = lambda + t;
      if (version == 1) {
        if (s > 0.0) sum += 0.5 * s * s;
      } else if (version == 2) {
        if (t <= 0.0) {
          sum += lambda / (1.0 - t);
        } else {
          const double t2 = t * t;
          sum += lambda * (1.0 + t + t2 + t2 * t) + cf * cf * t2 * t2;
        }
      } else {
        sum += -A * lambda * lambda * lambda * t;
        if (s > 0.0) {
          const double s2 = s * s;
          sum += 0.25 * A * s2 * s2;
        } else if (t >= 0.0) {
          sum += lambda * t;
        } else {
          sum += lambda * std::atan(t);
        }
      }
    }
  }

  // The flag is read after the sum, so the call that first sees it still returns a full value.
  if (monitor_.stopRequested == 1) status = 1;
  return F[m] + sum / cf;
}

}  // namespace karven
