#pragma once

namespace karven {

// What every method minimises: a function of n variables that records in its
// status whether an evaluation went wrong (2) or the user asked the run to stop
// (1). Once a problem-facing objective has left 0 it never returns to it.
class Objective {
 public:
  virtual ~Objective() = default;

  // Fills out with a vector of values at x (constraints, then the objective, for
  // the constrained methods). The base does nothing.
  virtual void EvaluateVector(const double* x, double* out);
  // The function value at x. The base returns 0.0.
  virtual double Evaluate(const double* x);
  // The value at step t along the method's current search direction; only the
  // conjugate gradient method gives it a meaning. The base returns 0.0.
  virtual double EvaluateAlong(double t);
  // Whether EvaluateVectorGradient gives the derivatives of the vector's
  // values (every function has them). The base gives none.
  virtual bool HasVectorGradient() const;
  // EvaluateVector with the derivatives of its rows values: jacobian[i * n + k]
  // is the derivative of out[i] by x_k. Returns whether they hold at x (false
  // where a derivative is not defined there); the base evaluates the vector
  // alone and returns false.
  virtual bool EvaluateVectorGradient(const double* x, double* out, double* jacobian);

  int status = 0;
};

}  // namespace karven
