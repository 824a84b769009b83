#pragma once

#include <string>
#include <vector>

#include "bm/StatusTexts.h"
#include "bm/VectorMethod.h"

namespace karven {

struct MethodSettings;
struct NloptAlgorithm;
class RandomSource;
class RunMonitor;

// A run of one of NLopt's algorithms (the "More methods" settings choose it)
// on the problem vector: m constraint values, the equalities first, then the
// objective at index m, evaluated through the evaluator as the constrained
// methods evaluate it. NLopt minimises the objective over the box subject to
// h(x) = 0 and g(x) <= 0 within the constraint tolerance. The values of all
// its functions at one point come from one evaluation of the vector. The
// gradients of the LD_ algorithms are the functions' own where the settings
// ask for exact ones and every function has them (one evaluation of the
// vector with its derivatives, counted as one); else, and at a point where a
// derivative is not defined, central differences of the vector
// (NumericGradient::Jacobian), every displaced point an evaluation of its own.
// After each evaluation the evaluator's status is copied; a non-zero one (the
// stop flag, a function without a value) stops NLopt through nlopt_force_stop
// and nothing more is evaluated.
class NloptMethod : public VectorMethod {
 public:
  // NLopt's result codes are the statuses of a run.
  enum Status {
    kSuccess = 1,
    kStopValueReached = 2,
    kFTolReached = 3,
    kXTolReached = 4,
    kMaxEvalReached = 5,
    kMaxTimeReached = 6,
    kFailure = -1,
    kInvalidArguments = -2,
    kOutOfMemory = -3,
    kRoundoffLimited = -4,
    kForcedStop = -5,
  };
  // NLopt's name of each code and what it means.
  static StatusTable StatusTexts();

  // The tolerances of a run: the settings' values, 0 replaced by the one
  // tied to the accuracy e (x relative and absolute e, f relative e*e, the
  // constraints e) and a negative value by 0 (no such test). An accuracy that
  // is not a positive number ties nothing (0).
  struct Tolerances {
    double xRelative = 0.0;
    double xAbsolute = 0.0;
    double fRelative = 0.0;
    double constraint = 0.0;
  };
  static Tolerances TolerancesFor(const MethodSettings& settings, double accuracy);

  // Why the chosen algorithm cannot run on a problem of n variables, m
  // constraints of which a are equalities, and this box; "" when it can. A
  // run refused here evaluates nothing.
  static std::string Refusal(const MethodSettings& settings, int n, int m, int a,
                             const double* lower, const double* upper);

  // Reads the settings at each run; random gives the seed of a randomised
  // algorithm (two draws, only when the algorithm or its local one draws).
  NloptMethod(const MethodSettings& settings, RandomSource& random);
  ~NloptMethod() override;

  // Runs the chosen algorithm from x, each coordinate brought into its box
  // first (one that is not a number to the box's centre), and leaves the end
  // point in x: NLopt's result, or after a forced stop (and when NLopt's
  // point holds a value that is not a number) the best point evaluated: a
  // feasible one by its objective, before the infeasible ones by their
  // violation; the start when nothing was evaluated. Returns NLopt's result
  // code; a run the Refusal refuses returns kInvalidArguments with x as given.
  int Run(int n, int m, int a, double* x, const double* lower, const double* upper,
          double accuracy);
  // The status text of result completed by what the last run counted, or ""
  // when the table's text says it all: an end by MAXEVAL after repeated
  // points tells how many points NLopt asked for and how many were evaluated.
  std::string EndText(int result) const;
  // Frees the work vectors; repeating it does nothing.
  void Release();

  // The run's monitor (may be null). A call of NLopt at the point just
  // evaluated is answered from the cache, without an evaluation; it still
  // lets the monitor pump and reads the stop flag and the time budget, so that
  // an algorithm asking for one point again and again can be stopped. While
  // NLopt runs, a thread of the run reads the stop flag every few milliseconds
  // as well and hands a stop to NLopt (nlopt_force_stop), for loops inside
  // NLopt that call no function for long.
  RunMonitor* monitor = nullptr;
  // An algorithm that asks for the same point this many times in a row makes
  // no more progress: the run ends there, as a stopped run does.
  static constexpr long long kMaxRepeats = 1000000;

  // Of the last run (beside the evaluations' counts): the calls NLopt made,
  // whether a seed was drawn and which, and what NLopt or the run said beyond
  // the status ("" for nothing).
  long long nloptCalls = 0;     // the points NLopt asked for (calls of its objective)
  long long clampedPoints = 0;  // points NLopt proposed outside the box, the end one included

  bool seeded = false;
  unsigned long seed = 0;
  std::string detail;
  // The gradients of the last run: "exact", "differences", or "" when its
  // algorithm (and its local one) asks for none.
  std::string gradients;

 private:
  struct Callbacks;
  // Brings the values (and the derivatives when gradient is set) at x into
  // the cache; false once the status is non-zero.
  bool At(const double* x, bool gradient);
  // out = point with each coordinate brought into its bounds; true when one moved.
  bool ClampInto(const double* point, double* out) const;

  const MethodSettings& settings_;
  RandomSource& random_;
  int a_ = 0;
  void* opt_ = nullptr;  // the nlopt_opt of the run

  std::vector<double> cacheX_, point_, inBox_;
  bool cacheValid_ = false;
  long long repeats_ = 0;  // calls in a row at the cached point
  bool repeatsExhausted_ = false;
};

}  // namespace karven
