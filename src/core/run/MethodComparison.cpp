#include "run/MethodComparison.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <numeric>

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
  summary.violation =
      runs[Median(runs, [](const ComparisonRun& r) { return r.violation; })].violation;
  summary.evaluations = runs[Median(runs, [](const ComparisonRun& r) {
                          return static_cast<double>(r.report.evaluations);
                        })].report.evaluations;
  summary.seconds =
      runs[Median(runs, [](const ComparisonRun& r) { return r.report.seconds; })].report.seconds;
  return summary;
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

double MethodComparison::Violation(const std::vector<double>& point) {
  const Problem& problem = workbench_.problem;
  const int m = problem.constraintCount;
  const int a = problem.equalityCount;
  if (m == 0) return 0.0;
  std::vector<double> x(point);
  x.resize(kMaxVariables, 0.0);
  std::vector<double> vector(m + 1, 0.0);
  workbench_.evaluator.EvaluateProblemVector(x.data(), vector.data());
  if (workbench_.evaluator.status != FunctionEvaluator::kOk) return std::nan("");
  double violation = 0.0;
  for (int i = 0; i < m; ++i) violation += i < a ? std::fabs(vector[i]) : std::max(0.0, vector[i]);
  return violation;
}

std::vector<ComparisonRow> MethodComparison::Run(
    std::span<const MethodEntry* const> methods, const Options& options,
    const std::function<bool(const ComparisonRow&)>& afterRun, bool* stopped) {
  Problem& problem = workbench_.problem;
  const auto startPoint = problem.currentPoint;
  const double startValue = problem.currentValue;
  const auto startVector = problem.resultVector;
  const auto startMultipliers = problem.constraintMultipliers;
  const MethodSettings startSettings = workbench_.settings;
  const std::uint32_t base =
      options.seeded ? options.seed : static_cast<std::uint32_t>(std::time(nullptr));
  const int seeds = std::max(1, options.seeds);

  std::vector<ComparisonRow> rows;
  bool ended = false;
  for (const MethodEntry* entry : methods) {
    if (ended) break;
    ComparisonRow& row = rows.emplace_back();
    row.method = entry;
    const RunMethod method = SelectMethod(*entry, workbench_.settings);
    for (int k = 0; k < seeds && !ended; ++k) {
      problem.currentPoint = startPoint;
      ComparisonRun run;
      run.seed = base + static_cast<std::uint32_t>(k);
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
        if (afterRun && !afterRun(row)) ended = true;
        break;
      }
      // The point of a multicriteria run leaves the set again unless kept.
      if (run.report.paretoPointAdded && !options.keepParetoPoints)
        workbench_.paretoSet.RemovePoint(workbench_.paretoSet.GetPointCount() - 1);
      run.violation = Violation(run.report.point);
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
