#include <gtest/gtest.h>
#include <nlopt.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "bm/RandomSource.h"
#include "nlopt/NloptAlgorithms.h"
#include "nlopt/NloptMethod.h"
#include "nlp/NlpTestProblems.h"
#include "objectives/NLPObjective.h"
#include "workbench/Workbench.h"

namespace karven {
namespace {

// The problem vector of the workbench, every point recorded; presses the stop
// button just before its stopAt-th evaluation.
struct RecordingObjective : NLPObjective {
  using NLPObjective::NLPObjective;
  void EvaluateVector(const double* x, double* out) override {
    // The base class counts the evaluation, so the count is still one behind here. The stop is set
    // before the call but the evaluation is carried out and recorded, which makes it the last
    // entry. The default of -1 never matches, because the sum is at least 1.
    if (evaluationCount + 1 == stopAt) workbench_.monitor.stopRequested = 1;
    NLPObjective::EvaluateVector(x, out);
    // The coordinates are copied, since x is only a pointer into the caller's array. points and
    // values grow together, so index k names the same evaluation in both.
    points.emplace_back(x, x + workbench_.problem.variableCount);
    values.push_back(out[objectiveIndex]);
  }
  int stopAt = -1;
  std::vector<std::vector<double>> points;
  std::vector<double> values;
};

// Sphere around (0.5, -0.25) in [-2, 2]^2, unconstrained, from (1.5, 1.5).
test::ConstrainedProblem Bowl() {
  // The minimum is 0 and lies inside the box, so no bound is active there. The start has the value
  // 1 + 1.75 * 1.75 = 4.0625.
  return {"bowl",   2,      {},         {},  "(x0,x1)=sqr(x0-0.5)+sqr(x1+0.25)",
          {-2, -2}, {2, 2}, {1.5, 1.5}, 0.0, {0.5, -0.25}};
}

// min x0 with 2 - x0 <= 0 on [-1, 0.5] from 0: no feasible point; the least
// violation is at 0.5.
test::ConstrainedProblem NoFeasiblePoint() {
  return {"no feasible point", 1, {}, {"(x0)=2-x0"}, "(x0)=x0", {-1}, {0.5}, {0}, 0.0, {0.5}};
}

class NloptMethodTest : public ::testing::Test {
 protected:
  void Load(const test::ConstrainedProblem& p) {
    wb = std::make_unique<Workbench>();
    test::Load(*wb, p);
    wb->problem.accuracy = 1e-6;
    // The counts below are those of difference gradients (exact ones pass by
    // EvaluateVectorGradient, counted by the run protocol's tests).
    wb->settings.gradients = 0;
  }
  // One run of the named algorithm; the objective records it.
  int Run(const char* name, RandomSource& random, int stopAt = -1) {
    EXPECT_TRUE(SelectNloptAlgorithm(wb->settings, name)) << name;
    Problem& p = wb->problem;
    objective = std::make_unique<RecordingObjective>(*wb);
    objective->objectiveIndex = p.constraintCount;
    objective->stopAt = stopAt;
    wb->monitor.stopRequested = 0;
    method = std::make_unique<NloptMethod>(wb->settings, random);
    method->evaluator = objective.get();
    method->monitor = monitor;
    const int status =
        method->Run(p.variableCount, p.constraintCount, p.equalityCount, p.currentPoint.data(),
                    p.lowerBounds.data(), p.upperBounds.data(), p.accuracy);
    method->Release();
    return status;
  }
  int Run(const char* name, int stopAt = -1) {
    LcgRandomSource random(11);
    return Run(name, random, stopAt);
  }

  std::unique_ptr<Workbench> wb;
  std::unique_ptr<RecordingObjective> objective;
  std::unique_ptr<NloptMethod> method;
  RunMonitor* monitor = nullptr;  // given to the method when set
};

TEST(NloptAlgorithms, FollowTheSettingsChoicesAndNameNloptsOwnAlgorithms) {
  const MethodSettings::Field* choice = MethodSettings::FindField("nloptAlgorithm");
  // The setting stores an index, so the choices and the table must have the same length and order.
  // An entry added to one list alone would make a stored number select another algorithm.
  ASSERT_EQ(choice->choices.size(), NloptAlgorithms().size());
  for (std::size_t i = 0; i < NloptAlgorithms().size(); ++i) {
    const NloptAlgorithm& algorithm = NloptAlgorithms()[i];
    SCOPED_TRACE(algorithm.name);
    EXPECT_EQ(choice->choices[i], algorithm.name);
    EXPECT_EQ(nlopt_algorithm_from_string(std::string(algorithm.name).c_str()), algorithm.code);
    // The kind follows NLopt's prefix: GN global, LD gradients, LN local.
    const std::string prefix(algorithm.name.substr(0, 2));
    EXPECT_EQ(algorithm.facts.kind, prefix == "GN"   ? MethodKind::kGlobal
                                    : prefix == "LD" ? MethodKind::kGradient
                                                     : MethodKind::kLocal);
    EXPECT_FALSE(algorithm.facts.description.empty());
    EXPECT_FALSE(algorithm.facts.citation.empty());
    // An algorithm that takes equalities must take inequalities too; the condition fails only for
    // equalities alone.
    EXPECT_TRUE(!algorithm.facts.equalities || algorithm.facts.inequalities);
  }
  // The local choices are the algorithms that run by themselves on the box.
  const MethodSettings::Field* local = MethodSettings::FindField("nloptLocalAlgorithm");
  for (std::string_view name : local->choices) {
    const NloptAlgorithm* algorithm = FindNloptAlgorithm(name);
    ASSERT_NE(algorithm, nullptr) << name;
    // A local algorithm works inside another one, so it may be neither a global search nor one
    // that needs a local algorithm itself.
    EXPECT_NE(algorithm->facts.kind, MethodKind::kGlobal) << name;
    EXPECT_FALSE(algorithm->runsLocal) << name;
  }
  MethodSettings defaults;
  EXPECT_EQ(SelectedNloptAlgorithm(defaults)->name, "LN_COBYLA");
  EXPECT_EQ(SelectedNloptLocalAlgorithm(defaults)->name, "LN_BOBYQA");
  // An unknown name is refused and the index stays at 0, the default.
  EXPECT_FALSE(SelectNloptAlgorithm(defaults, "LN_NOSUCH"));
  EXPECT_EQ(defaults.nloptAlgorithm, 0);
}

TEST(NloptTolerances, ZeroTiesToTheAccuracyANegativeValueTurnsTheTestOff) {
  MethodSettings settings;
  // With default settings the tolerances come from the accuracy: 1e-3 is taken over for x and the
  // constraints, while the relative tolerance for f becomes the stricter 1e-6.
  NloptMethod::Tolerances t = NloptMethod::TolerancesFor(settings, 1e-3);
  EXPECT_EQ(t.xRelative, 1e-3);
  EXPECT_EQ(t.xAbsolute, 1e-3);
  EXPECT_DOUBLE_EQ(t.fRelative, 1e-6);
  EXPECT_EQ(t.constraint, 1e-3);
  settings.nloptXTolRel = 1e-8;
  settings.nloptXTolAbs = -1;
  settings.nloptFTolRel = 0.5;
  settings.nloptConstraintTol = -2;
  t = NloptMethod::TolerancesFor(settings, 1e-3);
  EXPECT_EQ(t.xRelative, 1e-8);
  EXPECT_EQ(t.xAbsolute, 0.0);
  EXPECT_EQ(t.fRelative, 0.5);
  EXPECT_EQ(t.constraint, 0.0);
  // An accuracy that is no positive number ties nothing.
  t = NloptMethod::TolerancesFor(MethodSettings{}, std::nan(""));
  EXPECT_EQ(t.xRelative, 0.0);
  EXPECT_EQ(t.fRelative, 0.0);
}

TEST(NloptRefusal, NamesWhatTheAlgorithmCannotTake) {
  struct Case {
    const char* algorithm;
    const char* local;
    int n, m, a;
    double lower1, upper1;
    const char* refusal;  // "" for accepted
  };
  const double inf = HUGE_VAL;
  const Case cases[] = {
      {"LN_COBYLA", "", 2, 3, 1, -1, 1, ""},
      {"LN_SBPLX", "", 2, 1, 0, -1, 1,
       "LN_SBPLX takes no constraints besides the box; the problem has 1 inequality. "
       "Algorithms that take them: LN_COBYLA, LD_SLSQP, LD_MMA, LN_AUGLAG, LD_AUGLAG, "
       "GN_ISRES."},
      {"LD_MMA", "", 2, 3, 2, -1, 1,
       "LD_MMA takes no equality constraints; the problem has 2 equalities and 1 inequality. "
       "Algorithms that take them: LN_COBYLA, LD_SLSQP, LN_AUGLAG, LD_AUGLAG, GN_ISRES."},
      {"GN_MLSL_LDS", "LN_COBYLA", 2, 1, 1, -1, 1,
       "GN_MLSL_LDS takes no constraints besides the box; the problem has 1 equality. "
       "Algorithms that take them: LN_COBYLA, LD_SLSQP, LN_AUGLAG, LD_AUGLAG, GN_ISRES."},
      {"LN_BOBYQA", "", 2, 0, 0, 1, -1,
       "The box of variable 1 is empty: its upper bound is below its lower bound."},
      {"GN_DIRECT_L", "", 2, 0, 0, -1, inf,
       "GN_DIRECT_L searches the whole box, and the box of variable 1 is not finite."},
      {"LN_BOBYQA", "", 2, 0, 0, -1, inf, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.algorithm) + " " + c.refusal);
    MethodSettings settings;
    ASSERT_TRUE(SelectNloptAlgorithm(settings, c.algorithm));
    if (*c.local) {
      ASSERT_EQ(settings.SetFromText("nloptLocalAlgorithm", c.local, nullptr), 0);
    }
    const double lower[] = {-1, c.lower1}, upper[] = {1, c.upper1};
    EXPECT_EQ(NloptMethod::Refusal(settings, c.n, c.m, c.a, lower, upper), c.refusal);
  }
  MethodSettings settings;
  settings.nloptAlgorithm = 99;
  const double box[] = {0, 0};
  EXPECT_EQ(NloptMethod::Refusal(settings, 1, 0, 0, box, box),
            "The algorithm setting holds none of NLopt's algorithms.");
}

TEST_F(NloptMethodTest, ARefusedRunEvaluatesNothingAndLeavesThePoint) {
  Load(test::CircleAndLine());
  // The problem has constraints and LN_SBPLX handles only the box, so the run has to be turned
  // down before the first evaluation. The start (2, 2) must still be there afterwards.
  EXPECT_EQ(Run("LN_SBPLX"), NloptMethod::kInvalidArguments);
  EXPECT_EQ(objective->evaluationCount, 0);
  EXPECT_EQ(method->evaluations, 0);
  EXPECT_EQ(wb->problem.currentPoint[0], 2.0);
  EXPECT_EQ(wb->problem.currentPoint[1], 2.0);
  EXPECT_NE(method->detail.find("LN_SBPLX takes no constraints"), std::string::npos);
}

// Every evaluation is one of the problem vector, made at a point in the box
// and counted; NLopt's calls at one point share one evaluation, and only the
// gradients add evaluations of their own, at most 2n each.
TEST_F(NloptMethodTest, EveryAlgorithmEvaluatesInTheBoxOncePerPointAndCountsAll) {
  for (const NloptAlgorithm& algorithm : NloptAlgorithms()) {
    SCOPED_TRACE(algorithm.name);
    // Each algorithm gets the hardest problem it accepts: with constraints if it takes
    // inequalities, the plain bowl otherwise.
    Load(algorithm.facts.inequalities ? test::CircleAndLine() : Bowl());
    // For an algorithm that takes inequalities but no equalities, the line is removed. The
    // constraint count covers both kinds, so it drops to 1, and this has to happen before Run
    // derives the position of the objective from it.
    if (algorithm.facts.inequalities && !algorithm.facts.equalities) {
      wb->problem.equalityCount = 0;  // the circle alone
      wb->problem.constraintCount = 1;
      wb->problem.inequalities[0].active = 1;
      wb->problem.equalities[0].active = 0;
    }
    wb->settings.nloptMaxEvaluations = 400;
    const int status = Run(std::string(algorithm.name).c_str());
    // NLopt uses positive codes for success, and a reached evaluation limit is one of them, so an
    // algorithm need not converge within the 400 evaluations.
    EXPECT_GT(status, 0) << method->detail;
    EXPECT_EQ(method->evaluations, objective->evaluationCount);
    EXPECT_EQ(method->evaluations, static_cast<long long>(objective->points.size()));
    const Problem& p = wb->problem;
    // The bounds are checked without tolerance. The evaluations for gradients are recorded as
    // well, so their difference steps must stay inside the box too.
    for (const auto& point : objective->points)
      for (int i = 0; i < p.variableCount; ++i) {
        ASSERT_GE(point[i], p.lowerBounds[i]);
        ASSERT_LE(point[i], p.upperBounds[i]);
      }
    // LD_AUGLAG asks for gradients only when its local algorithm does (here
    // LN_BOBYQA).
    if (algorithm.facts.kind == MethodKind::kGradient && !algorithm.runsLocal) {
      EXPECT_GT(method->gradientEvaluations, 0);
      // With two variables this allows at most four extra evaluations for each call by NLopt, as
      // many as a difference with two points per variable needs.
      EXPECT_LE(method->gradientEvaluations, 2 * p.variableCount * method->nloptCalls);
    } else {
      EXPECT_EQ(method->gradientEvaluations, 0);
    }
    // Without constraints NLopt asks only for the objective, so evaluations other than those for
    // gradients cannot outnumber its calls. They can be fewer when a point is asked for again.
    if (!algorithm.facts.inequalities) {
      EXPECT_LE(method->evaluations - method->gradientEvaluations, method->nloptCalls);
    }
  }
}

TEST_F(NloptMethodTest, AStopEndsTheRunAtTheStoppingEvaluationWithTheBestPoint) {
  for (const NloptAlgorithm& algorithm : NloptAlgorithms()) {
    SCOPED_TRACE(algorithm.name);
    Load(Bowl());
    const int stopAt = 9;
    EXPECT_EQ(Run(std::string(algorithm.name).c_str(), stopAt), NloptMethod::kForcedStop);
    // The count must match exactly: nothing may be evaluated once the stop has been noticed, not
    // even the rest of a gradient.
    ASSERT_EQ(objective->evaluationCount, stopAt);
    EXPECT_EQ(method->status, 1);
    EXPECT_EQ(method->detail, "the stop was requested");
    // The end point is the best one evaluated before the stop.
    std::size_t best = 0;
    // The condition k + 1 < size leaves out the last entry, the evaluation during which the stop
    // was set, so indices 0 to 7 compete. The strict comparison keeps the earliest of equal
    // values, and the run must choose the same one.
    for (std::size_t k = 1; k + 1 < objective->values.size(); ++k)
      if (objective->values[k] < objective->values[best]) best = k;
    EXPECT_EQ(wb->problem.currentPoint[0], objective->points[best][0]);
    EXPECT_EQ(wb->problem.currentPoint[1], objective->points[best][1]);
  }
}

TEST_F(NloptMethodTest, AFunctionWithoutValueStopsTheRunAtOnce) {
  Load(Bowl());
  wb->problem.objectives[0].Empty();
  EXPECT_EQ(Run("LN_BOBYQA"), NloptMethod::kForcedStop);
  EXPECT_EQ(objective->evaluationCount, 1);
  // A missing value ends the run with the same result code as a requested stop; the status, 2 here
  // and 1 there, and the detail text tell the two apart.
  EXPECT_EQ(method->status, 2);
  EXPECT_EQ(method->detail, "a function gave no value");
  // Nothing evaluated gave a value: the (clamped) start stays.
  EXPECT_EQ(wb->problem.currentPoint[0], 1.5);
}

TEST_F(NloptMethodTest, TheStartIsBroughtIntoTheBox) {
  Load(Bowl());
  wb->problem.currentPoint[0] = 7.0;
  wb->problem.currentPoint[1] = std::nan("");
  Run("LN_COBYLA");
  ASSERT_FALSE(objective->points.empty());
  // The first point evaluated is the start itself. 7 is cut to the upper bound 2, and NaN becomes
  // 0. NaN needs its own treatment, because comparisons with a bound are false for it and plain
  // clamping could let it through.
  EXPECT_EQ(objective->points[0], (std::vector<double>{2.0, 0.0}));
  EXPECT_NEAR(wb->problem.currentPoint[0], 0.5, 1e-4);
}

// Watching the stop flag changes nothing in a run that is not stopped: the
// same points, status, counts and end point as a run without a monitor.
TEST_F(NloptMethodTest, WatchingForAStopChangesNothingInARunThatIsNotStopped) {
  for (const NloptAlgorithm& algorithm : NloptAlgorithms()) {
    SCOPED_TRACE(algorithm.name);
    std::vector<std::vector<double>> points[2];
    std::array<double, 100> ends[2];
    int statuses[2] = {0, 0};
    long long calls[2] = {0, 0};
    for (int watched = 0; watched < 2; ++watched) {
      Load(algorithm.facts.inequalities ? NoFeasiblePoint() : Bowl());
      wb->settings.nloptMaxEvaluations = 400;
      monitor = watched != 0 ? &wb->monitor : nullptr;
      statuses[watched] = Run(std::string(algorithm.name).c_str());
      points[watched] = objective->points;
      ends[watched] = wb->problem.currentPoint;
      calls[watched] = method->nloptCalls;
    }
    EXPECT_EQ(statuses[0], statuses[1]);
    EXPECT_EQ(points[0], points[1]);
    EXPECT_EQ(calls[0], calls[1]);
    EXPECT_EQ(ends[0], ends[1]);
  }
}

// A deterministic algorithm evaluates the same points whatever the seed; a
// randomised one takes its seed from the run's source, so the same source
// repeats it and another one changes it.
TEST_F(NloptMethodTest, OnlyRandomisedAlgorithmsDrawTheirSeedFromTheRunsSource) {
  for (const NloptAlgorithm& algorithm : NloptAlgorithms()) {
    SCOPED_TRACE(algorithm.name);
    const std::string name(algorithm.name);
    std::vector<std::vector<std::vector<double>>> runs;
    // Runs 0 and 1 share a seed and must agree; run 2 uses another one. All three start from a
    // freshly loaded problem, so the seed is what sets them apart.
    for (std::uint32_t seed : {5u, 5u, 6u}) {
      Load(Bowl());
      wb->settings.nloptMaxEvaluations = 200;
      nlopt_srand(seed * 1000 + 17);  // a global state the run must not depend on
      LcgRandomSource random(seed);
      Run(name.c_str(), random);
      EXPECT_EQ(method->seeded, algorithm.facts.randomised);
      // The whole sequence of points is kept, because runs that end at the same minimum could
      // still have taken different paths.
      runs.push_back(objective->points);
    }
    EXPECT_EQ(runs[0], runs[1]);
    // For a deterministic algorithm the third run differs both in its source and in NLopt's global
    // seed, and the points must still be identical.
    if (algorithm.facts.randomised)
      EXPECT_NE(runs[0], runs[2]);
    else
      EXPECT_EQ(runs[0], runs[2]);
  }
}

}  // namespace
}  // namespace karven
