// Every method ends for every value its settings accept: each field of the
// settings table at its extreme accepted values, one field at a time, with
// every run command (the constrained and global ones with each inner method,
// the global ones with each local search) on two small constrained problems.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "base/MessagePump.h"
#include "bm/RandomSource.h"
#include "run/RunCommands.h"
#include "settings/MethodSettings.h"
#include "workbench/RunMonitor.h"
#include "workbench/Workbench.h"

namespace karven {
namespace {

// Every run ends well within this. The longest, about 8.4 million, is the
// cluster method's with Lagrange searches by Powell's method, "NLP iterations
// number" 100000 and no feasible point, where every short search uses up its
// 100001 iterations.
constexpr long long kEvaluationBound = 20000000;

// Presses the stop button once a run has gone past the bound, so that a run
// that would never end fails the test instead of hanging it (the pump is
// called at least every few milliseconds of a run).
struct BrakePump : MessagePump {
  Workbench* workbench = nullptr;
  bool braked = false;
  int PumpMessages() override {
    if (workbench->evaluator.evaluationCount > kEvaluationBound) {
      workbench->monitor.stopRequested = 1;
      braked = true;
    }
    return workbench->monitor.stopRequested;
  }
};

// The extreme values a field accepts, as texts: the ends of its range, and
// for a field without one the ends of its type (+-1e300 and 1e-300 for a double).
std::vector<std::string> ExtremeTexts(const MethodSettings::Field& field) {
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
};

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

void Define(Workbench& wb, const SmallProblem& small) {
  wb.New();
  Problem& p = wb.problem;
  p.variableCount = small.n;
  p.constraintCount = 1;
  p.equalityCount = 0;
  p.accuracy = 0.05;
  ASSERT_TRUE(p.objectives[0].AssignText(small.objective));
  ASSERT_TRUE(p.inequalities[0].AssignText(small.inequality));
  p.inequalities[0].active = 1;
  for (int j = 0; j < small.n; ++j) {
    p.lowerBounds[j] = small.lower;
    p.upperBounds[j] = small.upper;
    p.currentPoint[j] = small.start;
  }
}

// Runs every combination with every extreme value of every field, one field
// at a time from the defaults, and reports the longest run.
void ExpectEveryRunEnds(const SmallProblem& small) {
  long long most = 0;
  std::string mostWhat;
  int runs = 0;
  for (const MethodSettings::Field& field : MethodSettings::Fields()) {
    for (const std::string& text : ExtremeTexts(field)) {
      for (const Combination& c : Combinations()) {
        auto wb = std::make_unique<Workbench>();
        Define(*wb, small);
        // Two samples keep the cluster method short; the field set next may be
        // the seeds number itself.
        wb->settings.clusterSeeds = 2;
        if (c.inner >= 0) wb->settings.nlpUnconstrainedMethod = c.inner;
        if (c.local >= 0) wb->settings.globalLocalMethod = c.local;
        std::string prompt;
        ASSERT_EQ(wb->settings.SetFromText(field.name, text, &prompt), MethodSettings::kSetOk)
            << field.name << "=" << text << ": " << prompt;
        const std::string what = std::string(field.name) + "=" + text + ", " +
                                 std::string(RunMethodName(c.method)) + " inner " +
                                 std::to_string(c.inner) + " local " + std::to_string(c.local);
        BrakePump brake;
        brake.workbench = wb.get();
        wb->monitor.SetPump(&brake);
        LcgRandomSource random(11);
        RunCommands commands(*wb, nullptr, &random);
        RunReport report;
        ASSERT_EQ(commands.Run(c.method, &report), RunCommands::kRunDone) << what;
        ++runs;
        EXPECT_FALSE(brake.braked) << what << ": " << report.evaluations << " evaluations";
        EXPECT_LE(report.evaluations, kEvaluationBound) << what;
        if (report.evaluations > most) {
          most = report.evaluations;
          mostWhat = what;
        }
      }
    }
  }
  std::printf("[ extreme  ] %s: %d runs; the longest made %lld evaluations (%s)\n", small.name,
              runs, most, mostWhat.c_str());
}

TEST(ExtremeSettings, EveryMethodEndsOnAFeasibleProblem) { ExpectEveryRunEnds(kProblems[0]); }

TEST(ExtremeSettings, EveryMethodEndsOnAProblemWithoutAFeasiblePoint) {
  ExpectEveryRunEnds(kProblems[1]);
}

}  // namespace
}  // namespace karven
