// Exits, statuses and out vectors of the penalty and Lagrange methods on a
// small constrained problem given by text functions.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>

#include "NlpTestProblems.h"
#include "bm/RandomSource.h"
#include "nlp/LagrangeMethod.h"
#include "nlp/PenaltyMethod.h"
#include "objectives/NLPConvolutionObjective.h"
#include "objectives/NLPObjective.h"
#include "support/TestSupport.h"

namespace karven {
namespace {

// Runs the penalty and Lagrange methods end to end on a small text-function problem and pins what
// the caller gets back: return value, status, point, multipliers, problem vector and evaluation
// count. The fixture loads the problem, fills both out vectors with this sentinel, and hands the
// problem's arrays to a method, which reads its start from them and writes its result into them.
// An entry still at 7.0 afterwards was therefore not written by the run. Since the arrays outlive
// a run, a test that makes several runs has to restore whatever an earlier one moved.
constexpr double kSentinel = 7.0;

// Presses the stop button just before its stopAt-th evaluation.
struct StoppingObjective : NLPObjective {
  StoppingObjective(Workbench& wb, int stopAt) : NLPObjective(wb), stopAt(stopAt) {}
  void EvaluateVector(const double* x, double* out) override {
    // evaluationCount still holds the evaluations already finished, so the request is in place
    // when the base class evaluates number stopAt: with stopAt = 30 it is set on entry with count
    // 29, and the 30th evaluation is the one that sees it. The equality presses the button once,
    // so a stop cleared later is not pressed again.
    if (evaluationCount + 1 == stopAt) workbench_.monitor.stopRequested = 1;
    NLPObjective::EvaluateVector(x, out);
  }
  int stopAt;
};

// The circle-and-line problem: n = 2, a = 1, m = 2, start (2, 2) where
// F = (h, g, f) = (-1, 4, 1).
class MethodRunTest : public ::testing::Test {
 protected:
  // Some tests call this again inside their loops to get back the start point and the sentinels.
  // They make their own changes after the call, since reloading the problem replaces its
  // functions.
  void SetUp() override {
    test::Load(*wb, test::CircleAndLine());
    wb->problem.constraintMultipliers.fill(kSentinel);
    wb->problem.resultVector.fill(kSentinel);
    wb->monitor.SetProgress(&progress);
    wb->monitor.BeginRun();
  }

  // LagrangeMethod derives from PenaltyMethod, so one test body can drive both through the base
  // pointer. Limits are read from the settings at construction, so settings must be changed before
  // this call.
  std::unique_ptr<PenaltyMethod> Make(bool lagrange) {
    if (lagrange) return std::make_unique<LagrangeMethod>(wb->settings, wb->monitor, random);
    return std::make_unique<PenaltyMethod>(wb->settings, wb->monitor, random);
  }

  // The one accuracy value goes in twice, as the end accuracy and as the start accuracy of the
  // auxiliary problems. The method only borrows the evaluator, which is set anew here for each run
  // and must live until the run returns. The value returned is what Run gave back, which for the
  // Lagrange method can differ from method.status.
  int Run(PenaltyMethod& method, NLPObjective& evaluator, double accuracy = 1e-4) {
    Problem& p = wb->problem;
    method.evaluator = &evaluator;
    const int status =
        method.Run(p.variableCount, p.constraintCount, p.equalityCount, p.currentPoint.data(),
                   p.lowerBounds.data(), p.upperBounds.data(), accuracy, accuracy,
                   p.constraintMultipliers.data(), p.resultVector.data());
    method.Release();
    return status;
  }

  double X(int i) const { return wb->problem.currentPoint[i]; }
  double Multiplier(int i) const { return wb->problem.constraintMultipliers[i]; }
  // Entries are ordered equalities, inequalities, objective: for the circle-and-line problem 0 is
  // h, 1 is g and 2 is f.
  double Vector(int i) const { return wb->problem.resultVector[i]; }

  std::unique_ptr<Workbench> wb = std::make_unique<Workbench>();
  LcgRandomSource random{7u};
  test::RecordingProgress progress;
};

const char* MethodName(bool lagrange) { return lagrange ? "Lagrange" : "penalty"; }

TEST_F(MethodRunTest, BoundBelowItsLowerBoundIsRefusedBeforeAnyEvaluation) {
  // Set once for both methods: a refused run changes nothing, so the second method meets the same
  // state as the first.
  wb->problem.upperBounds[1] = wb->problem.lowerBounds[1] - 1.0;
  for (bool lagrange : {false, true}) {
    SCOPED_TRACE(MethodName(lagrange));
    NLPObjective objective(*wb);
    auto method = Make(lagrange);
    EXPECT_EQ(Run(*method, objective), 2);
    EXPECT_EQ(method->status, 2);
    EXPECT_EQ(objective.evaluationCount, 0);
    // The workbench's own counter is checked too, so no problem function may have been evaluated
    // by another path than the objective.
    EXPECT_EQ(wb->evaluator.evaluationCount, 0);
    EXPECT_EQ(X(0), 2.0);
    EXPECT_EQ(X(1), 2.0);
    EXPECT_EQ(Multiplier(0), kSentinel);
    EXPECT_EQ(Multiplier(1), kSentinel);
    EXPECT_EQ(Vector(0), kSentinel);
    EXPECT_EQ(Vector(2), kSentinel);
  }
}

TEST_F(MethodRunTest, RunWithoutEvaluatorOrWithBadSizesIsRefused) {
  Problem& p = wb->problem;
  struct Case {
    const char* what;
    int m, a;
    bool evaluator;
  };
  // The sizes sit just past what is accepted (a above m, m = 101), and the last case is the
  // extreme. The problem vector needs m + 1 entries, a sum that does not fit in an int when m is
  // the largest one.
  const Case cases[] = {
      {"no evaluator", 2, 1, false},
      {"more equalities than constraints", 1, 2, true},
      {"more than 100 constraints", 101, 0, true},
      // refused before F is allocated for them
      {"the largest int of constraints", std::numeric_limits<int>::max(), 0, true},
  };
  for (bool lagrange : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(MethodName(lagrange)) + ": " + c.what);
      NLPObjective objective(*wb);
      auto method = Make(lagrange);
      // The fixture's Run helper would set the evaluator and take the sizes from the problem, so
      // this test calls the method directly.
      method->evaluator = c.evaluator ? &objective : nullptr;
      EXPECT_EQ(method->Run(p.variableCount, c.m, c.a, p.currentPoint.data(), p.lowerBounds.data(),
                            p.upperBounds.data(), 1e-4, 1e-4, p.constraintMultipliers.data(),
                            p.resultVector.data()),
                2);
      method->Release();
      EXPECT_EQ(wb->evaluator.evaluationCount, 0);
      EXPECT_EQ(Multiplier(0), kSentinel);
      EXPECT_EQ(Vector(0), kSentinel);
    }
  }
}

TEST_F(MethodRunTest, StopBeforeTheRunEndsItAtTheFirstProblemVector) {
  for (bool lagrange : {false, true}) {
    SCOPED_TRACE(MethodName(lagrange));
    wb->monitor.stopRequested = 1;
    NLPObjective objective(*wb);
    auto method = Make(lagrange);
    EXPECT_EQ(Run(*method, objective), 1);
    EXPECT_EQ(method->status, 1);
    EXPECT_EQ(objective.evaluationCount, 1);
    EXPECT_EQ(X(0), 2.0);
    EXPECT_EQ(X(1), 2.0);
    EXPECT_DOUBLE_EQ(Vector(0), -1.0);
    EXPECT_DOUBLE_EQ(Vector(1), 4.0);
    EXPECT_DOUBLE_EQ(Vector(2), 1.0);
    // The sentinel is gone: a run that passes the argument checks has set the multipliers to zero
    // even if it ends at its first evaluation.
    EXPECT_EQ(Multiplier(0), 0.0);
  }
}

TEST_F(MethodRunTest, StopDuringAnAuxiliaryMinimisationShowsAtTheNextProblemVector) {
  const char* inner[] = {"conjugate gradients", "direct search", "Powell"};
  for (bool lagrange : {false, true}) {
    for (int method = 0; method < 3; ++method) {
      SCOPED_TRACE(std::string(MethodName(lagrange)) + " with " + inner[method]);
      SetUp();
      wb->settings.nlpUnconstrainedMethod = method;
      // Evaluation 1 is the method's own at the start point, so the 30th falls inside the first
      // auxiliary minimisation.
      StoppingObjective objective(*wb, 30);
      auto nlp = Make(lagrange);
      EXPECT_EQ(Run(*nlp, objective), 1);
      EXPECT_EQ(nlp->status, 1);
      // The inner method returns after the evaluation that saw the stop (the
      // conjugate gradient method once its line search, which looks at no
      // status, has ended on the constant 0.0 that follows a stop); the method's
      // own evaluation of F then ends the run.
      if (method == 0) {
        // After a stop the auxiliary function returns 0.0 but still calls the evaluator, so the
        // rest of the line search is counted. The least is 30 + 1 for the method's own F; the
        // upper bound leaves room for ten more line search steps.
        EXPECT_GE(objective.evaluationCount, 31);
        EXPECT_LE(objective.evaluationCount, 41);
      } else {
        EXPECT_EQ(objective.evaluationCount, 31);
      }
      // The counter advances only once the problem vector after an auxiliary minimisation has been
      // evaluated without a stop or an error.
      EXPECT_EQ(nlp->iterationCounter, 0);
      wb->monitor.stopRequested = 0;
    }
  }
}

TEST_F(MethodRunTest, EvaluationErrorAtTheStartReturnsTheVectorReached) {
  wb->problem.objectives[0].Empty();
  for (bool lagrange : {false, true}) {
    SCOPED_TRACE(MethodName(lagrange));
    NLPObjective objective(*wb);
    auto method = Make(lagrange);
    EXPECT_EQ(Run(*method, objective), 2);
    EXPECT_EQ(objective.evaluationCount, 1);
    EXPECT_DOUBLE_EQ(Vector(0), -1.0);
    EXPECT_DOUBLE_EQ(Vector(1), 4.0);
    // The entry that could not be evaluated reads 0.0, while the constraints before it keep their
    // proper values.
    EXPECT_EQ(Vector(2), 0.0);
  }
}

TEST_F(MethodRunTest, EvaluationErrorInsideAnAuxiliaryMinimisationEndsTheRunAfterIt) {
  // The minimiser pulls x1 below 1.9, where the square root fails.
  ASSERT_TRUE(wb->problem.objectives[0].AssignText("(x0,x1)=sqr(x0-2)+sqr(x1-1)+sqrt(x1-1.9)"));
  for (bool lagrange : {false, true}) {
    SCOPED_TRACE(MethodName(lagrange));
    // This reloads the original objective, so the one with the square root has to be assigned
    // again. At the start x1 = 2 the root of 0.1 exists, so the first evaluation succeeds and the
    // error can only come from inside the minimisation.
    SetUp();
    ASSERT_TRUE(wb->problem.objectives[0].AssignText("(x0,x1)=sqr(x0-2)+sqr(x1-1)+sqrt(x1-1.9)"));
    NLPObjective objective(*wb);
    auto method = Make(lagrange);
    EXPECT_EQ(Run(*method, objective), 2);
    EXPECT_EQ(method->iterationCounter, 0);
    EXPECT_GT(objective.evaluationCount, 2);
    // Only delivery is checked, as the point where the minimisation ends depends on the method.
    EXPECT_NE(Vector(0), kSentinel);
  }
}

TEST_F(MethodRunTest, PenaltyAccuracyOf100RunsNoAuxiliaryProblemAndEstimatesWithR0) {
  NLPObjective objective(*wb);
  PenaltyMethod method(wb->settings, wb->monitor, random);
  // With so coarse an accuracy the end test already holds at the start point, so the vector and
  // the estimates below belong to (2, 2).
  EXPECT_EQ(Run(method, objective, 100.0), 0);
  EXPECT_EQ(objective.evaluationCount, 1);
  EXPECT_EQ(X(0), 2.0);
  EXPECT_EQ(X(1), 2.0);
  EXPECT_DOUBLE_EQ(Vector(0), -1.0);
  EXPECT_DOUBLE_EQ(Vector(1), 4.0);
  EXPECT_DOUBLE_EQ(Vector(2), 1.0);
  // r0 = 3: 2 r h and r (2g - delta).
  EXPECT_DOUBLE_EQ(Multiplier(0), -6.0);
  // g = 4 lies beyond the smoothing width, so the linear form applies: 3 * (8 - 0.0001) = 23.9997.
  EXPECT_DOUBLE_EQ(Multiplier(1), 3.0 * (8.0 - 1e-4));
}

TEST_F(MethodRunTest, IterationLimitZeroAllowsOneAuxiliaryMinimisation) {
  wb->settings.nlpMaxIterations = 0;
  for (bool lagrange : {false, true}) {
    SCOPED_TRACE(MethodName(lagrange));
    NLPObjective objective(*wb);
    auto method = Make(lagrange);
    // The Lagrange method reports the limit neither in its return value nor in its status;
    // EndStatus is what tells it apart.
    EXPECT_EQ(Run(*method, objective), lagrange ? 1 : 8);
    EXPECT_EQ(method->status, lagrange ? 0 : 8);
    EXPECT_EQ(method->iterationCounter, 1);
    EXPECT_GT(objective.evaluationCount, 2);
    if (!lagrange) {
      // The one auxiliary problem left w*V above the accuracy, so r grew to 30
      // after it; the estimates use the r of that problem, r0 = 3.
      ASSERT_GT(0.1 * PenaltyMethod::Violation(wb->problem.resultVector.data(), 1, 2), 1e-4);
      // Recomputed from the returned vector, so the multipliers must belong to the same point as
      // that vector. With the grown r = 30 they would be ten times as large.
      double expected[2];
      PenaltyMethod::EstimateMultipliers(wb->problem.resultVector.data(), 1, 2, 3.0,
                                         PenaltyMethod::kSmoothingWidth, expected);
      EXPECT_DOUBLE_EQ(Multiplier(0), expected[0]);
      EXPECT_DOUBLE_EQ(Multiplier(1), expected[1]);
    }
  }
}

// How the global methods read an end: 0 only when the convergence test was
// met. The Lagrange method returns 1 for every normal end and for a stop.
TEST_F(MethodRunTest, EndStatusTellsAConvergedEndFromTheIterationLimitAndAStop) {
  // returned is the value of Run and end is what EndStatus makes of it. The three Lagrange rows
  // all return 1 yet must give 0, 8 and 1.
  struct Case {
    bool lagrange;
    int limit;
    bool stop;
    int returned, end;
  } cases[] = {
      {true, 25, false, 1, 0},  {true, 0, false, 1, 8},  {true, 25, true, 1, 1},
      {false, 25, false, 0, 0}, {false, 0, false, 8, 8}, {false, 25, true, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << MethodName(c.lagrange) << ", M " << c.limit << ", stop " << c.stop);
    SetUp();
    wb->settings.nlpMaxIterations = c.limit;
    wb->monitor.stopRequested = c.stop ? 1 : 0;
    NLPObjective objective(*wb);
    auto method = Make(c.lagrange);
    const int returned = Run(*method, objective);
    EXPECT_EQ(returned, c.returned);
    // The same returned 1 maps to different ends, so EndStatus also relies on what the object kept
    // from its last run and has to be asked before that object runs again.
    EXPECT_EQ(method->EndStatus(returned), c.end);
    wb->monitor.stopRequested = 0;
  }
}

TEST_F(MethodRunTest, ProgressShowsTheObjectiveAndTheProblemVectorCount) {
  NLPObjective objective(*wb);
  PenaltyMethod method(wb->settings, wb->monitor, random);
  Run(method, objective);
  wb->monitor.EndRun();
  // The last evaluation is the method's own F at the result point: its
  // objective entry, not the auxiliary function, is what the window shows.
  char expected[64];
  // The window's formats: at least nine characters with six decimals, so 6 shows as " 6.000000",
  // and a count padded to five, so 1 shows as "    1".
  std::snprintf(expected, sizeof expected, "%9lf", Vector(2));
  EXPECT_EQ(progress.value, expected);
  std::snprintf(expected, sizeof expected, "%5i", objective.evaluationCount);
  EXPECT_EQ(progress.count, expected);
}

TEST_F(MethodRunTest, MulticriteriaRunMinimisesTheConvolutionUnderTheConstraints) {
  // F = 1*(x0 - 1)^2 + 3*(x0 - 3)^2 is least at x0 = 2.5; x0 - 2 <= 0 holds it at 2.
  Problem& p = wb->problem;
  p.variableCount = 1;
  // Without an equality the inequality comes first, so Multiplier(0) below belongs to x0 - 2 <= 0.
  p.equalityCount = 0;
  p.constraintCount = 1;
  p.problemType = kMultiCriteria;
  p.objectiveCount = 2;
  p.convolutionMultipliers = {1.0, 3.0};
  ASSERT_TRUE(p.objectives[0].AssignText("(x0)=sqr(x0-1)"));
  ASSERT_TRUE(p.objectives[1].AssignText("(x0)=sqr(x0-3)"));
  p.objectives[0].active = p.objectives[1].active = 1;
  ASSERT_TRUE(p.inequalities[0].AssignText("(x0)=x0-2"));
  p.inequalities[0].active = 1;
  p.currentPoint[0] = 0.0;
  for (bool lagrange : {false, true}) {
    SCOPED_TRACE(MethodName(lagrange));
    // The previous method left its result here; without the reset the second one would start at
    // the solution.
    p.currentPoint[0] = 0.0;
    NLPConvolutionObjective objective(*wb);
    auto method = Make(lagrange);
    Run(*method, objective);
    EXPECT_NEAR(X(0), 2.0, 2e-3);
    // F'(2) = 2 (2 - 1) + 6 (2 - 3) = -4, balanced by the multiplier 4.
    EXPECT_NEAR(Multiplier(0), 4.0, 0.05);
  }
}

TEST_F(MethodRunTest, OneObjectRunsRepeatedlyAsAFreshOne) {
  // The global methods keep one object for many local searches.
  for (bool lagrange : {false, true}) {
    SCOPED_TRACE(MethodName(lagrange));
    auto method = Make(lagrange);
    std::array<double, 2> first{};
    std::array<double, 2> firstMultipliers{};
    for (int round = 0; round < 3; ++round) {
      // The point is also the result of the previous round, so it goes back to the start by hand.
      // The random source is not reset, so the exact equality below also requires that the result
      // does not depend on its position.
      wb->problem.currentPoint[0] = wb->problem.currentPoint[1] = 2.0;
      // A fresh objective for each round, because a set status is never reset and the evaluation
      // count would carry over.
      NLPObjective objective(*wb);
      const int status = Run(*method, objective);
      method->Release();  // a second Release does nothing
      EXPECT_EQ(status, lagrange ? 1 : 0);
      if (round == 0) {
        first = {X(0), X(1)};
        firstMultipliers = {Multiplier(0), Multiplier(1)};
      } else {
        // Compared exactly, not within a tolerance: anything left in the object from an earlier
        // round, such as a grown r or old multipliers, would show here.
        EXPECT_EQ(X(0), first[0]);
        EXPECT_EQ(X(1), first[1]);
        EXPECT_EQ(Multiplier(0), firstMultipliers[0]);
        EXPECT_EQ(Multiplier(1), firstMultipliers[1]);
      }
    }
    EXPECT_NEAR(first[0], 0.822876, 2e-3);
    EXPECT_NEAR(first[1], 0.911438, 2e-3);
    // The KKT multipliers there: grad f + 1.594496 grad h + 1.846584 grad g = 0.
    EXPECT_NEAR(firstMultipliers[0], 1.594496, 0.1);
    EXPECT_NEAR(firstMultipliers[1], 1.846584, 0.1);
  }
}

TEST_F(MethodRunTest, LimitsAreReadAtConstructionAndTheCallersValuesWin) {
  NLPObjective full(*wb);
  PenaltyMethod reference(wb->settings, wb->monitor, random);
  // The unrestricted run supplies the evaluation count that the shortened one is measured against.
  Run(reference, full);

  SetUp();
  wb->settings.nlpMaxIterations = 25;
  wb->settings.ucmMaxIterations = 250;
  NLPObjective shortRun(*wb);
  PenaltyMethod method(wb->settings, wb->monitor, random);
  EXPECT_EQ(method.iterationLimit, 25);
  EXPECT_EQ(method.unconstrainedIterationLimit, 250);
  wb->settings.nlpMaxIterations = 1000;  // too late for this object
  // Overrides the 25 read at construction. Zero still allows one auxiliary problem, here with at
  // most two inner iterations, so the run ends with status 8 after a small share of the reference
  // evaluations.
  method.iterationLimit = 0;
  method.unconstrainedIterationLimit = 2;
  EXPECT_EQ(Run(method, shortRun), 8);
  EXPECT_EQ(method.iterationCounter, 1);
  EXPECT_LT(shortRun.evaluationCount, full.evaluationCount / 5);
}

TEST_F(MethodRunTest, ExactPenaltyLeavesTheMultipliersZero) {
  wb->settings.penaltyVersion = 2;
  NLPObjective objective(*wb);
  PenaltyMethod method(wb->settings, wb->monitor, random);
  Run(method, objective);
  // Zero rather than the sentinel: the run clears the multipliers, and version 2 adds no estimates
  // to them.
  EXPECT_EQ(Multiplier(0), 0.0);
  EXPECT_EQ(Multiplier(1), 0.0);
  EXPECT_NE(Vector(2), kSentinel);
}

TEST_F(MethodRunTest, PenaltyVersionZeroMinimisesTheObjectiveAloneWhileRGrowsToItsCeiling) {
  wb->settings.penaltyVersion = 0;
  NLPObjective objective(*wb);
  PenaltyMethod method(wb->settings, wb->monitor, random);
  // The violation at (2, 1) stays 1, so r = 3 * 10^k passes 1e20 after 20 problems.
  EXPECT_EQ(Run(method, objective), 11);
  // The auxiliary function ignores the constraints, so a larger r cannot reduce the violation and
  // each problem multiplies r by 10. After 19 problems r is 3e19, still below 1e20; the 20th takes
  // it to 3e20 and ends the run.
  EXPECT_EQ(method.iterationCounter, 20);
  EXPECT_NEAR(X(0), 2.0, 1e-3);
  EXPECT_NEAR(X(1), 1.0, 1e-3);
  EXPECT_EQ(Multiplier(0), 0.0);
  EXPECT_EQ(Multiplier(1), 0.0);
}

TEST_F(MethodRunTest, LagrangeVersionFourMinimisesTheObjectiveAloneAndKeepsMultipliersZero) {
  wb->settings.lagrangeVersion = 4;
  NLPObjective objective(*wb);
  LagrangeMethod method(wb->settings, wb->monitor, random);
  // The minimum of f alone violates the constraints, so the end test is not met; 1 is what the
  // Lagrange method returns at the iteration limit as well.
  EXPECT_EQ(Run(method, objective), 1);
  EXPECT_NEAR(X(0), 2.0, 1e-3);
  EXPECT_NEAR(X(1), 1.0, 1e-3);
  EXPECT_EQ(Multiplier(0), 0.0);
  EXPECT_EQ(Multiplier(1), 0.0);
}

TEST_F(MethodRunTest, WithoutConstraintsBothMethodsMinimiseTheObjective) {
  Problem& p = wb->problem;
  // Zero counts are enough to drop the constraints: the functions stay loaded but no longer enter
  // the problem vector, whose first entry is then f.
  p.equalityCount = p.constraintCount = 0;
  for (bool lagrange : {false, true}) {
    SCOPED_TRACE(MethodName(lagrange));
    p.currentPoint[0] = p.currentPoint[1] = 2.0;
    NLPObjective objective(*wb);
    auto method = Make(lagrange);
    EXPECT_EQ(Run(*method, objective), lagrange ? 1 : 0);
    EXPECT_EQ(method->status, 0);
    EXPECT_NEAR(X(0), 2.0, 1e-3);
    EXPECT_NEAR(X(1), 1.0, 1e-3);
    EXPECT_LT(method->iterationCounter, 25);
  }
}

TEST_F(MethodRunTest, LagrangeAccuracyOfOneEvaluatesTheStartThenOnlyMovesItOntoTheBox) {
  // x0 = 12 lies above its upper bound 10, while x1 = -0.5 is inside the box and must come back
  // unchanged.
  wb->problem.currentPoint[0] = 12.0;
  wb->problem.currentPoint[1] = -0.5;
  NLPObjective objective(*wb);
  LagrangeMethod method(wb->settings, wb->monitor, random);
  EXPECT_EQ(Run(method, objective, 1.0), 1);
  EXPECT_EQ(method.status, 0);
  EXPECT_EQ(objective.evaluationCount, 1);
  wb->monitor.EndRun();
  // f(12, -0.5) = 10^2 + (-1.5)^2 = 102.25, so the evaluation came before the point was moved; the
  // count of 1 shows that the moved point is not evaluated again.
  EXPECT_EQ(progress.value, "102.250000") << "f at the start point outside the box";
  EXPECT_EQ(X(0), 10.0);
  EXPECT_EQ(X(1), -0.5);
  EXPECT_EQ(Multiplier(0), 0.0);
  EXPECT_EQ(Vector(0), kSentinel) << "a normal end leaves the vector to the caller";
}

TEST_F(MethodRunTest, LagrangeControlParameterOneStepsTheUpdateWhileTheFunctionKeepsTen) {
  // min x0 s.t. x0 - 1 = 0: with lambda = 0 the function is x0 + 5 (x0 - 1)^2
  // (c_f = 10), minimal at 0.9, and one update with c_u = 1 gives -0.1.
  Problem& p = wb->problem;
  p.variableCount = 1;
  p.equalityCount = p.constraintCount = 1;
  ASSERT_TRUE(p.objectives[0].AssignText("(x0)=x0"));
  ASSERT_TRUE(p.equalities[0].AssignText("(x0)=x0-1"));
  p.currentPoint[0] = 0.0;
  // One auxiliary problem and one update: a second problem would start from the new multiplier and
  // move both results.
  wb->settings.nlpMaxIterations = 0;
  wb->settings.lagrangeControl = 1.0;
  NLPObjective objective(*wb);
  LagrangeMethod method(wb->settings, wb->monitor, random);
  // A fine accuracy brings the single minimisation close enough to 0.9 for the tolerances below.
  EXPECT_EQ(Run(method, objective, 1e-7), 1);
  EXPECT_NEAR(X(0), 0.9, 1e-4);
  // h(0.9) = -0.1, so the update gives 0 + 1 * (-0.1). Using the function's coefficient 10 for the
  // step would give -1.
  EXPECT_NEAR(Multiplier(0), -0.1, 1e-4);
}

}  // namespace
}  // namespace karven
