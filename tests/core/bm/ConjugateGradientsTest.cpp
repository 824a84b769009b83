#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "TestObjectives.h"
#include "bm/ConjugateGradients.h"
#include "settings/MethodSettings.h"

namespace karven {
namespace {

double Valley(const double* x) {
  return (x[0] - 1) * (x[0] - 1) + 5 * (x[1] + 0.5) * (x[1] + 0.5) + x[0] * x[1];
}
// Minimiser of Valley: 2(x0 - 1) + x1 = 0, 10(x1 + 0.5) + x0 = 0.
const double kValleyX0 = 25.0 / 19.0;
const double kValleyX1 = -12.0 / 19.0;

struct ConjugateFixture : ::testing::Test {
  MethodSettings settings;
  std::vector<double> lower = {-12.0, -12.0};
  std::vector<double> upper = {12.0, 12.0};
  double result = -99.0;

  int Run(ConjugateGradients& method, Objective& f, std::vector<double>& x, double eps = 1e-6) {
    method.objective = &f;
    const int status =
        method.Run(static_cast<int>(x.size()), x.data(), lower.data(), upper.data(), eps, result);
    method.Release();
    return status;
  }
};

TEST_F(ConjugateFixture, ConvergesAndRunsTheFirstLineSearchFromTheInitialStep) {
  test::FunctionObjective f(2, Valley);
  ConjugateGradients method(settings);
  method.iterationLimit = 250;
  std::vector<double> x = {4.0, 3.0};
  EXPECT_EQ(Run(method, f, x), 0);
  EXPECT_NEAR(x[0], kValleyX0, 1e-6);
  EXPECT_NEAR(x[1], kValleyX1, 1e-6);
  EXPECT_EQ(result, Valley(x.data()));
  // Start, its second evaluation, 2n gradient points, phi(0), then phi(1e-4)
  // at x - 1e-4 g with g = (2(x0 - 1) + x1, 10(x1 + 0.5) + x0) = (9, 39).
  ASSERT_GT(f.points.size(), 8u);
  EXPECT_EQ(f.points[6], (std::vector<double>{4.0, 3.0}));
  EXPECT_NEAR(f.points[7][0], 4.0 - 1e-4 * 9.0, 1e-12);
  EXPECT_NEAR(f.points[7][1], 3.0 - 1e-4 * 39.0, 1e-12);
}

TEST_F(ConjugateFixture, StartThatMeetsTheStoppingTestEndsAtOnce) {
  struct Case {
    const char* name;
    std::vector<double> start;
    int evaluations;
  } cases[] = {
      // Every variable on its bound with the gradient pushing outwards: no free
      // variable, so |g| = 0.
      {"bounds", {-12.0, -12.0}, 6},
      // Already at the minimiser: |g| is rounding only.
      {"minimiser", {1.0, 2.0}, 6},
  };
  for (const Case& c : cases) {
    auto f = [](const double* x) {
      return x[0] < -11 ? x[0] + x[1] : (x[0] - 1) * (x[0] - 1) + (x[1] - 2) * (x[1] - 2);
    };
    test::FunctionObjective objective(2, f);
    ConjugateGradients method(settings);
    method.iterationLimit = 250;
    std::vector<double> x = c.start;
    EXPECT_EQ(Run(method, objective, x, 1e-3), 0) << c.name;
    EXPECT_EQ(x, c.start) << c.name;
    EXPECT_EQ(objective.count, c.evaluations) << c.name;
    EXPECT_EQ(method.iterationCounter, 0) << c.name;
  }
}

TEST_F(ConjugateFixture, NegativeAccuracyWithNoFreeVariableStepsWithoutLineSearches) {
  // Both variables on their lower bounds with the gradient pushing outwards: no
  // free variable, |g| = 0, which only a negative accuracy does not accept.
  // Each iteration then makes no line search, only a new gradient with a step
  // ten times smaller, and x stays where it is.
  test::FunctionObjective f(2, [](const double* x) { return x[0] + 2 * x[1]; });
  ConjugateGradients method(settings);
  method.iterationLimit = 5;
  std::vector<double> x = {-12.0, -12.0};
  EXPECT_EQ(Run(method, f, x, -1.0), 0);
  EXPECT_EQ(method.iterationCounter, 5);
  EXPECT_EQ(x, (std::vector<double>{-12.0, -12.0}));
  EXPECT_EQ(result, -36.0);
  EXPECT_EQ(f.count, 2 + 4 + 5 * 4);  // start twice, then one gradient per step
  EXPECT_NEAR(method.step, 1e-10, 1e-22);
}

TEST_F(ConjugateFixture, IterationLimitZeroLeavesTheStartAndItsValue) {
  test::FunctionObjective f(2, Valley);
  ConjugateGradients method(settings);
  method.iterationLimit = 0;
  std::vector<double> x = {4.0, 3.0};
  EXPECT_EQ(Run(method, f, x), 0);
  EXPECT_EQ(x, (std::vector<double>{4.0, 3.0}));
  EXPECT_EQ(result, Valley(x.data()));
  EXPECT_EQ(f.count, 2 + 4);
}

TEST_F(ConjugateFixture, StopOrErrorAtTheStartOrInTheInitialisation) {
  // Evaluation 1: the start; 2: its second evaluation; 3 to 6: the gradient.
  struct Case {
    int stopAt, errorAt, status;
  } cases[] = {{1, -1, 1}, {-1, 1, 2}, {2, -1, 1}, {-1, 4, 2}, {5, -1, 1}};
  for (const Case& c : cases) {
    test::FunctionObjective f(2, Valley);
    f.stopAt = c.stopAt;
    f.errorAt = c.errorAt;
    ConjugateGradients method(settings);
    method.iterationLimit = 250;
    std::vector<double> x = {4.0, 3.0};
    SCOPED_TRACE(c.stopAt + c.errorAt);
    EXPECT_EQ(Run(method, f, x), c.status);
    EXPECT_EQ(f.count, std::max(c.stopAt, c.errorAt));
    EXPECT_EQ(x, (std::vector<double>{4.0, 3.0}));  // not even a displaced coordinate
    EXPECT_EQ(result, Valley(x.data()));
  }
}

TEST_F(ConjugateFixture, StopOrErrorDuringAnIterationReturnsOneWithTheLastIterate) {
  for (bool error : {false, true}) {
    test::FunctionObjective f(2, Valley);
    (error ? f.errorAt : f.stopAt) = 40;
    ConjugateGradients method(settings);
    method.iterationLimit = 250;
    method.objective = &f;
    std::vector<double> x = {4.0, 3.0};
    EXPECT_EQ(method.Run(2, x.data(), lower.data(), upper.data(), 1e-6, result), 1);
    EXPECT_EQ(method.status, error ? 2 : 1);
    EXPECT_GE(method.iterationCounter, 1);
    EXPECT_EQ(result, Valley(x.data()));
    EXPECT_LT(result, Valley(std::vector<double>{4.0, 3.0}.data()));
    method.Release();  // after the run's own Release
  }
}

TEST_F(ConjugateFixture, TwoFailedLineSearchesInARowEndWithOne) {
  // A kink at 0 that central differences see as the slope 0.5: from there no
  // step decreases the function.
  test::FunctionObjective kink(1, [](const double* x) { return std::fabs(x[0]) + 0.5 * x[0]; });
  ConjugateGradients method(settings);
  method.iterationLimit = 250;
  std::vector<double> x = {0.0};
  lower = {-12.0};
  upper = {12.0};
  EXPECT_EQ(Run(method, kink, x), 1);
  EXPECT_EQ(method.status, 1);
  EXPECT_EQ(result, std::fabs(x[0]) + 0.5 * x[0]);
  EXPECT_LT(std::fabs(x[0]), 1e-6);
  EXPECT_LT(method.iterationCounter, 250);
}

TEST_F(ConjugateFixture, TheMoveAfterAFailedLineSearchNeverRaisesTheValue) {
  // Badly scaled: along x1 = const the product term has its minimum within
  // 1e-8 of x0 = 0, so the line search from the start finds no step, and the
  // previous step t along the new gradient (about 2e4 long) would land far up
  // the walls of the valley. The run must end no higher than it started.
  auto f = [](const double* x) {
    const double p = 1e4 * x[0] * x[1] - 1;
    const double s = x[0] + x[1] - 1;
    return p * p + s * s;
  };
  for (const std::vector<double>& start :
       {std::vector<double>{0.0, 1.0}, std::vector<double>{0.0, 2.0}}) {
    test::FunctionObjective objective(2, f);
    ConjugateGradients method(settings);
    method.iterationLimit = 250;
    std::vector<double> x = start;
    SCOPED_TRACE(start[1]);
    Run(method, objective, x);
    EXPECT_LE(result, f(start.data()));
    EXPECT_EQ(result, f(x.data()));
  }
}

TEST_F(ConjugateFixture, MinimiserOutsideTheBoxEndsOnTheBound) {
  auto tilted = [](const double* x) {
    return (x[0] - 20) * (x[0] - 20) + (x[1] - 1) * (x[1] - 1) + 0.5 * x[0] * x[1];
  };
  test::FunctionObjective f(2, tilted);
  ConjugateGradients method(settings);
  method.iterationLimit = 250;
  std::vector<double> x = {0.0, 0.0};
  EXPECT_EQ(Run(method, f, x), 0);
  EXPECT_EQ(x[0], 12.0);
  EXPECT_NEAR(x[1], -2.0, 1e-5);
  for (const auto& p : f.points) {
    EXPECT_LE(p[0], 12.0 + 2e-5);  // gradient points may step over by the difference step
  }
}

TEST_F(ConjugateFixture, BoundToleranceDecidesWhoLiesOnABound) {
  // f falls towards x0 = 12. Within tau_b of the bound x0 counts as lying on it,
  // with the gradient pushing outwards, and stays where it is.
  for (double tolerance : {0.0, 0.5}) {
    test::FunctionObjective f(2, [](const double* x) { return -x[0] + (x[1] - 1) * (x[1] - 1); });
    ConjugateGradients method(settings);
    method.comparator.tolerance = tolerance;
    method.iterationLimit = 250;
    std::vector<double> x = {11.8, 0.0};
    EXPECT_EQ(Run(method, f, x), 0) << tolerance;
    EXPECT_EQ(x[0], tolerance > 0.0 ? 11.8 : 12.0) << tolerance;
    EXPECT_NEAR(x[1], 1.0, 1e-5) << tolerance;
  }
}

TEST_F(ConjugateFixture, RenewalPeriodsIncludingNever) {
  for (int period : {0, 1, 3, 10}) {
    settings.cgRenewalPeriod = period;
    test::TextObjective rosenbrock(2, "(x0,x1)=100*sqr(x1-sqr(x0))+sqr(1-x0)");
    ConjugateGradients method(settings);
    method.iterationLimit = 5000;
    std::vector<double> x = {-1.2, 1.0};
    EXPECT_EQ(Run(method, rosenbrock, x), 0) << period;
    EXPECT_NEAR(x[0], 1.0, 1e-4) << period;
    EXPECT_NEAR(x[1], 1.0, 1e-4) << period;
  }
}

TEST_F(ConjugateFixture, DerivativeToleranceCarriesOverToTheNextRun) {
  ConjugateGradients method(settings);
  method.iterationLimit = 250;
  test::FunctionObjective f(2, Valley);
  std::vector<double> x = {4.0, 3.0};
  Run(method, f, x);
  const double tau = method.derivativeTolerance;
  EXPECT_NE(tau, 0.1);
  test::FunctionObjective g(2, Valley);
  g.stopAt = 1;
  x = {4.0, 3.0};
  Run(method, g, x);
  EXPECT_EQ(method.derivativeTolerance, tau);
}

TEST_F(ConjugateFixture, ValuesThatAreNotNumbersBeyondAWallNeverReachThePoint) {
  // Past x0 = 3 the value is NaN or inf and the best point lies on the wall,
  // so gradient steps there overflow. No trial point may get a NaN coordinate
  // (here it would even look best), and the result is a point before the wall.
  struct Case {
    const char* name;
    double wall;
    bool tilted;  // the valley (best point (3, -0.5), value 0.75) or a slope to the wall
  } cases[] = {
      {"NaN, valley", std::nan(""), true},
      {"inf, valley", HUGE_VAL, true},
      {"inf, slope", HUGE_VAL, false},
  };
  for (const Case& c : cases) {
    auto f = [&c](const double* x) {
      if (std::isnan(x[0]) || std::isnan(x[1])) return -1e9;
      if (x[0] > 3.0) return c.wall;
      return c.tilted ? (x[0] - 3) * (x[0] - 3) + (x[1] - 1) * (x[1] - 1) + x[0] * x[1]
                      : -x[0] + x[1] * x[1];
    };
    test::FunctionObjective objective(2, f);
    ConjugateGradients method(settings);
    method.iterationLimit = 250;
    std::vector<double> x = {-5.0, 6.0};
    SCOPED_TRACE(c.name);
    Run(method, objective, x);
    int undefined = 0;
    for (const auto& p : objective.points) undefined += std::isnan(p[0]) || std::isnan(p[1]);
    EXPECT_EQ(undefined, 0);
    EXPECT_LE(x[0], 3.0);
    EXPECT_EQ(result, f(x.data()));
    EXPECT_NEAR(result, c.tilted ? 0.75 : -3.0, 1e-3);
  }
}

}  // namespace
}  // namespace karven
