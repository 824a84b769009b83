#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "bm/RandomSource.h"
#include "global/CoveringMethod.h"
#include "global/GlobalTestProblems.h"
#include "nlp/PenaltyMethod.h"
#include "workbench/Workbench.h"

namespace karven {
namespace {

using test::GlobalProblem;

struct Outcome {
  int status = 0;
  std::vector<double> x;
  double value = 0.0;
  std::vector<double> vector;  // resultVector, m + 1 values
  long long evaluations = 0;
  int boxes = 0;
  int topLevel = 0;
  int deepestLevel = 0;
  int localSearches = 0;
  std::vector<std::vector<double>> points;  // the first points evaluated, when asked for
};

Outcome RunCovering(Workbench& wb, int stopAt = 0, int recordLimit = 0) {
  Problem& p = wb.problem;
  LcgRandomSource random(1);
  test::ProbeObjective objective(wb);
  objective.stopAtEvaluation = stopAt;
  objective.recordLimit = recordLimit;
  objective.dimension = p.variableCount;
  CoveringMethod method(wb.settings, wb.monitor, random);
  method.evaluator = &objective;
  wb.monitor.stopRequested = 0;
  wb.evaluator.ResetCount();
  Outcome out;
  out.status =
      method.Run(p.variableCount, p.constraintCount, p.equalityCount, p.accuracy,
                 p.lowerBounds.data(), p.upperBounds.data(), p.functionConstants.data(),
                 p.currentPoint.data(), p.resultVector.data(), p.constraintMultipliers.data());
  method.Release();
  out.evaluations = wb.evaluator.evaluationCount;
  out.x.assign(p.currentPoint.begin(), p.currentPoint.begin() + p.variableCount);
  out.vector.assign(p.resultVector.begin(), p.resultVector.begin() + p.constraintCount + 1);
  wb.monitor.stopRequested = 0;
  out.value = test::ObjectiveAt(wb, out.x);
  out.boxes = method.boxCount;
  out.topLevel = method.topLevel;
  out.deepestLevel = method.deepestLevel;
  out.localSearches = method.localSearches;
  out.points = objective.points;
  return out;
}

// sin x + sin(10x/3) on [2.7, 7.5]: three local minima, the global one at
// x = 5.145735, f = -1.899599. |f'| = |cos x + (10/3) cos(10x/3)| <= 1 + 10/3,
// so L = 13/3 is a valid constant; 4.34 is used.
const GlobalProblem kPiyavskii{
    "sin x + sin 10x/3", {2.7}, {7.5}, "(x0)=sin(x0)+sin(10/3*x0)", {}, {}, -1.899599, {5.145735}};
constexpr double kPiyavskiiConstant = 4.34;

// Six-hump camel on [-2, 2] x [-1, 1], global minima at (+-0.0898, -+0.7126).
// df/dx0 = 8x0 - 8.4x0^3 + 2x0^5 + x1: the polynomial part is largest in
// magnitude at |x0| = 2 (12.8; its interior extrema are 3.14 and -1.19), so
// |df/dx0| <= 13.8. df/dx1 = x0 - 8x1 + 16x1^3: the cubic part is at most 8 on
// [-1, 1] (interior extremum 2.18), so |df/dx1| <= 10. Hence
// |grad f| <= sqrt(13.8^2 + 10^2) = 17.04, and L = 17.1 is valid.
const GlobalProblem kCamel{
    "six-hump camel",
    {-2.0, -1.0},
    {2.0, 1.0},
    "(x0,x1)=(4-2.1*sqr(x0)+sqr(sqr(x0))/3)*sqr(x0)+x0*x1+(4*sqr(x1)-4)*sqr(x1)",
    {},
    {},
    -1.0316284535,
    {0.0898420131, -0.7126564033}};
constexpr double kCamelConstant = 17.1;

// A bowl with a cosine ripple on [-3, 5] x [-4, 4]: f = |x|^2/20 + 1 -
// cos x0 cos x1 >= 0, with equality only at the origin, so f* = 0; local minima
// near (pi, +-pi) with f about 0.9 and others on the edge x0 = -3. The gradient
// is x/10 + (sin x0 cos x1, cos x0 sin x1), and the second part has length
// sqrt(a + b - 2ab) <= 1 with a = sin^2 x0, b = sin^2 x1 in [0, 1]; so
// |grad f| <= |x|/10 + 1 <= sqrt(5^2 + 4^2)/10 + 1 = 1.6403 on the box, and
// L = 1.65 is valid. The accuracy of this problem is 0.05.
const GlobalProblem kRippledBowl{"rippled bowl",
                                 {-3.0, -4.0},
                                 {5.0, 4.0},
                                 "(x0,x1)=(sqr(x0)+sqr(x1))/20+1-cos(x0)*cos(x1)",
                                 {},
                                 {},
                                 0.0,
                                 {0.0, 0.0}};
constexpr double kRippledBowlConstant = 1.65;
constexpr double kRippledBowlAccuracy = 0.05;

// A constant objective: every centre has R = delta, so the subdivision is fixed
// by the box, the accuracy and L alone.
GlobalProblem Flat(std::vector<double> lower, std::vector<double> upper) {
  std::string header = "(x0";
  for (std::size_t j = 1; j < lower.size(); ++j) header += ",x" + std::to_string(j);
  return {"flat", lower, upper, header + ")=0", {}, {}, 0.0};
}

class CoveringMethodTest : public ::testing::Test {
 protected:
  std::unique_ptr<Workbench> wb = std::make_unique<Workbench>();
};

TEST_F(CoveringMethodTest, ABoxWithinTheSmallestRadiusIsCoveredByItsFirstCentre) {
  // rho0 = 0.0005 <= delta = 0.01: one box; the result is the first local
  // search's end point, which the centre (not better) does not replace.
  const GlobalProblem small{"small", {1.0}, {1.001}, "(x0)=sqr(x0-3)", {}, {}, 3.996001};
  test::Define(*wb, small);
  wb->problem.currentPoint[0] = 1.0002;
  const Outcome out = RunCovering(*wb);
  EXPECT_EQ(out.status, CoveringMethod::kCovered);
  EXPECT_EQ(out.boxes, 1);
  EXPECT_EQ(out.localSearches, 1);
  EXPECT_NEAR(out.x[0], 1.001, 1e-6);
  EXPECT_DOUBLE_EQ(out.vector[0], out.value);
}

TEST_F(CoveringMethodTest, TheBoxLimitEndsTheRunAndZeroMeansNoLimit) {
  test::Define(*wb, kPiyavskii);
  wb->problem.functionConstants[0] = kPiyavskiiConstant;
  wb->settings.globalMaxIterations = 1;
  const Outcome one = RunCovering(*wb);
  EXPECT_EQ(one.status, CoveringMethod::kBoxLimit);
  EXPECT_EQ(one.boxes, 1);
  wb->settings.globalMaxIterations = 0;
  const Outcome unlimited = RunCovering(*wb);
  EXPECT_EQ(unlimited.status, CoveringMethod::kCovered);
  EXPECT_GT(unlimited.boxes, 1);
}

TEST_F(CoveringMethodTest, TheDefaultBoxPreparesLevelsUpToSeven) {
  // [-12, 12]^3, accuracy 0.01, L = 1: rho0 = 12 sqrt(3) = 20.78, rho0/delta =
  // 2078, K = 6.
  test::Define(*wb, Flat({-12, -12, -12}, {12, 12, 12}));
  wb->settings.globalMaxIterations = 1;
  const Outcome out = RunCovering(*wb);
  EXPECT_EQ(out.topLevel, 6);
  EXPECT_EQ(out.status, CoveringMethod::kBoxLimit);
}

TEST_F(CoveringMethodTest, AnAccuracyNeedingLevelFifteenEndsAtTheDepthLimit) {
  // 1e-9 asks for boxes of level 21; a negative accuracy gives a negative
  // radius, which no level covers.
  for (double accuracy : {1e-9, -0.01}) {
    test::Define(*wb, kPiyavskii);
    wb->problem.functionConstants[0] = kPiyavskiiConstant;
    wb->problem.accuracy = accuracy;
    wb->problem.currentPoint[0] = 3.0;
    const Outcome out = RunCovering(*wb);
    EXPECT_EQ(out.status, CoveringMethod::kDepthLimit) << accuracy;
    EXPECT_EQ(out.boxes, 1) << accuracy;
    // The result is the best point found so far.
    EXPECT_LT(out.value, test::ObjectiveAt(*wb, {3.0})) << accuracy;
  }
}

TEST_F(CoveringMethodTest, BadArgumentsAreRefusedBeforeAnyEvaluation) {
  struct Case {
    const char* what;
    int variable;
    double constant;
    int status;
  };
  const Case cases[] = {{"inverted box", 0, 1.0, CoveringMethod::kBadBox},
                        {"negative constant", -1, -2.0, CoveringMethod::kBadConstant},
                        {"NaN constant", -1, std::nan(""), CoveringMethod::kBadConstant}};
  for (const Case& c : cases) {
    test::Define(*wb, kPiyavskii);
    wb->problem.currentPoint[0] = 4.0;
    wb->problem.functionConstants[0] = c.constant;
    if (c.variable >= 0) {
      wb->problem.lowerBounds[c.variable] = 8.0;
    }
    const Outcome out = RunCovering(*wb);
    EXPECT_EQ(out.status, c.status) << c.what;
    EXPECT_EQ(out.evaluations, 0) << c.what;
    EXPECT_EQ(out.x[0], 4.0) << c.what;
  }
}

TEST_F(CoveringMethodTest, NoEvaluatorOrSizesOutOfRangeAreRefusedAtOnce) {
  struct Case {
    const char* what;
    bool withEvaluator;
    int n, m, a;
    int status;
  };
  const Case cases[] = {{"no evaluator", false, 1, 0, 0, CoveringMethod::kNoEvaluator},
                        {"negative m", true, 1, -1, 0, CoveringMethod::kBadSizes},
                        {"a above m", true, 1, 0, 1, CoveringMethod::kBadSizes},
                        {"n above 100", true, 101, 0, 0, CoveringMethod::kBadSizes}};
  for (const Case& c : cases) {
    test::Define(*wb, kPiyavskii);
    Problem& p = wb->problem;
    p.currentPoint[0] = 4.0;
    LcgRandomSource random(1);
    NLPObjective objective(*wb);
    CoveringMethod method(wb->settings, wb->monitor, random);
    if (c.withEvaluator) method.evaluator = &objective;
    wb->evaluator.ResetCount();
    EXPECT_EQ(method.Run(c.n, c.m, c.a, p.accuracy, p.lowerBounds.data(), p.upperBounds.data(),
                         p.functionConstants.data(), p.currentPoint.data(), p.resultVector.data(),
                         p.constraintMultipliers.data()),
              c.status)
        << c.what;
    EXPECT_EQ(wb->evaluator.evaluationCount, 0) << c.what;
    EXPECT_EQ(p.currentPoint[0], 4.0) << c.what;
  }
}

// Boxes examined on a constant objective, where every covering decision falls
// on rho0/delta against 3^level.
TEST_F(CoveringMethodTest, SubdivisionCountsOnAConstantObjective) {
  struct Case {
    const char* what;
    std::vector<double> lower, upper;
    double accuracy;
    int boxes;
    int deepest;
  };
  const Case cases[] = {
      // rho0/delta = 2: the root and its 3^n - 1 children of level 1.
      {"n = 1, two children", {0.0}, {2.0}, 0.5, 3, 1},
      {"n = 2, eight children", {0.0, 0.0}, {2.0, 2.0}, 0.5, 9, 1},
      // rho0/delta = 3 exactly: level 1 boxes (half-diagonal 1 = R) are not
      // below R, so the root jumps to level 2: root, 2 children of level 2, then
      // the 2 outer children of level 1, which are covered.
      {"n = 1, ratio exactly 3", {0.0}, {6.0}, 1.0, 5, 2},
      // rho0/delta = 243 = 3^5: the jump goes to level 6 on every machine. A box
      // of level u < 5 costs C(u) = 5 + 2*sum_{v=u+1}^{4} C(v) boxes, so C(4) = 5,
      // C(3) = 15, C(2) = 45, C(1) = 135 and the whole box C(0) = 405.
      {"n = 1, ratio exactly 3^5", {0.0}, {486.0}, 1.0, 405, 6},
  };
  for (const Case& c : cases) {
    test::Define(*wb, Flat(c.lower, c.upper));
    wb->problem.accuracy = c.accuracy;
    const Outcome out = RunCovering(*wb);
    EXPECT_EQ(out.status, CoveringMethod::kCovered) << c.what;
    EXPECT_EQ(out.boxes, c.boxes) << c.what;
    EXPECT_EQ(out.deepestLevel, c.deepest) << c.what;
    EXPECT_EQ(out.localSearches, 1) << c.what;  // no centre is strictly better
  }
}

// On a constant objective with 3^(k-1) < rho0/delta < 3^k every box above level
// k is divided and every box of level k is covered, so the covering examines
// exactly the 3^(n k) centres of the level-k grid, each once (a middle child's
// centre is examined as its parent's). Deep descents and ascents in several
// coordinates must therefore leave no grid centre out.
TEST_F(CoveringMethodTest, AConstantObjectiveIsCoveredByEveryCentreOfOneGrid) {
  struct Case {
    int n;
    double accuracy;  // box [0, 2]^n, L = 1
    int level;
  };
  // n = 2: rho0/delta = sqrt(2)/0.1 = 14.1; n = 3: sqrt(3)/0.5 = 3.46.
  const Case cases[] = {{2, 0.1, 3}, {3, 0.5, 2}};
  for (const Case& c : cases) {
    test::Define(*wb, Flat(std::vector<double>(c.n, 0.0), std::vector<double>(c.n, 2.0)));
    wb->problem.accuracy = c.accuracy;
    wb->problem.currentPoint[0] = 0.123;  // the first local search stays away from the grid
    const int cells = static_cast<int>(std::lround(std::pow(3.0, c.level)));
    const int grid = static_cast<int>(std::lround(std::pow(cells, c.n)));
    const Outcome out = RunCovering(*wb, 0, 1000000);
    EXPECT_EQ(out.status, CoveringMethod::kCovered) << c.n;
    ASSERT_EQ(out.boxes, grid) << c.n;
    // Every grid centre, by its cell indices, among the points evaluated.
    std::vector<int> seen(static_cast<std::size_t>(grid), 0);
    const double side = 2.0 / cells;
    for (const auto& x : out.points) {
      int index = 0;
      bool onGrid = true;
      for (int j = c.n - 1; j >= 0; --j) {
        const double cell = x[j] / side - 0.5;
        onGrid = onGrid && std::fabs(cell - std::round(cell)) < 1e-9;
        index = index * cells + static_cast<int>(std::lround(cell));
      }
      if (onGrid) seen[static_cast<std::size_t>(index)] = 1;
    }
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), grid) << c.n;
  }
}

// The boxes of a one-dimensional covering counted by its recursive definition:
// a box of level u whose centre z has the safe radius R(z) is covered when
// rho0/R <= 3^u; otherwise, for every level v from u' = floor(log3(rho0/R)) + 1
// down to u + 1, the two outer children of the level v - 1 box centred at z are
// examined in turn. The objective is constant, so R comes from delta and the
// constraints alone, and the order of the boxes does not matter.
struct RecursiveCovering {
  double lower, upper;
  std::function<double(double)> radius;  // R(z) >= delta

  int Boxes(double lo, double hi, int u) const {
    const double rho0 = 0.5 * (upper - lower);
    const double z = 0.5 * (lo + hi);
    const double q = rho0 / radius(z);
    double power = 1.0;
    for (int k = 0; k < u; ++k) power *= 3.0;
    if (q <= power) return 1;
    int next = u;
    while (power <= q) {
      power *= 3.0;
      ++next;
    }
    int boxes = 1;
    for (int v = next; v > u; --v) {
      double scale = 2.0;
      for (int k = 0; k < v - 1; ++k) scale *= 3.0;
      const double h = (upper - lower) / scale;
      const double w = 2.0 * h / 3.0;
      boxes += Boxes(z - h, z - h + w, v) + Boxes(z - h + 2.0 * w, z - h + 3.0 * w, v);
    }
    return boxes;
  }
};

TEST_F(CoveringMethodTest, ConstraintsWidenTheSafeRadiusBoxByBox) {
  // [0, 486] with accuracy 1: without constraints R = delta = 1 everywhere and
  // 405 boxes are examined. A violated constraint widens R to |h|/L or g/L;
  // a satisfied inequality leaves it at delta.
  struct Case {
    const char* what;
    std::vector<std::string> equalities, inequalities;
    std::vector<double> constants;  // constraints, then the objective
    std::function<double(double)> radius;
  };
  const Case cases[] = {
      {"no constraint", {}, {}, {1.0}, [](double) { return 1.0; }},
      {"g = 200.3 - x",
       {},
       {"(x0)=200.3-x0"},
       {1.0, 1.0},
       [](double z) { return std::max(1.0, 200.3 - z); }},
      {"g = x - 300.7, L = 2",
       {},
       {"(x0)=x0-300.7"},
       {2.0, 1.0},
       [](double z) { return std::max(1.0, (z - 300.7) / 2.0); }},
      {"h = x - 250.2 and g = 100.1 - x, L = 40 and 0.5",
       {"(x0)=x0-250.2"},
       {"(x0)=100.1-x0"},
       {40.0, 0.5, 1.0},
       [](double z) {
         return std::max({1.0, std::fabs(z - 250.2) / 40.0, (100.1 - z) / 0.5});
       }},
  };
  for (const Case& c : cases) {
    GlobalProblem problem{c.what, {0.0}, {486.0}, "(x0)=0", c.equalities, c.inequalities, 0.0};
    test::Define(*wb, problem);
    wb->problem.accuracy = 1.0;
    wb->settings.globalMaxIterations = 0;
    for (std::size_t i = 0; i < c.constants.size(); ++i) {
      wb->problem.functionConstants[i] = c.constants[i];
    }
    const RecursiveCovering covering{0.0, 486.0, c.radius};
    const Outcome out = RunCovering(*wb);
    EXPECT_NE(out.status, CoveringMethod::kDepthLimit) << c.what;
    EXPECT_EQ(out.boxes, covering.Boxes(0.0, 486.0, 0)) << c.what;
    std::printf("[ covering ] %s: %d boxes\n", c.what, out.boxes);
  }
}

TEST_F(CoveringMethodTest, AStopEndsTheSearchBeforeTheNextBoxWithTheRecordSoFar) {
  // A run limited to j boxes tells at which evaluation the centre of box j
  // comes: the one after the j - 1 boxes and the first local search. A stop
  // that centre sees ends the search there: j boxes, one more evaluation when
  // the centre starts a local search (which ends at once), then the result
  // point. When the centre makes no new record the result is the record of the
  // run limited to j boxes.
  test::Define(*wb, kPiyavskii);
  wb->problem.functionConstants[0] = kPiyavskiiConstant;
  const double start = wb->problem.currentPoint[0];
  int withoutRecord = 0;
  int withRecord = 0;
  for (int j = 2; j <= 40; ++j) {
    wb->problem.currentPoint[0] = start;
    wb->settings.globalMaxIterations = j - 1;
    const Outcome before = RunCovering(*wb);
    wb->problem.currentPoint[0] = start;
    wb->settings.globalMaxIterations = j;
    const Outcome limited = RunCovering(*wb);
    ASSERT_EQ(limited.boxes, j);
    const bool newRecord = limited.localSearches > before.localSearches;
    // before.evaluations counts its result point: box j's centre takes that number.
    const int centre = static_cast<int>(before.evaluations);

    wb->problem.currentPoint[0] = start;
    wb->settings.globalMaxIterations = 0;
    const Outcome stopped = RunCovering(*wb, /*stopAt=*/centre);
    SCOPED_TRACE(j);
    EXPECT_EQ(stopped.status, CoveringMethod::kStopped);
    EXPECT_EQ(stopped.boxes, j);
    EXPECT_EQ(stopped.evaluations, centre + (newRecord ? 2 : 1));
    EXPECT_EQ(stopped.vector[0], stopped.value);
    if (newRecord) {
      ++withRecord;
    } else {
      ++withoutRecord;
      EXPECT_EQ(stopped.x, limited.x);
    }
  }
  EXPECT_GT(withoutRecord, 0);
  EXPECT_GT(withRecord, 0);
}

TEST_F(CoveringMethodTest, AStopAnywhereEndsTheRunWithinAFewEvaluations) {
  // The whole covering of the box takes hundreds of evaluations; a stop before
  // any of them (in the first local search, inside a local search from a new
  // record, at a centre) ends the run within four more: what the local search
  // that saw it still evaluates, the evaluation of its end point and the result
  // point.
  test::Define(*wb, kRippledBowl);
  wb->problem.accuracy = kRippledBowlAccuracy;
  wb->problem.functionConstants[0] = kRippledBowlConstant;
  wb->settings.globalMaxIterations = 0;
  const std::vector<double> start(wb->problem.currentPoint.begin(),
                                  wb->problem.currentPoint.begin() + 2);
  for (int localMethod : {0, 1}) {  // Lagrange, penalty
    wb->settings.globalLocalMethod = localMethod;
    std::copy(start.begin(), start.end(), wb->problem.currentPoint.begin());
    const Outcome whole = RunCovering(*wb);
    ASSERT_EQ(whole.status, CoveringMethod::kCovered);
    ASSERT_GT(whole.evaluations, 300);
    for (int stopAt : {1, 2, 3, 5, 8, 13, 21, 34, 55, 89, 144, 233}) {
      std::copy(start.begin(), start.end(), wb->problem.currentPoint.begin());
      const Outcome out = RunCovering(*wb, stopAt);
      SCOPED_TRACE(testing::Message() << "local method " << localMethod << ", stop " << stopAt);
      EXPECT_EQ(out.status, CoveringMethod::kStopped);
      EXPECT_LE(out.evaluations, stopAt + 4);
      EXPECT_LE(out.boxes, whole.boxes);
      test::ExpectInBox(*wb, out.x);
      if (stopAt == 1) {
        // The first local search ends at once: no box, the start point, its value.
        EXPECT_EQ(out.boxes, 0);
        EXPECT_EQ(out.x, start);
        EXPECT_EQ(out.evaluations, 3);
      }
    }
  }
}

TEST_F(CoveringMethodTest, NoFeasibleCentreGivesStatusFour) {
  // The constraint x0 = 10 cannot be met in [0, 1]; |h| >= 9 everywhere and
  // L_h = 1 give R >= 9 > rho0, so the first centre covers the whole box.
  const GlobalProblem infeasible{"infeasible", {0.0}, {1.0}, "(x0)=x0", {"(x0)=x0-10"}, {}, 0.0};
  test::Define(*wb, infeasible);
  const Outcome out = RunCovering(*wb);
  EXPECT_EQ(out.status, CoveringMethod::kNoFeasiblePoint);
  EXPECT_EQ(out.boxes, 1);
  ASSERT_EQ(out.vector.size(), 2u);
  EXPECT_DOUBLE_EQ(out.vector[0], out.x[0] - 10.0);
}

TEST_F(CoveringMethodTest, ALocalSearchThatNeverConvergesGivesNoTrustedRecord) {
  // The half plane x0 + x1 <= 1 misses the box [1, 2]^2 (g >= 1 everywhere):
  // neither local search can meet its convergence test, the Lagrange method
  // ends at its iteration limit with g = 1 at the corner (1, 1), and no
  // centre is feasible, so the box is covered without a feasible point.
  const GlobalProblem apart{"apart", {1.0, 1.0},          {2.0, 2.0}, "(x0,x1)=x0-2*x1",
                            {},      {"(x0,x1)=x0+x1-1"}, 0.0};
  for (int local : {1, 0}) {
    test::Define(*wb, apart);
    wb->settings.globalLocalMethod = local;
    wb->problem.functionConstants[0] = 1.5;  // |grad g| = sqrt(2)
    wb->problem.functionConstants[1] = 2.3;  // |grad f| = sqrt(5)
    wb->problem.currentPoint[0] = 1.8;
    wb->problem.currentPoint[1] = 1.2;
    const Outcome out = RunCovering(*wb);
    EXPECT_EQ(out.status, CoveringMethod::kNoFeasiblePoint) << local;
    EXPECT_GE(out.vector[0], 1.0 - 1e-9) << local;
  }
}

TEST_F(CoveringMethodTest, ACentreWithinTheAccuracyOfItsConstraintsIsFeasible) {
  // One box, [1, 1.001] (rho0 <= delta), centre 1.0005. The first local search
  // is cut to one auxiliary problem (status 8), so only the centre can give the
  // record: it does when |h| < eps or g < eps at the centre, strictly.
  struct Case {
    const char* what;
    bool equality;
    const char* text;
    int status;
  };
  const Case cases[] = {
      {"equality 0.0055", true, "(x0)=x0-0.995", CoveringMethod::kCovered},
      {"equality -0.0055", true, "(x0)=1.006-x0", CoveringMethod::kCovered},
      {"equality 0.0155", true, "(x0)=x0-0.985", CoveringMethod::kNoFeasiblePoint},
      {"inequality 0.0055", false, "(x0)=x0-0.995", CoveringMethod::kCovered},
      {"inequality 0.0155", false, "(x0)=x0-0.985", CoveringMethod::kNoFeasiblePoint},
  };
  for (const Case& c : cases) {
    GlobalProblem problem{c.what, {1.0}, {1.001}, "(x0)=x0", {}, {}, 0.0};
    (c.equality ? problem.equalities : problem.inequalities).push_back(c.text);
    test::Define(*wb, problem);
    wb->settings.nlpMaxIterations = 0;
    const Outcome out = RunCovering(*wb);
    EXPECT_EQ(out.boxes, 1) << c.what;
    EXPECT_EQ(out.status, c.status) << c.what;
    // A centre that became the record started a local search of its own.
    EXPECT_EQ(out.localSearches, c.status == CoveringMethod::kCovered ? 2 : 1) << c.what;
  }
}

TEST_F(CoveringMethodTest, ANormalEndOfEitherLocalSearchGivesATrustedRecord) {
  // One box (rho0 <= delta) whose centre 0.0005 violates g = 100 (0.0008 - x0)
  // by 0.03 > eps: only the first local search, which ends near 0.0008, can
  // give the trusted record that status 0 asks for.
  const GlobalProblem edge{"edge", {0.0}, {0.001}, "(x0)=x0", {}, {"(x0)=100*(0.0008-x0)"}, 0.0008};
  for (int local : {1, 0}) {
    test::Define(*wb, edge);
    wb->settings.globalLocalMethod = local;
    wb->problem.currentPoint[0] = 0.0002;
    const Outcome out = RunCovering(*wb);
    EXPECT_EQ(out.status, CoveringMethod::kCovered) << local;
    EXPECT_EQ(out.boxes, 1) << local;
    EXPECT_LT(100.0 * (0.0008 - out.x[0]), wb->problem.accuracy) << local;  // eps-feasible
  }
}

TEST_F(CoveringMethodTest, AnObjectiveThatIsNotANumberNeverBecomesTheRecord) {
  // exp(1000 x) overflows for x > 0.70978, where f is inf - inf = NaN; on the
  // rest of [0, 3] f = (x - 2)^2, least (1.6647) at the edge of the NaN region.
  // The NaN region cannot be covered, so the box limit ends the run.
  const GlobalProblem holed{"holed", {0.0}, {3.0},   "(x0)=sqr(x0-2)+(exp(1000*x0)-exp(1000*x0))",
                            {},      {},    1.664660};
  for (double start : {2.5, 0.3}) {  // a start in the NaN region, and one below it
    test::Define(*wb, holed);
    wb->problem.functionConstants[0] = 6.0;  // |f'| = 2 |x - 2| <= 4 where f is a number
    wb->problem.currentPoint[0] = start;
    ASSERT_TRUE(std::isnan(test::ObjectiveAt(*wb, {2.5})));
    const Outcome out = RunCovering(*wb);
    EXPECT_EQ(out.status, CoveringMethod::kBoxLimit) << start;
    EXPECT_NEAR(out.value, holed.minimum, wb->problem.accuracy) << start;
    EXPECT_DOUBLE_EQ(out.vector[0], out.value) << start;
  }
}

// The global minima with the default settings (so at most 1000 boxes) and
// valid Lipschitz constants, to within the accuracy, from a start in the basin
// of a local minimum. Status 0 says the whole box was covered within the limit.
TEST_F(CoveringMethodTest, FindsTheGlobalMinimumWithTheDefaultSettings) {
  struct Case {
    const GlobalProblem* problem;
    double constant;
    double accuracy;
    std::vector<double> start;
  };
  const Case cases[] = {{&kPiyavskii, kPiyavskiiConstant, 0.01, {3.0}},
                        {&kRippledBowl, kRippledBowlConstant, kRippledBowlAccuracy, {3.0, 3.0}}};
  for (const Case& c : cases) {
    test::ExpectMinimumAtMinimiser(*wb, *c.problem);
    for (int local : {1, 0}) {
      const char* name = local == 0 ? "Lagrange" : "penalty";
      SCOPED_TRACE(testing::Message() << c.problem->name << ", " << name);
      test::Define(*wb, *c.problem);
      ASSERT_EQ(wb->settings.globalMaxIterations, 1000);
      wb->settings.globalLocalMethod = local;
      wb->problem.accuracy = c.accuracy;
      wb->problem.functionConstants[0] = c.constant;
      for (std::size_t j = 0; j < c.start.size(); ++j) wb->problem.currentPoint[j] = c.start[j];
      const double startValue = test::ObjectiveAt(*wb, c.start);
      const Outcome out = RunCovering(*wb);
      EXPECT_GT(startValue - c.problem->minimum, 0.1);
      EXPECT_EQ(out.status, CoveringMethod::kCovered);
      EXPECT_LE(out.value - c.problem->minimum, c.accuracy);
      EXPECT_DOUBLE_EQ(out.vector.back(), out.value);
      std::printf(
          "[ covering ] %s, %s: status %d, f - f* = %.2g, boxes %d, local searches %d, "
          "evaluations %lld\n",
          c.problem->name.c_str(), name, out.status, out.value - c.problem->minimum, out.boxes,
          out.localSearches, out.evaluations);
    }
  }
}

TEST_F(CoveringMethodTest, SolvesAConstrainedProblem) {
  // min -x0 - x1 on the unit disc in [-2, 2]^2: x* = (1, 1)/sqrt(2), f* = -sqrt(2),
  // Kuhn-Tucker multiplier 1/sqrt(2). |grad g| = 2|x| <= 2 sqrt(8) = 5.657 on the
  // box and |grad f| = sqrt(2), so L = (5.66, 1.415) is valid. A record from a
  // local search that ended normally is trusted, and the penalty method ends
  // once w*V <= eps (V <= 0.1), so the point may lie just outside the disc,
  // with f just below f*. The box limit is lifted: the Lagrange search's record
  // leaves close to 1000 boxes to examine.
  const GlobalProblem disc{"plane on disc",  {-2.0, -2.0}, {2.0, 2.0},
                           "(x0,x1)=-x0-x1", {},           {"(x0,x1)=sqr(x0)+sqr(x1)-1"},
                           -1.4142135624};
  for (int local : {1, 0}) {
    const char* name = local == 0 ? "Lagrange" : "penalty";
    test::Define(*wb, disc);
    wb->settings.globalLocalMethod = local;
    wb->settings.globalMaxIterations = 0;
    wb->problem.functionConstants[0] = 5.66;
    wb->problem.functionConstants[1] = 1.415;
    wb->problem.currentPoint[0] = -1.0;  // outside the disc, on the far side from x*
    wb->problem.currentPoint[1] = -1.0;
    wb->problem.constraintMultipliers[0] = -7.0;
    const Outcome out = RunCovering(*wb);
    EXPECT_EQ(out.status, CoveringMethod::kCovered) << name;
    EXPECT_NEAR(out.value, disc.minimum, wb->problem.accuracy) << name;
    EXPECT_LE(out.vector[0], 0.1) << name;
    EXPECT_NEAR(wb->problem.constraintMultipliers[0], 0.7071, 0.1) << name;
    std::printf(
        "[ covering ] %s, %s: status %d, f - f* = %.2g, g = %.2g, boxes %d, local "
        "searches %d, evaluations %lld\n",
        disc.name.c_str(), name, out.status, out.value - disc.minimum, out.vector[0], out.boxes,
        out.localSearches, out.evaluations);
  }
}

// The camel on its larger box asks for far more than the default 1000 boxes
// (after which the depth-first covering has not yet reached the basins of the
// global minima), so the limit is lifted (0) here.
TEST_F(CoveringMethodTest, ALargeCoveringRunsToTheEndWithTheBoxLimitLifted) {
  test::ExpectMinimumAtMinimiser(*wb, kCamel);
  for (int local : {1, 0}) {
    const char* name = local == 0 ? "Lagrange" : "penalty";
    test::Define(*wb, kCamel);
    wb->settings.globalLocalMethod = local;
    wb->settings.globalMaxIterations = 0;
    wb->problem.functionConstants[0] = kCamelConstant;
    wb->problem.currentPoint[0] = 1.7;  // the basin of a local minimum (f = -0.2155)
    wb->problem.currentPoint[1] = -0.8;
    const Outcome out = RunCovering(*wb);
    EXPECT_EQ(out.status, CoveringMethod::kCovered) << name;
    EXPECT_GT(out.boxes, 1000) << name;
    EXPECT_LE(out.value - kCamel.minimum, wb->problem.accuracy) << name;
    EXPECT_DOUBLE_EQ(out.vector.back(), out.value) << name;
    std::printf(
        "[ covering ] %s, %s, no box limit: status %d, f - f* = %.2g, boxes %d, local "
        "searches %d, evaluations %lld\n",
        kCamel.name.c_str(), name, out.status, out.value - kCamel.minimum, out.boxes,
        out.localSearches, out.evaluations);
  }
}

}  // namespace
}  // namespace karven
