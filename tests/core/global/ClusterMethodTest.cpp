#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "bm/RandomSource.h"
#include "global/ClusterMethod.h"
#include "global/GlobalTestProblems.h"
#include "nlp/LagrangeMethod.h"
#include "nlp/PenaltyMethod.h"
#include "objectives/NLPObjective.h"
#include "workbench/Workbench.h"

namespace karven {
namespace {

using test::GlobalProblem;

// Six-hump camel back: two global minima at (+-0.0898, -+0.7126).
const GlobalProblem kCamel{
    "six-hump camel",
    {-3.0, -2.0},
    {3.0, 2.0},
    "(x0,x1)=(4-2.1*sqr(x0)+sqr(sqr(x0))/3)*sqr(x0)+x0*x1+(4*sqr(x1)-4)*sqr(x1)",
    {},
    {},
    -1.0316284535,
    {0.0898420131, -0.7126564033}};
// Branin: a (x1 - b x0^2 + c x0 - 6)^2 + s (1 - t) cos x0 + s with a = 1,
// b = 5.1/(4 pi^2), c = 5/pi, s = 10, t = 1/(8 pi); three global minima.
const GlobalProblem kBranin{
    "Branin",     {-5.0, 0.0},
    {10.0, 15.0}, "(x0,x1)=sqr(x1-0.129184509*sqr(x0)+1.591549431*x0-6)+9.602112642*cos(x0)+10",
    {},           {},
    0.3978873577, {3.1415926536, 2.275}};
// A small constrained problem: the lowest point of a tilted plane on a disc.
const GlobalProblem kPlaneOnDisc{"plane on disc",  {-2.0, -2.0}, {2.0, 2.0},
                                 "(x0,x1)=-x0-x1", {},           {"(x0,x1)=sqr(x0)+sqr(x1)-1"},
                                 -1.4142135624};

struct Outcome {
  int status = 0;
  std::vector<double> x;
  double value = 0.0;
  long long evaluations = 0;
  int outerIterations = 0;
  int localSearches = 0;
  int finalPoints = 0;
  std::vector<std::vector<double>> samples;
};

Outcome RunCluster(Workbench& wb, std::uint32_t seed, int stopAt = 0) {
  Problem& p = wb.problem;
  LcgRandomSource random(seed);
  test::ProbeObjective objective(wb);
  objective.stopAtEvaluation = stopAt;
  objective.dimension = p.variableCount;
  objective.recordLimit = wb.settings.clusterSeeds;
  ClusterMethod method(wb.settings, wb.monitor, random);
  method.evaluator = &objective;
  wb.monitor.stopRequested = 0;
  wb.evaluator.ResetCount();
  Outcome out;
  out.status = method.Run(p.variableCount, p.constraintCount, p.equalityCount, p.accuracy,
                          p.lowerBounds.data(), p.upperBounds.data(), p.currentPoint.data(),
                          p.resultVector.data(), p.constraintMultipliers.data());
  method.Release();
  out.evaluations = wb.evaluator.evaluationCount;
  out.x.assign(p.currentPoint.begin(), p.currentPoint.begin() + p.variableCount);
  wb.monitor.stopRequested = 0;
  out.value = test::ObjectiveAt(wb, out.x);
  out.outerIterations = method.outerIterations;
  out.localSearches = method.localSearches;
  out.finalPoints = method.finalPointCount;
  out.samples = objective.points;
  return out;
}

class ClusterMethodTest : public ::testing::Test {
 protected:
  std::unique_ptr<Workbench> wb = std::make_unique<Workbench>();
};

TEST_F(ClusterMethodTest, NoSeedsReturnsAtOnceWithThePointUnchanged) {
  test::Define(*wb, kCamel);
  wb->settings.clusterSeeds = 0;
  wb->problem.currentPoint[0] = 1.25;
  wb->problem.currentPoint[1] = -0.5;
  const Outcome out = RunCluster(*wb, 7);
  EXPECT_EQ(out.status, ClusterMethod::kNoSeeds);
  EXPECT_EQ(out.evaluations, 0);
  EXPECT_EQ(out.x, (std::vector<double>{1.25, -0.5}));
}

TEST_F(ClusterMethodTest, NoEvaluatorOrSizesOutOfRangeAreRefusedAtOnce) {
  struct Case {
    const char* what;
    bool withEvaluator;
    int n, m, a;
    int status;
  };
  const Case cases[] = {{"no evaluator", false, 2, 0, 0, ClusterMethod::kNoEvaluator},
                        {"negative m", true, 2, -1, 0, ClusterMethod::kBadSizes},
                        {"a above m", true, 2, 0, 1, ClusterMethod::kBadSizes},
                        {"n above 100", true, 101, 0, 0, ClusterMethod::kBadSizes}};
  for (const Case& c : cases) {
    test::Define(*wb, kCamel);
    Problem& p = wb->problem;
    p.currentPoint[0] = 1.25;
    LcgRandomSource random(7);
    NLPObjective objective(*wb);
    ClusterMethod method(wb->settings, wb->monitor, random);
    if (c.withEvaluator) method.evaluator = &objective;
    wb->evaluator.ResetCount();
    EXPECT_EQ(
        method.Run(c.n, c.m, c.a, p.accuracy, p.lowerBounds.data(), p.upperBounds.data(),
                   p.currentPoint.data(), p.resultVector.data(), p.constraintMultipliers.data()),
        c.status)
        << c.what;
    EXPECT_EQ(wb->evaluator.evaluationCount, 0) << c.what;
    EXPECT_EQ(p.currentPoint[0], 1.25) << c.what;
  }
}

TEST_F(ClusterMethodTest, SamplesFollowTheGeneratorPointByPointAndRepeatForTheSameSeed) {
  test::Define(*wb, kBranin);
  wb->settings.clusterSeeds = 5;
  const Outcome first = RunCluster(*wb, 12345);
  ASSERT_EQ(first.samples.size(), 5u);
  LcgRandomSource expected(12345);
  for (const auto& sample : first.samples) {
    for (int j = 0; j < 2; ++j) {
      const double lower = wb->problem.lowerBounds[j], upper = wb->problem.upperBounds[j];
      EXPECT_DOUBLE_EQ(sample[j], lower + (upper - lower) * expected.Next() / 32767.0);
    }
  }
  const Outcome again = RunCluster(*wb, 12345);
  EXPECT_EQ(again.samples, first.samples);
  EXPECT_EQ(again.x, first.x);
  EXPECT_EQ(again.evaluations, first.evaluations);
  const Outcome other = RunCluster(*wb, 54321);
  EXPECT_NE(other.samples, first.samples);
}

TEST_F(ClusterMethodTest, OneSeedIsItsOwnCentreInEveryIteration) {
  test::Define(*wb, kCamel);
  wb->settings.clusterSeeds = 1;
  const Outcome out = RunCluster(*wb, 3);
  EXPECT_GE(out.outerIterations, 1);
  EXPECT_EQ(out.localSearches, out.outerIterations + 1);
  EXPECT_EQ(out.finalPoints, 1);
  test::ExpectInBox(*wb, out.x);
}

TEST_F(ClusterMethodTest, SamplesWithinTheMergeDistanceReduceToOnePoint) {
  // A box 0.004 wide on a gentle slope: every sample lies within 0.01 of every
  // other in coordinates and value together.
  const GlobalProblem tiny{"tiny", {0.5, 0.5}, {0.504, 0.504}, "(x0,x1)=0.1*x0+0.1*x1", {},
                           {},     0.1};
  test::Define(*wb, tiny);
  const Outcome out = RunCluster(*wb, 11);
  EXPECT_EQ(out.localSearches, out.outerIterations + 1);
  EXPECT_EQ(out.finalPoints, 1);
  EXPECT_NEAR(out.value, 0.1, 1e-3);
}

TEST_F(ClusterMethodTest, AtMostTwoIterationsAllowedMakesExactlyOneOuterIteration) {
  test::Define(*wb, kCamel);
  for (int limit : {0, 1, 2}) {
    wb->settings.globalMaxIterations = limit;
    const Outcome out = RunCluster(*wb, 5);
    EXPECT_EQ(out.outerIterations, 1) << limit;
    EXPECT_GT(out.localSearches, out.finalPoints) << limit;  // the short pass and the final pass
  }
}

TEST_F(ClusterMethodTest, AStopWhileSamplingEndsTheRunWithTheBestSampleSoFar) {
  test::Define(*wb, kCamel);
  const Outcome out = RunCluster(*wb, 9, /*stopAt=*/10);
  EXPECT_EQ(out.status, ClusterMethod::kStopped);
  ASSERT_EQ(out.samples.size(), 10u);  // the sample that saw the stop is the last
  EXPECT_EQ(out.evaluations, 10);
  EXPECT_EQ(out.localSearches, 0);
  EXPECT_EQ(out.finalPoints, 0);
  // No constraints: the best sample is the one of least f.
  std::vector<double> best = out.samples.front();
  for (const std::vector<double>& sample : out.samples) {
    if (test::ObjectiveAt(*wb, sample) < test::ObjectiveAt(*wb, best)) best = sample;
  }
  EXPECT_EQ(out.x, best);
}

TEST_F(ClusterMethodTest, AStopInALocalSearchEndsTheRunWhenThatSearchEnds) {
  // 40 samples, then the local searches. A stop at any of their evaluations
  // ends the search that saw it within two more (its inner method's last and
  // its next problem vector); the cluster evaluates that search's end point and
  // ends, with no further search.
  test::Define(*wb, kCamel);
  for (int localMethod : {0, 1}) {  // Lagrange, penalty
    wb->settings.globalLocalMethod = localMethod;
    const Outcome whole = RunCluster(*wb, 9);
    ASSERT_EQ(whole.status, 0);
    for (int after : {1, 2, 5, 20, 60, 150, 400}) {
      const int stopAt = 40 + after;
      ASSERT_LT(stopAt + 3, whole.evaluations);  // the stop comes well before the end
      const Outcome out = RunCluster(*wb, 9, stopAt);
      SCOPED_TRACE(testing::Message() << "local method " << localMethod << ", stop " << stopAt);
      EXPECT_EQ(out.status, ClusterMethod::kStopped);
      EXPECT_EQ(out.samples.size(), 40u);
      EXPECT_LE(out.evaluations, stopAt + 3);
      EXPECT_LT(out.localSearches, whole.localSearches);
      EXPECT_EQ(out.finalPoints, 0);
      test::ExpectInBox(*wb, out.x);
    }
  }
}

TEST_F(ClusterMethodTest, AnInvertedBoxStillSamplesAndReturnsTheBestSampleByPenalisedValue) {
  // Every local search refuses the box without moving, so the result is the
  // sample with the smallest f + p*V; on the disc problem that is not the
  // sample with the smallest f.
  test::Define(*wb, kPlaneOnDisc);
  wb->problem.lowerBounds[1] = 2.0;
  wb->problem.upperBounds[1] = -2.0;
  wb->settings.clusterSeeds = 12;
  const Outcome out = RunCluster(*wb, 21);
  EXPECT_EQ(out.status, PenaltyMethod::kBadBox);
  ASSERT_EQ(out.samples.size(), 12u);
  const double p = wb->settings.clusterPenalty;
  auto penalised = [&](const std::vector<double>& x) {
    const double g = x[0] * x[0] + x[1] * x[1] - 1.0;
    return test::ObjectiveAt(*wb, x) + p * std::max(0.0, g);
  };
  std::size_t byPhi = 0, byF = 0;
  for (std::size_t s = 1; s < out.samples.size(); ++s) {
    if (penalised(out.samples[s]) < penalised(out.samples[byPhi])) byPhi = s;
    if (test::ObjectiveAt(*wb, out.samples[s]) < test::ObjectiveAt(*wb, out.samples[byF])) byF = s;
  }
  ASSERT_NE(byPhi, byF) << "the fixture should tell the two rules apart";
  EXPECT_EQ(out.x, out.samples[byPhi]);
}

// The first outer iteration replayed on the recorded samples: stable order by
// value, merging within 0.01, the mean pair distance halved (t = 1) as the
// critical distance, and a centre wherever no earlier centre lies closer.
// Without constraints phi is the objective. One outer iteration leaves exactly
// those centres for the final pass.
TEST_F(ClusterMethodTest, TheFirstIterationKeepsTheCentresOfHalfTheMeanDistance) {
  test::Define(*wb, kCamel);
  wb->settings.globalMaxIterations = 2;
  const Outcome out = RunCluster(*wb, 8);
  ASSERT_EQ(out.samples.size(), 40u);

  struct Sample {
    std::vector<double> x;
    double phi;
  };
  std::vector<Sample> live;
  for (const auto& x : out.samples) live.push_back({x, test::ObjectiveAt(*wb, x)});
  std::stable_sort(live.begin(), live.end(),
                   [](const Sample& a, const Sample& b) { return a.phi < b.phi; });
  auto distance = [](const Sample& a, const Sample& b) {
    return std::hypot(a.x[0] - b.x[0], a.x[1] - b.x[1], a.phi - b.phi);
  };
  for (std::size_t s = 0; s < live.size(); ++s) {
    for (std::size_t k = s + 1; k < live.size();) {
      if (distance(live[s], live[k]) <= 0.01) {
        live.erase(live.begin() + static_cast<std::ptrdiff_t>(k));
      } else {
        ++k;
      }
    }
  }
  double sum = 0.0;
  for (std::size_t i = 0; i < live.size(); ++i) {
    for (std::size_t k = i + 1; k < live.size(); ++k) sum += distance(live[i], live[k]);
  }
  const double critical = sum / (live.size() * (live.size() - 1) / 2.0) / 2.0;
  std::vector<std::size_t> centres;
  for (std::size_t j = 0; j < live.size(); ++j) {
    bool claimed = false;
    for (std::size_t c : centres) claimed = claimed || distance(live[c], live[j]) < critical;
    if (!claimed) centres.push_back(j);
  }
  ASSERT_GT(centres.size(), 1u);
  ASSERT_LT(centres.size(), live.size());
  EXPECT_EQ(out.finalPoints, static_cast<int>(centres.size()));
  EXPECT_EQ(out.outerIterations, 1);
}

// One seed and one outer iteration, replayed with the local search on its own:
// the sample, a short search from it ("NLP iterations number" and "UCM
// iterations number"), the cluster's evaluation of the point reached, a full
// search from there with the normal limits, and the evaluation of its end. The
// valley is curved enough that the limits decide where each search stops; the
// second row makes the short outer limit the larger one, so that a normal limit
// left at its short value shows in either coordinate.
TEST_F(ClusterMethodTest, OneIterationIsAShortSearchThenAFullSearchFromItsEnd) {
  const GlobalProblem valley{
      "valley", {-2.0, -2.0}, {2.0, 2.0}, "(x0,x1)=sqr(x1-sqr(x0))+0.01*sqr(1-x0)", {}, {}, 0.0};
  constexpr std::uint32_t kSeed = 4;
  struct Limits {
    int shortOuter, shortInner, normalOuter, normalInner;
  };
  const MethodSettings defaults;
  const Limits rows[] = {{defaults.clusterNlpIterations, defaults.clusterUcmIterations,
                          defaults.nlpMaxIterations, defaults.ucmMaxIterations},
                         {6, 5, 0, 250}};
  for (const Limits& limits : rows) {
    for (int local : {1, 0}) {
      SCOPED_TRACE(testing::Message() << "normal outer limit " << limits.normalOuter
                                      << (local == 0 ? ", Lagrange" : ", penalty"));
      test::Define(*wb, valley);
      wb->settings.globalLocalMethod = local;
      wb->settings.clusterSeeds = 1;
      wb->settings.globalMaxIterations = 2;
      wb->settings.clusterNlpIterations = limits.shortOuter;
      wb->settings.clusterUcmIterations = limits.shortInner;
      wb->settings.nlpMaxIterations = limits.normalOuter;
      wb->settings.ucmMaxIterations = limits.normalInner;
      const Outcome out = RunCluster(*wb, kSeed);
      ASSERT_EQ(out.outerIterations, 1);

      const Problem& p = wb->problem;
      LcgRandomSource draw(kSeed);
      std::vector<double> x(2);
      for (int j = 0; j < 2; ++j) {
        x[j] = p.lowerBounds[j] + (p.upperBounds[j] - p.lowerBounds[j]) * draw.Next() / 32767.0;
      }
      LcgRandomSource random(kSeed);
      NLPObjective objective(*wb);
      std::unique_ptr<PenaltyMethod> search;
      if (local == 0) {
        search = std::make_unique<LagrangeMethod>(wb->settings, wb->monitor, random);
      } else {
        search = std::make_unique<PenaltyMethod>(wb->settings, wb->monitor, random);
      }
      search->evaluator = &objective;
      std::vector<double> multipliers(1), vector(1);
      auto replay = [&](int outer, int inner) {
        search->iterationLimit = outer;
        search->unconstrainedIterationLimit = inner;
        wb->evaluator.ResetCount();
        search->Run(2, 0, 0, x.data(), p.lowerBounds.data(), p.upperBounds.data(), p.accuracy,
                    p.accuracy, multipliers.data(), vector.data());
        search->Release();
        return wb->evaluator.evaluationCount;
      };
      const long long shortCount = replay(limits.shortOuter, limits.shortInner);
      const double shortValue = test::ObjectiveAt(*wb, x);
      const long long fullCount = replay(limits.normalOuter, limits.normalInner);
      const double fullValue = test::ObjectiveAt(*wb, x);
      ASSERT_GT(shortValue, 10.0 * fullValue) << "the fixture should tell the two apart";

      EXPECT_EQ(out.evaluations, 1 + shortCount + 1 + fullCount + 1);
      EXPECT_EQ(out.x, x);
    }
  }
}

TEST_F(ClusterMethodTest, SolvesAConstrainedProblem) {
  // The penalty method accepts a point once w*V <= eps, that is V <= 0.1. The
  // multiplier is that of the last local search, near the Kuhn-Tucker value
  // 1/sqrt(2) of the active constraint (grad f + lambda grad g = 0 at x*).
  for (int local : {1, 0}) {
    test::Define(*wb, kPlaneOnDisc);
    wb->settings.globalLocalMethod = local;
    wb->problem.constraintMultipliers[0] = -7.0;
    const Outcome out = RunCluster(*wb, 17);
    EXPECT_NEAR(out.value, kPlaneOnDisc.minimum, 0.02) << local;
    EXPECT_LE(out.x[0] * out.x[0] + out.x[1] * out.x[1] - 1.0, 0.1) << local;
    EXPECT_NEAR(wb->problem.constraintMultipliers[0], 0.7071, 0.1) << local;
  }
}

// The run's status is that of its last local search, read as the covering
// method reads it: a Lagrange search that ended normally counts as 0 only when
// it met its convergence test, and as its iteration limit when it did not.
TEST_F(ClusterMethodTest, ALagrangeSearchIsTrustedOnlyWhenItConverged) {
  // The half plane x0 + x1 <= 1 misses the box [1, 2]^2: no search converges.
  const GlobalProblem apart{"apart", {1.0, 1.0},          {2.0, 2.0}, "(x0,x1)=x0-2*x1",
                            {},      {"(x0,x1)=x0+x1-1"}, 0.0};
  struct Case {
    const GlobalProblem* problem;
    int status;
  } cases[] = {{&apart, PenaltyMethod::kIterationLimit}, {&kPlaneOnDisc, 0}};
  for (const Case& c : cases) {
    test::Define(*wb, *c.problem);
    wb->settings.globalLocalMethod = 0;
    wb->settings.clusterSeeds = 5;
    EXPECT_EQ(RunCluster(*wb, 3).status, c.status) << c.problem->name;
  }
}

// With the default settings and the default accuracy 0.01, each local search
// finds the global minimum for at least 9 of 10 seeds.
TEST_F(ClusterMethodTest, FindsTheGlobalMinimumOfTheTestProblemsWithEitherLocalSearch) {
  constexpr double kFoundTolerance = 0.01;  // the problem accuracy
  for (const GlobalProblem* problem : {&kCamel, &kBranin}) {
    test::ExpectMinimumAtMinimiser(*wb, *problem);
    for (int local : {1, 0}) {
      int found = 0;
      long long evaluations = 0, least = -1, most = 0;
      double worst = -1e300;
      int outer = 0;
      for (std::uint32_t seed = 1; seed <= 10; ++seed) {
        test::Define(*wb, *problem);
        wb->settings = MethodSettings{};
        wb->settings.globalLocalMethod = local;
        ASSERT_EQ(wb->problem.accuracy, 0.01);
        const Outcome out = RunCluster(*wb, seed);
        test::ExpectInBox(*wb, out.x);
        EXPECT_TRUE(out.status == 0 || out.status == PenaltyMethod::kIterationLimit)
            << problem->name << " seed " << seed << " status " << out.status;
        if (out.value - problem->minimum <= kFoundTolerance) ++found;
        worst = std::max(worst, out.value - problem->minimum);
        outer += out.outerIterations;
        evaluations += out.evaluations;
        least = least < 0 ? out.evaluations : std::min(least, out.evaluations);
        most = std::max(most, out.evaluations);
      }
      EXPECT_GE(found, 9) << problem->name << (local == 0 ? ", Lagrange" : ", penalty");
      std::printf(
          "[ cluster  ] %s, %s: %d of 10 seeds, worst f - f* = %.2g, outer iterations %d, "
          "evaluations mean %lld (%lld .. %lld)\n",
          problem->name.c_str(), local == 0 ? "Lagrange" : "penalty", found, worst, outer,
          evaluations / 10, least, most);
    }
  }
}

}  // namespace
}  // namespace karven
