#pragma once

#include <vector>

#include "bm/Comparator.h"
#include "bm/DirectSearch.h"

namespace karven {

// Polak-Ribiere conjugate gradients on the free variables of a box: central-
// difference gradients; a variable on a bound with the gradient pushing outwards
// is held fixed; every step is a line search along the current direction with the
// trial points clamped into the box; the direction is renewed as steepest descent
// periodically, whenever the free set changes and when the conjugacy test fails.
class ConjugateGradients : public DirectSearch {
 public:
  enum Status {
    kOk = 0,               // |g| <= accuracy on the free set, or the iteration limit reached
    kStopped = 1,          // the user stopped the run (returned also after an evaluation error
                           // during an iteration; the object's status then keeps 2)
    kNoStep = 1,           // two line searches in a row found no step
    kEvaluationError = 2,  // a function evaluation reported an error (at the start)
    kBadBox = 2,           // an upper bound below its lower bound: nothing evaluated
    kNoMemory = 3,         // work storage could not be allocated
  };
  // The text of every code above, and of one code.
  static StatusTable StatusTexts();
  static const char* StatusText(int code);

  // Reads "Renewal period" at every iteration (0: no periodic renewal).
  explicit ConjugateGradients(const MethodSettings& settings);
  ~ConjugateGradients() override = default;

  int Run(int n, double* x, const double* lower, const double* upper, double accuracy,
          double& result) override;
  void Release() override;

  // Value at x - t d on the free set, clamped into the box.
  double EvaluateAlong(double t) override;

  Comparator comparator;  // bound tolerance tau_b of the free test

 private:
  // Free test of variable i at p with gradient component gamma: inside its box,
  // or on a bound with the step x - t d (d = gamma) leading back inside.
  bool IsFree(int i, double p, double gamma) const;
  void Initialise();
  void Step(int block, bool& restart);
  void NewGradientAndFreeSet(bool& restart);

  std::vector<double> xw_, g_, gOld_, d_, dNew_;
  std::vector<int> a_, b_;  // free sets: of the current direction, at the new point
  int aSize_ = 0, bSize_ = 0;
  double t_ = 0, fNew_ = 0, gOldSum_ = 0, gSum_ = 0, pgg_ = 0, q_ = 0, beta_ = 0, eps2_ = 0;
  double gradientNorm_ = 0;
  bool failed_ = false;
  int renewalBlock_ = 1;
};

}  // namespace karven
