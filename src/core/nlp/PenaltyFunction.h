#pragma once

#include <array>

#include "base/Limits.h"
#include "bm/Objective.h"

namespace karven {

class RunMonitor;

// The auxiliary function of the penalty method: the objective F[m] of the
// problem vector plus r times a penalty on constraint violation.
//   version 1: smooth quadratic penalty, r*h^2 per equality and, per
//              inequality with g > 0, the C^2 form of r*max(0, g)^2 with joint
//              at g = delta: r*g^3/(3*delta) up to delta, r*(g^2 - delta*g +
//              delta^2/3) beyond (both give delta^2/3, slope delta, curvature 2
//              at the joint, times r);
//   version 2: exact penalty, r*|h| per equality and r*g per violated inequality;
//   any other: the objective alone.
// The problem vector is evaluated through the evaluator into a member array.
// Once the stop flag has been seen the status is 1 and every later value is 0.0,
// so the unconstrained method that minimises this function ends at once.
class PenaltyFunction : public Objective {
 public:
  static constexpr double kDefaultDelta = 1e-4;

  explicit PenaltyFunction(const RunMonitor& monitor) : monitor_(monitor) {}

  double Evaluate(const double* x) override;

  // Sets delta and the constants derived from it.
  void SetSmoothing(double width);

  int a = 0;                       // equalities: F[0..a-1]
  int m = 0;                       // constraints: F[0..m-1]; F[m] the objective
  Objective* evaluator = nullptr;  // fills the problem vector (not owned)
  int version = 1;
  double r = 1.0;  // penalty coefficient

  double delta = kDefaultDelta;
  double inverseThreeDelta = 1.0 / (3.0 * kDefaultDelta);
  double minusDelta = -kDefaultDelta;
  double deltaSquaredThird = kDefaultDelta * kDefaultDelta / 3.0;

 private:
  const RunMonitor& monitor_;
  std::array<double, kResultVectorSize> vector_{};
};

}  // namespace karven
