#pragma once

#include <vector>

#include "base/Limits.h"
#include "bm/DirectSearch.h"

namespace karven {

class RandomSource;

// Powell's method of conjugate directions in Brent's principal-axis form
// (PRAXIS): line searches along n directions, replacement of one direction by the
// direction of the total step, a curved search through the last three points and,
// once per iteration, a singular value decomposition that turns the directions
// into the principal axes of the quadratic model, scaled by second-difference
// estimates. Every point after the start is clamped into the box. x and result
// are written only at a normal end.
class PowellMethod : public DirectSearch {
 public:
  enum Status {
    kOk = 0,                // kt > 1 (two quiet iterations) or the iteration limit reached
    kStopped = 1,           // the user stopped the run
    kEvaluationError = 2,   // a function evaluation reported an error
    kBadBox = 2,            // an upper bound below its lower bound: nothing evaluated
    kNoMemory = 3,          // work storage (or the decomposition's) could not be allocated
    kTooManyVariables = 6,  // n > 100
    kBadAccuracy = 10,      // accuracy <= 0
    kNoVariables = 13,      // n = 0
  };
  // The text of every code above, and of one code.
  static StatusTable StatusTexts();
  static const char* StatusText(int code);

  // Reads "Initial descent step", "Scaling multiplier" and "Method version" at the
  // start of every run. The random steps draw from random, which its owner seeds
  // (from the clock for a user's run, with a fixed seed for reproducible runs).
  PowellMethod(const MethodSettings& settings, RandomSource& random);
  ~PowellMethod() override = default;

  int Run(int n, double* x, const double* lower, const double* upper, double accuracy,
          double& result) override;
  void Release() override;

 private:
  // Directions are numbered 1 ... n as in Brent's description (direction j is
  // row j - 1 of w_); direction 0 names the curve through q0, X and q1.
  double Clamp(double v, int i) const;
  double LineValue(int j, double lambda);
  void Minimise(int j, int nits, double& d2, double& x1, double f1, bool fk);
  void RandomStep();
  void CurvedSearch();
  void NewAxes();
  double& D(int j) { return d_[static_cast<std::size_t>(j - 1)]; }
  void NegateDirection(int j);

  RandomSource& random_;

  Matrix w_;  // directions as rows: direction j is row j - 1 (the transpose of Brent's V)
  std::vector<double> d_, X_, Y_, z_, q0_, q1_, T_;
  std::vector<double> rowScale_;  // the factors that scale the rows of V in the new axes
  double fx_ = 0, qf1_ = 0, qd0_ = 0, qd1_ = 0, h_ = 0, t_ = 0, t2_ = 0, ldt_ = 0;
  double ldfac_ = 0, dmin_ = 0, scbd_ = 0;
  bool illc_ = false;
  int kt_ = 0, nl_ = 0;
};

}  // namespace karven
