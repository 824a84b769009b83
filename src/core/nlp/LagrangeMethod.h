#pragma once

#include <memory>

#include "nlp/PenaltyMethod.h"

namespace karven {

class LagrangeFunction;

// The modified Lagrange function method (method of multipliers): minimises the
// auxiliary function L (LagrangeFunction) from the last point with the inner
// method of the settings, then updates the multipliers from the constraint
// values at the new point with the step c_u = "Control parameter", and repeats
// while k <= M and T = |f_prev - f| / (|f| + 1) + w*V exceeds the accuracy.
// The auxiliary accuracy is eps1 / (1 + 0.1 k / U) with k the iterations done
// before the last one.
//
// The multipliers live in the vector the caller passes to Run (set to 0 at the
// start, read by L, rewritten by each update). Construction, limits and
// evaluator as PenaltyMethod.
//
// A normal end returns 1 and leaves the object's status at 0, which is how a
// caller tells it from a stop (status 1); EndStatus tells a run that met its
// convergence test from one that reached its iteration limit. On that path
// vector is not written and the inner objects stay until Release (callers
// evaluate the problem vector at the result point themselves).
class LagrangeMethod : public PenaltyMethod {
 public:
  enum Status {
    kFinished = 1,  // returned at a normal end (object status 0)
  };
  // The text of every code this method returns (its own and the penalty
  // method's it shares), and of one code.
  static StatusTable StatusTexts();
  static const char* StatusText(int code);
  static constexpr double kBoxTolerance = 1e-11;

  LagrangeMethod(const MethodSettings& settings, RunMonitor& monitor, RandomSource& random);
  ~LagrangeMethod() override;

  int Run(int n, int m, int a, double* x, const double* lower, const double* upper, double accuracy,
          double startAccuracy, double* multipliers, double* vector) override;
  void Release() override;

  // A normal end (1 returned, status 0) reads 0 when the convergence test
  // |T| <= accuracy was met and kIterationLimit when the run used up its
  // M + 1 iterations without meeting it; every other end reads as returned.
  int EndStatus(int returned) const override;
  // The last run ended normally with its convergence test met.
  bool Converged() const { return converged_; }

  // The update of the multipliers from F (t = c_u F_i, s = lambda_i + t):
  //   equalities (versions 1 to 3): lambda + t;
  //   version 1 inequality: max(0, s);
  //   version 2 inequality: lambda/(1 - t)^2 for t <= 0,
  //                         lambda (1 + 2t + 3t^2) + 4 A t^3 for t > 0;
  //   version 3 inequality: P = A (s^3 - lambda^3) if s > 0, else -A lambda^3;
  //                         lambda/(1 + t^2) + P for t < 0, lambda + P for t >= 0;
  //   any other version: no change.
  void UpdateMultipliers(const double* F, double* multipliers) const;

  // Copied from the Lagrange group of the settings at the start of every run.
  int version = 1;
  double control = 10.0;   // c_u
  double auxiliary = 1.0;  // A
  double constraintsWeight = 0.1;
  double accuracyMultiplier = 0.5;

 private:
  std::unique_ptr<LagrangeFunction> function_;
  bool converged_ = false;
};

}  // namespace karven
