#pragma once

#include "bm/NumericGradient.h"

namespace karven {

// The run record shared by every method, and a one-dimensional search: Search
// minimises phi(s) = f.EvaluateAlong(s) over s >= 0 by bracketing (halving or
// doubling a trial step), two bisections on values, then a zero of the
// central-difference derivative by bisection and alternating secant steps.
class LineSearch : public NumericGradient {
 public:
  // Returns the step found, or 0.0 when no step down to 1e-8 decreased phi. Every
  // evaluation goes through f; the search looks at no status (its caller does).
  // Leaves the difference step it ended with in `step`.
  double Search(double t, Objective& f);

  // --- run record: the caller sets iterationLimit and objective before Run ---
  int iterationLimit = 0;
  int iterationCounter = 0;
  double accuracy = 0.0;
  double* x = nullptr;            // the caller's point (not owned)
  const double* lower = nullptr;  // the caller's bounds (not owned)
  const double* upper = nullptr;
  Objective* objective = nullptr;  // what is minimised (not owned)

  // Some variable's upper bound is below its lower bound (of the first n of
  // the record's box): the methods refuse such a box before any evaluation.
  bool BoxReversed() const;

  double initialTrialStep = 1e-4;    // t0: first trial step of a conjugate gradient run
  double derivativeTolerance = 0.1;  // tau: the search ends when |phi'| < tau

  static constexpr double kSmallestStep = 1e-8;  // smallest trial step and bracket width
};

}  // namespace karven
