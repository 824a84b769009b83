#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "TestObjectives.h"
#include "bm/PowellMethod.h"
#include "bm/RandomSource.h"
#include "settings/MethodSettings.h"

namespace karven {
namespace {

struct CountingRandom : RandomSource {
  LcgRandomSource inner{99};
  int draws = 0;
  void Seed(std::uint32_t seed) override { inner.Seed(seed); }
  int Next() override {
    ++draws;
    return inner.Next();
  }
};

double Quadratic(const double* x) {
  return (x[0] - 1) * (x[0] - 1) + 10 * (x[1] + 2) * (x[1] + 2) + (x[0] - 1) * (x[1] + 2);
}

struct PowellFixture : ::testing::Test {
  MethodSettings settings;
  CountingRandom random;
  std::vector<double> lower = {-12.0, -12.0};
  std::vector<double> upper = {12.0, 12.0};
  double result = -99.0;

  int Run(PowellMethod& method, Objective& f, std::vector<double>& x, double eps = 1e-6) {
    method.objective = &f;
    const int status =
        method.Run(static_cast<int>(x.size()), x.data(), lower.data(), upper.data(), eps, result);
    method.Release();
    return status;
  }
};

TEST_F(PowellFixture, RefusesBadArgumentsBeforeAnyEvaluation) {
  struct Case {
    int n;
    double eps;
    int status;
  } cases[] = {
      {101, 1e-6, 6},
      {0, 1e-6, 13},
      {2, 0.0, 10},
      {2, -1e-3, 10},
      {2, std::numeric_limits<double>::quiet_NaN(), 10},
  };
  std::vector<double> big(101, 0.0), bigLower(101, -1.0), bigUpper(101, 1.0);
  for (const Case& c : cases) {
    test::FunctionObjective f(c.n, [](const double*) { return 1.0; });
    PowellMethod method(settings, random);
    method.iterationLimit = 250;
    method.objective = &f;
    std::vector<double> x = big;
    result = -99.0;
    EXPECT_EQ(method.Run(c.n, x.data(), bigLower.data(), bigUpper.data(), c.eps, result), c.status);
    EXPECT_EQ(method.status, c.status);
    EXPECT_EQ(f.count, 0);
    EXPECT_EQ(result, -99.0);
    EXPECT_EQ(x, big);
    method.Release();
    method.Release();
  }
  EXPECT_STREQ(PowellMethod::StatusText(10), "accuracy not greater than 0");
}

TEST_F(PowellFixture, StopOrErrorLeavesTheStartPointAndItsValue) {
  struct Case {
    int stopAt, errorAt, status;
  } cases[] = {{1, -1, 1}, {-1, 1, 2}, {2, -1, 1}, {-1, 2, 2}, {30, -1, 1}, {-1, 45, 2}};
  for (const Case& c : cases) {
    test::FunctionObjective f(2, Quadratic);
    f.stopAt = c.stopAt;
    f.errorAt = c.errorAt;
    PowellMethod method(settings, random);
    method.iterationLimit = 250;
    std::vector<double> x = {5.0, 5.0};
    SCOPED_TRACE(c.stopAt + c.errorAt);
    EXPECT_EQ(Run(method, f, x), c.status);
    EXPECT_EQ(f.count, std::max(c.stopAt, c.errorAt));
    EXPECT_EQ(x, (std::vector<double>{5.0, 5.0}));
    EXPECT_EQ(result, Quadratic(x.data()));
  }
}

TEST_F(PowellFixture, IterationLimitZeroReturnsTheStartPointAfterTwoEvaluations) {
  test::FunctionObjective f(2, Quadratic);
  PowellMethod method(settings, random);
  method.iterationLimit = 0;
  std::vector<double> x = {5.0, 5.0};
  EXPECT_EQ(Run(method, f, x), 0);
  EXPECT_EQ(f.count, 2);
  EXPECT_EQ(x, (std::vector<double>{5.0, 5.0}));
  EXPECT_EQ(result, Quadratic(x.data()));
}

TEST_F(PowellFixture, StartOutsideTheBoxIsEvaluatedThereThenEverythingIsClamped) {
  // The minimiser (20, 1) lies outside: the run ends on the bound x0 = 12.
  auto tilted = [](const double* x) {
    return (x[0] - 20) * (x[0] - 20) + (x[1] - 1) * (x[1] - 1) + 0.5 * x[0] * x[1];
  };
  test::FunctionObjective f(2, tilted);
  PowellMethod method(settings, random);
  method.iterationLimit = 250;
  std::vector<double> x = {15.0, -20.0};
  EXPECT_EQ(Run(method, f, x), 0);
  ASSERT_GT(f.points.size(), 2u);
  EXPECT_EQ(f.points[0], (std::vector<double>{15.0, -20.0}));
  EXPECT_EQ(f.points[1], (std::vector<double>{15.0, -20.0}));
  for (std::size_t k = 2; k < f.points.size(); ++k) {
    EXPECT_LE(f.points[k][0], 12.0);
    EXPECT_GE(f.points[k][1], -12.0);
  }
  // On x0 = 12 the best x1 solves 2 (x1 - 1) + 6 = 0.
  EXPECT_NEAR(x[0], 12.0, 1e-9);
  EXPECT_NEAR(x[1], -2.0, 1e-4);
  EXPECT_EQ(result, tilted(x.data()));
  EXPECT_NEAR(result, 64 + 9 - 12, 1e-6);
}

TEST_F(PowellFixture, MethodVersionOneStartsWithARandomStep) {
  // One iteration: version 1 (ill-conditioned mode) draws one number per
  // interior coordinate in its first inner pass; version 2 draws none on a
  // function where the pass gains enough.
  for (int version : {1, 2}) {
    settings.powellVersion = static_cast<std::int16_t>(version);
    random.draws = 0;
    test::FunctionObjective f(2, Quadratic);
    PowellMethod method(settings, random);
    method.iterationLimit = 1;
    std::vector<double> x = {5.0, 5.0};
    EXPECT_EQ(Run(method, f, x), 0);
    EXPECT_EQ(random.draws, version == 1 ? 2 : 0) << version;
    // The limit reached: x and result take the last point.
    EXPECT_EQ(method.iterationCounter, 1);
    EXPECT_NE(x, (std::vector<double>{5.0, 5.0}));
    EXPECT_EQ(result, Quadratic(x.data()));
  }
}

TEST_F(PowellFixture, FixedSeedGivesTheSameRunTwice) {
  auto run = [&](std::uint32_t seed) {
    LcgRandomSource source(seed);
    test::FunctionObjective f(2, Quadratic);
    PowellMethod method(settings, source);
    method.iterationLimit = 250;
    method.objective = &f;
    std::vector<double> x = {5.0, 5.0};
    method.Run(2, x.data(), lower.data(), upper.data(), 1e-6, result);
    return f.points;
  };
  EXPECT_EQ(run(4), run(4));
  EXPECT_NE(run(4), run(5));
}

TEST_F(PowellFixture, OneVariableMakesTheAxisSearchAlone) {
  struct Case {
    double start, minimiser;
  } cases[] = {{0.0, 2.0}, {11.0, -3.5}, {-12.0, 7.25}};
  for (const Case& c : cases) {
    test::FunctionObjective f(1, [&](const double* x) {
      const double u = x[0] - c.minimiser;
      return u * u + 0.1 * u * u * u * u;
    });
    PowellMethod method(settings, random);
    method.iterationLimit = 250;
    std::vector<double> x = {c.start};
    lower = {-12.0};
    upper = {12.0};
    EXPECT_EQ(Run(method, f, x), 0);
    EXPECT_NEAR(x[0], c.minimiser, 1e-5) << c.start;
    EXPECT_LT(method.iterationCounter, 250);
  }
}

TEST_F(PowellFixture, ScalingOffAndNormalModeStillConverge) {
  struct Case {
    double scaling;
    int version;
  } cases[] = {{1.0001, 1}, {1.0, 2}, {3.0, 2}, {10.0, 1}};
  for (const Case& c : cases) {
    settings.powellScaling = c.scaling;
    settings.powellVersion = static_cast<std::int16_t>(c.version);
    // Badly scaled: curvatures 1 and 1e4.
    test::FunctionObjective f(2, [](const double* x) {
      return (x[0] - 3) * (x[0] - 3) + 1e4 * (x[1] - 0.01) * (x[1] - 0.01);
    });
    PowellMethod method(settings, random);
    method.iterationLimit = 250;
    std::vector<double> x = {-4.0, 4.0};
    EXPECT_EQ(Run(method, f, x), 0);
    EXPECT_NEAR(x[0], 3.0, 1e-4) << c.scaling;
    EXPECT_NEAR(x[1], 0.01, 1e-4) << c.scaling;
  }
}

TEST_F(PowellFixture, AxisScalingIsOffUpToAScalingMultiplierOf1Point0001) {
  // With the same seed a run is a fixed sequence of points: every multiplier
  // up to 1.0001 gives the same run, and a larger one changes it.
  auto points = [&](double scaling) {
    settings.powellScaling = scaling;
    test::FunctionObjective f(2, [](const double* x) {
      return (x[0] - 3) * (x[0] - 3) + 1e4 * (x[1] - 0.01) * (x[1] - 0.01) + 50 * x[0] * x[1];
    });
    LcgRandomSource source(17);
    PowellMethod method(settings, source);
    method.iterationLimit = 20;
    std::vector<double> x = {-4.0, 4.0};
    Run(method, f, x);
    return f.points;
  };
  const auto off = points(1.0001);
  EXPECT_EQ(points(1.0), off);
  EXPECT_EQ(points(-3.0), off);
  EXPECT_NE(points(1.0002), off);
  EXPECT_NE(points(3.0), off);
}

TEST_F(PowellFixture, FiveVariablesOfACoupledQuadratic) {
  // Curvatures from 1 to 100 with neighbours coupled.
  const int n = 5;
  test::FunctionObjective f(n, [](const double* x) {
    double s = 0.0;
    for (int i = 0; i < n; ++i) {
      const double u = x[i] - 0.01 * i;
      s += std::pow(10.0, i / 2.0) * u * u;
      if (i > 0) s += (x[i] - 0.01 * i) * (x[i - 1] - 0.01 * (i - 1));
    }
    return s;
  });
  PowellMethod method(settings, random);
  method.iterationLimit = 1000;
  std::vector<double> x(n, 1.0);
  lower.assign(n, -12.0);
  upper.assign(n, 12.0);
  EXPECT_EQ(Run(method, f, x), 0);
  for (int i = 0; i < n; ++i) EXPECT_NEAR(x[i], 0.01 * i, 1e-4) << i;
}

}  // namespace
}  // namespace karven

namespace karven {
namespace {

TEST_F(PowellFixture, OverflowingValuesNeverLeadToAPointThatIsNotANumber) {
  // exp(1000 + x0) is inf all over the box, so every difference of values is
  // inf - inf. A point with a NaN coordinate would be taken as the best one.
  test::FunctionObjective f(2, [](const double* x) {
    if (std::isnan(x[0]) || std::isnan(x[1])) return -1e9;
    return std::exp(1000.0 + x[0]) * (1.0 + x[1] * x[1]);
  });
  PowellMethod method(settings, random);
  method.iterationLimit = 250;
  std::vector<double> x = {1.0, 2.0};
  EXPECT_EQ(Run(method, f, x), 0);
  for (const auto& p : f.points) {
    ASSERT_TRUE(std::isfinite(p[0]) && std::isfinite(p[1])) << f.count;
  }
  for (int i = 0; i < 2; ++i) {
    EXPECT_GE(x[i], lower[i]);
    EXPECT_LE(x[i], upper[i]);
  }
  EXPECT_EQ(result, HUGE_VAL);

  // The same through the interpreter, as a user would type it.
  test::TextObjective text(2, "(x0,x1)=exp(1000+x0)");
  ASSERT_TRUE(text.compiled);
  PowellMethod second(settings, random);
  second.iterationLimit = 250;
  x = {1.0, 2.0};
  EXPECT_EQ(Run(second, text, x), 0);
  EXPECT_TRUE(std::isfinite(x[0]) && std::isfinite(x[1])) << x[0] << ", " << x[1];
}

TEST_F(PowellFixture, ValuesThatAreNotNumbersBeyondAWallNeverReachThePoint) {
  // Past x0 = 3 the value is NaN or inf; the best point lies on the wall, so
  // random steps and line searches keep landing beyond it. No trial point may
  // get a NaN coordinate (here it would even look best), and the result is a
  // point before the wall.
  for (double wall : {std::nan(""), HUGE_VAL}) {
    for (std::uint32_t seed = 1; seed <= 12; ++seed) {
      auto f = [wall](const double* x) {
        if (std::isnan(x[0]) || std::isnan(x[1])) return -1e9;
        return x[0] > 3.0 ? wall : (x[0] - 3) * (x[0] - 3) + (x[1] - 1) * (x[1] - 1) + x[0] * x[1];
      };
      test::FunctionObjective objective(2, f);
      LcgRandomSource source(seed);
      PowellMethod method(settings, source);
      method.iterationLimit = 250;
      std::vector<double> x = {-5.0, 6.0};
      SCOPED_TRACE("wall " + std::to_string(wall) + ", seed " + std::to_string(seed));
      EXPECT_EQ(Run(method, objective, x), 0);
      int undefined = 0;
      for (const auto& p : objective.points) undefined += std::isnan(p[0]) || std::isnan(p[1]);
      EXPECT_EQ(undefined, 0);
      EXPECT_LE(x[0], 3.0);
      EXPECT_EQ(result, f(x.data()));
      EXPECT_LT(result, 0.8);  // the least value on the wall is 0.75, at (3, -0.5)
    }
  }
}

}  // namespace
}  // namespace karven

namespace karven {
namespace {

// FNV-1a over the bytes of every evaluated point, then of the end point, its
// value, the status and the iteration count: equal hashes mean the run
// evaluated the same points, bit for bit, and ended the same way.
struct RunHash {
  std::uint64_t h = 14695981039346656037ull;
  void Add(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) h = (h ^ bytes[i]) * 1099511628211ull;
  }
  void Add(double v) { Add(&v, sizeof v); }
  void Add(int v) { Add(&v, sizeof v); }
};

double ExtendedRosenbrock(const double* x, int n) {
  double s = 0.0;
  for (int i = 0; i + 1 < n; i += 2) {
    const double a = x[i + 1] - x[i] * x[i];
    const double b = 1.0 - x[i];
    s += 100.0 * a * a + b * b;
  }
  return s;
}

double Wood(const double* x) {
  const double a = x[1] - x[0] * x[0], b = 1 - x[0], c = x[3] - x[2] * x[2], d = 1 - x[2];
  const double e = x[1] - 1, g = x[3] - 1;
  return 100 * a * a + b * b + 90 * c * c + d * d + 10.1 * (e * e + g * g) + 19.8 * e * g;
}

// Curvatures growing along the coordinates, neighbours coupled: the principal
// axes are not the coordinate axes, so every decomposition does real work.
double CoupledQuadratic(const double* x, int n) {
  double s = 0.0;
  for (int i = 0; i < n; ++i) {
    const double u = x[i] - 0.1 * i;
    s += (1.0 + i * i) * u * u;
    if (i > 0) s += u * (x[i - 1] - 0.1 * (i - 1));
  }
  return s;
}

TEST_F(PowellFixture, EvaluatedPointSequencesKeepTheirBits) {
  // Recorded from the first form of the method and of its decomposition;
  // any change of memory order or of copies must leave them as they are.
  struct Case {
    const char* name;
    int n;
    std::function<double(const double*)> f;
    double start;
    double lowerBound, upperBound;
    double eps;
    int limit;
    int version;
    double scaling;
    std::uint32_t seed;
    std::uint64_t expected;
  };
  const Case cases[] = {
      {"Rosenbrock", 2, [](const double* x) { return ExtendedRosenbrock(x, 2); }, -1.2, -12, 12,
       1e-8, 250, 1, 3.0, 3, 10935288334970668524ull},
      {"Wood", 4, Wood, -3.0, -12, 12, 1e-8, 250, 1, 3.0, 5, 14894389943683942655ull},
      {"Rosenbrock 10, normal mode", 10, [](const double* x) { return ExtendedRosenbrock(x, 10); },
       -1.2, -12, 12, 1e-7, 80, 2, 3.0, 7, 1757153579354978247ull},
      {"coupled quadratic 25", 25, [](const double* x) { return CoupledQuadratic(x, 25); }, 2.0,
       -12, 12, 1e-7, 12, 1, 3.0, 11, 12748541387813330961ull},
      {"coupled quadratic 12, clamped, no scaling", 12,
       [](const double* x) { return CoupledQuadratic(x, 12); }, 0.9, -0.5, 1.0, 1e-6, 40, 1, 1.0,
       13, 15914780762183766878ull},
      // Many variables, as the largest runs have them.
      {"Rosenbrock 64", 64, [](const double* x) { return ExtendedRosenbrock(x, 64); }, -1.2, -12,
       12, 1e-7, 8, 1, 3.0, 17, 4347150862255361415ull},
      {"coupled quadratic 100", 100, [](const double* x) { return CoupledQuadratic(x, 100); }, 2.0,
       -12, 12, 1e-7, 4, 1, 3.0, 19, 1614527595341143059ull},
  };
  for (const Case& c : cases) {
    settings.powellVersion = static_cast<std::int16_t>(c.version);
    settings.powellScaling = c.scaling;
    LcgRandomSource source(c.seed);
    PowellMethod method(settings, source);
    method.iterationLimit = c.limit;
    test::FunctionObjective f(c.n, c.f);
    std::vector<double> x(c.n, c.start);
    if (c.n % 2 == 0 && c.start == -1.2)
      for (int i = 1; i < c.n; i += 2) x[i] = 1.0;
    lower.assign(c.n, c.lowerBound);
    upper.assign(c.n, c.upperBound);
    const int status = Run(method, f, x, c.eps);
    RunHash hash;
    for (const auto& p : f.points)
      for (double v : p) hash.Add(v);
    for (double v : x) hash.Add(v);
    hash.Add(result);
    hash.Add(status);
    hash.Add(method.iterationCounter);
    EXPECT_EQ(hash.h, c.expected) << c.name << ": " << f.count << " evaluations, status " << status
                                  << ", " << method.iterationCounter << " iterations";
  }
}

}  // namespace
}  // namespace karven
