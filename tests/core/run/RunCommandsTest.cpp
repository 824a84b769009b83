/*
 * Runs optimisation methods through RunCommands on a small two-variable workbench and checks what
 * the run leaves behind: the report, the problem's current point and value, the progress display,
 * the Pareto set and the monitor. The fixture builds a new workbench per test; a test fills in the
 * formulas, calls Run and compares the report with values recomputed from the reported point. The
 * current point is shared by successive runs on one workbench, so loops over methods reset it
 * where the start matters. The last two tests need no workbench and compare the status texts of
 * the report with the codes and tables of the methods.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <set>
#include <string>

#include "bm/ConjugateGradients.h"
#include "bm/DirectSearch.h"
#include "bm/PowellMethod.h"
#include "bm/RandomSource.h"
#include "global/ClusterMethod.h"
#include "global/CoveringMethod.h"
#include "nlp/LagrangeMethod.h"
#include "nlp/PenaltyMethod.h"
#include "objectives/UCMObjective.h"
#include "run/RunCommands.h"
#include "support/CommaLocale.h"
#include "support/TestSupport.h"
#include "workbench/Workbench.h"

namespace karven {
namespace {

// For values recomputed here from the reported point: it allows for rounding between the formula
// evaluator and C++ only. How near a search comes to the minimum is checked with much wider
// tolerances.
constexpr double kTight = 1e-12;

// Right-aligns the count in five columns, the form in which the display receives it, so that
// counts are compared as text: 37 gives three blanks and "37". Five is a minimum width, and a
// longer count is written in full; the buffer holds any long long.
std::string Count(long long k) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%5lld", k);
  return buffer;
}

// A pump that presses the stop button at its k-th call.
struct StoppingPump : MessagePump {
  // Not owned; it must be set before the first call, which may already write through it.
  RunMonitor* monitor = nullptr;
  // Compared with >=, so each call from this one on asks for the stop again, even if the flag was
  // cleared in between.
  int stopAt = 1;
  int calls = 0;
  // Returns the monitor's flag and not its own decision, so a stop requested elsewhere is passed
  // on too.
  int PumpMessages() override {
    if (++calls >= stopAt) monitor->stopRequested = 1;
    return monitor->stopRequested;
  }
};

// Fixture with a fresh workbench for each test. The helpers only edit the problem; counts such as
// constraintCount are left to the test, because Inequality does not raise them.
class RunCommandsTest : public ::testing::Test {
 protected:
  // New comes first, as the sizes and bounds set after it are meant to replace its defaults. The
  // Pareto set is emptied so that tests can expect exact point counts. Only the first two
  // variables get the box [-5, 5]; a test with more variables must set the other bounds itself.
  void SetUp() override {
    wb = std::make_unique<Workbench>();
    wb->New();
    wb->paretoSet.Clear();
    problem().variableCount = 2;
    for (int i = 0; i < 2; ++i) {
      problem().lowerBounds[i] = -5;
      problem().upperBounds[i] = 5;
    }
  }
  Problem& problem() { return wb->problem; }
  // A failed ASSERT leaves only this helper, and the calling test goes on; the formula is added to
  // the message to show which one was not accepted.
  void Objective(int k, const char* text) {
    ASSERT_TRUE(problem().objectives[k].AssignText(text)) << text;
  }
  void Inequality(int k, const char* text) {
    ASSERT_TRUE(problem().inequalities[k].AssignText(text)) << text;
    problem().inequalities[k].active = 1;
  }
  // Bi-objective problem f0 = (x0-1)^2 + x1^2 in slot 0, f1 = (x0+1)^2 + x1^2 in
  // slot 2, with weights 1 and 3; the convolution is least at x0 = -0.5, x1 = 0.
  void MakeBiObjective() {
    // The minimum follows from the derivative in x0: 2(x0-1) + 3*2(x0+1) = 8*x0 + 4, which is zero
    // at x0 = -0.5. There f0 = 2.25 and f1 = 0.25, so the convolution is 2.25 + 0.75 = 3.
    problem().problemType = kMultiCriteria;
    problem().objectiveCount = 2;
    Objective(0, "(x0,x1)=sqr(x0-1)+sqr(x1)");
    Objective(2, "(x0,x1)=sqr(x0+1)+sqr(x1)");
    // Writes the flag of every slot, so that the empty slot 1 between the two objectives is
    // certain to be inactive.
    for (int k = 0; k < kObjectiveSlots; ++k) problem().objectives[k].active = (k == 0 || k == 2);
    problem().convolutionMultipliers[0] = 1;
    // Multipliers are counted over the active objectives and not by slot: index 1 belongs to the
    // objective in slot 2.
    problem().convolutionMultipliers[1] = 3;
    // A slot number, in contrast to the multiplier index above.
    problem().selectedObjective = 2;
  }
  // The random source is made anew with the same seed for each run, so a result does not depend on
  // the runs before it in the test. The check is an EXPECT because ASSERT cannot be used in a
  // function that returns a value.
  RunReport Run(RunMethod method, ProgressDisplay* progress = nullptr) {
    LcgRandomSource random(7);
    RunCommands commands(*wb, progress, &random);
    RunReport report;
    EXPECT_EQ(commands.Run(method, &report), RunCommands::kRunDone);
    return report;
  }
  std::unique_ptr<Workbench> wb;
};

TEST_F(RunCommandsTest, UnconstrainedRunsReachTheMinimumAndCountTheFinalEvaluation) {
  Objective(0, "(x0,x1)=sqr(x0-1)+2*sqr(x1+0.5)+3");
  problem().accuracy = 1e-6;
  for (RunMethod method :
       {RunMethod::kPowell, RunMethod::kConjugateGradients, RunMethod::kDirectSearch}) {
    // Each method starts from the origin, whatever point the run before it left here.
    problem().currentPoint.fill(0.0);
    test::RecordingProgress progress;
    const RunReport report = Run(method, &progress);
    const std::string name(RunMethodName(method));
    ASSERT_EQ(report.point.size(), 2u) << name;
    EXPECT_NEAR(report.point[0], 1.0, 1e-3) << name;
    EXPECT_NEAR(report.point[1], -0.5, 1e-3) << name;
    // Tighter than the check of the point, since the function is flat at its minimum: an error of
    // 1e-3 in both variables adds only 1e-6 + 2e-6.
    EXPECT_NEAR(report.value, 3.0, 1e-5) << name;
    // Exact equality: the report and the problem must hold the same number, not two evaluations
    // that nearly agree.
    EXPECT_EQ(report.value, problem().currentValue) << name;
    char expected[64];
    std::snprintf(expected, sizeof expected, "Function value = %12.6lg", report.value);
    EXPECT_EQ(report.message, expected) << name;
    // Every evaluation goes through the selected-objective operation and is
    // shown; the last one shown is the final evaluation at the end point.
    EXPECT_GT(report.evaluations, 2) << name;
    ASSERT_FALSE(progress.shownCounts.empty()) << name;
    EXPECT_EQ(progress.shownCounts.back(), Count(report.evaluations)) << name;
    EXPECT_TRUE(report.resultVector.empty()) << name;
    EXPECT_FALSE(report.stopped) << name;
    // The run must leave the monitor idle and without a display; the display here is a local of
    // the loop body and is gone before the next method starts.
    EXPECT_EQ(wb->monitor.busy, 0) << name;
    EXPECT_EQ(wb->monitor.Progress(), nullptr) << name;
  }
}

TEST_F(RunCommandsTest, ProgressCountEndsOneAboveTheMethodsOwnEvaluations) {
  Objective(0, "(x0,x1)=sqr(x0-1)+sqr(x1)");
  // The same method run alone, with the objective a run command would give it.
  auto alone = std::make_unique<Workbench>();
  // A second workbench keeps the evaluations of the direct call apart from those of the run
  // command. Its formula, bounds and starting point must match the fixture's, or the exact
  // comparisons below lose their meaning.
  alone->New();
  alone->problem.variableCount = 2;
  ASSERT_TRUE(alone->problem.objectives[0].AssignText("(x0,x1)=sqr(x0-1)+sqr(x1)"));
  for (int i = 0; i < 2; ++i) {
    alone->problem.lowerBounds[i] = -5;
    alone->problem.upperBounds[i] = 5;
  }
  UCMObjective objective(*alone);
  DirectSearch method(alone->settings);
  // The iteration limit comes from the settings, as for a run command; with another limit the two
  // searches could end at different counts.
  method.iterationLimit = alone->settings.ucmMaxIterations;
  method.objective = &objective;
  double result = 0.0;
  // The search works in place: currentPoint is the start on entry and the end point afterwards,
  // which is what the last two checks read.
  method.Run(2, alone->problem.currentPoint.data(), alone->problem.lowerBounds.data(),
             alone->problem.upperBounds.data(), alone->problem.accuracy, result);
  method.Release();
  const int own = objective.evaluationCount;
  ASSERT_GT(own, 0);

  test::RecordingProgress progress;
  const RunReport report = Run(RunMethod::kDirectSearch, &progress);
  // The one extra evaluation is the final one, which the run makes at the end point after the
  // method has finished.
  EXPECT_EQ(report.evaluations, own + 1);
  EXPECT_EQ(progress.count, Count(own + 1));
  // Compared exactly, as both searches must take the same steps from the same start.
  EXPECT_EQ(report.point[0], alone->problem.currentPoint[0]);
  EXPECT_EQ(report.point[1], alone->problem.currentPoint[1]);
}

TEST_F(RunCommandsTest, MessageAndProgressKeepTheDecimalPointInACommaLocale) {
  // A core used without the programs' own locale setting: the texts are the
  // same as in the "C" locale.
  const test::CommaLocale comma;
  // Without such a locale the test could prove nothing, so it is reported as skipped and not as
  // passed.
  if (!comma.active()) GTEST_SKIP() << "no locale with a decimal comma";
  // The minimum is 0.25 at (0.5, 0), a value with a fraction, so that a decimal separator must
  // appear in the texts.
  Objective(0, "(x0,x1)=sqr(x0-0.5)+sqr(x1)+0.25");
  problem().accuracy = 1e-8;
  test::RecordingProgress progress;
  const RunReport report = Run(RunMethod::kPowell, &progress);
  EXPECT_NEAR(report.value, 0.25, 1e-9);
  // The number fills 12 columns: eight blanks and "0.25", after the blank that follows the equals
  // sign. Six significant digits hide the small error the check above allows.
  EXPECT_EQ(report.message, "Function value =         0.25");
  ASSERT_FALSE(progress.shownValues.empty());
  for (const std::string& value : progress.shownValues) {
    EXPECT_NE(value.find('.'), std::string::npos) << value;
    EXPECT_EQ(value.find(','), std::string::npos) << value;
  }
  EXPECT_EQ(progress.value, " 0.250000");
}

TEST_F(RunCommandsTest, UndefinedObjectiveEndsWithZeroValue) {
  // Slot 0 is empty after New.
  problem().currentPoint[0] = 1.5;
  // Few seeds and iterations keep the global methods short, since this test goes through all the
  // methods.
  wb->settings.clusterSeeds = 5;
  wb->settings.globalMaxIterations = 20;
  // Relies on the method numbers running from 0 to kRunMethodCount - 1 without a gap.
  for (int k = 0; k < kRunMethodCount; ++k) {
    const RunMethod method = static_cast<RunMethod>(k);
    // A value no run here can produce, so that the zero expected below must have been written by
    // the run and not left over.
    problem().currentValue = 42.0;
    const RunReport report = Run(method);
    EXPECT_EQ(report.value, 0.0) << RunMethodName(method);
    EXPECT_EQ(report.message, "Function value =            0") << RunMethodName(method);
    // The covering method ends by its own box count, whatever the values; the
    // others end with 2.
    if (method != RunMethod::kCovering) {
      EXPECT_EQ(report.status, 2) << RunMethodName(method);
    }
  }
}

TEST_F(RunCommandsTest, ConstrainedRunFillsResultVectorAndCountsBothFinalEvaluations) {
  Objective(0, "(x0,x1)=sqr(x0)+sqr(x1)");
  // Set apart from the formula: Inequality fills and activates the slot but does not change the
  // count.
  problem().constraintCount = 1;
  Inequality(0, "(x0,x1)=1-x0-x1");  // x0 + x1 >= 1: minimum at (0.5, 0.5)
  test::RecordingProgress progress;
  const RunReport report = Run(RunMethod::kPenalty, &progress);
  // One entry for the constraint and one for the objective, in that order; multipliers exist for
  // the constraint only.
  ASSERT_EQ(report.resultVector.size(), 2u);
  ASSERT_EQ(report.multipliers.size(), 1u);
  // A wide tolerance for the search itself; the checks of the vector below are tight because they
  // use the point actually reached.
  EXPECT_NEAR(report.point[0], 0.5, 0.05);
  EXPECT_NEAR(report.point[1], 0.5, 0.05);
  const double x0 = report.point[0], x1 = report.point[1];
  EXPECT_NEAR(report.resultVector[0], 1 - x0 - x1, kTight);
  EXPECT_NEAR(report.resultVector[1], x0 * x0 + x1 * x1, kTight);
  EXPECT_NEAR(report.value, x0 * x0 + x1 * x1, kTight);
  // The problem objective counts its vector evaluations (the final one too);
  // the selected-objective evaluation of the final value is one more call.
  const long long shown = std::stoll(progress.count);
  // For example, a last shown count of 120 must go with 121 reported evaluations.
  EXPECT_EQ(report.evaluations, shown + 1);
}

TEST_F(RunCommandsTest, MulticriteriaConstrainedRunReportsSelectedObjectiveAndConvolution) {
  MakeBiObjective();
  for (RunMethod method : {RunMethod::kPenalty, RunMethod::kLagrange}) {
    // Both methods start from the origin, so the second does not profit from the end point of the
    // first.
    problem().currentPoint.fill(0.0);
    test::RecordingProgress progress;
    const RunReport report = Run(method, &progress);
    const double x0 = report.point[0], x1 = report.point[1];
    EXPECT_NEAR(x0, -0.5, 0.05) << RunMethodName(method);
    const double f0 = (x0 - 1) * (x0 - 1) + x1 * x1;
    const double f1 = (x0 + 1) * (x0 + 1) + x1 * x1;
    // The message shows the selected objective (slot 2), the vector the convolution.
    EXPECT_NEAR(report.value, f1, kTight) << RunMethodName(method);
    // The problem has no constraints, so the vector holds the convolution alone.
    ASSERT_EQ(report.resultVector.size(), 1u);
    EXPECT_NEAR(report.resultVector[0], 1 * f0 + 3 * f1, kTight) << RunMethodName(method);
    // The convolution objective reports to the progress display.
    EXPECT_FALSE(progress.shownCounts.empty()) << RunMethodName(method);
  }
}

TEST_F(RunCommandsTest, MulticriteriaUnconstrainedRunMinimisesTheConvolutionSilently) {
  MakeBiObjective();
  test::RecordingProgress progress;
  const RunReport report = Run(RunMethod::kPowell, &progress);
  EXPECT_NEAR(report.point[0], -0.5, 1e-3);
  EXPECT_NEAR(report.point[1], 0.0, 1e-3);
  // The run objective is the convolution: 1*2.25 + 3*0.25 at the minimum.
  EXPECT_NEAR(report.value, 3.0, 1e-5);
  // No refresh at all, unlike the constrained run of the same problem above, which shows its
  // counts; the evaluations are still counted in the report.
  EXPECT_EQ(progress.refreshes, 0);
  EXPECT_GT(report.evaluations, 0);
}

TEST_F(RunCommandsTest, ParetoPointAfterMulticriteriaRunOnly) {
  MakeBiObjective();
  // Room for two variables and two objectives, matching the problem, is made before the run adds
  // its point.
  wb->paretoSet.Resize(2, 2, 0, 0);
  const RunReport report = Run(RunMethod::kDirectSearch);
  EXPECT_TRUE(report.paretoPointAdded);
  ASSERT_EQ(wb->paretoSet.GetPointCount(), 1);
  EXPECT_EQ(wb->paretoSet.GetVariable(0, 0), report.point[0]);
  EXPECT_EQ(wb->paretoSet.GetVariable(1, 0), report.point[1]);
  // Only the variables are stored with the new point: its objective values stay 0, although f0 and
  // f1 are near 2.25 and 0.25 there.
  EXPECT_EQ(wb->paretoSet.GetObjective(0, 0), 0.0);
  EXPECT_EQ(wb->paretoSet.GetObjective(1, 0), 0.0);

  // The set keeps its size and its point, so it is the problem type alone that keeps the second
  // run from adding another.
  problem().problemType = kSingleObjective;
  const RunReport single = Run(RunMethod::kDirectSearch);
  EXPECT_FALSE(single.paretoPointAdded);
  EXPECT_EQ(wb->paretoSet.GetPointCount(), 1);
}

TEST_F(RunCommandsTest, RefusedProblemsRunNothing) {
  Objective(0, "(x0,x1)=sqr(x0)");
  // Marks in the point and the value: a refused run must leave both as they are.
  problem().currentPoint[0] = 2.0;
  problem().currentValue = 9.0;
  // In order, the numbers go to problemType, variableCount, equalityCount, constraintCount,
  // objectiveCount and selectedObjective, followed by the code Run must return.
  struct Case {
    const char* what;
    int type, n, a, m, q, selected;
    int expected;
  };
  // Sizes just past a limit, such as 101 variables. Equalities are counted among the constraints,
  // so two of them with only one constraint are refused.
  const Case cases[] = {
      {"type 2", 2, 2, 0, 0, 0, 0, RunCommands::kBadProblemType},
      {"type -1", -1, 2, 0, 0, 0, 0, RunCommands::kBadProblemType},
      {"no variables", 0, 0, 0, 0, 0, 0, RunCommands::kBadSizes},
      {"101 variables", 0, 101, 0, 0, 0, 0, RunCommands::kBadSizes},
      {"a > m", 0, 2, 2, 1, 0, 0, RunCommands::kBadSizes},
      {"m > 100", 0, 2, 0, 101, 0, 0, RunCommands::kBadSizes},
      {"q > 10", 1, 2, 0, 0, 11, 0, RunCommands::kBadSizes},
      {"selected slot 10", 1, 2, 0, 0, 2, 10, RunCommands::kBadSizes},
  };
  for (const Case& c : cases) {
    problem().problemType = c.type;
    problem().variableCount = c.n;
    problem().equalityCount = c.a;
    problem().constraintCount = c.m;
    problem().objectiveCount = c.q;
    problem().selectedObjective = c.selected;
    // One method without and one with constraints, so that the refusal is checked on both kinds of
    // run.
    for (RunMethod method : {RunMethod::kPowell, RunMethod::kPenalty}) {
      RunCommands commands(*wb, nullptr);
      RunReport report;
      EXPECT_EQ(commands.Run(method, &report), c.expected) << c.what;
      EXPECT_EQ(report.message, RunCommands::RefusalText(c.expected)) << c.what;
      // Shows that the refusal comes before the first evaluation, not after a search has begun.
      EXPECT_EQ(wb->evaluator.evaluationCount, 0) << c.what;
      EXPECT_EQ(problem().currentPoint[0], 2.0) << c.what;
      EXPECT_EQ(problem().currentValue, 9.0) << c.what;
      EXPECT_EQ(wb->paretoSet.GetPointCount(), 0) << c.what;
      EXPECT_EQ(wb->monitor.busy, 0) << c.what;
    }
  }
}

TEST_F(RunCommandsTest, StopEndsTheRunWithAReportedPoint) {
  Objective(0, "(x0,x1)=sqr(x0-1)+sqr(x1)");
  StoppingPump pump;
  pump.monitor = &wb->monitor;
  pump.stopAt = 1;  // the pump is paced: only its first call is sure to come at once
  wb->monitor.SetPump(&pump);
  wb->monitor.stopRequested = 1;  // left from an earlier run: cleared at the start
  // Every method ends within a few evaluations of the stop: the global ones
  // too, which neither sample nor cover the rest of the box after it.
  wb->settings.globalMaxIterations = 0;  // a covering of the box without limit
  for (int k = 0; k < kRunMethodCount; ++k) {
    const RunMethod method = RunMethod(k);
    // Counts start again for each method, so that stopAt refers to the calls of the current run.
    pump.calls = 0;
    problem().currentPoint.fill(0.0);
    const RunReport report = Run(method);
    EXPECT_TRUE(report.stopped) << RunMethodName(method);
    // The covering has a stop code of its own; the other methods share the value 1.
    EXPECT_EQ(report.status, method == RunMethod::kCovering ? CoveringMethod::kStopped : 1)
        << RunMethodName(method);
    EXPECT_NE(report.StatusText().find("stopped by the user"), std::string::npos)
        << report.StatusText();
    EXPECT_EQ(report.point.size(), 2u);
    char expected[64];
    std::snprintf(expected, sizeof expected, "Function value = %12.6lg", report.value);
    EXPECT_EQ(report.message, expected);
    // The limit includes the final evaluation, so the point and value are still completed after
    // the stop.
    EXPECT_LT(report.evaluations, 10) << RunMethodName(method);
  }
  // The pump is a local of this test, while the workbench belongs to the fixture and outlives it;
  // the monitor must not keep the pointer.
  wb->monitor.SetPump(nullptr);
}

TEST_F(RunCommandsTest, GivenSeedRepeatsRandomisedRuns) {
  // The sine term makes the function more than a plain quadratic, so the path of a search has more
  // to differ in.
  Objective(0, "(x0,x1)=sqr(x0-1)+sqr(x1)+0.5*sin(3*x0)");
  wb->settings.clusterSeeds = 10;
  wb->settings.globalMaxIterations = 3;
  for (RunMethod method : {RunMethod::kPowell, RunMethod::kCluster}) {
    RunReport first, second;
    for (RunReport* report : {&first, &second}) {
      problem().currentPoint.fill(0.0);
      // Made inside the loop, so both runs draw the same sequence from its beginning; a source
      // shared by the two would continue it in the second run.
      LcgRandomSource random(12345);
      RunCommands commands(*wb, nullptr, &random);
      ASSERT_EQ(commands.Run(method, report), RunCommands::kRunDone);
    }
    // Exact equality of points and counts: a repeated run must take the same steps, not just end
    // near the same minimum.
    EXPECT_EQ(first.point, second.point) << RunMethodName(method);
    EXPECT_EQ(first.evaluations, second.evaluations) << RunMethodName(method);
  }
  // The samples come from the source given to the run: another seed, other samples.
  RunReport other;
  problem().currentPoint.fill(0.0);
  LcgRandomSource random(54321);
  RunCommands commands(*wb, nullptr, &random);
  ASSERT_EQ(commands.Run(RunMethod::kCluster, &other), RunCommands::kRunDone);
  RunReport again;
  problem().currentPoint.fill(0.0);
  LcgRandomSource same(12345);
  RunCommands repeat(*wb, nullptr, &same);
  ASSERT_EQ(repeat.Run(RunMethod::kCluster, &again), RunCommands::kRunDone);
  // Either difference is enough, because two sets of samples may well lead to the same minimum
  // with different numbers of evaluations.
  EXPECT_TRUE(other.point != again.point || other.evaluations != again.evaluations);
}

TEST_F(RunCommandsTest, CoveringRunUsesTheLipschitzConstants) {
  Objective(0, "(x0,x1)=sqr(x0-1)+sqr(x1)");
  problem().variableCount = 1;
  problem().accuracy = 0.1;
  problem().functionConstants[0] = -1.0;  // refused by the method, reported as its status
  RunReport refused = Run(RunMethod::kCovering);
  // The run itself still counts as done, as the helper checks; the refusal shows only in the
  // method's status.
  EXPECT_EQ(refused.status, 5);
  // The steepest slope on [-5, 5]: the derivative 2(x0-1) is -12 at x0 = -5 and 8 at x0 = 5, so 12
  // is the smallest constant that holds over the whole interval.
  problem().functionConstants[0] = 12.0;
  const RunReport report = Run(RunMethod::kCovering);
  EXPECT_NEAR(report.point[0], 1.0, 0.1);
  // Agrees with the tolerance of the point: 0.1 away from the minimum the value is 0.1 * 0.1 =
  // 0.01.
  EXPECT_NEAR(report.value, 0.0, 0.01);
}

// Every code a method's header declares has its own text in the report; an
// unknown code reads "status N".
TEST(RunReportStatusText, EveryDeclaredCodeHasItsOwnText) {
  struct Case {
    RunMethod method;
    int code;
  };
  // Codes are paired with the method that reports them, not with the class that declares them: the
  // Lagrange and cluster methods are also asked for codes of PenaltyMethod.
  const Case cases[] = {
      {RunMethod::kPowell, PowellMethod::kOk},
      {RunMethod::kPowell, PowellMethod::kStopped},
      {RunMethod::kPowell, PowellMethod::kEvaluationError},
      {RunMethod::kPowell, PowellMethod::kNoMemory},
      {RunMethod::kPowell, PowellMethod::kTooManyVariables},
      {RunMethod::kPowell, PowellMethod::kBadAccuracy},
      {RunMethod::kPowell, PowellMethod::kNoVariables},
      {RunMethod::kConjugateGradients, ConjugateGradients::kOk},
      {RunMethod::kConjugateGradients, ConjugateGradients::kNoStep},
      {RunMethod::kConjugateGradients, ConjugateGradients::kEvaluationError},
      {RunMethod::kConjugateGradients, ConjugateGradients::kNoMemory},
      {RunMethod::kDirectSearch, DirectSearch::kOk},
      {RunMethod::kDirectSearch, DirectSearch::kStopped},
      {RunMethod::kDirectSearch, DirectSearch::kBadBox},
      {RunMethod::kDirectSearch, DirectSearch::kNoVariables},
      {RunMethod::kPenalty, PenaltyMethod::kOk},
      {RunMethod::kPenalty, PenaltyMethod::kStopped},
      {RunMethod::kPenalty, PenaltyMethod::kBadBox},
      {RunMethod::kPenalty, PenaltyMethod::kNoMemory},
      {RunMethod::kPenalty, PenaltyMethod::kIterationLimit},
      {RunMethod::kPenalty, PenaltyMethod::kPenaltyOverflow},
      {RunMethod::kLagrange, LagrangeMethod::kFinished},
      {RunMethod::kLagrange, PenaltyMethod::kOk},
      {RunMethod::kLagrange, PenaltyMethod::kEvaluationError},
      {RunMethod::kLagrange, PenaltyMethod::kNoMemory},
      {RunMethod::kCluster, ClusterMethod::kNoMemory},
      {RunMethod::kCluster, ClusterMethod::kNoSeeds},
      {RunMethod::kCluster, ClusterMethod::kNoEvaluator},
      {RunMethod::kCluster, ClusterMethod::kBadSizes},
      // The cluster passes on the codes of its last local search.
      {RunMethod::kCluster, PenaltyMethod::kIterationLimit},
      {RunMethod::kCluster, PenaltyMethod::kPenaltyOverflow},
      {RunMethod::kCovering, CoveringMethod::kCovered},
      {RunMethod::kCovering, CoveringMethod::kDepthLimit},
      {RunMethod::kCovering, CoveringMethod::kBadSizes},
      {RunMethod::kCovering, CoveringMethod::kBoxLimit},
      {RunMethod::kCovering, CoveringMethod::kNoFeasiblePoint},
      {RunMethod::kCovering, CoveringMethod::kBadConstant},
      {RunMethod::kCovering, CoveringMethod::kNoEvaluator},
      {RunMethod::kCovering, CoveringMethod::kStopped},
  };
  for (const Case& c : cases) {
    const std::string text = StatusText(c.method, c.code);
    // A code missing from the table would read as the fallback with its number, so a text that
    // differs from the fallback proves an entry.
    EXPECT_NE(text, "status " + std::to_string(c.code))
        << RunMethodName(c.method) << " code " << c.code;
    EXPECT_FALSE(text.empty());
  }
  EXPECT_EQ(StatusText(RunMethod::kCovering, 77), "status 77");
}

// The report, and so the command line's JSON, reads each method's own table:
// a code reads the same there as in the method's StatusText, and each code of
// a table has one text.
TEST(RunReportStatusText, TheReportAndEachMethodReadOneTable) {
  // Holds the StatusText function of each method class, to be compared with the reading by
  // RunMethod. NLopt and Ipopt are not in this list.
  struct Case {
    RunMethod method;
    const char* (*own)(int);
  } cases[] = {
      {RunMethod::kPowell, &PowellMethod::StatusText},
      {RunMethod::kConjugateGradients, &ConjugateGradients::StatusText},
      {RunMethod::kDirectSearch, &DirectSearch::StatusText},
      {RunMethod::kPenalty, &PenaltyMethod::StatusText},
      {RunMethod::kLagrange, &LagrangeMethod::StatusText},
      {RunMethod::kCluster, &ClusterMethod::StatusText},
      {RunMethod::kCovering, &CoveringMethod::StatusText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(RunMethodName(c.method));
    const StatusTable table = StatusTexts(c.method);
    ASSERT_FALSE(table.empty());
    // A code may occur several times as long as its cases differ, so the pair of both is the key;
    // insert reports false for a pair already present.
    std::set<std::pair<int, StatusCase>> cases;
    for (const StatusEntry& entry : table) {
      EXPECT_TRUE(cases.insert({entry.code, entry.when}).second)
          << "code " << entry.code << " twice";
      EXPECT_EQ(StatusText(c.method, entry.code), c.own(entry.code));
    }
    // A code that stands for several outcomes ends with the entry that reads
    // when no particular case matches.
    for (std::size_t i = 0; i < table.size(); ++i) {
      // Finds the last entry of each code. If a code stood at places 1 and 4, place 1 would be
      // passed over and only place 4 would have to be kAlways.
      bool later = false;
      for (std::size_t k = i + 1; k < table.size(); ++k) later |= table[k].code == table[i].code;
      if (!later) EXPECT_EQ(table[i].when, StatusCase::kAlways) << "code " << table[i].code;
    }
  }
  // The two readings of direct search's normal end were once different.
  EXPECT_EQ(StatusText(RunMethod::kDirectSearch, DirectSearch::kOk),
            "normal end: steps below the accuracy or iteration limit reached");
  // This code is not in the list of the test above, so its text is checked here.
  EXPECT_NE(StatusText(RunMethod::kDirectSearch, DirectSearch::kStepOverflow),
            "status " + std::to_string(DirectSearch::kStepOverflow));
}

}  // namespace
}  // namespace karven
