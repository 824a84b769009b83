// Every method ends for every value its settings accept, and answers a stop:
// each field of the settings table at its extreme accepted values, one field
// at a time, with every run command (the constrained and global ones with each
// inner method, the global ones with each local search) and every algorithm of
// NLopt (AUGLAG and MLSL with each local algorithm) on two small constrained
// problems, at the accuracy 0.05 and at 1e-16 and 1e-300.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/MessagePump.h"
#include "base/RunMonitor.h"
#include "bm/RandomSource.h"
#include "nlopt/NloptAlgorithms.h"
#include "run/RunCommands.h"
#include "settings/MethodSettings.h"
#include "workbench/Workbench.h"

namespace karven {
namespace {

// Every run ends well within this. The longest, about 8.4 million, is the
// cluster method's with Lagrange searches by Powell's method, "NLP iterations
// number" 100000 and no feasible point, where every short search uses up its
// 100001 iterations.
constexpr long long kEvaluationBound = 20000000;

// Where a run that may rightly go on for long (an accuracy of 1e-300, NLopt's
// 100000000 evaluations) is stopped, and how many evaluations it may make
// after the stop before it ends: a method answers a stop at its next
// evaluation, and the run protocol's final evaluations follow.
constexpr long long kStopAt = 300000;
constexpr long long kAnswerEvaluations = 20;
// NLopt's AUGLAG can loop around a local algorithm that returns without
// calling the function (LN_AUGLAG with LD_LBFGS, 100000000 evaluations, no
// feasible point), where no evaluation count reaches the bound: a run of NLopt
// still going after kBrakeAfter is stopped by the clock from another
// thread as a signal handler stops it, and must end within kAnswerWithin.
constexpr std::chrono::milliseconds kBrakeAfter{1000};
constexpr std::chrono::milliseconds kAnswerWithin{1000};

// Presses the stop button from its own thread once the run has taken
// kBrakeAfter, unless the run has ended first.
class TimedBrake {
 public:
  using Clock = std::chrono::steady_clock;
  explicit TimedBrake(int* stopFlag) : flag_(stopFlag), thread_([this] { Wait(); }) {}
  // Ends the waiting; the time the stop was pressed, when it was.
  bool Release(Clock::time_point* pressedAt) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    wake_.notify_one();
    thread_.join();
    *pressedAt = pressedAt_;
    return pressed_;
  }

 private:
  void Wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (wake_.wait_for(lock, kBrakeAfter, [this] { return done_; })) return;
    pressedAt_ = Clock::now();
    pressed_ = true;
    std::atomic_ref<int>(*flag_).store(1, std::memory_order_relaxed);
  }
  int* flag_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool done_ = false;
  bool pressed_ = false;
  Clock::time_point pressedAt_{};
  std::thread thread_;
};

// Presses the stop button once a run has gone past the bound (the pump is
// called at least every few milliseconds of a run), and notes the count then.
struct BrakePump : MessagePump {
  Workbench* workbench = nullptr;
  long long bound = kEvaluationBound;
  bool braked = false;
  long long brakedAt = 0;
  int PumpMessages() override {
    if (!braked && workbench->evaluator.evaluationCount > bound) {
      workbench->monitor.stopRequested = 1;
      braked = true;
      brakedAt = workbench->evaluator.evaluationCount;
    }
    return workbench->monitor.stopRequested;
  }
};

// A run that neither evaluates nor ends (a method spinning where no stop
// reaches it) would hang the test: the watchdog ends the test program with the
// run's name once a run has taken longer than kRunSeconds.
class Watchdog {
 public:
  static constexpr std::chrono::seconds kRunSeconds{60};
  Watchdog() : thread_([this] { Watch(); }) {}
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }
  void Arm(const std::string& what) {
    std::lock_guard<std::mutex> lock(mutex_);
    what_ = what;
    deadline_ = std::chrono::steady_clock::now() + kRunSeconds;
  }

 private:
  void Watch() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!done_) {
      wake_.wait_for(lock, std::chrono::milliseconds(200));
      if (!done_ && !what_.empty() && std::chrono::steady_clock::now() > deadline_) {
        std::fprintf(stderr, "[  HANGS   ] %s did not end within %lld s\n", what_.c_str(),
                     static_cast<long long>(kRunSeconds.count()));
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(1);
      }
    }
  }
  std::mutex mutex_;
  std::condition_variable wake_;
  bool done_ = false;
  std::string what_;
  std::chrono::steady_clock::time_point deadline_{};
  std::thread thread_;
};

// The extreme values a field accepts, as texts: the ends of its range (and
// 1e-300 for a double with a range from 0), and for a field without one the
// ends of its type (+-1e300 and 1e-300 for a double).
std::vector<std::string> ExtremeTexts(const MethodSettings::Field& field) {
  if (field.ranged && field.type == MethodSettings::Type::Double && field.min == 0)
    return {"0", "1e-300", std::to_string(field.max)};
  if (field.ranged) return {std::to_string(field.min), std::to_string(field.max)};
  if (field.type == MethodSettings::Type::Double) return {"-1e300", "1e-300", "1e300"};
  const bool small = field.type == MethodSettings::Type::Int16;
  const long long lo =
      small ? std::numeric_limits<std::int16_t>::min() : std::numeric_limits<int>::min();
  const long long hi =
      small ? std::numeric_limits<std::int16_t>::max() : std::numeric_limits<int>::max();
  return {std::to_string(lo), std::to_string(hi)};
}

struct Combination {
  RunMethod method;
  int inner;  // "Unconstarined method for NLP", -1: the unconstrained method itself
  int local;  // "NLP method for global optimization", -1: not a global method
  std::string algorithm = "";  // NLopt's algorithm, and its local one ("": the setting's)
  std::string nloptLocal = "";
};

// The workbench's methods: every run command, with each inner method and
// each local search.
std::vector<Combination> Combinations() {
  std::vector<Combination> all;
  for (RunMethod method :
       {RunMethod::kPowell, RunMethod::kConjugateGradients, RunMethod::kDirectSearch})
    all.push_back({method, -1, -1});
  for (int inner = 0; inner < 3; ++inner) {
    all.push_back({RunMethod::kPenalty, inner, -1});
    all.push_back({RunMethod::kLagrange, inner, -1});
    for (int local = 0; local < 2; ++local) {
      all.push_back({RunMethod::kCluster, inner, local});
      all.push_back({RunMethod::kCovering, inner, local});
    }
  }
  return all;
}

// NLopt's algorithms, those that run a local algorithm with each of them.
std::vector<Combination> NloptCombinations() {
  std::vector<Combination> all;
  const MethodSettings::Field* locals = MethodSettings::FindField("nloptLocalAlgorithm");
  for (const NloptAlgorithm& algorithm : NloptAlgorithms()) {
    if (!algorithm.runsLocal) {
      all.push_back({RunMethod::kNlopt, -1, -1, std::string(algorithm.name)});
      continue;
    }
    for (std::string_view local : locals->choices)
      all.push_back({RunMethod::kNlopt, -1, -1, std::string(algorithm.name), std::string(local)});
  }
  // Ipopt's settings are in NLopt's group.
  all.push_back({RunMethod::kIpopt, -1, -1});
  return all;
}

// The fields that reach a run of NLopt: its group and the budget.
bool ReachesNlopt(const MethodSettings::Field& field) {
  return field.group == MethodSettings::Group::Nlopt ||
         field.group == MethodSettings::Group::Budget;
}

// Two small problems, accuracy 0.05 so that the covering (constants 1) stays
// small: min (x0 - 1)^2 + (x1 + 0.5)^2 with x0 + x1 <= 0 on [-2, 2]^2 from
// (1.5, 1.5); and one without a feasible point, min x0 with 2 - x0 <= 0 on
// [-1, 0.5] from 0, on which no constrained search can meet its convergence
// test, so that every iteration limit is used up.
struct SmallProblem {
  const char* name;
  int n;
  const char* objective;
  const char* inequality;
  double lower, upper, start;
};
constexpr SmallProblem kProblems[] = {
    {"feasible", 2, "(x0,x1)=sqr(x0-1)+sqr(x1+0.5)", "(x0,x1)=x0+x1", -2.0, 2.0, 1.5},
    {"infeasible", 1, "(x0)=x0", "(x0)=2-x0", -1.0, 0.5, 0.0},
};

void Define(Workbench& wb, const SmallProblem& small, double accuracy) {
  wb.New();
  Problem& p = wb.problem;
  p.variableCount = small.n;
  p.constraintCount = 1;
  p.equalityCount = 0;
  p.accuracy = accuracy;
  ASSERT_TRUE(p.objectives[0].AssignText(small.objective));
  ASSERT_TRUE(p.inequalities[0].AssignText(small.inequality));
  p.inequalities[0].active = 1;
  for (int j = 0; j < small.n; ++j) {
    p.lowerBounds[j] = small.lower;
    p.upperBounds[j] = small.upper;
    p.currentPoint[j] = small.start;
  }
}

// Runs every combination with every extreme value of every field that reaches
// it, one field at a time from the defaults, and reports the longest run. At
// the accuracy 0.05 every run of the workbench's methods ends by itself well
// within kEvaluationBound. A run that may rightly go on for long (NLopt's,
// or any at the accuracies 1e-16 and 1e-300) is stopped after kStopAt
// evaluations and must then end within kAnswerEvaluations.
void ExpectEveryRunEnds(const SmallProblem& small, double accuracy, bool nlopt) {
  Watchdog watchdog;
  const bool endsByItself = !nlopt && accuracy == 0.05;
  long long most = 0;
  std::string mostWhat;
  int runs = 0;
  int stopped = 0;
  int timed = 0;
  int timeBraked = 0;
  for (const MethodSettings::Field& field : MethodSettings::Fields()) {
    if (nlopt && !ReachesNlopt(field)) continue;
    for (const std::string& text : ExtremeTexts(field)) {
      for (const Combination& c : nlopt ? NloptCombinations() : Combinations()) {
        auto wb = std::make_unique<Workbench>();
        Define(*wb, small, accuracy);
        // Two samples keep the cluster method short; the field set next may be
        // the seeds number itself.
        wb->settings.clusterSeeds = 2;
        if (c.inner >= 0) wb->settings.nlpUnconstrainedMethod = c.inner;
        if (c.local >= 0) wb->settings.globalLocalMethod = c.local;
        std::string prompt;
        if (!c.algorithm.empty()) {
          ASSERT_TRUE(SelectNloptAlgorithm(wb->settings, c.algorithm));
          if (!c.nloptLocal.empty())
            ASSERT_EQ(wb->settings.SetFromText("nloptLocalAlgorithm", c.nloptLocal, &prompt),
                      MethodSettings::kSetOk);
        }
        ASSERT_EQ(wb->settings.SetFromText(field.name, text, &prompt), MethodSettings::kSetOk)
            << field.name << "=" << text << ": " << prompt;
        std::string what = std::string(small.name) + " problem, accuracy " +
                           std::to_string(accuracy) + ", " + std::string(field.name) + "=" + text +
                           ", ";
        if (c.method == RunMethod::kNlopt)
          what += "nlopt:" + c.algorithm + (c.nloptLocal.empty() ? "" : " local " + c.nloptLocal);
        else
          what += std::string(RunMethodName(c.method)) + " inner " + std::to_string(c.inner) +
                  " local " + std::to_string(c.local);
        BrakePump brake;
        brake.workbench = wb.get();
        if (!endsByItself) brake.bound = kStopAt;
        wb->monitor.SetPump(&brake);
        LcgRandomSource random(11);
        RunCommands commands(*wb, nullptr, &random);
        RunReport report;
        watchdog.Arm(what);
        std::unique_ptr<TimedBrake> clock;
        if (nlopt) clock = std::make_unique<TimedBrake>(&wb->monitor.stopRequested);
        const int refusal = commands.Run(c.method, &report);
        const auto ended = TimedBrake::Clock::now();
        TimedBrake::Clock::time_point pressedAt;
        const bool pressed = clock != nullptr && clock->Release(&pressedAt);
        // NLopt refuses a local algorithm its caller cannot take: nothing runs.
        if (c.method == RunMethod::kNlopt && refusal == RunCommands::kMethodRefused) continue;
        ASSERT_EQ(refusal, RunCommands::kRunDone) << what << ": " << report.message;
        ++runs;
        if (endsByItself) {
          EXPECT_FALSE(brake.braked) << what << ": " << report.evaluations << " evaluations";
          EXPECT_LE(report.evaluations, kEvaluationBound) << what;
        } else if (report.budget == "time") {
          ++timed;
          EXPECT_LT(report.seconds, wb->settings.budgetSeconds +
                                        std::chrono::duration<double>(kAnswerWithin).count())
              << what;
        } else if (pressed && !brake.braked) {
          ++stopped;
          ++timeBraked;
          EXPECT_TRUE(report.stopped) << what;
          EXPECT_LT(ended - pressedAt, kAnswerWithin) << what << ": the stop was answered late";
        } else if (brake.braked) {
          ++stopped;
          EXPECT_TRUE(report.stopped) << what;
          EXPECT_LE(report.evaluations, brake.brakedAt + kAnswerEvaluations)
              << what << ": the stop was answered late";
        }
        // NLopt's end point is a number wherever the run ended.
        for (int j = 0; nlopt && j < small.n; ++j)
          EXPECT_TRUE(std::isfinite(wb->problem.currentPoint[j])) << what;
        if (report.evaluations > most) {
          most = report.evaluations;
          mostWhat = what;
        }
      }
    }
  }
  std::printf(
      "[ extreme  ] %s, accuracy %g%s: %d runs, %d stopped (%d by the clock), %d ended by "
      "the time budget; the longest made %lld evaluations (%s)\n",
      small.name, accuracy, nlopt ? ", NLopt" : "", runs, stopped, timeBraked, timed, most,
      mostWhat.c_str());
}

TEST(ExtremeSettings, EveryMethodEndsOnAFeasibleProblem) {
  ExpectEveryRunEnds(kProblems[0], 0.05, false);
}

TEST(ExtremeSettings, EveryMethodEndsOnAProblemWithoutAFeasiblePoint) {
  ExpectEveryRunEnds(kProblems[1], 0.05, false);
}

TEST(ExtremeSettings, EveryAlgorithmOfNloptEndsOrAnswersTheStop) {
  for (const SmallProblem& small : kProblems)
    for (double accuracy : {0.05, 1e-16, 1e-300}) ExpectEveryRunEnds(small, accuracy, true);
}

TEST(ExtremeSettings, AtTinyAccuraciesEveryMethodEndsOrAnswersTheStop) {
  for (const SmallProblem& small : kProblems)
    for (double accuracy : {1e-16, 1e-300}) ExpectEveryRunEnds(small, accuracy, false);
}

}  // namespace
}  // namespace karven
