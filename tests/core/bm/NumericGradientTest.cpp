#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "TestObjectives.h"
#include "bm/DirectSearch.h"
#include "settings/MethodSettings.h"

namespace karven {
namespace {

// DirectSearch is the first class of the chain whose Evaluate reaches an
// objective, so the gradient is exercised through it.
struct Gradient : ::testing::Test {
  MethodSettings settings;
  DirectSearch method{settings};
  test::FunctionObjective function{2, [](const double* x) { return std::sin(x[0]) + 3 * x[1]; }};
  void SetUp() override { method.objective = &function; }
};

TEST_F(Gradient, CentralDifferencesUseTheStepRule) {
  // At 0 the step is h = 1e-5; at 1000 it is (1 + 0.001*1000) h = 2e-5.
  std::vector<double> x = {0.0, 1000.0};
  std::vector<double> g(2, -1.0);
  method.Gradient(x.data(), 0.0, g.data(), 0, 2);
  ASSERT_EQ(function.points.size(), 4u);
  EXPECT_EQ(function.points[0], (std::vector<double>{1e-5, 1000.0}));
  EXPECT_EQ(function.points[1], (std::vector<double>{-1e-5, 1000.0}));
  EXPECT_NEAR(function.points[2][1] - 1000.0, 2e-5, 1e-12);
  EXPECT_NEAR(function.points[3][1] - 1000.0, -2e-5, 1e-12);
  EXPECT_EQ(function.points[2][0], 0.0);
  EXPECT_NEAR(g[0], 1.0, 1e-6);
  EXPECT_NEAR(g[1], 3.0, 1e-6);
  EXPECT_EQ(x, (std::vector<double>{0.0, 1000.0}));  // restored
}

TEST_F(Gradient, ForwardDifferencesUseTheGivenValueAndTheRange) {
  method.scheme = 1;
  std::vector<double> x = {2.0, 5.0, 9.0};
  test::FunctionObjective f{3, [](const double* p) { return p[0] * p[1] + p[2]; }};
  method.objective = &f;
  std::vector<double> g(3, -7.0);
  method.Gradient(x.data(), 10.0 + 9.0, g.data(), 1, 3);  // coordinates 1 and 2 only
  EXPECT_EQ(f.count, 2);
  EXPECT_EQ(g[0], -7.0);
  EXPECT_NEAR(g[1], 2.0, 1e-6);
  EXPECT_NEAR(g[2], 1.0, 1e-6);
}

TEST_F(Gradient, RelativeTermTakesOverForATinyStep) {
  method.step = 1e-20;
  std::vector<double> x = {1000.0, 0.0};
  std::vector<double> g(2);
  method.Gradient(x.data(), 0.0, g.data(), 0, 1);
  ASSERT_EQ(function.points.size(), 2u);
  EXPECT_NEAR(function.points[0][0] - 1000.0, 1e-10, 1e-12);  // rho |x| = 1e-10, not 2e-20
}

TEST_F(Gradient, StopsAtTheFirstNonZeroStatusLeavingTheDisplacedCoordinate) {
  function.stopAt = 3;  // the positive trial of coordinate 1
  std::vector<double> x = {1.0, 2.0};
  std::vector<double> g(2, -1.0);
  method.Gradient(x.data(), 0.0, g.data(), 0, 2);
  EXPECT_EQ(method.status, 1);
  EXPECT_EQ(function.count, 3);
  EXPECT_NEAR(g[0], std::cos(1.0), 1e-8);
  EXPECT_EQ(g[1], -1.0);
  EXPECT_EQ(x[0], 1.0);
  EXPECT_GT(x[1], 2.0);
}

}  // namespace
}  // namespace karven
