#pragma once

#include <array>

#include "base/Limits.h"
#include "bm/Objective.h"

namespace karven {

class RunMonitor;

// The auxiliary function of the modified Lagrange method,
// L(x) = F[m] + S/c_f, S summed over the constraints with t = c_f*F_i and
// s = lambda_i + t:
//   equalities (versions 1 to 3): t*(lambda_i + t/2);
//   version 1 inequality: s^2/2 when s > 0 (the classical augmented Lagrangian);
//   version 2 inequality: lambda/(1 - t) for t <= 0,
//                         lambda*(1 + t + t^2 + t^3) + c_f^2*t^4 for t > 0
//                         (C^2 at t = 0: value lambda, slope lambda, curvature 2*lambda);
//   version 3 inequality: -A*lambda^3*t, plus A*s^4/4 when s > 0, otherwise plus
//                         lambda*t for t >= 0 or lambda*atan(t) for t < 0;
//   any other version: no term, L is the objective alone.
// The multipliers are read from the method's multiplier vector. Once the stop
// flag has been seen the status is 1 and every later value is 0.0.
class LagrangeFunction : public Objective {
 public:
  static constexpr double kCoefficient = 10.0;

  explicit LagrangeFunction(const RunMonitor& monitor) : monitor_(monitor) {}

  double Evaluate(const double* x) override;

  int a = 0;
  int m = 0;
  Objective* evaluator = nullptr;  // fills the problem vector (not owned)
  int version = 1;
  double A = 1.0;            // auxiliary problem parameter
  double cf = kCoefficient;  // fixed for the life of the object
  const double* multipliers =
      nullptr;  // m multipliers, equalities first (not owned; set when m > 0)

 private:
  const RunMonitor& monitor_;
  std::array<double, kResultVectorSize> vector_{};
};

}  // namespace karven
