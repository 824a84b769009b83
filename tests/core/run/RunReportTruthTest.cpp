#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "base/MessagePump.h"
#include "base/RunTrace.h"
#include "bm/RandomSource.h"
#include "global/CoveringMethod.h"
#include "nlopt/NloptAlgorithms.h"
#include "problem/LibraryPolicy.h"
#include "problem/ProblemFile.h"
#include "run/RunCommands.h"
#include "workbench/Workbench.h"

namespace karven {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The report tells what happened: the one outcome a status stands for, the
// method's title, the end point's note, the work of a Lipschitz estimate.
class RunReportTruth : public ::testing::Test {
 protected:
  void SetUp() override {
    wb = std::make_unique<Workbench>();
    wb->New();
    wb->paretoSet.Clear();
    problem().variableCount = 2;
    for (int i = 0; i < 2; ++i) {
      problem().lowerBounds[i] = -2;
      problem().upperBounds[i] = 2;
    }
    Objective("(x0,x1)=sqr(x0-1)+sqr(x1)");
  }
  Problem& problem() { return wb->problem; }
  void Objective(const char* text) { ASSERT_TRUE(problem().objectives[0].AssignText(text)); }
  // One run from the origin; the protocol's return in *returned.
  RunReport Run(RunMethod method, int* returned = nullptr,
                RunCommands::AdjustConstants* estimate = nullptr) {
    problem().currentPoint.fill(0.0);
    LcgRandomSource random(7);
    RunCommands commands(*wb, nullptr, &random);
    if (estimate != nullptr) commands.EstimateLipschitzFirst(*estimate);
    RunReport report;
    const int status = commands.Run(method, &report);
    if (returned != nullptr) *returned = status;
    return report;
  }
  std::unique_ptr<Workbench> wb;
};

// A code that stands for two outcomes reads as the one the run's facts show.
TEST(StatusFactsTest, ASharedCodeReadsAsTheOutcomeThatHappened) {
  struct Case {
    RunMethod method;
    int code;
    bool stopSeen;
    long long evaluations;
    const char* text;
  };
  const Case cases[] = {
      {RunMethod::kLagrange, 1, false, 40, "finished"},
      {RunMethod::kLagrange, 1, true, 40, "stopped by the user"},
      {RunMethod::kCluster, 1, true, 40, "stopped by the user"},
      {RunMethod::kCluster, 1, false, 0, "no memory for the run data: nothing was evaluated"},
      {RunMethod::kCovering, 1, false, 0,
       "the run data could not be allocated: nothing was evaluated"},
      {RunMethod::kCovering, 1, false, 900,
       "the depth limit was reached: a box of level 15 would have been needed"},
      {RunMethod::kDirectSearch, 1, true, 3, "stopped by the user"},
      {RunMethod::kDirectSearch, 1, false, 0, "no memory for the work vectors"},
      {RunMethod::kDirectSearch, 2, false, 0,
       "an upper bound is below its lower bound: nothing was evaluated"},
      {RunMethod::kDirectSearch, 2, false, 1, "a function evaluation failed"},
      {RunMethod::kPowell, 2, false, 0,
       "an upper bound is below its lower bound: nothing was evaluated"},
      {RunMethod::kPenalty, 2, false, 2, "a function evaluation failed"},
      {RunMethod::kNlopt, -5, true, 2, "FORCED_STOP: stopped by the user"},
      {RunMethod::kNlopt, -5, false, 2, "FORCED_STOP: a function gave no value"},
  };
  for (const Case& c : cases) {
    StatusFacts facts;
    facts.stopSeen = c.stopSeen;
    facts.evaluations = c.evaluations;
    EXPECT_EQ(StatusText(c.method, c.code, facts), c.text)
        << RunMethodName(c.method) << " " << c.code << (c.stopSeen ? " stopped" : "");
  }
}

TEST_F(RunReportTruth, ReportsCarryTheCataloguesTitleAndTheOutcomeOfTheirRun) {
  problem().accuracy = 1e-4;
  const RunReport lagrange = Run(RunMethod::kLagrange);
  EXPECT_EQ(lagrange.status, 1);
  EXPECT_EQ(lagrange.statusText, "finished");
  EXPECT_EQ(lagrange.title, "Lagrange functions");
  EXPECT_EQ(Run(RunMethod::kPowell).title, "Powell method");

  // An accuracy too fine for 15 levels of boxes: the depth limit, not memory.
  problem().accuracy = 1e-9;
  wb->settings.globalMaxIterations = 0;
  const RunReport covering = Run(RunMethod::kCovering);
  EXPECT_EQ(covering.status, CoveringMethod::kDepthLimit);
  EXPECT_EQ(covering.statusText,
            "the depth limit was reached: a box of level 15 would have been needed");
  EXPECT_EQ(covering.title, "Triple sheme");

  ASSERT_TRUE(SelectNloptAlgorithm(wb->settings, "LN_COBYLA"));
  EXPECT_EQ(Run(RunMethod::kNlopt).title, "LN_COBYLA");
}

// ln fails wherever x0^2 + x1^2 <= 0.5, the start and the centre of the box
// among them: the covering's end point has no value, and its report says so
// as every other method's does.
TEST_F(RunReportTruth, CoveringsFailedEndPointIsAFailedEvaluation) {
  Objective("(x0,x1)=ln(x0*x0+x1*x1-0.5)");
  wb->settings.globalMaxIterations = 50;
  const RunReport report = Run(RunMethod::kCovering);
  EXPECT_EQ(report.status, CoveringMethod::kEndPointFailed);
  EXPECT_EQ(report.statusText, "a function evaluation failed at the end point");
  EXPECT_NE(report.finalEvaluationStatus, 0);
  EXPECT_NE(report.note.find("could not be computed at the end point"), std::string::npos)
      << report.note;
}

// Powell's method and conjugate gradients refuse a reversed bound as the
// other methods do: status 2 before any evaluation of their own, x kept.
TEST_F(RunReportTruth, ReversedBoundIsRefusedBeforeAnyEvaluationByEveryMethodThatTestsIt) {
  problem().lowerBounds[1] = 5;
  problem().upperBounds[1] = -5;
  for (RunMethod method :
       {RunMethod::kPowell, RunMethod::kConjugateGradients, RunMethod::kDirectSearch,
        RunMethod::kPenalty, RunMethod::kLagrange, RunMethod::kCovering}) {
    SCOPED_TRACE(RunMethodName(method));
    const RunReport report = Run(method);
    EXPECT_EQ(report.status, 2);
    EXPECT_EQ(report.statusText.rfind("an upper bound is below its lower bound", 0), 0u)
        << report.statusText;
    EXPECT_EQ(report.point, (std::vector<double>{0.0, 0.0}));
    // Only the protocol's final evaluations: one, or two for a problem vector.
    EXPECT_LE(report.evaluations, IsUnconstrainedMethod(method) ? 1 : 2);
  }
}

// A bound or width that is not finite, or an accuracy not above 0, is refused
// by the protocol for every method before anything is evaluated, and the
// problem is left as it was.
TEST_F(RunReportTruth, BoxesAndAccuraciesNoRunCanUseAreRefusedBeforeAnyEvaluation) {
  struct Case {
    const char* name;
    double lower, upper, accuracy;
    int refusal;
    const char* message;
  };
  const Case cases[] = {
      {"infinite lower bound", -kInf, 2, 0.01, RunCommands::kBadBox,
       "The box of variable 1 is not finite: its bounds are -inf and 2."},
      {"NaN upper bound", -2, kNaN, 0.01, RunCommands::kBadBox,
       "The box of variable 1 is not finite: its bounds are -2 and nan."},
      {"width that overflows", -1e308, 1e308, 0.01, RunCommands::kBadBox,
       "The box of variable 1 is too wide: the width between its bounds -1e+308 and 1e+308 is "
       "not a finite number."},
      {"accuracy 0", -2, 2, 0.0, RunCommands::kBadAccuracy,
       "The accuracy 0 is not a finite number greater than 0."},
      {"negative accuracy", -2, 2, -1.0, RunCommands::kBadAccuracy,
       "The accuracy -1 is not a finite number greater than 0."},
      {"NaN accuracy", -2, 2, kNaN, RunCommands::kBadAccuracy,
       "The accuracy nan is not a finite number greater than 0."},
  };
  for (const Case& c : cases) {
    problem().lowerBounds[1] = c.lower;
    problem().upperBounds[1] = c.upper;
    problem().accuracy = c.accuracy;
    for (int k = 0; k <= kRunMethodCount; ++k) {
      const RunMethod method = RunMethod(k);
      SCOPED_TRACE(std::string(c.name) + ", " + std::string(RunMethodName(method)));
      if (method == RunMethod::kNlopt) ASSERT_TRUE(SelectNloptAlgorithm(wb->settings, "LN_BOBYQA"));
      wb->evaluator.evaluationCount = 0;
      int returned = -1;
      const RunReport report = Run(method, &returned);
      EXPECT_EQ(returned, c.refusal);
      EXPECT_EQ(report.message, c.message);
      EXPECT_EQ(wb->evaluator.evaluationCount, 0);
      EXPECT_EQ(wb->monitor.busy, 0);
    }
  }
}

// A box of a file is refused by the run as one set in the program is.
TEST_F(RunReportTruth, ABoxFromAFileThatIsNotFiniteIsRefusedByTheRun) {
  problem().upperBounds[0] = kInf;
  const std::string path = ::testing::TempDir() + "/infinite-box.karven";
  std::string message;
  ASSERT_TRUE(SaveProblemFile(path, problem(), &message)) << message;
  Workbench loaded;
  FixedLibraryPolicy policy(false);
  ASSERT_TRUE(LoadProblemFile(path, loaded.problem, policy).ok());
  EXPECT_EQ(loaded.problem.upperBounds[0], kInf);  // read as written: nothing lost
  LcgRandomSource random(1);
  RunCommands commands(loaded, nullptr, &random);
  RunReport report;
  EXPECT_EQ(commands.Run(RunMethod::kCluster, &report), RunCommands::kBadBox);
  EXPECT_EQ(loaded.evaluator.evaluationCount, 0);
}

// exp(1000 + x0) overflows everywhere: an end value of inf is no normal end.
TEST_F(RunReportTruth, AnEndValueThatIsNotFiniteIsNeverANormalEnd) {
  Objective("(x0,x1)=exp(1000+x0)");
  const RunReport report = Run(RunMethod::kDirectSearch);
  EXPECT_TRUE(std::isinf(report.value));
  EXPECT_EQ(report.statusText.rfind("not a normal end: the end point or its value is not a "
                                    "finite number (the method's end: ",
                                    0),
            0u)
      << report.statusText;
}

// The estimate's evaluations are counted apart from the run's and traced with
// their own phase; its best point is the best of the points it traced.
TEST_F(RunReportTruth, LipschitzEstimateIsCountedApartTracedAndGivesItsBestPoint) {
  Objective("(x0,x1)=sqr(x0-1)+sqr(x1)+x1");
  problem().constraintCount = 1;
  ASSERT_TRUE(problem().inequalities[0].AssignText("(x0,x1)=x0+x1-2.5"));
  problem().inequalities[0].active = 1;
  problem().functionConstants.fill(1.0);
  wb->settings.globalMaxIterations = 30;
  RunTrace trace;
  wb->monitor.AddObserver(&trace);
  double seenConstant = 0.0;
  RunCommands::AdjustConstants adjust = [&](const LipschitzEstimate&, Problem& p) {
    seenConstant = p.functionConstants[1];
    p.functionConstants[0] = 7.5;  // a constant given by the user wins
  };
  const RunReport report = Run(RunMethod::kCovering, nullptr, &adjust);
  wb->monitor.RemoveObserver(&trace);

  long long estimateRows = 0, runRows = 0;
  double best = kInf;
  for (std::size_t i = 0; i < trace.Size(); ++i) {
    const RunTrace::Row& row = trace.RowAt(i);
    if (row.phase == RunPhase::kEstimate) {
      EXPECT_EQ(row.number, ++estimateRows);
      if (row.violation <= problem().accuracy) best = std::min(best, row.value);
    } else {
      EXPECT_EQ(row.number, ++runRows);
    }
  }
  EXPECT_GT(report.estimateEvaluations, 1000);
  EXPECT_EQ(estimateRows, report.estimateEvaluations);
  EXPECT_EQ(runRows, report.evaluations);
  ASSERT_EQ(report.estimatePoint.size(), 2u);
  EXPECT_EQ(report.estimateValue, best);
  const double x0 = report.estimatePoint[0], x1 = report.estimatePoint[1];
  EXPECT_DOUBLE_EQ(report.estimateValue, (x0 - 1) * (x0 - 1) + x1 * x1 + x1);
  // The estimate set the objective's constant (about twice the largest slope,
  // |grad| <= sqrt(6^2 + 5^2) on the box), the user's constant came after it.
  EXPECT_GT(seenConstant, 2.0);
  EXPECT_LE(seenConstant, 2 * std::sqrt(61.0) * 1.001);
  EXPECT_EQ(problem().functionConstants[0], 7.5);
  // A run without an estimate reports none.
  const RunReport plain = Run(RunMethod::kCovering);
  EXPECT_EQ(plain.estimateEvaluations, 0);
  EXPECT_TRUE(plain.estimatePoint.empty());
}

// A stop during the estimate ends it, and the run that follows it ends at once.
TEST_F(RunReportTruth, AStopDuringTheEstimateEndsTheRun) {
  struct StopAtOnce : MessagePump {
    RunMonitor* monitor = nullptr;
    int PumpMessages() override { return monitor->stopRequested = 1; }
  } pump;
  pump.monitor = &wb->monitor;
  wb->monitor.SetPump(&pump);
  RunCommands::AdjustConstants none;
  const RunReport report = Run(RunMethod::kCovering, nullptr, &none);
  wb->monitor.SetPump(nullptr);
  EXPECT_TRUE(report.stopped);
  EXPECT_EQ(report.status, CoveringMethod::kStopped);
  EXPECT_EQ(report.estimateEvaluations, 3);  // one base point and its two steps
  EXPECT_LT(report.evaluations, 10);
}

// NLopt's low-discrepancy multistart steps onto the bounds of a linear
// objective and past them by a rounding: the points are clamped into the box
// before they are evaluated, and counted.
TEST_F(RunReportTruth, NoNloptPointOutsideTheBoxIsEvaluatedOrReturned) {
  Objective("(x0,x1)=-x0-2*x1");
  for (int i = 0; i < 2; ++i) {
    problem().lowerBounds[i] = -100;
    problem().upperBounds[i] = 100;
  }
  ASSERT_TRUE(SelectNloptAlgorithm(wb->settings, "GN_MLSL_LDS"));
  RunTrace trace;
  wb->monitor.AddObserver(&trace);
  problem().currentPoint.fill(0.0);
  LcgRandomSource random(3);
  RunCommands commands(*wb, nullptr, &random);
  RunReport report;
  ASSERT_EQ(commands.Run(RunMethod::kNlopt, &report), RunCommands::kRunDone);
  wb->monitor.RemoveObserver(&trace);
  EXPECT_GT(report.clampedPoints, 0);
  ASSERT_EQ(trace.Size(), static_cast<std::size_t>(report.evaluations));
  for (std::size_t i = 0; i < trace.Size(); ++i) {
    for (int j = 0; j < 2; ++j) {
      ASSERT_GE(trace.PointAt(i)[j], -100.0) << "evaluation " << i + 1;
      ASSERT_LE(trace.PointAt(i)[j], 100.0) << "evaluation " << i + 1;
    }
  }
  EXPECT_EQ(report.point, (std::vector<double>{100.0, 100.0}));
}

// DIRECT asks for many points twice; those are answered without an
// evaluation, and an end by MAXEVAL says how many were asked and evaluated.
TEST_F(RunReportTruth, NloptsEndByMaxEvalAfterRepeatedPointsTellsBothCounts) {
  Objective("(x0,x1)=sqr(x0-3)+sqr(x1+1)");
  for (int i = 0; i < 2; ++i) {
    problem().lowerBounds[i] = -100;
    problem().upperBounds[i] = 100;
  }
  ASSERT_TRUE(SelectNloptAlgorithm(wb->settings, "GN_DIRECT_L"));
  const RunReport report = Run(RunMethod::kNlopt);
  ASSERT_EQ(report.status, 5);
  const long long evaluated = report.evaluations - 2;  // the protocol's two final evaluations
  ASSERT_LT(evaluated, wb->settings.nloptMaxEvaluations);
  EXPECT_EQ(report.statusText,
            "MAXEVAL_REACHED: NLopt asked for 10000 points and " + std::to_string(evaluated) +
                " of them were evaluated; the other " + std::to_string(10000 - evaluated) +
                " repeated the point evaluated before them and were answered without an "
                "evaluation");
}

}  // namespace
}  // namespace karven
