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

  // The derivatives of a vector of rows values, evaluated through the object's
  // own EvaluateVector, into jac (rows x n, row-major: jac[k*n + i] is the
  // derivative of value k by x_i). fx holds the rows values at x. The difference
  // step is the one of Gradient; each displaced coordinate is kept inside
  // [lower_i, upper_i]: central differences where both displacements fit, one
  // side (with fx) where a bound cuts one off, the clipped pair in a box
  // narrower than 2e, 0 for a fixed variable. work holds rows doubles. x is
  // restored; returns at once when the status becomes non-zero.
  void Jacobian(double* x, const double* fx, int rows, const double* lower, const double* upper,
                double* jac, double* work);

  // The difference step of a coordinate at xi: (1 + 0.001|xi|) h, or rho |xi|
  // when that is larger.
  double DifferenceStep(double xi) const;

  double relativeStepFactor =
      1e-13;               // rho: the step is rho |x_i| when that beats (1 + 0.001|x_i|) h
  double baseStep = 1e-5;  // h0: upper bound of the line search's difference step
  int scheme = kCentral;   // 2 central differences, any other value forward differences
  double step = 1e-5;  // h: the current step, changed by conjugate gradients and the line search
};

}  // namespace karven
