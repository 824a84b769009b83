#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "run/MethodCatalogue.h"
#include "run/RunReport.h"

namespace karven {

class ProgressDisplay;
class RunObserver;
class RunTrace;
class Workbench;

// One run of a comparison: its report, the seed of its random source (the
// report's seed), the violation V = sum |h_i| + sum max(0, g_j) of the
// problem's constraints at its end point (the report's violation: 0 without
// constraints; NaN when a constraint gave no value) and, when the comparison
// keeps them, the run's trace (every counted evaluation, for its convergence
// curve).
struct ComparisonRun {
  RunReport report;
  std::uint32_t seed = 0;
  double violation = 0.0;
  std::shared_ptr<const RunTrace> trace;  // null unless the options keep traces
};

// What a comparison found for one method.
struct ComparisonRow {
  const MethodEntry* method = nullptr;
  std::size_t place = 0;            // the method's place in the list compared (from 0)
  std::string refusal;              // why the method could not run ("" when it ran)
  std::vector<ComparisonRun> runs;  // one per seed; one when the first run drew nothing
  bool randomised = false;          // its first run drew from the random source
  // A method that takes the box alone, on a problem with constraints: it ran,
  // but did not see them (false for a refused method).
  bool boxOnly = false;

  // Over the runs: the median (of an even number, the lower middle one) and
  // the least and largest finite value; the medians of the violation, the
  // evaluations and the seconds; the status of the run of the median value;
  // feasible when the run of the median violation is (at least half the runs
  // are), and the number of feasible runs.
  struct Summary {
    double value = 0.0;
    double valueMin = 0.0;
    double valueMax = 0.0;
    double violation = 0.0;
    long long evaluations = 0;
    double seconds = 0.0;
    int status = 0;
    std::string statusText;
    int medianRun = 0;
    bool feasible = false;
    int feasibleRuns = 0;
  };
  Summary Summarise() const;  // of a row with runs
};

// The rows in the order of their rank: the rows that ran, feasible ones first
// by their median value, then the infeasible ones by their median V and then
// value (NaN last in each), then the refused rows; rows that tie keep the
// order they ran in. Indices into rows.
std::vector<int> RankRows(const std::vector<ComparisonRow>& rows);
// Per row, its place in that order (1 the best); 0 for a refused row.
std::vector<int> RowRanks(const std::vector<ComparisonRow>& rows);

// Several methods on one problem, one after another, each from the same
// start: the current point as the comparison finds it. Every run goes
// through the run protocol (RunCommands) with the progress display given.
// A randomised method (one whose first run drew from the random source) runs
// once per seed. Afterwards the problem's current point and its last results
// (value, vector, multipliers) and the settings are as they were before, and
// so is the Pareto set unless the options keep the runs' points.
class MethodComparison {
 public:
  struct Options {
    // Runs of a randomised method: run k (from 0) takes StudySeed(seed, k).
    int seeds = 1;
    bool seeded = false;  // seed given; otherwise a fresh one (FreshSeed)
    std::uint32_t seed = 0;
    bool keepParetoPoints = false;  // the end points of multicriteria runs stay in the set
    bool keepTraces = false;        // each run's trace in its ComparisonRun
    // Called before each run with the method's place in the list and the
    // run's (both from 0): an observer of that run (such as its trace written
    // while it goes), or null.
    std::function<RunObserver*(std::size_t row, int run)> observeRun;
    // Called after each run that observeRun observed, with its observer.
    std::function<void(std::size_t row, int run, RunObserver* observer)> runEnded;
    // Runs at once, each on its own copy of the workbench (Study): 0 for every
    // core. With more than one, observeRun and runEnded are called from the
    // jobs' threads, the first run of every method goes first and then the
    // further seeds of the randomised ones; the rows are those of one job.
    int jobs = 1;
  };

  // The methods of a comma-separated list of names as the command line
  // spells them ("powell,cg,nlopt:LN_COBYLA"; "all" for every method). False
  // with *error naming the first unknown name (or an empty list).
  static bool ParseMethods(std::string_view list, std::vector<const MethodEntry*>* methods,
                           std::string* error);

  MethodComparison(Workbench& workbench, ProgressDisplay* progress);

  // Runs the methods. afterRun, when given, is called after every run (and
  // after a refusal) with the row so far; when it returns false, or a run
  // was stopped (the stop flag), the comparison ends there and *stopped (when
  // given) is set. Returns one row per method that was reached.
  std::vector<ComparisonRow> Run(std::span<const MethodEntry* const> methods,
                                 const Options& options,
                                 const std::function<bool(const ComparisonRow&)>& afterRun = {},
                                 bool* stopped = nullptr);

 private:
  Workbench& workbench_;
  ProgressDisplay* progress_;
};

}  // namespace karven
