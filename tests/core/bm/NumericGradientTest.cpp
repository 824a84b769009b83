/*
 * Checks finite-difference derivatives by recording every point at which the function is
 * evaluated, so the tests pin the displacements and their order as well as the resulting slopes.
 * The gradient tests share a fixture whose recording objective is attached before each test, and
 * they set the scheme, step or stopping call on it. The Jacobian tests override the vector
 * evaluation directly and need no objective. Both groups also check what is left in the point and
 * the output when an evaluation sets a non-zero status.
 */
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
  // Built from settings, so it must stay declared after it: members are initialised in declaration
  // order.
  DirectSearch method{settings};
  test::FunctionObjective function{2, [](const double* x) { return std::sin(x[0]) + 3 * x[1]; }};
  void SetUp() override { method.objective = &function; }
};

TEST_F(Gradient, CentralDifferencesUseTheStepRule) {
  // At 0 the step is h = 1e-5; at 1000 it is (1 + 0.001*1000) h = 2e-5.
  std::vector<double> x = {0.0, 1000.0};
  std::vector<double> g(2, -1.0);
  // The base value passed is 0.0 although the function is 3000 here; central differences must not
  // depend on it.
  method.Gradient(x.data(), 0.0, g.data(), 0, 2);
  ASSERT_EQ(function.points.size(), 4u);
  EXPECT_EQ(function.points[0], (std::vector<double>{1e-5, 1000.0}));
  EXPECT_EQ(function.points[1], (std::vector<double>{-1e-5, 1000.0}));
  EXPECT_NEAR(function.points[2][1] - 1000.0, 2e-5, 1e-12);
  EXPECT_NEAR(function.points[3][1] - 1000.0, -2e-5, 1e-12);
  // Exactly 0.0: coordinate 0 is put back before coordinate 1 moves.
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
  // 19 is the true value at (2, 5, 9). Forward differences reuse it, so two coordinates cost two
  // evaluations, and g[0], outside the range, keeps its -7.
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
  // A displacement of 2e-20 would vanish when added to 1000, leaving both trial points equal.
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
  // The trial stays in x, so after a non-zero status a caller cannot rely on the point it passed
  // in.
  EXPECT_GT(x[1], 2.0);
}

// The vector of (x0^2, x0 x1) through EvaluateVector, recording its points.
struct VectorFunction : NumericGradient {
  std::vector<std::vector<double>> points;
  int stopAt = -1;
  void EvaluateVector(const double* x, double* out) override {
    // Copies the coordinates, because the caller displaces the same array in place between calls.
    points.emplace_back(x, x + n);
    out[0] = x[0] * x[0];
    out[1] = x[0] * x[1];
    if (static_cast<int>(points.size()) == stopAt) status = 1;
  }
};

TEST(Jacobian, CentralInsideOneSidedAtABoundNeverOutsideTheBox) {
  struct Case {
    const char* name;
    double x0, lower0, upper0;
    int evaluations;                  // for coordinate 0
    double expectedDown, expectedUp;  // the displaced x0 (NaN: not evaluated)
  };
  const double e = 1e-5 * (1 + 0.001 * 1.0);  // the step at |x0| = 1
  const double none = std::nan("");
  const Case cases[] = {
      {"inside", 1.0, -5, 5, 2, 1.0 - e, 1.0 + e},
      {"on the upper bound", 1.0, -5, 1.0, 1, 1.0 - e, none},
      {"on the lower bound", 1.0, 1.0, 5, 1, none, 1.0 + e},
      {"box narrower than the step", 1.0, 1.0 - 1e-7, 1.0 + 1e-7, 2, 1.0 - 1e-7, 1.0 + 1e-7},
      {"fixed variable", 1.0, 1.0, 1.0, 0, none, none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VectorFunction f;
    f.n = 2;
    std::vector<double> x = {c.x0, 3.0};
    const double lower[] = {c.lower0, -5}, upper[] = {c.upper0, 5};
    const double fx[] = {c.x0 * c.x0, c.x0 * 3.0};
    std::vector<double> jac(4, -9.0), work(2);
    f.Jacobian(x.data(), fx, 2, lower, upper, jac.data(), work.data());
    ASSERT_EQ(static_cast<int>(f.points.size()), c.evaluations + 2);  // + coordinate 1
    std::vector<double> displaced;
    for (int k = 0; k < c.evaluations; ++k) displaced.push_back(f.points[k][0]);
    std::vector<double> expected;
    // The upward trial comes first, so the order of evaluations is checked too.
    if (!std::isnan(c.expectedUp)) expected.push_back(c.expectedUp);
    if (!std::isnan(c.expectedDown)) expected.push_back(c.expectedDown);
    ASSERT_EQ(displaced.size(), expected.size());
    for (size_t k = 0; k < expected.size(); ++k) EXPECT_NEAR(displaced[k], expected[k], 1e-15);
    for (const auto& p : f.points) {
      EXPECT_GE(p[0], c.lower0);
      EXPECT_LE(p[0], c.upper0);
    }
    // d(x0^2)/dx0 = 2 x0, d(x0 x1)/dx0 = x1, d(x0^2)/dx1 = 0, d(x0 x1)/dx1 = x0.
    const bool fixed = c.evaluations == 0;
    // The tolerance admits the one-sided error: for x0^2 the quotient is 2 - e or 2 + e, with e
    // about 1e-5. A fixed variable gets a column of zeros, overwriting the -9.
    EXPECT_NEAR(jac[0], fixed ? 0.0 : 2.0, 2e-5);
    EXPECT_NEAR(jac[2], fixed ? 0.0 : 3.0, 1e-8);
    EXPECT_NEAR(jac[1], 0.0, 1e-8);
    EXPECT_NEAR(jac[3], 1.0, 1e-8);
    EXPECT_EQ(x, (std::vector<double>{c.x0, 3.0}));
  }
}

TEST(Jacobian, StopsAtTheFirstNonZeroStatusWithThePointRestored) {
  VectorFunction f;
  f.n = 2;
  // Calls 1 and 2 serve coordinate 0, so the stop falls on the first trial of coordinate 1; unlike
  // Gradient, Jacobian still restores x.
  f.stopAt = 3;
  std::vector<double> x = {1.0, 2.0};
  const double lower[] = {-5, -5}, upper[] = {5, 5}, fx[] = {1.0, 2.0};
  std::vector<double> jac(4, -9.0), work(2);
  f.Jacobian(x.data(), fx, 2, lower, upper, jac.data(), work.data());
  EXPECT_EQ(f.points.size(), 3u);
  EXPECT_EQ(x, (std::vector<double>{1.0, 2.0}));
}

}  // namespace
}  // namespace karven
