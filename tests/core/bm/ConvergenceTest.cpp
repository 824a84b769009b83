// Convergence of the three methods on classic test problems given as function
// texts, with the default settings and accuracy 1e-6.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "TestObjectives.h"
#include "bm/ConjugateGradients.h"
#include "bm/DirectSearch.h"
#include "bm/PowellMethod.h"
#include "bm/RandomSource.h"
#include "settings/MethodSettings.h"

namespace karven {
namespace {

struct Problem {
  const char* name;
  const char* text;
  std::vector<double> start;
  double bound;  // box [-bound, bound] in every coordinate
  std::vector<double> minimiser;
  double minimum;
};

const std::vector<Problem>& Problems() {
  static const std::vector<Problem> problems = {
      {"Rosenbrock", "(x0,x1)=100*sqr(x1-sqr(x0))+sqr(1-x0)", {-1.2, 1.0}, 12.0, {1.0, 1.0}, 0.0},
      {"Beale",
       "(x0,x1)=sqr(1.5-x0+x0*x1)+sqr(2.25-x0+x0*sqr(x1))+sqr(2.625-x0+x0*x1*sqr(x1))",
       {1.0, 1.0},
       4.5,
       {3.0, 0.5},
       0.0},
      {"Booth", "(x0,x1)=sqr(x0+2*x1-7)+sqr(2*x0+x1-5)", {0.0, 0.0}, 10.0, {1.0, 3.0}, 0.0},
      {"Himmelblau",
       "(x0,x1)=sqr(sqr(x0)+x1-11)+sqr(x0+sqr(x1)-7)",
       {1.0, 1.0},
       5.0,
       {3.0, 2.0},
       0.0},
      {"Rosenbrock3",
       "(x0,x1,x2)=100*sqr(x1-sqr(x0))+sqr(1-x0)+100*sqr(x2-sqr(x1))+sqr(1-x1)",
       {-1.2, 1.0, 1.0},
       12.0,
       {1.0, 1.0, 1.0},
       0.0},
      {"Matyas", "(x0,x1)=0.26*(sqr(x0)+sqr(x1))-0.48*x0*x1", {3.0, -2.0}, 10.0, {0.0, 0.0}, 0.0},
      {"PowellSingular",
       "(x0,x1,x2,x3)=sqr(x0+10*x1)+5*sqr(x2-x3)+sqr(sqr(x1-2*x2))+10*sqr(sqr(x0-x3))",
       {3.0, -1.0, 0.0, 1.0},
       10.0,
       {0.0, 0.0, 0.0, 0.0},
       0.0},
  };
  return problems;
}

enum class Method { Direct, Powell, Conjugate };

struct Outcome {
  int status;
  double value;
  std::vector<double> x;
  int evaluations;
};

Outcome Solve(Method method, const Problem& p, int limit, std::uint32_t seed = 12345) {
  const int n = static_cast<int>(p.start.size());
  test::TextObjective objective(n, p.text);
  EXPECT_TRUE(objective.compiled) << p.name;
  MethodSettings settings;
  LcgRandomSource random(seed);
  std::unique_ptr<DirectSearch> m;
  switch (method) {
    case Method::Direct:
      m = std::make_unique<DirectSearch>(settings);
      break;
    case Method::Powell:
      m = std::make_unique<PowellMethod>(settings, random);
      break;
    case Method::Conjugate:
      m = std::make_unique<ConjugateGradients>(settings);
      break;
  }
  m->iterationLimit = limit;
  m->objective = &objective;
  std::vector<double> x = p.start;
  std::vector<double> lower(n, -p.bound), upper(n, p.bound);
  double result = -1.0;
  const int status = m->Run(n, x.data(), lower.data(), upper.data(), 1e-6, result);
  m->Release();
  return {status, result, x, objective.count};
}

const Problem& Find(const std::string& name) {
  for (const Problem& p : Problems())
    if (name == p.name) return p;
  ADD_FAILURE() << "no problem " << name;
  return Problems().front();
}

double Distance(const std::vector<double>& x, const std::vector<double>& y) {
  double d = 0.0;
  for (std::size_t i = 0; i < x.size(); ++i) d = std::max(d, std::fabs(x[i] - y[i]));
  return d;
}

TEST(Convergence, TheTableHoldsItsMinima) {
  for (const Problem& p : Problems()) {
    test::TextObjective objective(static_cast<int>(p.start.size()), p.text);
    ASSERT_TRUE(objective.compiled) << p.name;
    EXPECT_NEAR(objective.Evaluate(p.minimiser.data()), p.minimum, 1e-12) << p.name;
    EXPECT_EQ(objective.status, 0) << p.name;
  }
}

constexpr double kPointTolerance = 1e-4;
constexpr double kValueTolerance = 1e-8;

struct Row {
  Method method;
  const char* problem;
  int limit;  // "MAXIMUM ITERATIONS NUMBER"
};

TEST(Convergence, EachMethodReachesTheMinimaWithItsDefaults) {
  const Row rows[] = {
      {Method::Direct, "Rosenbrock", 250},
      {Method::Direct, "Beale", 250},
      {Method::Direct, "Booth", 250},
      {Method::Direct, "Himmelblau", 250},
      {Method::Direct, "Matyas", 250},
      // The search needs more than 250 improvements along the curved valley.
      {Method::Direct, "Rosenbrock3", 10000},
      {Method::Powell, "Rosenbrock", 250},
      {Method::Powell, "Beale", 250},
      {Method::Powell, "Booth", 250},
      {Method::Powell, "Himmelblau", 250},
      {Method::Powell, "Matyas", 250},
      {Method::Conjugate, "Rosenbrock", 250},
      {Method::Conjugate, "Beale", 250},
      {Method::Conjugate, "Booth", 250},
      {Method::Conjugate, "Himmelblau", 250},
      {Method::Conjugate, "Matyas", 250},
      {Method::Conjugate, "Rosenbrock3", 250},
  };
  // Powell's method draws random steps: a few seeds, so that no result is luck.
  const std::uint32_t seeds[] = {12345, 1, 2};
  for (const Row& row : rows) {
    for (std::uint32_t seed : seeds) {
      if (row.method != Method::Powell && seed != seeds[0]) continue;
      const Problem& p = Find(row.problem);
      const Outcome o = Solve(row.method, p, row.limit, seed);
      SCOPED_TRACE(std::string(p.name) + " by method " +
                   std::to_string(static_cast<int>(row.method)) + ", seed " + std::to_string(seed) +
                   ", " + std::to_string(o.evaluations) + " evaluations");
      EXPECT_EQ(o.status, 0);
      EXPECT_LE(Distance(o.x, p.minimiser), kPointTolerance);
      EXPECT_NEAR(o.value, p.minimum, kValueTolerance);
      for (double v : o.x) {
        EXPECT_LE(v, p.bound);
        EXPECT_GE(v, -p.bound);
      }
    }
  }
}

// Powell's method stops after two iterations whose steps stay below half of
// t2 = sqrt(machep) |x| + eps, with machep = 2^-25: near |x| = 1.7 that is
// 1.5e-4, and on the three-variable Rosenbrock valley the single inner pass per
// iteration makes steps that small about 2e-3 short of the minimiser.
TEST(Convergence, PowellStopsOnItsRelativeStepToleranceInTheLongValley) {
  const Problem& p = Find("Rosenbrock3");
  const Outcome o = Solve(Method::Powell, p, 10000);
  EXPECT_EQ(o.status, 0);
  EXPECT_LE(Distance(o.x, p.minimiser), 1e-2);
  EXPECT_LE(o.value, 1e-4);
  EXPECT_LT(o.evaluations, 2000);
}

// Powell's singular function has a singular Hessian at its minimiser: the
// value grows with the fourth power of the distance, so a value of 1e-8 still
// leaves the point about 1e-2 away. Each method gets the value down.
TEST(Convergence, SingularMinimumIsReachedInValue) {
  const Problem& p = Find("PowellSingular");
  for (Method method : {Method::Direct, Method::Powell, Method::Conjugate}) {
    const Outcome o = Solve(method, p, 250);
    SCOPED_TRACE(static_cast<int>(method));
    EXPECT_EQ(o.status, 0);
    EXPECT_LE(o.value, 1e-4);
    EXPECT_LE(Distance(o.x, p.minimiser), 0.1);
  }
}

}  // namespace
}  // namespace karven
