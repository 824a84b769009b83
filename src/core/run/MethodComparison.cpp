/*
 * Runs a list of methods from one common start through Study and condenses the results into rows
 * that can be ranked. Run works either method by method or, with several jobs, in two passes, and
 * in both cases its take step moves each result into its row. Summarise reduces a row to medians,
 * from which RankRows and RowRanks derive the order. ParseMethods turns the text list into the
 * entries that Run expects.
 */
#include "run/MethodComparison.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <tuple>

#include "base/RunTrace.h"
#include "bm/RandomSource.h"
#include "run/RunCommands.h"
#include "run/Study.h"
#include "workbench/Workbench.h"

namespace karven {

namespace {

// The runs' indices in the order of what key gives, NaN last.
template <typename Key>
std::vector<int> Ordered(const std::vector<ComparisonRun>& runs, Key key) {
  std::vector<int> order(runs.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    const double x = key(runs[a]), y = key(runs[b]);
    // A plain < is false for NaN on either side, which would break the strict weak ordering that
    // stable_sort requires. Here a number precedes NaN and two NaNs are equivalent: the keys 3,
    // NaN, 1 give the indices 2, 0, 1.
    if (std::isnan(x) || std::isnan(y)) return !std::isnan(x) && std::isnan(y);
    return x < y;
  });
  return order;
}

template <typename Key>
int Median(const std::vector<ComparisonRun>& runs, Key key) {
  const std::vector<int> order = Ordered(runs, key);
  // Gives a run's index and not the key, so the caller can read other results of the same run.
  // Four runs give place 1, five give place 2. The runs must not be empty, or size() - 1 wraps
  // around. As NaN sorts last, the median is NaN only when more than half the keys are.
  return order[(order.size() - 1) / 2];
}

}  // namespace

ComparisonRow::Summary ComparisonRow::Summarise() const {
  Summary summary;
  if (runs.empty()) return summary;
  const auto value = [](const ComparisonRun& r) { return r.report.value; };
  summary.medianRun = Median(runs, value);
  const RunReport& median = runs[summary.medianRun].report;
  summary.value = median.value;
  summary.status = median.status;
  summary.statusText = median.StatusText();
  summary.valueMin = summary.valueMax = median.value;
  for (const ComparisonRun& run : runs) {
    // An infinite value would stretch the range to infinity: the values 1, 2 and infinity give 1
    // to 2.
    if (!std::isfinite(run.report.value)) continue;
    summary.valueMin = std::min(summary.valueMin, run.report.value);
    summary.valueMax = std::max(summary.valueMax, run.report.value);
  }
  // Each median is taken separately, so the violation, the evaluations and the seconds may come
  // from other runs than the value and status do.
  const ComparisonRun& medianViolation =
      runs[Median(runs, [](const ComparisonRun& r) { return r.violation; })];
  summary.violation = medianViolation.violation;
  summary.feasible = medianViolation.report.feasible;
  summary.feasibleRuns = static_cast<int>(std::count_if(
      runs.begin(), runs.end(), [](const ComparisonRun& r) { return r.report.feasible; }));
  // The conversion to double serves only the ordering; the count itself is read exactly from the
  // chosen run.
  summary.evaluations = runs[Median(runs, [](const ComparisonRun& r) {
                          return static_cast<double>(r.report.evaluations);
                        })].report.evaluations;
  summary.seconds =
      runs[Median(runs, [](const ComparisonRun& r) { return r.report.seconds; })].report.seconds;
  return summary;
}

std::vector<int> RankRows(const std::vector<ComparisonRow>& rows) {
  // (group, first key, second key): group 0 feasible, 1 infeasible, 2
  // refused; a NaN key ranks as +inf, after every number.
  const auto key = [](double value) {
    return std::isnan(value) ? std::numeric_limits<double>::infinity() : value;
  };
  std::vector<std::tuple<int, double, double>> keys;
  for (const ComparisonRow& row : rows) {
    if (row.runs.empty()) {
      keys.emplace_back(2, 0.0, 0.0);
      continue;
    }
    const ComparisonRow::Summary s = row.Summarise();
    if (s.feasible)
      keys.emplace_back(0, key(s.value), 0.0);
    else
      keys.emplace_back(1, key(s.violation), key(s.value));
  }
  std::vector<int> order(rows.size());
  std::iota(order.begin(), order.end(), 0);
  // Tuples compare element by element, so the group decides before any number. A feasible row of
  // value 5, an infeasible one of violation 0.2 and a feasible one of value 2 give the order 2, 0,
  // 1.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return keys[a] < keys[b]; });
  return order;
}

std::vector<int> RowRanks(const std::vector<ComparisonRow>& rows) {
  const std::vector<int> order = RankRows(rows);
  std::vector<int> ranks(rows.size(), 0);
  // Inverts the order: 2, 0, 1 becomes the ranks 2, 3, 1. Rows without runs sort last, so skipping
  // them leaves no gap in the numbering.
  for (std::size_t place = 0; place < order.size(); ++place)
    if (!rows[order[place]].runs.empty()) ranks[order[place]] = static_cast<int>(place) + 1;
  return ranks;
}

bool MethodComparison::ParseMethods(std::string_view list, std::vector<const MethodEntry*>* methods,
                                    std::string* error) {
  methods->clear();
  if (list == "all") {
    for (const MethodEntry& entry : MethodCatalogue()) methods->push_back(&entry);
    return true;
  }
  std::size_t start = 0;
  // The <= admits one more pass when start equals the size, so an empty list or a trailing comma
  // yields an empty name and is refused. After the last name start is size + 1, which ends the
  // loop.
  while (start <= list.size()) {
    const std::size_t comma = std::min(list.find(',', start), list.size());
    const std::string_view name = list.substr(start, comma - start);
    const MethodEntry* entry = FindMethod(name);
    if (entry == nullptr) {
      if (error != nullptr)
        *error = name.empty() ? "an empty method name in '" + std::string(list) + "'"
                              : "unknown method '" + std::string(name) + "'";
      methods->clear();
      return false;
    }
    // Duplicates are kept: a method named twice is compared twice.
    methods->push_back(entry);
    start = comma + 1;
  }
  return true;
}

MethodComparison::MethodComparison(Workbench& workbench, ProgressDisplay* progress)
    : workbench_(workbench), progress_(progress) {}

std::vector<ComparisonRow> MethodComparison::Run(
    std::span<const MethodEntry* const> methods, const Options& options,
    const std::function<bool(const ComparisonRow&)>& afterRun, bool* stopped) {
  Problem& problem = workbench_.problem;
  const double startValue = problem.currentValue;
  const auto startVector = problem.resultVector;
  const auto startMultipliers = problem.constraintMultipliers;
  // The base is fixed once, so run k of each method gets the same seed.
  const std::uint32_t base = options.seeded ? options.seed : FreshSeed();
  const bool constrained = problem.constraintCount > 0;
  const int seeds = std::max(1, options.seeds);
  // A copy, so that later runs do not depend on where an earlier one left currentPoint.
  const std::vector<double> start(problem.currentPoint.begin(),
                                  problem.currentPoint.begin() + problem.variableCount);

  // Each run of the study is (row, k); the hooks keep the run's observers.
  struct Observed {
    std::shared_ptr<RunTrace> trace;
    RunObserver* observer = nullptr;
  };
  std::vector<std::pair<std::size_t, int>> place;  // of the runs of the study below
  Study::Options study;
  study.progress = progress_;
  study.beforeRun = [&](std::size_t r, Workbench& job, StudyResult& result) {
    // The observers travel with the result as its attachment, so afterRun and take find those of
    // their own run without any list shared between jobs.
    auto observed = std::make_shared<Observed>();
    if (options.keepTraces) {
      observed->trace = std::make_shared<RunTrace>();
      job.monitor.AddObserver(observed->trace.get());
    }
    if (options.observeRun)
      observed->observer = options.observeRun(place[r].first, place[r].second);
    if (observed->observer != nullptr) job.monitor.AddObserver(observed->observer);
    result.attachment = observed;
  };
  study.afterRun = [&](std::size_t r, Workbench& job, StudyResult& result) {
    // The cast holds only while beforeRun stores an Observed in the attachment.
    auto* observed = static_cast<Observed*>(result.attachment.get());
    if (observed->observer != nullptr) {
      // Removed before runEnded is called, so the callback may close or destroy the observer while
      // this monitor no longer refers to it.
      job.monitor.RemoveObserver(observed->observer);
      if (options.runEnded) options.runEnded(place[r].first, place[r].second, observed->observer);
    }
    if (observed->trace) job.monitor.RemoveObserver(observed->trace.get());
  };
  const auto runOf = [&](std::size_t row, int k) {
    StudyRun run;
    run.method = methods[row];
    run.start = start;
    run.seed = StudySeed(base, static_cast<std::uint64_t>(k));
    return run;
  };

  std::vector<ComparisonRow> rows;
  bool ended = false;
  // Takes one run that ended into its row; false ends the comparison.
  const auto take = [&](std::size_t row, int k, StudyResult& result) {
    ComparisonRow& into = rows[row];
    auto* observed = static_cast<Observed*>(result.attachment.get());
    ComparisonRun run;
    run.report = std::move(result.report);
    run.seed = runOf(row, k).seed;
    if (result.refusal != RunCommands::kRunDone) {
      into.refusal = run.report.message;
      into.boxOnly = false;  // it did not run
      // A refusal alone does not end the comparison; only afterRun returning false does.
      return !(afterRun && !afterRun(into));
    }
    // The point of a multicriteria run leaves the set again unless kept.
    if (run.report.paretoPointAdded && !options.keepParetoPoints)
      workbench_.paretoSet.RemovePoint(workbench_.paretoSet.GetPointCount() - 1);
    run.violation = run.report.violation;
    if (observed != nullptr) run.trace = std::move(observed->trace);
    // The first run alone decides this, and both branches below use it to choose whether further
    // seeds are run.
    if (k == 0) into.randomised = result.draws > 0;
    // Read now, because run is moved into the row before the flag is needed.
    const bool wasStopped = run.report.stopped;
    into.runs.push_back(std::move(run));
    return !(wasStopped || (afterRun && !afterRun(into)));
  };
  const auto newRow = [&](std::size_t row) {
    ComparisonRow& added = rows.emplace_back();
    added.method = methods[row];
    added.place = row;
    added.boxOnly =
        constrained && !methods[row]->facts.inequalities && !methods[row]->facts.equalities;
  };

  // If Study gives a reason against running in parallel, the comparison falls back to one job
  // instead of failing.
  if (StudyJobs(options.jobs) <= 1 || !Study::ParallelRefusal(workbench_, true).empty()) {
    // One job: method after method, a randomised one seed after seed.
    study.jobs = 1;
    for (std::size_t row = 0; row < methods.size() && !ended; ++row) {
      newRow(row);
      for (int k = 0; k < seeds && !ended; ++k) {
        const StudyRun run = runOf(row, k);
        // Each study here holds a single run, so the hooks need just one place, at index 0.
        place.assign(1, {row, k});
        bool keep = true;
        const std::size_t made = Study::Run(
            workbench_, std::span<const StudyRun>(&run, 1), study,
            [&](std::size_t, StudyResult& result) { return keep = take(row, k, result); });
        if (made == 0 || !keep) ended = true;
        // Without random draws another seed would repeat the same run, so with five seeds such a
        // method still runs once.
        if (!rows[row].refusal.empty() || !rows[row].randomised) break;
      }
    }
  } else {
    // Several jobs: the first run of every method, then the further seeds of
    // those that drew random numbers.
    study.jobs = options.jobs;
    std::vector<StudyRun> runs;
    for (std::size_t row = 0; row < methods.size(); ++row) {
      // Whether a method is randomised is known only after its first run, so the further seeds
      // wait for a second pass.
      runs.push_back(runOf(row, 0));
      place.emplace_back(row, 0);
    }
    // Every run that ended is kept, also those that ended after a stop.
    std::size_t made = Study::Run(workbench_, runs, study, [&](std::size_t r, StudyResult& result) {
      // newRow appends while take indexes by the method's place, so the two agree only if the
      // results arrive in list order.
      newRow(place[r].first);
      if (!take(place[r].first, 0, result)) ended = true;
      return !ended;
    });
    if (made < runs.size()) ended = true;
    // The runs and their places are refilled in step, since the hooks look up place[r] for run r.
    // With three seeds and rows 0 and 2 randomised, the places are (0,1), (0,2), (2,1), (2,2).
    runs.clear();
    place.clear();
    for (std::size_t row = 0; row < rows.size() && !ended; ++row) {
      if (!rows[row].randomised || !rows[row].refusal.empty()) continue;
      for (int k = 1; k < seeds; ++k) {
        runs.push_back(runOf(row, k));
        place.emplace_back(row, k);
      }
    }
    if (!ended && !runs.empty()) {
      made = Study::Run(workbench_, runs, study, [&](std::size_t r, StudyResult& result) {
        if (!take(place[r].first, place[r].second, result)) ended = true;
        return !ended;
      });
      if (made < runs.size()) ended = true;
    }
  }
  // An early end sets a flag and does not return, so the saved results are put back after a stop
  // as well.
  problem.currentValue = startValue;
  problem.resultVector = startVector;
  problem.constraintMultipliers = startMultipliers;
  if (stopped != nullptr) *stopped = ended;
  return rows;
}

}  // namespace karven
