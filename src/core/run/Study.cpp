#include "run/Study.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <limits>
#include <map>
#include <mutex>
#include <random>
#include <thread>

#include "base/NumberText.h"
#include "base/ProgressDisplay.h"
#include "bm/RandomSource.h"
#include "multi/ParetoSet.h"
#include "problem/LibraryPolicy.h"
#include "problem/ProblemFile.h"
#include "run/ParetoActions.h"
#include "run/RunCommands.h"
#include "workbench/Workbench.h"

namespace karven {

std::vector<Weights> GridWeights(int q, int steps) {
  std::vector<Weights> grid;
  if (q < 1 || steps < 1) return grid;
  std::vector<int> c(q, 0);
  auto fill = [&](auto&& self, int k, int remaining) -> void {
    if (k == q - 1) {
      c[k] = remaining;
      Weights w(q);
      for (int j = 0; j < q; ++j) w[j] = static_cast<double>(c[j]) / steps;
      grid.push_back(std::move(w));
      return;
    }
    for (int v = remaining; v >= 0; --v) {
      c[k] = v;
      self(self, k + 1, remaining - v);
    }
  };
  fill(fill, 0, steps);
  return grid;
}

long long GridSize(int q, int steps, long long limit) {
  long long count = 1;
  for (int k = 1; k < q; ++k) {
    // Exact: a product of k consecutive integers over k!.
    count = count * (static_cast<long long>(steps) + k) / k;
    if (count > limit) return -1;
  }
  return count;
}

std::string WeightsText(const Weights& weights) {
  std::string text;
  for (std::size_t k = 0; k < weights.size(); ++k) {
    if (k > 0) text += ",";
    text += FormatDouble("%g", weights[k]);
  }
  return text;
}

bool StudyPart::Parse(const std::string& text) {
  const std::size_t slash = text.find('/');
  if (slash == std::string::npos || slash == 0 || slash + 1 == text.size()) return false;
  const auto whole = [](const std::string& digits, int* value) {
    if (digits.empty() || digits.size() > 9) return false;
    for (const char c : digits)
      if (c < '0' || c > '9') return false;
    *value = std::stoi(digits);
    return true;
  };
  int k = 0, n = 0;
  if (!whole(text.substr(0, slash), &k) || !whole(text.substr(slash + 1), &n) || n < 1 || k >= n)
    return false;
  index = k;
  count = n;
  return true;
}

std::vector<std::size_t> StudyPart::Runs(std::size_t total) const {
  std::vector<std::size_t> runs;
  for (std::size_t i = static_cast<std::size_t>(index); i < total;
       i += static_cast<std::size_t>(count))
    runs.push_back(i);
  return runs;
}

std::string LipschitzRequest::Check(const Problem& problem) const {
  const int m = problem.constraintCount;
  for (const auto& [index, value] : given) {
    // Entries 0 ... m-1 belong to the constraints, entry m to the objective.
    if (index < 0 || index > m || index >= kFunctionConstantCount)
      return std::to_string(index) + ": the problem has constants 0 ... " + std::to_string(m);
    if (!(value >= 0.0)) return std::to_string(index) + ": a Lipschitz constant is 0 or more";
  }
  return "";
}

std::optional<LipschitzEstimate> LipschitzRequest::Apply(Problem& problem) const {
  std::optional<LipschitzEstimate> made;
  if (automatic) {
    made = LipschitzEstimate::Run(problem);
    made->ApplyTo(problem);
  }
  ApplyGiven(problem);
  return made;
}

void LipschitzRequest::ApplyGiven(Problem& problem) const {
  for (const auto& [index, value] : given) problem.functionConstants[index] = value;
}

std::string PrepareSetForRuns(ParetoSet& set, const Problem& problem, long long runs) {
  if (set.GetPointCount() == 0) {
    if (!set.Resize(problem.variableCount, problem.objectiveCount, problem.constraintCount,
                    problem.equalityCount))
      return "the problem's points are wider than a set holds (n + m + q > 210)";
  } else if (set.GetVariableCount() != problem.variableCount) {
    return "the set's points have " + std::to_string(set.GetVariableCount()) +
           " variables, the problem has " + std::to_string(problem.variableCount);
  } else if (std::string message;
             ParetoActions::CheckSizes(set, problem, &message) != ParetoActions::kOk) {
    // The recount at the study's end would cut or pad the points already there.
    return message;
  }
  const long long room = ParetoSet::kCapacity - set.GetPointCount();
  if (runs > room)
    return "the set holds " + std::to_string(set.GetPointCount()) + " of at most " +
           std::to_string(ParetoSet::kCapacity) + " points, no room for " + std::to_string(runs) +
           " more";
  return "";
}

std::vector<StudyRun> SweepRuns(RunMethod method, const std::vector<Weights>& all,
                                const std::vector<std::size_t>& indices,
                                const std::vector<double>& start, std::uint32_t base) {
  std::vector<StudyRun> runs;
  runs.reserve(indices.size());
  for (const std::size_t i : indices) {
    StudyRun& run = runs.emplace_back();
    run.runMethod = method;
    run.weights = all[i];
    run.start = start;
    run.seed = StudySeed(base, i);
  }
  return runs;
}

std::vector<std::vector<double>> DrawStarts(const Problem& problem, int count, std::uint32_t seed) {
  // The Mersenne twister's words are the same on every platform; two of them
  // make a uniform double of 53 bits in [0, 1).
  std::mt19937 words(seed);
  const auto uniform = [&words] {
    const double high = static_cast<double>(words() >> 5), low = static_cast<double>(words() >> 6);
    return (high * 67108864.0 + low) / 9007199254740992.0;
  };
  const int n = problem.variableCount;
  std::vector<std::vector<double>> starts;
  for (int k = 0; k < count; ++k) {
    std::vector<double> x(n);
    for (int j = 0; j < n; ++j) {
      const double lower = problem.lowerBounds[j], upper = problem.upperBounds[j];
      x[j] = std::clamp(lower + uniform() * (upper - lower), std::min(lower, upper),
                        std::max(lower, upper));
    }
    starts.push_back(std::move(x));
  }
  return starts;
}

int StudyJobs(int requested) {
  if (requested > 0) return requested;
  return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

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

// Whether a slot of the group holds a library.
template <typename Slots>
bool HoldsLibrary(const Slots& slots) {
  return std::any_of(slots.begin(), slots.end(), [](const FunctionSlot& slot) {
    return slot.kind == SlotKind::Library && !slot.IsEmpty();
  });
}

// One run on workbench from the state the study gives every run.
// The state every run of a study begins from.
struct StudyBase {
  MethodSettings settings;
  std::array<double, kMaxVariables> point{};
  std::array<double, kObjectiveSlots> multipliers{};
};

void RunOne(Workbench& workbench, const StudyBase& base, const StudyRun& run,
            const Study::Options& options, ProgressDisplay* progress, std::size_t index,
            StudyResult& result) {
  Problem& problem = workbench.problem;
  workbench.settings = base.settings;
  problem.currentPoint = base.point;
  problem.convolutionMultipliers = base.multipliers;
  const RunMethod method =
      run.method != nullptr ? SelectMethod(*run.method, workbench.settings) : run.runMethod;
  for (std::size_t k = 0; k < run.weights.size() && k < problem.convolutionMultipliers.size(); ++k)
    problem.convolutionMultipliers[k] = run.weights[k];
  // The constants given; an estimate (the convolution's constant follows the
  // weights) is made by the run itself, counted and traced apart from its
  // own evaluations, and the constants given then replace estimated ones.
  if (!options.lipschitz.automatic) options.lipschitz.ApplyGiven(problem);
  if (options.stopRequested && options.stopRequested()) return;
  std::copy(run.start.begin(), run.start.end(), problem.currentPoint.begin());
  CountingRandom random(run.seed);
  if (options.beforeRun) options.beforeRun(index, workbench, result);
  RunCommands commands(workbench, progress, &random);
  if (options.lipschitz.automatic) {
    const LipschitzRequest& request = options.lipschitz;
    commands.EstimateLipschitzFirst([&request](const LipschitzEstimate&, Problem& estimated) {
      request.ApplyGiven(estimated);
    });
  }
  result.begun = true;
  result.refusal = commands.Run(method, &result.report);
  result.draws = random.draws;
  result.paretoPointAdded = result.report.paretoPointAdded;
  if (options.afterRun) options.afterRun(index, workbench, result);
}

}  // namespace

std::string Study::ParallelRefusal(const Workbench& workbench, bool allowLibraries) {
  const Problem& problem = workbench.problem;
  const std::string callback = CallbackSlotName(problem);
  if (!callback.empty())
    return "the function of " + callback + " is a callback, which the jobs cannot copy";
  const bool library = HoldsLibrary(problem.objectives) || HoldsLibrary(problem.equalities) ||
                       HoldsLibrary(problem.inequalities);
  if (library && !allowLibraries)
    return "the problem calls a library, whose func several jobs would call at once";
  return "";
}

std::unique_ptr<Workbench> Study::CopyWorkbench(const Workbench& workbench, std::string* message) {
  auto copy = std::make_unique<Workbench>();
  // The libraries were allowed when the original was loaded.
  FixedLibraryPolicy allow(true);
  const ProblemLoadResult loaded =
      LoadProblemBytes(SerializeProblem(workbench.problem), copy->problem, allow);
  if (!loaded.ok() || !loaded.unloadedLibraries.empty()) {
    if (message != nullptr)
      *message = loaded.ok() ? "a library of the problem did not load again" : loaded.message;
    return nullptr;
  }
  copy->settings = workbench.settings;
  copy->paretoSet.Clear();
  copy->paretoSet.Resize(copy->problem.variableCount, copy->problem.objectiveCount,
                         copy->problem.constraintCount, copy->problem.equalityCount);
  return copy;
}

std::size_t Study::Run(Workbench& workbench, std::span<const StudyRun> runs, const Options& options,
                       const std::function<bool(std::size_t, StudyResult&)>& delivered) {
  Problem& problem = workbench.problem;
  const StudyBase base{workbench.settings, problem.currentPoint, problem.convolutionMultipliers};
  struct Restore {
    Workbench& workbench;
    const StudyBase& base;
    ~Restore() {
      workbench.problem.currentPoint = base.point;
      workbench.problem.convolutionMultipliers = base.multipliers;
      workbench.settings = base.settings;
    }
  } restore{workbench, base};
  const auto stopAsked = [&] { return options.stopRequested && options.stopRequested(); };
  const int jobs = std::min<int>(StudyJobs(options.jobs), static_cast<int>(runs.size()));
  std::size_t count = 0;
  // Several jobs: each takes the next run not yet taken, on its own copy of
  // the workbench; the results wait here until every run before them is
  // delivered. A problem that cannot be copied (a callback) runs on one job.
  std::vector<std::unique_ptr<Workbench>> copies;
  const bool copyable = jobs > 1 && ParallelRefusal(workbench, true).empty();
  for (int j = 0; copyable && j < jobs; ++j) {
    auto copy = CopyWorkbench(workbench, nullptr);
    if (!copy) break;
    copies.push_back(std::move(copy));
  }

  if (copies.size() <= 1) {
    for (std::size_t i = 0; i < runs.size(); ++i) {
      if (stopAsked()) break;
      StudyResult result;
      RunOne(workbench, base, runs[i], options, options.progress, i, result);
      if (!result.begun) break;
      ++count;
      const bool stopped = result.report.stopped;
      if (!delivered(i, result) || stopped) break;
    }
    return count;
  }

  std::mutex mutex;
  std::condition_variable ready;
  std::map<std::size_t, StudyResult> finished;
  std::size_t next = 0;  // the next run to take
  bool ending = false;   // no run is taken any more
  int running = static_cast<int>(copies.size());
  std::vector<std::thread> threads;
  for (auto& copy : copies) {
    threads.emplace_back([&, job = copy.get()] {
      for (;;) {
        std::size_t i = 0;
        {
          std::lock_guard<std::mutex> lock(mutex);
          if (ending || next >= runs.size()) break;
          i = next++;
        }
        StudyResult result;
        RunOne(*job, base, runs[i], options, nullptr, i, result);
        // The set of the copy gives its point back to the study's set, in
        // run order, below.
        if (result.report.paretoPointAdded)
          job->paretoSet.RemovePoint(job->paretoSet.GetPointCount() - 1);
        std::lock_guard<std::mutex> lock(mutex);
        finished.emplace(i, std::move(result));
        ready.notify_all();
      }
      std::lock_guard<std::mutex> lock(mutex);
      --running;
      ready.notify_all();
    });
  }
  // Stops every job's run under way: the flag is set again at every poll, since
  // a run that begins clears it.
  const auto stopJobs = [&] {
    for (auto& copy : copies) std::atomic_ref<int>(copy->monitor.stopRequested).store(1);
  };
  // However the delivery below ends (a caller's exception included), the jobs
  // are stopped and joined before the copies go.
  struct Join {
    std::vector<std::thread>& threads;
    std::mutex& mutex;
    bool& ending;
    const std::function<void()> stop;
    ~Join() {
      {
        std::lock_guard<std::mutex> lock(mutex);
        ending = true;
      }
      for (std::thread& thread : threads) {
        if (!thread.joinable()) continue;
        stop();
        thread.join();
      }
    }
  } join{threads, mutex, ending, stopJobs};
  std::size_t deliver = 0;  // the next run to hand back
  bool stopping = false;
  // The study's own monitor stands for every job: busy while they run, its
  // stop flag (the stop button, a stop signal) stops them all, its pump keeps
  // the window live, and its progress display shows the runs finished and the
  // best value so far.
  RunMonitor& monitor = workbench.monitor;
  monitor.busy = 1;
  monitor.stopRequested = 0;
  double best = std::numeric_limits<double>::quiet_NaN();
  const auto showProgress = [&] {
    if (options.progress != nullptr) {
      options.progress->SetCountText(std::to_string(count) + " of " + std::to_string(runs.size()) +
                                     " runs");
      options.progress->SetValueText(std::isnan(best) ? "-" : FormatDouble("%.10g", best));
      options.progress->Refresh();
    }
    monitor.PumpNow();
  };
  showProgress();
  {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      if (!stopping && (stopAsked() || std::atomic_ref<int>(monitor.stopRequested).load() != 0))
        stopping = true;
      if (stopping) {
        ending = true;
        stopJobs();
      }
      auto found = finished.find(deliver);
      if (found != finished.end()) {
        StudyResult result = std::move(found->second);
        finished.erase(found);
        ++deliver;
        if (!result.begun) {
          stopping = true;
          continue;
        }
        lock.unlock();
        const int n = problem.variableCount;
        if (result.report.paretoPointAdded)
          result.report.paretoPointAdded = workbench.paretoSet.AppendPoint(
              result.report.point.data(), std::min<int>(n, result.report.point.size()));
        result.paretoPointAdded = result.report.paretoPointAdded;
        ++count;
        const double value = result.report.value;
        if (result.refusal == RunCommands::kRunDone && std::isfinite(value) &&
            (std::isnan(best) || value < best))
          best = value;
        showProgress();
        const bool stopped = result.report.stopped;
        if (!delivered(deliver - 1, result) || stopped) stopping = true;
        lock.lock();
        continue;
      }
      // Every run taken ends and is handed back; none is left once the jobs
      // have ended.
      if (running == 0 && finished.empty()) break;
      lock.unlock();
      monitor.PumpNow();
      lock.lock();
      ready.wait_for(lock, std::chrono::milliseconds(10));
    }
  }
  monitor.busy = 0;
  return count;
}

}  // namespace karven
