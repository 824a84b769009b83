#pragma once

#include "bm/MatrixTools.h"

namespace karven {

// Finite-difference gradient, evaluated through the object's own Evaluate. The
// difference step of coordinate i is e = (1 + 0.001|x_i|) h, or rho |x_i| when
// that is larger; central differences unless scheme is changed.
class NumericGradient : public MatrixTools {
 public:
  static constexpr int kCentral = 2;

  // Writes the estimated partial derivatives of coordinates from ... to-1 into g
  // at the same positions. x is displaced and restored coordinate by coordinate;
  // fx (the value at x) is used only by forward differences. Returns at once when
  // the status becomes non-zero (the displaced coordinate then keeps its value).
  void Gradient(double* x, double fx, double* g, int from, int to);

  double relativeStepFactor =
      1e-13;               // rho: the step is rho |x_i| when that beats (1 + 0.001|x_i|) h
  double baseStep = 1e-5;  // h0: upper bound of the line search's difference step
  int scheme = kCentral;   // 2 central differences, any other value forward differences
  double step = 1e-5;  // h: the current step, changed by conjugate gradients and the line search
};

}  // namespace karven
