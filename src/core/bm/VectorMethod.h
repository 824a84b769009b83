#pragma once

#include <vector>

#include "bm/BestPoint.h"
#include "bm/NumericGradient.h"

namespace karven {

// The evaluations of a method of another library (NLopt, Ipopt) on the
// problem vector: m constraint values, the first a equalities, then the
// objective at index m, through the evaluator. Each evaluation is counted,
// copies the evaluator's status and offers its point to the best one. The
// derivatives of the m + 1 values at a point are the functions' own where the
// run takes exact ones (one evaluation with them, counted as one), else, and
// where they do not hold, central differences (NumericGradient::Jacobian),
// each displaced point an evaluation of its own.
class VectorMethod : public NumericGradient {
 public:
  // Evaluates the problem vector through the evaluator, copies its status and
  // counts the evaluation.
  void EvaluateVector(const double* point, double* out) override;

  Objective* evaluator = nullptr;  // fills the m + 1 values of the problem vector

  // Of the last run: the evaluations of the problem vector (all of them), of
  // these those of the displaced points of differences and those that gave
  // exact derivatives which held, and the points where exact derivatives were
  // not defined (differences there).
  long long evaluations = 0;
  long long gradientEvaluations = 0;
  long long exactEvaluations = 0;
  long long differenceFallbacks = 0;
  // Points evaluated again for their exact derivatives, first asked for
  // without them.
  long long reevaluations = 0;

 protected:
  // Clears the counts and the status.
  void ResetCounts();
  // The work vectors of a run of n variables in the box [lower, upper] with m
  // constraints, a of them equalities; exact: the derivatives are the
  // functions' own. tolerance: how far a constraint of the best point may be
  // violated for it to count as feasible.
  void Prepare(int n, int m, int a, const double* lower, const double* upper, bool exact,
               double tolerance);
  // Frees the work vectors and the best point.
  void ReleaseVectors();
  // The values at x (and their derivatives when exact) into values_, a point
  // of its own: the derivatives are to be taken anew.
  void EvaluateAt(const double* x, bool withDerivatives);
  // The derivatives at x, whose values values_ holds, into jacobian_; false
  // once the status is non-zero.
  bool DerivativesAt(const double* x);

  int m_ = 0;
  const double* lower_ = nullptr;
  const double* upper_ = nullptr;
  bool exact_ = false;  // the run takes the functions' own derivatives
  std::vector<double> values_, jacobian_;
  BestPoint best_;

 private:
  void EvaluateWithGradient(const double* x);

  std::vector<double> work_, displaced_;
  bool jacobianValid_ = false;
  bool exactTried_ = false;  // the functions' derivatives were evaluated at the point
};

}  // namespace karven
