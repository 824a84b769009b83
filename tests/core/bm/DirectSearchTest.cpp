#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "TestObjectives.h"
#include "bm/DirectSearch.h"
#include "settings/MethodSettings.h"

namespace karven {
namespace {

// Keeps the coordinate steps that the run's own Release would free.
struct StepKeepingSearch : DirectSearch {
  using DirectSearch::DirectSearch;
  std::vector<double> lastSteps;
  void Release() override {
    if (!Steps().empty()) lastSteps = Steps();
    DirectSearch::Release();
  }
};

double Bowl(const double* x, int n, const std::vector<double>& centre) {
  double s = 0.0;
  for (int i = 0; i < n; ++i) s += (i + 1) * (x[i] - centre[i]) * (x[i] - centre[i]);
  return s;
}

struct DirectSearchFixture : ::testing::Test {
  MethodSettings settings;
  std::vector<double> lower = std::vector<double>(3, -12.0);
  std::vector<double> upper = std::vector<double>(3, 12.0);
  double result = -99.0;
};

TEST_F(DirectSearchFixture, StrictMinimumEndsAfterTwoNPlusOneEvaluations) {
  const std::vector<double> centre = {1.5, -2.0, 0.25};
  test::FunctionObjective bowl(3, [&](const double* x) { return Bowl(x, 3, centre); });
  StepKeepingSearch search(settings);
  search.iterationLimit = 250;
  search.objective = &bowl;
  std::vector<double> x = centre;
  EXPECT_EQ(search.Run(3, x.data(), lower.data(), upper.data(), 0.01, result), 0);
  // Every coordinate fails twice, its step halves to 0.005, the mean 0.005 is
  // below the accuracy, and the steps are then reduced to 0.005 * 0.125.
  EXPECT_EQ(bowl.count, 2 * 3 + 1);
  EXPECT_EQ(x, centre);
  EXPECT_EQ(result, 0.0);
  ASSERT_EQ(search.lastSteps.size(), 3u);
  for (double h : search.lastSteps) EXPECT_DOUBLE_EQ(h, 0.000625);
}

TEST_F(DirectSearchFixture, StartOnOrOutsideTheBoxMovesTwoMarginsInside) {
  test::FunctionObjective flat(3, [](const double*) { return 1.0; });
  DirectSearch search(settings);
  search.iterationLimit = 250;
  search.objective = &flat;
  std::vector<double> x = {12.0, -30.0, 0.0};
  search.Run(3, x.data(), lower.data(), upper.data(), 0.01, result);
  // mu = 0.001 * 24 = 0.024, so the margin is 0.048.
  EXPECT_DOUBLE_EQ(search.boundMargin, 0.024);
  ASSERT_FALSE(flat.points.empty());
  EXPECT_DOUBLE_EQ(flat.points[0][0], 11.952);
  EXPECT_DOUBLE_EQ(flat.points[0][1], -11.952);
  EXPECT_EQ(flat.points[0][2], 0.0);
  EXPECT_DOUBLE_EQ(x[0], 11.952);

  // The margin only grows: a later run in a smaller box keeps 0.024.
  std::vector<double> smallLower(3, -1.0), smallUpper(3, 1.0);
  std::vector<double> y = {1.0, 0.0, 0.0};
  flat.points.clear();
  search.Run(3, y.data(), smallLower.data(), smallUpper.data(), 0.01, result);
  EXPECT_DOUBLE_EQ(search.boundMargin, 0.024);
  EXPECT_DOUBLE_EQ(flat.points[0][0], 1.0 - 0.048);
}

TEST_F(DirectSearchFixture, CoordinateNarrowerThanFourMarginsStartsAtItsCentre) {
  // mu = 0.001 * 200 = 0.2 follows the wide side: 2 mu inside the lower bound of
  // x1 would lie beyond its upper bound. f draws x1 upwards, past the box.
  struct Case {
    double lo, up;
  } cases[] = {{0.0, 0.3}, {0.25, 0.25}, {-0.5, 0.2}};
  for (const Case& c : cases) {
    test::FunctionObjective f(2, [](const double* x) { return (x[0] - 1) * (x[0] - 1) - x[1]; });
    DirectSearch search(settings);
    search.iterationLimit = 250;
    search.objective = &f;
    std::vector<double> x = {5.0, c.lo}, lo = {-100.0, c.lo}, up = {100.0, c.up};
    SCOPED_TRACE(c.up);
    EXPECT_EQ(search.Run(2, x.data(), lo.data(), up.data(), 1e-6, result), 0);
    ASSERT_FALSE(f.points.empty());
    EXPECT_DOUBLE_EQ(f.points[0][1], 0.5 * (c.lo + c.up));
    for (const auto& p : f.points) {
      EXPECT_GE(p[1], c.lo);
      EXPECT_LE(p[1], c.up);
    }
    EXPECT_NEAR(x[0], 1.0, 1e-5);
    EXPECT_GE(x[1], c.lo);
    EXPECT_LE(x[1], c.up);
  }
}

TEST_F(DirectSearchFixture, CoordinateNarrowerThanFourMarginsStillMovesToItsMinimum) {
  // mu = 0.001 * 800 = 0.8 follows x0; x1 lives in [0.2, 0.5], x2 is fixed at 1.
  // The minimum in x1 lies inside its box, or beyond one bound (then on it).
  struct Case {
    double target, expected;
  } cases[] = {{0.45, 0.45}, {0.9, 0.5}, {-1.0, 0.2}};
  for (const Case& c : cases) {
    test::FunctionObjective f(3, [&c](const double* x) {
      return (x[0] + 20) * (x[0] + 20) + 3 * (x[1] - c.target) * (x[1] - c.target) +
             (x[2] - 4) * (x[2] - 4);
    });
    DirectSearch search(settings);
    search.iterationLimit = 250;
    search.objective = &f;
    std::vector<double> x = {100.0, 0.3, 1.0}, lo = {-400.0, 0.2, 1.0}, up = {400.0, 0.5, 1.0};
    SCOPED_TRACE(c.target);
    EXPECT_EQ(search.Run(3, x.data(), lo.data(), up.data(), 1e-4, result), 0);
    EXPECT_NEAR(x[1], c.expected, 1e-3);
    EXPECT_EQ(x[2], 1.0);
    EXPECT_NEAR(x[0], -20.0, 1e-3);
    for (const auto& p : f.points) {
      for (int i = 0; i < 3; ++i) {
        EXPECT_GE(p[i], lo[i]);
        EXPECT_LE(p[i], up[i]);
      }
    }
  }
}

TEST_F(DirectSearchFixture, CoordinateOnItsUpperBoundGetsOnlyANegativeTrial) {
  // f = -x falls towards the upper bound 12: the pattern moves reach 12 twice
  // (clamped); from there every exploration tries only 12 - h.
  test::FunctionObjective slope(1, [](const double* x) { return -x[0]; });
  DirectSearch search(settings);
  search.iterationLimit = 250;
  search.objective = &slope;
  std::vector<double> x = {11.9}, lo = {-12.0}, up = {12.0};
  EXPECT_EQ(search.Run(1, x.data(), lo.data(), up.data(), 0.01, result), 0);
  EXPECT_EQ(x[0], 12.0);
  EXPECT_EQ(result, -12.0);
  int atBound = 0;
  for (const auto& p : slope.points) {
    EXPECT_LE(p[0], 12.0);
    if (p[0] == 12.0) ++atBound;
  }
  EXPECT_EQ(atBound, 2);
  EXPECT_LT(slope.points.back()[0], 12.0);
}

TEST_F(DirectSearchFixture, IterationLimitZeroEndsAtTheFirstImprovement) {
  test::FunctionObjective bowl(1, [](const double* x) { return (x[0] - 1) * (x[0] - 1); });
  DirectSearch search(settings);
  search.iterationLimit = 0;
  search.objective = &bowl;
  std::vector<double> x = {0.0}, lo = {-12.0}, up = {12.0};
  EXPECT_EQ(search.Run(1, x.data(), lo.data(), up.data(), 0.01, result), 0);
  EXPECT_EQ(bowl.count, 2);  // the start and the first trial; no pattern move
  EXPECT_DOUBLE_EQ(x[0], 0.01);
  EXPECT_DOUBLE_EQ(result, 0.99 * 0.99);
}

TEST_F(DirectSearchFixture, StopOrErrorIsSeenAfterTheEvaluationThatMetIt) {
  const std::vector<double> centre = {1.0, 2.0, 3.0};
  struct Case {
    int stopAt, errorAt, status, evaluations;
  } cases[] = {
      {1, -1, 1, 2},  // at the start: noticed after the first trial
      {-1, 1, 2, 2}, {2, -1, 1, 2}, {15, -1, 1, 15}, {-1, 40, 2, 40},
  };
  for (const Case& c : cases) {
    test::FunctionObjective bowl(3, [&](const double* x) { return Bowl(x, 3, centre); });
    bowl.stopAt = c.stopAt;
    bowl.errorAt = c.errorAt;
    DirectSearch search(settings);
    search.iterationLimit = 250;
    search.objective = &bowl;
    std::vector<double> x = {0.0, 0.0, 0.0};
    result = -99.0;
    const int status = search.Run(3, x.data(), lower.data(), upper.data(), 0.01, result);
    SCOPED_TRACE(c.evaluations);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(search.status, c.status);
    EXPECT_EQ(bowl.count, c.evaluations);
    if (c.evaluations <= 2) {
      EXPECT_EQ(result, -99.0);  // no improvement: result untouched
      EXPECT_EQ(x, (std::vector<double>{0.0, 0.0, 0.0}));
    } else {
      EXPECT_EQ(result, Bowl(x.data(), 3, centre));  // the last base point and its value
      EXPECT_LT(result, Bowl(std::vector<double>(3, 0.0).data(), 3, centre));
    }
    search.Release();
    search.Release();
  }
}

TEST_F(DirectSearchFixture, RefusesABadBoxAndNoVariablesBeforeAnyEvaluation) {
  test::FunctionObjective bowl(3, [](const double*) { return 0.0; });
  DirectSearch search(settings);
  search.iterationLimit = 250;
  search.objective = &bowl;
  std::vector<double> x = {20.0, 0.0, 0.0};
  std::vector<double> badUpper = {12.0, -13.0, 12.0};
  EXPECT_EQ(search.Run(3, x.data(), lower.data(), badUpper.data(), 0.01, result), 2);
  EXPECT_EQ(search.status, 0);
  EXPECT_EQ(x[0], 20.0);
  EXPECT_EQ(search.Run(0, x.data(), lower.data(), upper.data(), 0.01, result), 13);
  EXPECT_EQ(search.status, 13);
  EXPECT_EQ(bowl.count, 0);
  EXPECT_EQ(result, -99.0);
  EXPECT_STREQ(DirectSearch::StatusText(13), "no variables");
}

TEST_F(DirectSearchFixture, AccuracyZeroStillEnds) {
  // With accuracy <= 0 the mean-step test never holds, nor below 1e-12, where
  // the smallest step 1e-12 exceeds the accuracy; the run ends when a failed
  // exploration finds every step at its smallest value.
  for (double eps : {0.0, -1.0, 1e-13}) {
    test::FunctionObjective bowl(
        2, [](const double* x) { return std::fabs(x[0] - 0.3) + std::fabs(x[1]); });
    DirectSearch search(settings);
    search.iterationLimit = 1000000;
    search.objective = &bowl;
    std::vector<double> x = {0.0, 0.0};
    EXPECT_EQ(search.Run(2, x.data(), lower.data(), upper.data(), eps, result), 0);
    EXPECT_NEAR(x[0], 0.3, 1e-9);
    EXPECT_LT(bowl.count, 100000);
  }
}

TEST_F(DirectSearchFixture, StepsThatOverflowEndTheSearchAtItsBasePoint) {
  // A multiplier far above 1 makes the steps grow at every reduction until
  // one overflows: no stopping test could hold then. A huge first step only
  // clamps the trials to the bounds and shrinks after the failures; a
  // multiplier of 0 or below sets the steps to the smallest one. Both end
  // normally.
  struct Case {
    double initialStep, decrement;
    int status;
  } cases[] = {
      {0.01, 1e300, DirectSearch::kStepOverflow},
      {0.01, 1e20, DirectSearch::kStepOverflow},
      {1e300, 0.125, DirectSearch::kOk},
      {0.01, -1e300, DirectSearch::kOk},
      {0.01, 0.0, DirectSearch::kOk},
  };
  for (const Case& c : cases) {
    MethodSettings local;
    local.dsInitialStep = c.initialStep;
    local.dsStepDecrement = c.decrement;
    const std::vector<double> centre = {1.5, -2.0, 0.25};
    test::FunctionObjective bowl(3, [&](const double* x) { return Bowl(x, 3, centre); });
    DirectSearch search(local);
    search.iterationLimit = 250;
    search.objective = &bowl;
    std::vector<double> x = {5.0, 5.0, 5.0};
    SCOPED_TRACE(testing::Message() << c.initialStep << ", " << c.decrement);
    EXPECT_EQ(search.Run(3, x.data(), lower.data(), upper.data(), 0.01, result), c.status);
    EXPECT_EQ(search.status, c.status);
    EXPECT_LT(bowl.count, 10000);
    EXPECT_EQ(result, Bowl(x.data(), 3, centre));
    for (const auto& p : bowl.points) {
      for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(p[i] >= lower[i] && p[i] <= upper[i]) << p[i];
      }
    }
  }
}

TEST_F(DirectSearchFixture, StepDecrementIsReadAtEachReduction) {
  // The objective changes the multiplier during the run: after that, the
  // reductions use the new value (a larger multiplier means more reductions).
  auto run = [&](bool change) {
    MethodSettings local;
    int calls = 0;
    test::FunctionObjective bowl(1, [&](const double* x) {
      if (change && ++calls == 3) local.dsStepDecrement = 0.9;
      return (x[0] - 0.5) * (x[0] - 0.5);
    });
    DirectSearch search(local);
    search.iterationLimit = 250;
    search.objective = &bowl;
    std::vector<double> x = {0.5}, lo = {-12.0}, up = {12.0};
    search.Run(1, x.data(), lo.data(), up.data(), 1e-6, result);
    return bowl.count;
  };
  EXPECT_GT(run(true), run(false));
}

}  // namespace
}  // namespace karven
