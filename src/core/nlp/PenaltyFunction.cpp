/*
 * Turns the problem vector into one penalised value, starting from F[m] and adding terms weighted
 * by r. SetSmoothing must be used to change delta, since the version 1 branches rely on constants
 * derived from it.
 */
#include "nlp/PenaltyFunction.h"

#include <cmath>

#include "base/RunMonitor.h"

namespace karven {

void PenaltyFunction::SetSmoothing(double width) {
  delta = width;
  inverseThreeDelta = 1.0 / (3.0 * width);
  minusDelta = -width;
  deltaSquaredThird = width * width / 3.0;
}

double PenaltyFunction::Evaluate(const double* x) {
  double* F = vector_.data();
  if (evaluator != nullptr) evaluator->EvaluateVector(x, F);
  if (status != 0) return 0.0;

  double phi = F[m];
  if (version == 1) {
    for (int i = 0; i < a; ++i) phi += r * F[i] * F[i];
    for (int j = a; j < m; ++j) {
      const double g = F[j];
      if (g <= 0.0) continue;
      if (g <= delta) {
        phi += r * g * g * g * inverseThreeDelta;
      } else {
        // With r = 1, delta = 1e-4 and g = 2e-4 this adds 2e-8 + 3.3e-9, about 2.3e-8.
        phi += r * (g * (g + minusDelta) + deltaSquaredThird);
      }
    }
  } else if (version == 2) {
    for (int i = 0; i < a; ++i) phi += r * std::fabs(F[i]);
    for (int j = a; j < m; ++j) {
      if (F[j] > 0.0) phi += r * F[j];
    }
  }

  if (monitor_.stopRequested == 1) status = 1;
  return phi;
}

}  // namespace karven
