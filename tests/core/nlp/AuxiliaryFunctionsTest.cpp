// The auxiliary functions, the multiplier rules and the problem-vector
// objectives, each on fixed problem vectors.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "bm/RandomSource.h"
#include "nlp/LagrangeFunction.h"
#include "nlp/LagrangeMethod.h"
#include "nlp/PenaltyFunction.h"
#include "nlp/PenaltyMethod.h"
#include "objectives/NLPConvolutionObjective.h"
#include "objectives/NLPObjective.h"
#include "support/TestSupport.h"
#include "workbench/Workbench.h"

namespace karven {
namespace {

// Hands out a fixed problem vector, as an evaluator would at some point.
struct FixedVector : Objective {
  std::vector<double> F;
  int calls = 0;
  void EvaluateVector(const double*, double* out) override {
    ++calls;
    for (size_t i = 0; i < F.size(); ++i) out[i] = F[i];
  }
};

const double kPoint[1] = {0.0};
constexpr double kDelta = PenaltyMethod::kSmoothingWidth;

// F = (h, g1, g2, f) with a = 1, m = 3.
TEST(PenaltyFunction, ValueOfEachVersion) {
  struct Case {
    int version;
    std::vector<double> F;
    double expected;
  };
  const double r = 2.0;
  const Case cases[] = {
      // smooth: r h^2, nothing for g <= 0, r (g^2 - delta g + delta^2/3) beyond delta
      {1, {0.5, -1.0, 0.5, 7.0}, 7.0 + r * 0.25 + r * (0.25 - kDelta * 0.5 + kDelta * kDelta / 3)},
      // smooth below delta: r g^3 / (3 delta)
      {1, {0.0, 0.0, 5e-5, 7.0}, 7.0 + r * 1.25e-13 / (3 * kDelta)},
      // exact: r |h| + r g for violated inequalities
      {2, {-0.5, -1.0, 0.25, 7.0}, 7.0 + r * 0.5 + r * 0.25},
      // any other version: the objective alone
      {0, {0.5, 1.0, 0.5, 7.0}, 7.0},
      {3, {0.5, 1.0, 0.5, 7.0}, 7.0},
  };
  RunMonitor monitor;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    FixedVector evaluator;
    evaluator.F = c.F;
    PenaltyFunction phi(monitor);
    phi.a = 1;
    phi.m = 3;
    phi.version = c.version;
    phi.r = r;
    phi.evaluator = &evaluator;
    phi.SetSmoothing(kDelta);
    EXPECT_NEAR(phi.Evaluate(kPoint), c.expected, 1e-15);
    EXPECT_EQ(evaluator.calls, 1);
  }
}

TEST(PenaltyFunction, SmoothPenaltyJoinsAtDeltaWithValueAndSlope) {
  RunMonitor monitor;
  FixedVector evaluator;
  PenaltyFunction phi(monitor);
  phi.a = 0;
  phi.m = 1;
  phi.r = 1.0;
  phi.evaluator = &evaluator;
  phi.SetSmoothing(kDelta);
  auto penalty = [&](double g) {
    evaluator.F = {g, 0.0};
    return phi.Evaluate(kPoint);
  };
  // Exactly at delta the cubic piece applies: delta^2 / 3.
  EXPECT_DOUBLE_EQ(penalty(kDelta), kDelta * kDelta / 3);
  // Both pieces meet with slope delta: one-sided differences agree.
  const double e = 1e-9;
  const double left = (penalty(kDelta) - penalty(kDelta - e)) / e;
  const double right = (penalty(kDelta + e) - penalty(kDelta)) / e;
  EXPECT_NEAR(left, kDelta, 1e-8);
  EXPECT_NEAR(right, kDelta, 1e-8);
}

TEST(PenaltyFunction, AfterAStopEveryLaterValueIsZero) {
  RunMonitor monitor;
  FixedVector evaluator;
  evaluator.F = {0.5, 3.0};
  PenaltyFunction phi(monitor);
  phi.m = 1;
  phi.r = 1.0;
  phi.evaluator = &evaluator;
  EXPECT_GT(phi.Evaluate(kPoint), 3.0);
  EXPECT_EQ(phi.status, 0);
  monitor.stopRequested = 1;
  // The evaluation that sees the stop still returns its value.
  EXPECT_GT(phi.Evaluate(kPoint), 3.0);
  EXPECT_EQ(phi.status, 1);
  monitor.stopRequested = 0;
  EXPECT_EQ(phi.Evaluate(kPoint), 0.0);
  EXPECT_EQ(phi.status, 1);
  EXPECT_EQ(evaluator.calls, 3);
}

TEST(PenaltyMethod, MultiplierEstimatesAreTheDerivativesOfThePenaltyTerms) {
  const double r = 3.0;
  // a = 1: h, then inequalities below 0, at 0, inside (0, delta), at delta and beyond.
  const double F[] = {-0.5, -1.0, 0.0, 0.5 * kDelta, kDelta, 2.0, 99.0};
  double multipliers[6];
  PenaltyMethod::EstimateMultipliers(F, 1, 6, r, kDelta, multipliers);
  EXPECT_DOUBLE_EQ(multipliers[0], -3.0);
  EXPECT_EQ(multipliers[1], 0.0);
  EXPECT_EQ(multipliers[2], 0.0);
  EXPECT_DOUBLE_EQ(multipliers[3], r * 0.25 * kDelta);
  EXPECT_DOUBLE_EQ(multipliers[4], r * kDelta);  // linear form at delta, equal to the cubic one
  EXPECT_DOUBLE_EQ(multipliers[5], r * (4.0 - kDelta));
}

TEST(PenaltyMethod, ViolationCountsEqualitiesBothWaysAndInequalitiesAboveZero) {
  const double F[] = {-0.5, 0.25, -3.0, 2.0, 100.0};
  EXPECT_DOUBLE_EQ(PenaltyMethod::Violation(F, 2, 4), 0.75 + 2.0);
  EXPECT_EQ(PenaltyMethod::Violation(F, 0, 0), 0.0);
}

// F = (h, g, f) with a = 1, m = 2, c_f = 10.
TEST(LagrangeFunction, ValueOfEachVersion) {
  struct Case {
    const char* what;
    int version;
    double A;
    std::vector<double> lambda, F;
    double expected;
  };
  const double f = 4.0;
  const Case cases[] = {
      // t = 1: t (lambda + t/2) = 2.5; t = 0.5, s = 1: s^2/2 = 0.5
      {"v1 active", 1, 1.0, {2.0, 0.5}, {0.1, 0.05, f}, f + (2.5 + 0.5) / 10},
      {"v1 s <= 0", 1, 1.0, {0.0, 0.5}, {0.0, -0.1, f}, f},
      // t = -1: lambda / (1 - t)
      {"v2 t <= 0", 2, 1.0, {0.0, 0.5}, {0.0, -0.1, f}, f + 0.25 / 10},
      // t = 1: lambda (1 + t + t^2 + t^3) + c_f^2 t^4
      {"v2 t > 0", 2, 1.0, {0.0, 0.5}, {0.0, 0.1, f}, f + (2.0 + 100.0) / 10},
      // -A lambda^3 t + A s^4/4 with t = 0.5, s = 1
      {"v3 s > 0", 3, 2.0, {0.0, 0.5}, {0.0, 0.05, f}, f + (-0.125 + 0.5) / 10},
      // s = -0.5, t = 0.5: -A lambda^3 t + lambda t
      {"v3 s <= 0, t >= 0", 3, 2.0, {0.0, -1.0}, {0.0, 0.05, f}, f + (1.0 - 0.5) / 10},
      // t = -1: -A lambda^3 t + lambda atan(t)
      {"v3 t < 0", 3, 2.0, {0.0, 0.5}, {0.0, -0.1, f}, f + (0.25 + 0.5 * std::atan(-1.0)) / 10},
      // the equality term is that of every version; the inequality adds nothing here
      {"v3 equality", 3, 2.0, {2.0, 0.0}, {0.1, -1e9, f}, f + 2.5 / 10},
      {"other version: objective alone", 4, 1.0, {2.0, 0.5}, {0.1, 0.05, f}, f},
  };
  RunMonitor monitor;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FixedVector evaluator;
    evaluator.F = c.F;
    LagrangeFunction L(monitor);
    L.a = 1;
    L.m = 2;
    L.version = c.version;
    L.A = c.A;
    L.multipliers = c.lambda.data();
    L.evaluator = &evaluator;
    EXPECT_NEAR(L.Evaluate(kPoint), c.expected, 1e-14);
  }
}

TEST(LagrangeFunction, AfterAStopEveryLaterValueIsZero) {
  RunMonitor monitor;
  FixedVector evaluator;
  evaluator.F = {2.0};
  LagrangeFunction L(monitor);
  L.evaluator = &evaluator;
  monitor.stopRequested = 1;
  EXPECT_EQ(L.Evaluate(kPoint), 2.0);
  EXPECT_EQ(L.status, 1);
  EXPECT_EQ(L.Evaluate(kPoint), 0.0);
}

// lambda = (lambda_h, lambda_g) updated from F = (h, g, f), a = 1, m = 2.
TEST(LagrangeMethod, MultiplierUpdateOfEachVersion) {
  struct Case {
    const char* what;
    int version;
    double control, A;
    std::vector<double> lambda, F;
    std::vector<double> expected;
  };
  const Case cases[] = {
      {"v1 equality and active inequality", 1, 10.0, 1.0, {2.0, 0.5}, {0.1, 0.05, 0}, {3.0, 1.0}},
      {"v1 never negative", 1, 10.0, 1.0, {-2.0, 0.5}, {-0.1, -0.1, 0}, {-3.0, 0.0}},
      {"v1 s exactly 0", 1, 10.0, 1.0, {0.0, 0.5}, {0.0, -0.05, 0}, {0.0, 0.0}},
      {"control 1: lambda + h", 1, 1.0, 1.0, {2.0, 0.5}, {0.1, 0.05, 0}, {2.1, 0.55}},
      {"v2 t < 0", 2, 10.0, 1.0, {0.0, 0.5}, {0.0, -0.1, 0}, {0.0, 0.125}},
      {"v2 t = 0 keeps lambda", 2, 10.0, 1.0, {0.0, 0.5}, {0.0, 0.0, 0}, {0.0, 0.5}},
      {"v2 t > 0", 2, 10.0, 3.0, {1.0, 0.5}, {0.1, 0.1, 0}, {2.0, 0.5 * 6.0 + 12.0}},
      // t = 0.5, s = 1: P = A (s^3 - lambda^3) = 1.75
      {"v3 s > 0", 3, 10.0, 2.0, {0.0, 0.5}, {0.0, 0.05, 0}, {0.0, 2.25}},
      // t = -1, s = -0.5: P = -A lambda^3 = -0.25; lambda/(1 + t^2) + P
      {"v3 t < 0", 3, 10.0, 2.0, {1.0, 0.5}, {-0.2, -0.1, 0}, {-1.0, 0.0}},
      {"other version: no change", 0, 10.0, 1.0, {2.0, 0.5}, {0.1, 0.05, 0}, {2.0, 0.5}},
  };
  auto wb = std::make_unique<Workbench>();
  LcgRandomSource random(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LagrangeMethod method(wb->settings, wb->monitor, random);
    method.a = 1;
    method.m = 2;
    method.version = c.version;
    method.control = c.control;
    method.auxiliary = c.A;
    std::vector<double> lambda = c.lambda;
    method.UpdateMultipliers(c.F.data(), lambda.data());
    EXPECT_NEAR(lambda[0], c.expected[0], 1e-14);
    EXPECT_NEAR(lambda[1], c.expected[1], 1e-14);
    EXPECT_FALSE(std::signbit(lambda[1]) && lambda[1] == 0.0) << "a zero multiplier is +0";
  }
}

class NLPObjectiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Problem& p = wb->problem;
    p.variableCount = 2;
    p.equalityCount = 1;
    p.constraintCount = 2;
    ASSERT_TRUE(p.objectives[0].AssignText("(x0,x1)=x0*x1"));
    ASSERT_TRUE(p.objectives[1].AssignText("(x0,x1)=x0+x1"));
    p.objectives[0].active = p.objectives[1].active = 1;
    ASSERT_TRUE(p.equalities[0].AssignText("(x0,x1)=x0-x1"));
    ASSERT_TRUE(p.inequalities[0].AssignText("(x0,x1)=x0-10"));
    p.equalities[0].active = p.inequalities[0].active = 1;
    p.objectiveCount = 2;
    p.convolutionMultipliers = {1.0, 10.0};
    wb->monitor.SetProgress(&progress);
    wb->monitor.BeginRun();
  }
  std::unique_ptr<Workbench> wb = std::make_unique<Workbench>();
  test::RecordingProgress progress;
  const double x[2] = {3.0, 2.0};
};

TEST_F(NLPObjectiveTest, FillsTheVectorCountsAndReportsTheObjectiveEntry) {
  NLPObjective single(*wb);
  NLPConvolutionObjective convolution(*wb);
  single.objectiveIndex = convolution.objectiveIndex = 2;
  double F[3] = {};
  single.EvaluateVector(x, F);
  EXPECT_DOUBLE_EQ(F[0], 1.0);
  EXPECT_DOUBLE_EQ(F[1], -7.0);
  EXPECT_DOUBLE_EQ(F[2], 6.0);
  single.EvaluateVector(x, F);
  EXPECT_EQ(single.evaluationCount, 2);
  ASSERT_GE(progress.refreshes, 1);
  EXPECT_EQ(progress.shownValues.front(), " 6.000000");
  EXPECT_EQ(progress.shownCounts.front(), "    1");

  wb->monitor.BeginRun();
  convolution.EvaluateVector(x, F);
  EXPECT_DOUBLE_EQ(F[0], 1.0);
  EXPECT_DOUBLE_EQ(F[2], 6.0 + 10.0 * 5.0);
  EXPECT_EQ(convolution.evaluationCount, 1);
  EXPECT_EQ(progress.value, "56.000000");
  EXPECT_EQ(progress.count, "    1");
  EXPECT_EQ(single.status, 0);
  EXPECT_EQ(convolution.status, 0);
}

TEST_F(NLPObjectiveTest, StatusRuleStopFirstThenEvaluationError) {
  for (int convolution = 0; convolution < 2; ++convolution) {
    SCOPED_TRACE(convolution);
    std::unique_ptr<NLPObjective> objective = convolution
                                                  ? std::make_unique<NLPConvolutionObjective>(*wb)
                                                  : std::make_unique<NLPObjective>(*wb);
    objective->objectiveIndex = 2;
    double F[3] = {};
    wb->problem.inequalities[0].Empty();  // an undefined constraint
    objective->EvaluateVector(x, F);
    EXPECT_EQ(objective->status, 2);
    wb->monitor.stopRequested = 1;
    objective->EvaluateVector(x, F);
    EXPECT_EQ(objective->status, 1);
    wb->monitor.stopRequested = 0;
    ASSERT_TRUE(wb->problem.inequalities[0].AssignText("(x0,x1)=x0-10"));
    objective->EvaluateVector(x, F);
    EXPECT_EQ(objective->status, 1) << "a set status is never reset";
    EXPECT_EQ(objective->evaluationCount, 3);
  }
}

}  // namespace
}  // namespace karven
