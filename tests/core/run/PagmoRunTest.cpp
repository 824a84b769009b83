// pagmo2's algorithms through the run protocol: each solves a small problem of
// its kind with every evaluation counted, a stop within a generation, a
// refusal, the seed, and the front of a run of several objectives.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "base/MessagePump.h"
#include "bm/Objective.h"
#include "bm/RandomSource.h"
#include "pagmo/PagmoAlgorithms.h"
#include "pagmo/PagmoMethod.h"
#include "run/MethodCatalogue.h"
#include "run/RunCommands.h"
#include "support/CountingLibrary.h"
#include "workbench/Workbench.h"

namespace karven {
namespace {

using test::CountingLibrary;

enum Function { kBowl = 0, kShiftedBowl = 1, kCamel = 2, kSlowCamel = 3 };

// The bowl: 3 at (1, -0.5) in [-5, 5]^2. The shifted bowl under the half
// plane x0 + x1 <= 2: 0.5 at (1.5, 0.5) in [-3, 3]^2. The camel: -1.031628 at
// (0.089842, -0.712656) and its mirror, in [-3, 3] x [-2, 2], from the local
// minimum near (-1.7, 0.8).
struct Case {
  const char* algorithm;
  Function function;
  bool halfPlane;
  int population, generations;
  double value, x0, x1;
  double tolerance;  // on the value; ten times it on the point
};

constexpr double kCamelValue = -1.031628;
const Case kCases[] = {
    {"de", kCamel, false, 20, 150, kCamelValue, 0.089842, -0.712656, 1e-4},
    {"sade", kCamel, false, 20, 150, kCamelValue, 0.089842, -0.712656, 1e-4},
    {"de1220", kCamel, false, 20, 150, kCamelValue, 0.089842, -0.712656, 1e-4},
    {"cmaes", kCamel, false, 20, 150, kCamelValue, 0.089842, -0.712656, 1e-4},
    {"xnes", kCamel, false, 20, 150, kCamelValue, 0.089842, -0.712656, 1e-4},
    {"pso", kCamel, false, 20, 150, kCamelValue, 0.089842, -0.712656, 1e-4},
    {"pso_gen", kCamel, false, 20, 150, kCamelValue, 0.089842, -0.712656, 1e-4},
    {"simulated_annealing", kCamel, false, 1, 40, kCamelValue, 0.089842, -0.712656, 2e-3},
    {"bee_colony", kCamel, false, 20, 150, kCamelValue, 0.089842, -0.712656, 1e-3},
    {"gaco", kShiftedBowl, true, 20, 300, 0.5, 1.5, 0.5, 1e-2},
    {"ihs", kShiftedBowl, true, 20, 3000, 0.5, 1.5, 0.5, 5e-2},
};

class PagmoRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(library.Loaded()) << library.Path();
    wb = std::make_unique<Workbench>();
    wb->New();
    wb->paretoSet.Clear();
  }
  void Load(const Case& c) {
    Problem& p = wb->problem;
    p.variableCount = 2;
    p.accuracy = 1e-4;
    std::string message;
    ASSERT_TRUE(p.objectives[0].AttachLibrary(library.Path(), &message)) << message;
    library.Choose(c.function);
    p.equalityCount = 0;
    p.constraintCount = c.halfPlane ? 1 : 0;
    ASSERT_TRUE(p.inequalities[0].AssignText("(x0,x1)=x0+x1-2"));
    p.inequalities[0].active = 1;
    const bool camel = c.function == kCamel || c.function == kSlowCamel;
    const double box = c.function == kBowl ? 5 : 3;
    p.lowerBounds[0] = -box;
    p.upperBounds[0] = box;
    p.lowerBounds[1] = camel ? -2 : -box;
    p.upperBounds[1] = camel ? 2 : box;
    p.currentPoint[0] = camel ? -1.7 : 0;
    p.currentPoint[1] = camel ? 0.8 : 0;
    ASSERT_TRUE(SelectPagmoAlgorithm(wb->settings, c.algorithm));
    wb->settings.pagmoPopulation = c.population;
    wb->settings.pagmoGenerations = c.generations;
  }
  int Run(RunReport* report, std::uint32_t seed = 7) {
    LcgRandomSource random(seed);
    RunCommands commands(*wb, nullptr, &random);
    return commands.Run(RunMethod::kPagmo, report);
  }

  CountingLibrary library;
  std::unique_ptr<Workbench> wb;
};

TEST(PagmoAlgorithms, FollowTheSettingsChoiceAndTheCatalogue) {
  const MethodSettings::Field* choice = MethodSettings::FindField("pagmoAlgorithm");
  ASSERT_EQ(choice->choices.size(), PagmoAlgorithms().size());
  for (std::size_t i = 0; i < PagmoAlgorithms().size(); ++i) {
    const PagmoAlgorithm& algorithm = PagmoAlgorithms()[i];
    SCOPED_TRACE(algorithm.name);
    EXPECT_EQ(choice->choices[i], algorithm.name);
    const MethodEntry* entry = FindMethod("pagmo:" + std::string(algorithm.name));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->method, RunMethod::kPagmo);
    MethodSettings settings;
    EXPECT_EQ(SelectMethod(*entry, settings), RunMethod::kPagmo);
    EXPECT_EQ(SelectedPagmoAlgorithm(settings), &algorithm);
    const bool several =
        algorithm.name == "nsga2" || algorithm.name == "moead" || algorithm.name == "nspso";
    EXPECT_EQ(TakesSeveralObjectives(algorithm), several);
    EXPECT_TRUE(algorithm.facts.randomised);
    EXPECT_FALSE(algorithm.facts.citation.empty());
  }
}

TEST_F(PagmoRunTest, EveryAlgorithmSolvesAProblemOfItsKindCountingEveryCall) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.algorithm);
    Load(c);
    library.Calls() = 0;
    RunReport report;
    ASSERT_EQ(Run(&report), RunCommands::kRunDone) << report.message;
    EXPECT_EQ(report.MethodName(), std::string("pagmo:") + c.algorithm);
    EXPECT_EQ(report.title, c.algorithm);
    EXPECT_GE(report.status, 0) << report.StatusText() << " " << report.detail;
    EXPECT_EQ(report.StatusText(), FindStatusText(PagmoMethod::StatusTexts(), report.status));
    EXPECT_NEAR(report.value, c.value, c.tolerance) << report.detail;
    const double sign = c.function == kCamel && report.point[0] < 0 ? -1.0 : 1.0;
    EXPECT_NEAR(report.point[0], sign * c.x0, 10 * c.tolerance);
    EXPECT_NEAR(report.point[1], sign * c.x1, 10 * c.tolerance);
    EXPECT_TRUE(report.feasible);
    // Every evaluation calls the objective once, the two final ones included,
    // and a run never evaluates more than its population and generations.
    EXPECT_EQ(report.evaluations, library.Calls());
    EXPECT_GT(report.iterations, 0);
    EXPECT_LE(report.iterations, c.generations);
    // The algorithm's own name and parameters, and the generations.
    EXPECT_NE(report.detail.find(" generations"), std::string::npos) << report.detail;
    char expected[64];
    std::snprintf(expected, sizeof expected, "Function value = %12.6lg", report.value);
    EXPECT_EQ(report.message, expected);
    EXPECT_FALSE(report.stopped);
    EXPECT_EQ(wb->monitor.busy, 0);
  }
}

TEST_F(PagmoRunTest, PagmosOwnCountOfTheFitnessCallsIsTheEvaluatorsCount) {
  for (const char* name : {"de", "cmaes", "pso_gen", "bee_colony", "gaco"}) {
    SCOPED_TRACE(name);
    Case c = kCases[0];
    c.algorithm = name;
    c.generations = 20;
    Load(c);
    library.Calls() = 0;
    MethodSettings& settings = wb->settings;
    LcgRandomSource random(3);
    PagmoMethod method(settings, random);
    struct Vector : Objective {
      Workbench* wb = nullptr;
      long long calls = 0;
      void EvaluateVector(const double* x, double* out) override {
        ++calls;
        out[0] = wb->evaluator.EvaluateSelectedObjective(x);
      }
    } vector;
    vector.wb = wb.get();
    method.evaluator = &vector;
    Problem& p = wb->problem;
    EXPECT_EQ(method.Run(2, 0, 0, p.currentPoint.data(), p.lowerBounds.data(), p.upperBounds.data(),
                         p.accuracy),
              PagmoMethod::kGenerationsDone);
    EXPECT_EQ(method.fitnessCalls, method.evaluations);
    EXPECT_EQ(method.evaluations, vector.calls);
    EXPECT_EQ(vector.calls, library.Calls());
    EXPECT_EQ(method.generations, 20);
  }
}

// Presses the stop button once the run has made `after` evaluations.
struct StopAfter : MessagePump {
  Workbench* workbench = nullptr;
  long long after = 0;
  int PumpMessages() override {
    if (workbench->evaluator.evaluationCount >= after) workbench->monitor.stopRequested = 1;
    return workbench->monitor.stopRequested;
  }
};

TEST_F(PagmoRunTest, AStopWithinAGenerationEndsTheRunAtOnceWithItsBestPoint) {
  for (const char* algorithm : {"de", "cmaes", "pso", "simulated_annealing"}) {
    SCOPED_TRACE(algorithm);
    Case c = kCases[0];
    c.algorithm = algorithm;
    c.function = kSlowCamel;
    c.population = 20;
    c.generations = 1000;
    Load(c);
    StopAfter pump;
    pump.workbench = wb.get();
    // In the middle of the third generation of a population of 20.
    pump.after = 50;
    wb->monitor.SetPump(&pump);
    library.Calls() = 0;
    RunReport report;
    ASSERT_EQ(Run(&report), RunCommands::kRunDone);
    wb->monitor.SetPump(nullptr);
    EXPECT_TRUE(report.stopped);
    EXPECT_EQ(report.status, PagmoMethod::kStopped);
    EXPECT_EQ(report.StatusText(), "stopped by the user");
    // The pump is paced: the stop is seen within some milliseconds of 0.2 ms
    // evaluations, far within one generation of the 1000.
    EXPECT_GE(report.evaluations, 50 + 2);
    EXPECT_LT(report.evaluations, 400);
    EXPECT_EQ(report.evaluations, library.Calls());
    // The end point is the best evaluated, no worse than the start.
    EXPECT_LE(report.value, -0.2);
    EXPECT_EQ(wb->monitor.busy, 0);
  }
}

TEST_F(PagmoRunTest, ABudgetBoundsTheGenerations) {
  Case c = kCases[0];
  Load(c);
  wb->settings.budgetEvaluations = 230;
  library.Calls() = 0;
  RunReport report;
  ASSERT_EQ(Run(&report), RunCommands::kRunDone);
  EXPECT_EQ(report.budget, "evaluations");
  EXPECT_EQ(report.StatusText(), "budget of 230 evaluations reached");
  EXPECT_EQ(report.evaluations, 230 + 2);
  EXPECT_EQ(report.evaluations, library.Calls());
  // 20 for the first population, 20 a generation.
  EXPECT_EQ(report.iterations, 10);
}

TEST_F(PagmoRunTest, RefusalsComeBeforeAnythingIsEvaluatedAndNameWhatCan) {
  struct Refused {
    const char* algorithm;
    bool halfPlane;
    int population;
    const char* message;
  };
  const Refused cases[] = {
      {"de", true, 20,
       "de takes no constraints besides the box; the problem has 1 inequality. Population "
       "methods that take them: gaco, ihs."},
      {"nsga2", false, 20,
       "nsga2 optimises several objectives: it needs a multicriteria problem with at least 2 "
       "objectives; the problem has 1."},
      {"sade", false, 6, "sade needs a population of at least 7; the settings give 6."},
  };
  for (const Refused& r : cases) {
    SCOPED_TRACE(r.algorithm);
    Case c = kCases[0];
    c.algorithm = r.algorithm;
    c.halfPlane = r.halfPlane;
    c.population = r.population;
    Load(c);
    library.Calls() = 0;
    wb->problem.currentValue = 42.0;
    RunReport report;
    EXPECT_EQ(Run(&report), RunCommands::kMethodRefused);
    EXPECT_EQ(report.message, r.message);
    EXPECT_EQ(library.Calls(), 0);
    EXPECT_EQ(wb->problem.currentPoint[0], -1.7);
    EXPECT_EQ(wb->problem.currentValue, 42.0);
    EXPECT_EQ(wb->monitor.busy, 0);
  }
  // nsga2's population is a multiple of 4.
  MethodSettings settings;
  ASSERT_TRUE(SelectPagmoAlgorithm(settings, "nsga2"));
  settings.pagmoPopulation = 10;
  const double lower[] = {0, 0}, upper[] = {1, 1};
  EXPECT_EQ(PagmoMethod::Refusal(settings, 2, 0, 0, 2, lower, upper),
            "nsga2 needs a population of at least 8, a multiple of 4; the settings give 10.");
  const double open[] = {0, INFINITY};
  settings.pagmoPopulation = 12;
  EXPECT_EQ(PagmoMethod::Refusal(settings, 2, 0, 0, 2, lower, open),
            "nsga2 searches the whole box, and the box of variable 1 is not finite.");
}

TEST_F(PagmoRunTest, TheSeedOfTheRunsSourceRepeatsARun) {
  for (const char* algorithm : {"de", "cmaes", "nsga2"}) {
    SCOPED_TRACE(algorithm);
    Case c = kCases[0];
    c.algorithm = algorithm;
    c.generations = 15;
    Load(c);
    if (std::string(algorithm) == "nsga2") {
      wb->problem.problemType = kMultiCriteria;
      wb->problem.objectiveCount = 2;
      ASSERT_TRUE(wb->problem.objectives[1].AssignText("(x0,x1)=sqr(x0-1)+sqr(x1)"));
      wb->problem.objectives[1].active = 1;
    }
    RunReport first, again, other;
    Run(&first, 5);
    wb->problem.currentPoint[0] = -1.7;
    wb->problem.currentPoint[1] = 0.8;
    Run(&again, 5);
    wb->problem.currentPoint[0] = -1.7;
    wb->problem.currentPoint[1] = 0.8;
    Run(&other, 6);
    EXPECT_EQ(first.seed, 5u);
    EXPECT_EQ(first.point, again.point);
    EXPECT_EQ(first.evaluations, again.evaluations);
    EXPECT_EQ(first.frontHypervolume, again.frontHypervolume);
    EXPECT_NE(first.point, other.point);
  }
}

// f0 = x0, f1 = g (1 - (x0 / g)^2), g = 1 + 9 x1, over [0, 1]^2: the front
// is f1 = 1 - f0^2 at x1 = 0, which no weighted sum reaches but at its ends.
class PagmoFrontTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wb = std::make_unique<Workbench>();
    wb->New();
    wb->paretoSet.Clear();
    Problem& p = wb->problem;
    p.problemType = kMultiCriteria;
    p.variableCount = 2;
    p.constraintCount = p.equalityCount = 0;
    p.objectiveCount = 2;
    p.accuracy = 1e-4;
    ASSERT_TRUE(p.objectives[0].AssignText("(x0,x1)=x0"));
    ASSERT_TRUE(p.objectives[1].AssignText("(x0,x1)=(1+9*x1)*(1-sqr(x0/(1+9*x1)))"));
    p.objectives[0].active = p.objectives[1].active = 1;
    for (int i = 0; i < 2; ++i) {
      p.lowerBounds[i] = 0;
      p.upperBounds[i] = 1;
      p.currentPoint[i] = 0.5;
    }
    p.convolutionMultipliers[0] = 1;
    p.convolutionMultipliers[1] = 1;
  }
  std::unique_ptr<Workbench> wb;
};

TEST_F(PagmoFrontTest, EachAlgorithmOfSeveralObjectivesFindsTheWholeNonConvexFront) {
  for (const char* algorithm : {"nsga2", "moead", "nspso"}) {
    SCOPED_TRACE(algorithm);
    SetUp();
    ASSERT_TRUE(SelectPagmoAlgorithm(wb->settings, algorithm));
    wb->settings.pagmoPopulation = 40;
    wb->settings.pagmoGenerations = 250;
    LcgRandomSource random(7);
    RunCommands commands(*wb, nullptr, &random);
    RunReport report;
    ASSERT_EQ(commands.Run(RunMethod::kPagmo, &report), RunCommands::kRunDone) << report.message;
    const ParetoSet& set = wb->paretoSet;
    ASSERT_GE(report.frontSize, 10);
    EXPECT_EQ(report.frontPointsAdded, report.frontSize);
    ASSERT_EQ(set.GetPointCount(), report.frontSize);
    ASSERT_EQ(set.GetObjectiveCount(), 2);
    double low = 1, high = 0;
    for (int p = 0; p < set.GetPointCount(); ++p) {
      const double f0 = set.GetObjective(0, p), f1 = set.GetObjective(1, p);
      // The set holds the point's values as evaluated.
      EXPECT_EQ(f0, set.GetVariable(0, p));
      EXPECT_NEAR(f1, 1 - f0 * f0, 2e-2) << "f0 " << f0;
      low = std::min(low, f0);
      high = std::max(high, f0);
    }
    // The front's middle, not only its two ends.
    EXPECT_LT(low, 0.1);
    EXPECT_GT(high, 0.9);
    EXPECT_EQ(set.FrontPoints(wb->problem).size(), static_cast<std::size_t>(report.frontSize));
    // The true front's hypervolume up to (1.1, 1.1) is 1.21 - 2/3 = 0.5433;
    // the reference is the front's largest values plus a tenth of their range.
    ASSERT_EQ(report.frontReference.size(), 2u);
    EXPECT_NEAR(report.frontReference[0], high + 0.1 * (high - low), 1e-12);
    EXPECT_GT(report.frontHypervolume, 0.5);
    EXPECT_LT(report.frontHypervolume, 0.55);
    // Equal weights: the point where the diagonal from the ideal point meets
    // the front, f0 = f1 = (sqrt(5) - 1) / 2 on the scaled front.
    EXPECT_NEAR(report.point[0], (std::sqrt(5.0) - 1) / 2, 0.05);
    EXPECT_NEAR(report.point[1], 0.0, 0.02);
  }
}

TEST(PagmoMethod, TheNearestFrontPointFollowsTheWeightsDirection) {
  const std::vector<std::vector<double>> front = {{0, 1}, {0.5, 0.75}, {0.8, 0.36}, {1, 0}};
  // Equal weights: the least largest value, 0.75.
  EXPECT_EQ(PagmoMethod::Nearest(front, {1, 1}), 1);
  // A heavier objective moves the point towards its least values.
  EXPECT_EQ(PagmoMethod::Nearest(front, {3, 1}), 0);
  EXPECT_EQ(PagmoMethod::Nearest(front, {1, 3}), 3);
  EXPECT_EQ(PagmoMethod::Nearest(front, {1, 0}), 0);
  // No weight: the objectives weigh alike.
  EXPECT_EQ(PagmoMethod::Nearest(front, {0, 0}), 1);
  EXPECT_EQ(PagmoMethod::Nearest({}, {1, 1}), -1);
}

}  // namespace
}  // namespace karven
