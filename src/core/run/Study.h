#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "objectives/LipschitzEstimate.h"
#include "run/MethodCatalogue.h"
#include "run/RunReport.h"

namespace karven {

class ParetoSet;
class Problem;
class ProgressDisplay;
class RunObserver;
class Workbench;

// A study: many runs of one problem that differ in their weights, seeds,
// start points or methods -- a sweep over the weight simplex, a comparison
// over seeds, a multistart. This is where the command line, the window
// program and the Python module find the pieces they share: the grid of
// weights, the parts of a shared study, the Lipschitz request of each run,
// the set prepared for a number of runs, the start points drawn in the box,
// and the runs themselves, on one workbench or on several jobs at once, with
// their results handed back in run order.
//
// Parallel runs: each job runs on its own copy of the workbench (the problem
// record loaded again, so every text is compiled per copy; a library's func
// is then called from several threads at once and must be reentrant). Every
// run starts from the same state -- the study's settings with the run's
// method selected, its start point, its weights and its Lipschitz constants
// -- so that a run gives the same result on any job, and the results are
// handed back in run order: a study on N jobs gives what it gives on one.

using Weights = std::vector<double>;

// Every weight vector of the simplex of q objectives with the given number of
// divisions: the compositions c of steps into q parts, w_k = c_k / steps, in
// lexicographic order of c from (steps, 0, ...) down to (0, ..., steps).
std::vector<Weights> GridWeights(int q, int steps);
// The number of those vectors, C(steps + q - 1, q - 1), or -1 above limit.
long long GridSize(int q, int steps, long long limit);
// "0.5,0.25,0.25": the weights as the runs' lines name them.
std::string WeightsText(const Weights& weights);

// Part K of N of a study shared between processes: the runs K, K + N,
// K + 2N, ... of the whole study, each with the seed it has there.
struct StudyPart {
  int index = 0;
  int count = 1;
  // "K/N" with 0 <= K < N; false leaves the part as it was.
  bool Parse(const std::string& text);
  // The indices of this part's runs among total runs.
  std::vector<std::size_t> Runs(std::size_t total) const;
};

// The Lipschitz constants of each run: the problem's, or (automatic) the
// estimate over the box first, and then the constants given, entry by entry.
// A sweep applies it before every run, since the convolution's constant
// follows the weights.
struct LipschitzRequest {
  bool automatic = false;
  std::vector<std::pair<int, double>> given;  // functionConstants entries

  // Why an entry given does not fit the problem ("I: the problem has
  // constants 0 ... m", "I: a Lipschitz constant is 0 or more"); empty when
  // every one fits.
  std::string Check(const Problem& problem) const;
  // Applies the request (checked before); the estimate made when automatic.
  std::optional<LipschitzEstimate> Apply(Problem& problem) const;
  // The constants given, over those the problem has (after an estimate).
  void ApplyGiven(Problem& problem) const;
};

// Prepares set to receive the end points of `runs` runs of the problem: an
// empty set takes the problem's sizes; a set of other sizes, or one without
// room for every point, is refused before anything runs. Returns why it is
// refused; empty when the set is ready.
std::string PrepareSetForRuns(ParetoSet& set, const Problem& problem, long long runs);

// `count` start points drawn uniformly in the problem's box by a random
// source seeded with seed: start k is the same for any count above k.
std::vector<std::vector<double>> DrawStarts(const Problem& problem, int count, std::uint32_t seed);

// The number of jobs asked for: 0 for every core of the machine (at least 1).
int StudyJobs(int requested);

// One run of a study.
struct StudyRun {
  const MethodEntry* method = nullptr;       // selected before the run; null: the settings' method
  RunMethod runMethod = RunMethod::kPowell;  // the method run when method is null
  Weights weights;                           // the convolution multipliers; empty: the study's
  std::vector<double> start;                 // empty: the study's current point
  std::uint32_t seed = 0;                    // of the run's random source
};

// The runs of a sweep: for each index i (of the whole sweep's weight vectors
// all, those of a part), the method from start with the weights all[i] and
// the seed StudySeed(base, i), so that the parts of a shared sweep repeat its
// runs.
std::vector<StudyRun> SweepRuns(RunMethod method, const std::vector<Weights>& all,
                                const std::vector<std::size_t>& indices,
                                const std::vector<double>& start, std::uint32_t base);

// What one run gave.
struct StudyResult {
  bool begun = false;  // false: the study ended before the run began
  int refusal = 0;     // RunCommands::kRunDone, or why the method refused the problem
  RunReport report;
  long long draws = 0;                 // numbers the run drew from its random source
  bool paretoPointAdded = false;       // the end point went into the study's set
  std::string finalEvaluationFailure;  // filled by the caller's afterRun, if it wants
  std::string traceFailure;            // why the run's trace could not be written
  std::shared_ptr<void> attachment;    // what the caller's hooks keep with the run
};

class Study {
 public:
  struct Options {
    int jobs = 1;  // StudyJobs: 0 for every core
    LipschitzRequest lipschitz;
    // The progress display: on one job each run's progress; on several the
    // runs finished ("3 of 40 runs") and the best value so far.
    ProgressDisplay* progress = nullptr;
    // Called on the run's job before it begins, with the workbench it runs on:
    // the observers of the run (its trace written while it goes) are added to
    // its monitor here and removed in afterRun. With several jobs it is called
    // from several threads at once.
    std::function<void(std::size_t run, Workbench& workbench, StudyResult& result)> beforeRun;
    // Called on the run's job after it ended, with the workbench it ran on.
    std::function<void(std::size_t run, Workbench& workbench, StudyResult& result)> afterRun;
    // Polled between runs and while the jobs run: true ends the study. With
    // several jobs, every running run is then stopped as by the stop flag;
    // the stop flag of workbench's monitor (the stop button, a stop signal)
    // does the same, and its pump is called while the jobs run.
    std::function<bool()> stopRequested;
  };

  // Why the runs cannot go on several jobs (a problem with a Python callback,
  // which cannot be copied; a library slot without allowLibraries); empty
  // when they can. Run keeps a problem with a callback on one job.
  static std::string ParallelRefusal(const Workbench& workbench, bool allowLibraries);

  // A copy of the workbench to run on: the problem's record loaded again
  // (texts compiled anew, libraries loaded anew) and the settings; an empty
  // set of the problem's sizes. Null with *message when it cannot be made.
  static std::unique_ptr<Workbench> CopyWorkbench(const Workbench& workbench, std::string* message);

  // Runs the runs in order on workbench (one job) or on copies of it. Every
  // run begins from workbench's settings with its own method selected, its
  // start point, weights and Lipschitz request. delivered is called on the
  // calling thread for each run that began, in run order; its false ends the
  // study (the runs under way still end and are delivered). A run stopped by
  // the stop flag ends the study too. End points of multicriteria runs go
  // into workbench's set in run order (report.paretoPointAdded). Afterwards
  // workbench's current point, multipliers and settings are as before. Returns
  // the number of runs delivered.
  static std::size_t Run(
      Workbench& workbench, std::span<const StudyRun> runs, const Options& options,
      const std::function<bool(std::size_t run, StudyResult& result)>& delivered);
};

}  // namespace karven
