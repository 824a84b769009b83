#pragma once

#include <vector>

#include "bm/LineSearch.h"
#include "bm/StatusTexts.h"

namespace karven {

struct MethodSettings;

// Hooke and Jeeves' pattern search over a box: exploratory moves along the axes,
// each coordinate with its own step that grows 2^S after S successes in a row and
// shrinks 0.5^F after F failures, followed by pattern moves that extrapolate the
// last improvement. Needs no derivatives. Also the base of Powell's method and of
// conjugate gradients, which inherit its forwarding Evaluate.
class DirectSearch : public LineSearch {
 public:
  enum Status {
    kOk = 0,                // steps below the accuracy, or the improvement count above the limit
    kStopped = 1,           // the user stopped the run
    kAllocationFailed = 1,  // the work vectors could not be allocated (object status stays 0)
    kEvaluationError = 2,   // a function evaluation reported an error
    kBadBox = 2,            // an upper bound below its lower bound (object status stays 0)
    kStepOverflow = 4,      // a reduction left a step that is not a finite number
    kNoVariables = 13,      // n < 1: refused before any evaluation
  };
  // The text of every code above, and of one code.
  static StatusTable StatusTexts();
  static const char* StatusText(int code);

  // Reads "Initial step" at each run and "Step decrement multiplier" at each
  // reduction of the steps.
  explicit DirectSearch(const MethodSettings& settings);
  ~DirectSearch() override = default;

  // Evaluates through the objective of the run record and copies its status.
  double Evaluate(const double* point) override;

  // Minimises from x (moved inside the box first; receives the base point after
  // every improvement) with result receiving its value. Returns the status.
  virtual int Run(int n, double* x, const double* lower, const double* upper, double accuracy,
                  double& result);
  // Frees the work vectors; repeating it does nothing.
  virtual void Release();

  // mu: trials stay this far from a bound; raised to 0.001 of the widest box
  // side by Run and never lowered, so later runs keep the largest margin met.
  // A coordinate narrower than 4 mu starts at its centre, and its trials keep
  // 0.001 of its own width from its bounds instead.
  double boundMargin = 1e-10;

 protected:
  // The coordinate steps of the current run (empty outside a run).
  const std::vector<double>& Steps() const { return h_; }

  const MethodSettings& settings;

 private:
  // The steps of Run: the work vectors; the margins, the start point moved
  // inside the box and the initial steps; one exploration along every axis
  // around xt; an improvement taken into the base point (true when it passes
  // the iteration limit); the pattern move from it; the way back to the base
  // point after a failed exploration around a pattern point; the reduction of
  // the steps after one around the base point (true when the run ends).
  // Explore and PatternMove are false when an evaluation set the status.
  bool AllocateWork(int nVariables);
  void PlaceStart();
  bool Explore();
  bool TakeImprovement(double& result);
  bool PatternMove();
  void ReturnToBase();
  bool ReduceSteps();

  std::vector<double> xb_, xp_, xt_, h_;
  std::vector<double> margin_;  // of each coordinate: mu, or 0.001 of a narrower one's width
  std::vector<int> successes_, failures_;
  double fb_ = 0.0;    // value at the base point xb
  double fc_ = 0.0;    // best value of the current exploration (at xt)
  double ft_ = 0.0;    // value of the latest trial
  double hmin_ = 0.0;  // the smallest step
  int pm_ = 1;         // pattern counter: 1 around the base point, more around a pattern point
  int improvements_ = 0;
};

}  // namespace karven
