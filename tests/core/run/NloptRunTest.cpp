// NLopt's algorithms through the run protocol: each solves a small problem of
// its kind with every evaluation counted, a stop, a refusal, the Pareto point.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "bm/RandomSource.h"
#include "nlopt/NloptAlgorithms.h"
#include "nlopt/NloptMethod.h"
#include "run/RunCommands.h"
#include "support/CountingLibrary.h"
#include "support/TestSupport.h"
#include "workbench/Workbench.h"

namespace karven {
namespace {

using test::CountingLibrary;

enum Function { kBowl = 0, kShiftedBowl = 1, kCamel = 2, kSlowCamel = 3 };

// A problem of two variables with the counting library as its objective.
struct Case {
  const char* algorithm;
  const char* local;  // "" for the default
  Function function;
  const char* equality;    // "" for none
  const char* inequality;  // "" for none
  double lower0, upper0, lower1, upper1;
  double start0, start1;
  double value, x0, x1;  // the minimum
  double tolerance;      // on the value and the point
};

// The bowl: 3 at (1, -0.5). The circle and the line with the shifted bowl:
// 9 - 2.875 sqrt(7) at (0.822876, 0.911438). The half plane x0 + x1 <= 2 with
// the shifted bowl: 0.5 at (1.5, 0.5). The camel: -1.031628 at
// (0.089842, -0.712656) (and its mirror), from the local minimum near
// (-1.7, 0.8) with -0.215.
constexpr const char* kLine = "(x0,x1)=x0-2*x1+1";
constexpr const char* kCircle = "(x0,x1)=x0*x0/4+x1*x1-1";
constexpr const char* kHalfPlane = "(x0,x1)=x0+x1-2";
constexpr double kCircleValue = 1.393465;

const Case kCases[] = {
    {"LN_COBYLA", "", kShiftedBowl, kLine, kCircle, -3, 3, -3, 3, 2, 2, kCircleValue, 0.822876,
     0.911438, 1e-4},
    {"LN_BOBYQA", "", kBowl, "", "", -5, 5, -5, 5, 0, 0, 3, 1, -0.5, 1e-5},
    {"LN_SBPLX", "", kBowl, "", "", -5, 5, -5, 5, 0, 0, 3, 1, -0.5, 1e-5},
    {"LN_NELDERMEAD", "", kBowl, "", "", -5, 5, -5, 5, 0, 0, 3, 1, -0.5, 1e-5},
    {"LN_PRAXIS", "", kBowl, "", "", -5, 5, -5, 5, 0, 0, 3, 1, -0.5, 1e-5},
    {"LD_SLSQP", "", kShiftedBowl, kLine, kCircle, -3, 3, -3, 3, 2, 2, kCircleValue, 0.822876,
     0.911438, 1e-4},
    {"LD_LBFGS", "", kBowl, "", "", -5, 5, -5, 5, 0, 0, 3, 1, -0.5, 1e-5},
    {"LD_MMA", "", kShiftedBowl, "", kHalfPlane, -3, 3, -3, 3, 0, 0, 0.5, 1.5, 0.5, 1e-4},
    {"LN_AUGLAG", "", kShiftedBowl, kLine, kCircle, -3, 3, -3, 3, 2, 2, kCircleValue, 0.822876,
     0.911438, 1e-4},
    {"LD_AUGLAG", "LD_LBFGS", kShiftedBowl, kLine, kCircle, -3, 3, -3, 3, 2, 2, kCircleValue,
     0.822876, 0.911438, 1e-4},
    {"GN_DIRECT_L", "", kCamel, "", "", -3, 3, -2, 2, -1.7, 0.8, -1.031628, 0.089842, -0.712656,
     1e-3},
    {"GN_CRS2_LM", "", kCamel, "", "", -3, 3, -2, 2, -1.7, 0.8, -1.031628, 0.089842, -0.712656,
     1e-3},
    {"GN_MLSL_LDS", "", kCamel, "", "", -3, 3, -2, 2, -1.7, 0.8, -1.031628, 0.089842, -0.712656,
     1e-3},
    {"GN_ISRES", "", kShiftedBowl, "", kHalfPlane, -3, 3, -3, 3, 0, 0, 0.5, 1.5, 0.5, 1e-2},
    {"GN_ESCH", "", kCamel, "", "", -3, 3, -2, 2, -1.7, 0.8, -1.031628, 0.089842, -0.712656, 2e-2},
};

class NloptRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(library.Loaded()) << library.Path();
    wb = std::make_unique<Workbench>();
    wb->New();
    wb->paretoSet.Clear();
  }
  void Load(const Case& c) {
    Problem& p = wb->problem;
    p.variableCount = 2;
    p.accuracy = 1e-6;
    std::string message;
    ASSERT_TRUE(p.objectives[0].AttachLibrary(library.Path(), &message)) << message;
    library.Choose(c.function);
    p.equalityCount = *c.equality ? 1 : 0;
    p.constraintCount = p.equalityCount + (*c.inequality ? 1 : 0);
    if (*c.equality) {
      ASSERT_TRUE(p.equalities[0].AssignText(c.equality));
    }
    if (*c.inequality) {
      ASSERT_TRUE(p.inequalities[0].AssignText(c.inequality));
    }
    p.equalities[0].active = p.inequalities[0].active = 1;
    p.lowerBounds[0] = c.lower0;
    p.upperBounds[0] = c.upper0;
    p.lowerBounds[1] = c.lower1;
    p.upperBounds[1] = c.upper1;
    p.currentPoint[0] = c.start0;
    p.currentPoint[1] = c.start1;
    ASSERT_TRUE(SelectNloptAlgorithm(wb->settings, c.algorithm));
    if (*c.local) {
      ASSERT_EQ(wb->settings.SetFromText("nloptLocalAlgorithm", c.local, nullptr), 0);
    }
  }
  int Run(RunReport* report, std::uint32_t seed = 7) {
    LcgRandomSource random(seed);
    RunCommands commands(*wb, nullptr, &random);
    return commands.Run(RunMethod::kNlopt, report);
  }

  CountingLibrary library;
  std::unique_ptr<Workbench> wb;
};

TEST_F(NloptRunTest, EveryAlgorithmSolvesAProblemOfItsKindCountingEveryCall) {
  ASSERT_EQ(std::size(kCases), NloptAlgorithms().size());
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.algorithm);
    Load(c);
    library.Calls() = 0;
    RunReport report;
    ASSERT_EQ(Run(&report), RunCommands::kRunDone) << report.message;
    EXPECT_EQ(report.method, RunMethod::kNlopt);
    EXPECT_EQ(report.algorithm, c.algorithm);
    EXPECT_EQ(report.MethodName(), std::string("nlopt:") + c.algorithm);
    EXPECT_GT(report.status, 0) << report.StatusText() << " " << report.detail;
    // The table's text; an end by MAXEVAL after repeated points tells the counts.
    const std::string table = FindStatusText(NloptMethod::StatusTexts(), report.status);
    if (report.status == NloptMethod::kMaxEvalReached && report.StatusText() != table)
      EXPECT_EQ(report.StatusText().rfind("MAXEVAL_REACHED: NLopt asked for 10000 points", 0), 0u)
          << report.StatusText();
    else
      EXPECT_EQ(report.StatusText(), table);
    // No point outside the box is returned.
    for (int j = 0; j < 2; ++j) {
      EXPECT_GE(report.point[j], wb->problem.lowerBounds[j]);
      EXPECT_LE(report.point[j], wb->problem.upperBounds[j]);
    }
    EXPECT_NEAR(report.value, c.value, c.tolerance);
    // The camel has two global minima, mirrors of each other.
    const double sign = c.function == kCamel && report.point[0] < 0 ? -1.0 : 1.0;
    EXPECT_NEAR(report.point[0], sign * c.x0, 10 * c.tolerance);
    EXPECT_NEAR(report.point[1], sign * c.x1, 10 * c.tolerance);
    // Every evaluation calls the objective once, the two final ones included.
    EXPECT_EQ(report.evaluations, library.Calls());
    EXPECT_LE(report.evaluations, wb->settings.nloptMaxEvaluations * (1 + 2 * 2) + 2);
    char expected[64];
    std::snprintf(expected, sizeof expected, "Function value = %12.6lg", report.value);
    EXPECT_EQ(report.message, expected);
    const int m = wb->problem.constraintCount;
    ASSERT_EQ(report.resultVector.size(), static_cast<std::size_t>(m + 1));
    EXPECT_EQ(report.resultVector[m], report.value);
    EXPECT_TRUE(report.multipliers.empty());
    EXPECT_FALSE(report.stopped);
    EXPECT_EQ(wb->monitor.busy, 0);
  }
}

TEST_F(NloptRunTest, AnAlgorithmThatCannotTakeTheConstraintsRefusesBeforeEvaluating) {
  Case c = kCases[0];
  c.algorithm = "LN_SBPLX";
  Load(c);
  wb->paretoSet.AppendPoint(nullptr, 0);
  library.Calls() = 0;
  wb->problem.currentValue = 42.0;
  RunReport report;
  EXPECT_EQ(Run(&report), RunCommands::kMethodRefused);
  EXPECT_EQ(report.message,
            "LN_SBPLX takes no constraints besides the box; the problem has 1 equality and 1 "
            "inequality. Algorithms that take them: LN_COBYLA, LD_SLSQP, LN_AUGLAG, LD_AUGLAG, "
            "GN_ISRES.");
  EXPECT_EQ(library.Calls(), 0);
  EXPECT_EQ(wb->evaluator.evaluationCount, 0);
  EXPECT_EQ(wb->problem.currentPoint[0], 2.0);
  EXPECT_EQ(wb->problem.currentValue, 42.0);
  EXPECT_EQ(wb->paretoSet.GetPointCount(), 1);
  EXPECT_EQ(wb->monitor.busy, 0);
  // A problem with its equality alone is refused by LD_MMA too, not run
  // without it.
  c.algorithm = "LD_MMA";
  c.inequality = "";
  Load(c);
  EXPECT_EQ(Run(&report), RunCommands::kMethodRefused);
  EXPECT_NE(report.message.find("LD_MMA takes no equality constraints"), std::string::npos);
  EXPECT_EQ(library.Calls(), 0);
}

// The pump is paced (about every 10 ms); with a function of some 0.2 ms a
// call it presses the stop button in the middle of a run of a global
// algorithm, which goes on to its 10000 evaluations otherwise.
struct StopAfter : MessagePump {
  Workbench* workbench = nullptr;
  long long after = 0;
  int PumpMessages() override {
    if (workbench->evaluator.evaluationCount >= after) workbench->monitor.stopRequested = 1;
    return workbench->monitor.stopRequested;
  }
};

TEST_F(NloptRunTest, AStopInTheMiddleEndsTheRunWithItsBestPointAndTheProtocol) {
  for (const char* algorithm : {"GN_DIRECT_L", "GN_CRS2_LM", "GN_MLSL_LDS", "GN_ESCH"}) {
    SCOPED_TRACE(algorithm);
    Case c = kCases[11];  // the camel, slowed
    c.algorithm = algorithm;
    c.local = "LD_LBFGS";  // MLSL's local searches take gradients
    c.function = kSlowCamel;
    Load(c);
    StopAfter pump;
    pump.workbench = wb.get();
    pump.after = 20;
    wb->monitor.SetPump(&pump);
    library.Calls() = 0;
    RunReport report;
    ASSERT_EQ(Run(&report), RunCommands::kRunDone);
    wb->monitor.SetPump(nullptr);
    EXPECT_TRUE(report.stopped);
    EXPECT_EQ(report.status, NloptMethod::kForcedStop);
    EXPECT_NE(report.StatusText().find("stopped by the user"), std::string::npos);
    EXPECT_EQ(report.detail, "the stop was requested");
    EXPECT_GE(report.evaluations, 20 + 2);
    EXPECT_LT(report.evaluations, 2000);
    EXPECT_EQ(report.evaluations, library.Calls());
    // The end point is evaluated once more and is no worse than the start.
    EXPECT_LE(report.value, -0.2);
    EXPECT_EQ(wb->monitor.busy, 0);
  }
}

TEST_F(NloptRunTest, AMulticriteriaRunAddsItsParetoPoint) {
  Problem& p = wb->problem;
  p.variableCount = 2;
  p.accuracy = 1e-7;
  p.problemType = kMultiCriteria;
  p.objectiveCount = 2;
  ASSERT_TRUE(p.objectives[0].AssignText("(x0,x1)=sqr(x0-1)+sqr(x1)"));
  ASSERT_TRUE(p.objectives[1].AssignText("(x0,x1)=sqr(x0+1)+sqr(x1)"));
  p.objectives[0].active = p.objectives[1].active = 1;
  p.convolutionMultipliers[0] = 1;
  p.convolutionMultipliers[1] = 3;
  p.selectedObjective = 1;
  p.constraintCount = 1;  // x1 >= 0.25 binds
  ASSERT_TRUE(p.inequalities[0].AssignText("(x0,x1)=0.25-x1"));
  p.inequalities[0].active = 1;
  for (int i = 0; i < 2; ++i) {
    p.lowerBounds[i] = -5;
    p.upperBounds[i] = 5;
  }
  ASSERT_TRUE(SelectNloptAlgorithm(wb->settings, "LN_COBYLA"));
  RunReport report;
  ASSERT_EQ(Run(&report), RunCommands::kRunDone);
  // The convolution (x0-1)^2 + 3 (x0+1)^2 + 4 x1^2 is least at x0 = -0.5 on
  // x1 = 0.25: 1 + 4*0.0625 ... = 3 + 0.25.
  EXPECT_NEAR(report.point[0], -0.5, 1e-4);
  EXPECT_NEAR(report.point[1], 0.25, 1e-4);
  EXPECT_NEAR(report.resultVector[1], 3.25, 1e-4);
  // The value shown is the selected objective f1 = 0.25 + 0.0625.
  EXPECT_NEAR(report.value, 0.3125, 1e-4);
  EXPECT_TRUE(report.paretoPointAdded);
  ASSERT_EQ(wb->paretoSet.GetPointCount(), 1);
  EXPECT_EQ(wb->paretoSet.GetVariable(0, 0), report.point[0]);
  EXPECT_EQ(wb->paretoSet.GetVariable(1, 0), report.point[1]);
}

TEST_F(NloptRunTest, TheSeedOfTheRunsSourceRepeatsARandomisedRun) {
  Case c = kCases[11];  // GN_CRS2_LM on the camel
  Load(c);
  wb->settings.nloptMaxEvaluations = 300;
  RunReport first, again, other;
  Run(&first, 5);
  wb->problem.currentPoint[0] = c.start0;
  wb->problem.currentPoint[1] = c.start1;
  Run(&again, 5);
  wb->problem.currentPoint[0] = c.start0;
  wb->problem.currentPoint[1] = c.start1;
  Run(&other, 6);
  EXPECT_EQ(first.point, again.point);
  EXPECT_EQ(first.evaluations, again.evaluations);
  EXPECT_NE(first.point, other.point);
}

}  // namespace
}  // namespace karven
