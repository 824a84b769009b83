#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "bm/LineSearch.h"

namespace karven {
namespace {

// phi(s) given as a function; records every step asked for.
struct Along : Objective {
  std::function<double(double)> phi;
  std::vector<double> steps;
  explicit Along(std::function<double(double)> f) : phi(std::move(f)) {}
  double EvaluateAlong(double t) override {
    steps.push_back(t);
    return phi(t);
  }
};

TEST(LineSearch, ReturnsZeroAfterFourteenHalvingsWithoutDecrease) {
  LineSearch search;
  Along rising([](double s) { return s * s + s; });
  EXPECT_EQ(search.Search(1e-4, rising), 0.0);
  // phi(0), phi(1e-4), then 13 halvings evaluated; the 14th falls below 1e-8.
  ASSERT_EQ(rising.steps.size(), 15u);
  EXPECT_DOUBLE_EQ(rising.steps.back(), 1e-4 / 8192);
}

TEST(LineSearch, FirstTrialThatDecreasesIsDoubledNotHalved) {
  LineSearch search;
  Along valley([](double s) { return (s - 0.37) * (s - 0.37); });
  search.derivativeTolerance = 1e-9;
  const double t = search.Search(0.01, valley);
  ASSERT_GE(valley.steps.size(), 3u);
  EXPECT_EQ(valley.steps[1], 0.01);
  EXPECT_EQ(valley.steps[2], 0.02);
  EXPECT_NEAR(t, 0.37, 1e-8);
  EXPECT_LE(search.step, search.baseStep);
}

TEST(LineSearch, SecantPhaseFindsTheZeroOfTheDerivative) {
  struct Case {
    const char* name;
    std::function<double(double)> phi;
    double first;
    double minimiser;
  } cases[] = {
      {"exp", [](double s) { return std::exp(s) - 2.0 * s; }, 1e-4, std::log(2.0)},
      {"quartic", [](double s) { return std::pow(s - 3.0, 4) + (s - 3.0) * (s - 3.0); }, 0.5, 3.0},
      {"halving first", [](double s) { return (s - 0.002) * (s - 0.002); }, 1.0, 0.002},
  };
  for (const Case& c : cases) {
    LineSearch search;
    search.derivativeTolerance = 1e-7;
    Along along(c.phi);
    EXPECT_NEAR(search.Search(c.first, along), c.minimiser, 1e-6) << c.name;
  }
}

TEST(LineSearch, LooseToleranceReturnsTheBestBracketPoint) {
  // |phi'| < tau at the first estimate: the point of the bracketing and the two
  // bisections is returned, after 2 + 1 + 2 + 2 evaluations.
  LineSearch search;
  search.derivativeTolerance = 10.0;
  Along valley([](double s) { return (s - 1.0) * (s - 1.0); });
  const double t = search.Search(0.8, valley);
  // Bracket 0 < 0.8 < 1.6; bisections at 0.4 (worse) and 1.2 (worse).
  EXPECT_EQ(t, 0.8);
  EXPECT_EQ(valley.steps.size(), 7u);
}

TEST(LineSearch, NarrowBracketReturnsAtOnceWithTheSmallDifferenceStep) {
  // Bracket 0 < 1.2e-8 < 2.4e-8; the bisections leave [0, 0.9e-8] around 0.6e-8.
  LineSearch search;
  Along tiny([](double s) { return (s - 6.6e-9) * (s - 6.6e-9); });
  const double t = search.Search(1.2e-8, tiny);
  EXPECT_DOUBLE_EQ(t, 0.6e-8);
  EXPECT_NEAR(search.step, 0.2 * 0.9e-8, 1e-22);
  EXPECT_EQ(tiny.steps.size(), 5u);
}

TEST(LineSearch, NotANumberEndsTheSearch) {
  LineSearch search;
  search.derivativeTolerance = 1e-9;
  Along broken([](double s) { return s > 0.5 ? std::nan("") : (s - 0.5) * (s - 0.5); });
  const double t = search.Search(0.1, broken);
  EXPECT_TRUE(std::isfinite(t));
  EXPECT_LT(broken.steps.size(), 200u);
}

TEST(LineSearch, StepsWhereTheValueIsNotANumberAreNeverReturned) {
  // Beyond a wall the value is NaN or inf: the first trial may lie there (it is
  // no decrease), or the minimum sits on the wall, where the derivative
  // estimates overflow. In the pocket case the bracket [0.32, 0.56] around 0.48
  // leads the secant step to 0.5, inside a pocket of NaN around the minimum.
  const double nan = std::nan("");
  struct Case {
    const char* name;
    double first;
    std::function<double(double)> phi;
  } cases[] = {
      {"NaN, first trial beyond", 1.0, [nan](double s) { return s > 0.3 ? nan : -s; }},
      {"inf, first trial beyond", 1.0, [](double s) { return s > 0.3 ? HUGE_VAL : -s; }},
      {"NaN, bracket grows into it", 0.01, [nan](double s) { return s > 0.3 ? nan : -s; }},
      {"inf, bracket grows into it", 0.01, [](double s) { return s > 0.3 ? HUGE_VAL : -s; }},
      {"NaN pocket at the secant step", 0.01,
       [nan](double s) { return s > 0.49 && s < 0.555 ? nan : (s - 0.5) * (s - 0.5); }},
  };
  for (const Case& c : cases) {
    LineSearch search;
    search.derivativeTolerance = 1e-9;
    Along along(c.phi);
    const double t = search.Search(c.first, along);
    EXPECT_TRUE(std::isfinite(c.phi(t))) << c.name << ": t = " << t;
    EXPECT_GT(t, 0.1) << c.name;
    for (double s : along.steps) EXPECT_FALSE(std::isnan(s)) << c.name;
  }
}

}  // namespace
}  // namespace karven
