#include "run/MethodComparison.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <tuple>

#include "base/RunTrace.h"
#include "bm/RandomSource.h"
#include "run/RunCommands.h"
#include "workbench/Workbench.h"

namespace karven {

namespace {

// The run's random source, counting its draws.
class CountingRandom : public RandomSource {
 public:
  explicit CountingRandom(std::uint32_t seed) : inner_(seed) {}
  void Seed(std::uint32_t seed) override { inner_.Seed(seed); }
  std::uint32_t StartSeed() const override { return inner_.StartSeed(); }
  int Next() override {
    ++draws;
    return inner_.Next();
  }
  long long draws = 0;

 private:
  LcgRandomSource inner_;
};

// The runs' indices in the order of what key gives, NaN last.
template <typename Key>
std::vector<int> Ordered(const std::vector<ComparisonRun>& runs, Key key) {
  std::vector<int> order(runs.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    const double x = key(runs[a]), y = key(runs[b]);
    if (std::isnan(x) || std::isnan(y)) return !std::isnan(x) && std::isnan(y);
    return x < y;
  });
  return order;
}

template <typename Key>
int Median(const std::vector<ComparisonRun>& runs, Key key) {
  const std::vector<int> order = Ordered(runs, key);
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
    if (!std::isfinite(run.report.value)) continue;
    summary.valueMin = std::min(summary.valueMin, run.report.value);
    summary.valueMax = std::max(summary.valueMax, run.report.value);
  }
  const ComparisonRun& medianViolation =
      runs[Median(runs, [](const ComparisonRun& r) { return r.violation; })];
  summary.violation = medianViolation.violation;
  summary.feasible = medianViolation.report.feasible;
  summary.feasibleRuns = static_cast<int>(std::count_if(
      runs.begin(), runs.end(), [](const ComparisonRun& r) { return r.report.feasible; }));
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
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return keys[a] < keys[b]; });
  return order;
}

std::vector<int> RowRanks(const std::vector<ComparisonRow>& rows) {
  const std::vector<int> order = RankRows(rows);
  std::vector<int> ranks(rows.size(), 0);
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
  const auto startPoint = problem.currentPoint;
  const double startValue = problem.currentValue;
  const auto startVector = problem.resultVector;
  const auto startMultipliers = problem.constraintMultipliers;
  const MethodSettings startSettings = workbench_.settings;
  const std::uint32_t base = options.seeded ? options.seed : FreshSeed();
  const bool constrained = problem.constraintCount > 0;
  const int seeds = std::max(1, options.seeds);

  std::vector<ComparisonRow> rows;
  bool ended = false;
  for (const MethodEntry* entry : methods) {
    if (ended) break;
    ComparisonRow& row = rows.emplace_back();
    row.method = entry;
    row.boxOnly = constrained && !entry->facts.inequalities && !entry->facts.equalities;
    const RunMethod method = SelectMethod(*entry, workbench_.settings);
    for (int k = 0; k < seeds && !ended; ++k) {
      problem.currentPoint = startPoint;
      ComparisonRun run;
      run.seed = StudySeed(base, static_cast<std::uint64_t>(k));
      CountingRandom random(run.seed);
      RunCommands commands(workbench_, progress_, &random);
      std::shared_ptr<RunTrace> trace;
      if (options.keepTraces) {
        trace = std::make_shared<RunTrace>();
        workbench_.monitor.AddObserver(trace.get());
      }
      RunObserver* const observer =
          options.observeRun ? options.observeRun(rows.size() - 1, k) : nullptr;
      if (observer != nullptr) workbench_.monitor.AddObserver(observer);
      const int refusal = commands.Run(method, &run.report);
      if (observer != nullptr) workbench_.monitor.RemoveObserver(observer);
      if (trace) {
        workbench_.monitor.RemoveObserver(trace.get());
        run.trace = std::move(trace);
      }
      if (refusal != RunCommands::kRunDone) {
        row.refusal = run.report.message;
        row.boxOnly = false;  // it did not run
        if (afterRun && !afterRun(row)) ended = true;
        break;
      }
      // The point of a multicriteria run leaves the set again unless kept.
      if (run.report.paretoPointAdded && !options.keepParetoPoints)
        workbench_.paretoSet.RemovePoint(workbench_.paretoSet.GetPointCount() - 1);
      run.violation = run.report.violation;
      if (k == 0) row.randomised = random.draws > 0;
      const bool wasStopped = run.report.stopped;
      row.runs.push_back(std::move(run));
      if (wasStopped || (afterRun && !afterRun(row))) ended = true;
      if (!row.randomised) break;
    }
  }
  problem.currentPoint = startPoint;
  problem.currentValue = startValue;
  problem.resultVector = startVector;
  problem.constraintMultipliers = startMultipliers;
  workbench_.settings = startSettings;
  if (stopped != nullptr) *stopped = ended;
  return rows;
}

}  // namespace karven
