#pragma once

#include <functional>
#include <memory>
#include <string>

#include "pagmo/PagmoMethod.h"
#include "run/RunReport.h"

namespace karven {

class LipschitzEstimate;
class Problem;
class ProgressDisplay;
class RandomSource;
class Workbench;

// The run protocol shared by every method command. One call makes one run on
// the workbench's problem, from currentPoint:
//   construct the method; stop flag 0, busy 1; (unconstrained methods) the UCM
//   iteration limit; the objective chosen by problem type; Run; Release; busy 0;
//   the final evaluation at currentPoint; for a multicriteria problem the end
//   point into the Pareto set; the progress display let go; the function value
//   text "Function value = %12.6lg".
// The method's status is reported but never changes how the run ends: a run that
// converged, reached its limit, was stopped or met an evaluation error ends the
// same way.
class RunCommands {
 public:
  enum Status {
    kRunDone = 0,
    kBadProblemType = 1,  // problem type other than 0 or 1: nothing runs
    kBadSizes = 2,        // outside 1 <= n <= 100, 0 <= a <= m <= 100, 0 <= q <= 10, slot 0 ... 9
    kRunBusy = 3,         // a run is already in progress
    kMethodRefused = 4,   // the method cannot take the problem (NLopt's algorithms): the
                          // report's message says why
    kBadBox = 5,          // a bound, or the width of a variable's box, is not a finite number
    kBadAccuracy = 6,     // the accuracy is not a finite number greater than 0
  };

  // progress may be null (no display). random is the source of every random
  // choice of the run (Powell's random steps, the cluster samples), whose
  // StartSeed the report names (a source that serves several runs goes on
  // with its sequence, so only the first of them repeats from that seed);
  // null means a generator of each run's own, seeded with a fresh seed
  // (FreshSeed).
  RunCommands(Workbench& workbench, ProgressDisplay* progress, RandomSource* random = nullptr);
  ~RunCommands();

  // Carries out the protocol. On a refusal (non-zero return) nothing is
  // evaluated, the problem is unchanged and *report holds only the method and
  // a message naming the reason.
  int Run(RunMethod method, RunReport* report);

  // The text of a refusal.
  static const char* RefusalText(int status);

  // Makes each run start with a Lipschitz estimate of the problem's
  // functions (LipschitzEstimate), which then sets functionConstants; after
  // it, adjust (when given) may change them further (the constants a user
  // gave). The estimate's evaluations are counted apart from the run's
  // (RunReport::estimateEvaluations), its points are told to the observers
  // with the phase kEstimate, and its best point is reported.
  using AdjustConstants = std::function<void(const LipschitzEstimate&, Problem&)>;
  void EstimateLipschitzFirst(AdjustConstants adjust = {});

 private:
  int RunUnconstrained(RunMethod method);
  int RunConstrained(RunMethod method);
  RandomSource& Random();
  // V at the end point and whether it is within the accuracy, into out.
  void JudgeFeasibility(RunMethod method, RunReport& out);
  // Names the budget that ended the run in the report, if one did.
  void ReportBudget(RunMethod method, RunReport* report) const;
  // Why the method cannot take the problem as it stands; "" when it can.
  std::string MethodRefusal(RunMethod method) const;
  // The front of a run of several objectives into the Pareto set, as many of
  // its points as the set has room for, and its size and hypervolume into
  // the report.
  void DeliverFront(RunReport& out);

  Workbench& workbench_;
  ProgressDisplay* progress_;
  RandomSource* random_;
  std::unique_ptr<RandomSource> ownRandom_;
  // The Lipschitz estimate at the start of a run, into the report.
  void Estimate(RunReport& out);
  // The report's status text, title and note, from what the run showed.
  void CompleteTexts(RunReport& out) const;

  int finalEvaluationStatus_ = 0;    // of the evaluation that gave currentValue
  long long methodEvaluations_ = 0;  // the method's, before the protocol's final one
  std::string methodDetail_;         // the constrained run's Detail
  std::string methodEndText_;        // the constrained run's EndText
  long long clampedPoints_ = 0;
  bool estimate_ = false;
  bool stopDuringEstimate_ = false;
  AdjustConstants adjustConstants_;
  int iterations_ = -1;        // the method's iteration counter
  bool limitReached_ = false;  // it ended at its iteration limit
  // The front of a pagmo run of several objectives (none for the others).
  bool hasFront_ = false;
  std::vector<PagmoMethod::FrontPoint> front_;
  double frontHypervolume_ = 0.0;
  std::vector<double> frontReference_;
};

}  // namespace karven
