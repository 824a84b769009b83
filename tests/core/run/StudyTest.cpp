/*
 * Checks that a study, a list of optimisation runs on one workbench, gives the same results
 * however many jobs share it. The early tests take a study's inputs by themselves: weight grids,
 * parts, starting points, Lipschitz constants and the set for the end points. The later ones run
 * whole studies, with RunStudy gathering what Study::Run hands back, and compare the record of one
 * job with that of four, value by value and without tolerance.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bm/RandomSource.h"
#include "multi/ParetoSet.h"
#include "run/MethodComparison.h"
#include "run/Study.h"
#include "support/ConstrainedBowl.h"
#include "workbench/Workbench.h"

namespace karven {
namespace {

// A weight vector is q whole numbers of 0 or more that sum to steps, each divided by steps. The
// first weight falls from 1 to 0 while the later ones vary faster: for q = 3 and steps = 2,
// (2,0,0) gives {1, 0, 0} and (1,1,0) gives {0.5, 0.5, 0}.
TEST(StudyGrid, WeightsAreTheCompositionsOfTheStepsInLexicographicOrder) {
  struct Case {
    int q, steps;
    std::vector<Weights> expected;
  };
  const std::vector<Case> cases = {
      {1, 3, {{1.0}}},
      {2, 2, {{1.0, 0.0}, {0.5, 0.5}, {0.0, 1.0}}},
      {3, 1, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
      {3, 2, {{1, 0, 0}, {0.5, 0.5, 0}, {0.5, 0, 0.5}, {0, 1, 0}, {0, 0.5, 0.5}, {0, 0, 1}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GridWeights(c.q, c.steps), c.expected) << c.q << " " << c.steps;
    EXPECT_EQ(GridSize(c.q, c.steps, 1000), static_cast<long long>(c.expected.size()));
  }
  // GridSize returns -1 once the count passes the limit in its third argument, which lets a caller
  // refuse a grid before building it.
  EXPECT_EQ(GridSize(10, 100, 1000000), -1);  // C(109, 9) is far beyond
  // C(20 + 3 - 1, 3 - 1) = 22 * 21 / 2 = 231.
  EXPECT_EQ(GridSize(3, 20, 1000), 231);
  EXPECT_EQ(WeightsText({0.5, 0.25, 0.25}), "0.5,0.25,0.25");
}

TEST(StudyPart, PartsTakeEveryNthRunAndRefuseMalformedTexts) {
  StudyPart part;
  ASSERT_TRUE(part.Parse("1/3"));
  // The index before the slash counts from 0: part 1 of 3 takes runs 1, 1 + 3 and 1 + 6 out of 0
  // to 7.
  EXPECT_EQ(part.Runs(8), (std::vector<std::size_t>{1, 4, 7}));
  EXPECT_TRUE(part.Runs(1).empty());
  for (const char* bad : {"3/3", "-1/3", "1/0", "1", "/3", "1/", "a/3", "1/3x", ""}) {
    StudyPart kept;
    EXPECT_FALSE(kept.Parse(bad)) << bad;
    EXPECT_EQ(kept.count, 1) << bad;
  }
}

TEST(StudyStarts, StartsLieInTheBoxAndDoNotDependOnTheirNumber) {
  Workbench wb;
  MakeConstrainedBowl(wb.problem, 1e-6);
  wb.problem.lowerBounds[1] = 5;
  wb.problem.upperBounds[1] = 5;  // a side of length 0
  const auto few = DrawStarts(wb.problem, 3, 17);
  const auto many = DrawStarts(wb.problem, 50, 17);
  ASSERT_EQ(few.size(), 3u);
  ASSERT_EQ(many.size(), 50u);
  // The first three of fifty starts equal the three drawn alone, so a study can be made longer
  // without moving its earlier starts.
  for (std::size_t k = 0; k < few.size(); ++k) EXPECT_EQ(few[k], many[k]);
  double least = 3, largest = -3;
  for (const auto& x : many) {
    ASSERT_EQ(x.size(), 2u);
    // The lower bound may be drawn, the upper may not; the second side has length 0 and must give
    // exactly 5.
    EXPECT_GE(x[0], -3);
    EXPECT_LT(x[0], 3);
    EXPECT_EQ(x[1], 5);
    least = std::min(least, x[0]);
    largest = std::max(largest, x[0]);
  }
  EXPECT_LT(least, -2);  // spread over the side, not bunched
  EXPECT_GT(largest, 2);
  EXPECT_NE(DrawStarts(wb.problem, 1, 18)[0], few[0]);
}

TEST(StudyLipschitz, EntriesOutsideTheProblemAndNegativeConstantsAreRefused) {
  Workbench wb;
  MakeConstrainedBowl(wb.problem, 1e-6);
  LipschitzRequest request;
  request.given = {{1, 4.0}};
  EXPECT_EQ(request.Check(wb.problem), "");
  request.Apply(wb.problem);
  EXPECT_EQ(wb.problem.functionConstants[1], 4.0);
  request.given = {{2, 1.0}};
  EXPECT_EQ(request.Check(wb.problem), "2: the problem has constants 0 ... 1");
  request.given = {{0, -1.0}};
  EXPECT_EQ(request.Check(wb.problem), "0: a Lipschitz constant is 0 or more");
}

TEST(StudySet, ASetIsPreparedForItsRunsOrRefused) {
  Workbench wb;
  MakeConstrainedBowl(wb.problem, 1e-6);
  ParetoSet set;
  EXPECT_EQ(PrepareSetForRuns(set, wb.problem, 1000), "");
  EXPECT_EQ(set.GetVariableCount(), 2);
  const double x[2] = {0, 0};
  ASSERT_TRUE(set.AppendPoint(x, 2));
  // 1 point held plus 1000 runs is 1001, one over the capacity; the empty set accepted the same
  // 1000 above.
  EXPECT_EQ(PrepareSetForRuns(set, wb.problem, 1000),
            "the set holds 1 of at most 1000 points, no room for 1000 more");
  // One more point would still fit, so only the variable count can cause the refusal below.
  wb.problem.variableCount = 3;
  EXPECT_EQ(PrepareSetForRuns(set, wb.problem, 1),
            "the set's points have 2 variables, the problem has 3");
}

// A multicriteria bowl: the convolution of two objectives in the plane.
void MakeTwoBowls(Problem& p) {
  MakeConstrainedBowl(p, 1e-6);
  p.problemType = kMultiCriteria;
  p.objectiveCount = 2;
  // ASSERT_TRUE returns from the function on failure, which needs a void return type; it ends only
  // this helper, and the calling test goes on.
  ASSERT_TRUE(p.objectives[1].AssignText("(x0,x1)=sqr(x0+1)+sqr(x1)"));
  p.objectives[0].active = 1;
  p.objectives[1].active = 1;
}

struct Delivered {
  std::vector<std::size_t> order;
  std::vector<RunReport> reports;
};

Delivered RunStudy(Workbench& wb, const std::vector<StudyRun>& runs, int jobs) {
  Study::Options options;
  options.jobs = jobs;
  Delivered delivered;
  // The callback appends to both vectors without a lock, so it depends on Study::Run handing
  // results over one at a time.
  Study::Run(wb, runs, options, [&](std::size_t i, StudyResult& result) {
    delivered.order.push_back(i);
    delivered.reports.push_back(result.report);
    return true;
  });
  return delivered;
}

TEST(StudyRuns, FourJobsGiveTheResultsOfOneInRunOrder) {
  for (const char* method : {"cluster", "powell", "nlopt:LN_COBYLA"}) {
    SCOPED_TRACE(method);
    std::vector<StudyRun> runs;
    for (int i = 0; i < 12; ++i) {
      StudyRun& run = runs.emplace_back();
      run.method = FindMethod(method);
      run.weights = {i / 11.0, 1 - i / 11.0};
      run.start = {-1.0 + 0.1 * i, 2.0};
      // The seed comes from the study's seed 7 and the run's index alone, so it does not matter
      // which job takes the run.
      run.seed = StudySeed(7, static_cast<std::uint64_t>(i));
    }
    Workbench one, four;
    MakeTwoBowls(one.problem);
    MakeTwoBowls(four.problem);
    const Delivered a = RunStudy(one, runs, 1);
    const Delivered b = RunStudy(four, runs, 4);
    ASSERT_EQ(a.order, b.order);
    ASSERT_EQ(a.reports.size(), runs.size());
    for (std::size_t i = 0; i < runs.size(); ++i) {
      EXPECT_EQ(a.order[i], i);
      EXPECT_EQ(a.reports[i].point, b.reports[i].point) << i;
      EXPECT_EQ(a.reports[i].evaluations, b.reports[i].evaluations) << i;
      EXPECT_EQ(a.reports[i].status, b.reports[i].status) << i;
      EXPECT_EQ(a.reports[i].seed, runs[i].seed);
    }
    // The end points in the study's set, in run order; the workbench as it was.
    ASSERT_EQ(four.paretoSet.GetPointCount(), one.paretoSet.GetPointCount());
    for (int p = 0; p < four.paretoSet.GetPointCount(); ++p)
      EXPECT_EQ(four.paretoSet.GetVariable(0, p), one.paretoSet.GetVariable(0, p));
    // The last run starts at x0 = -1 + 1.1 = 0.1, so a start left behind by it would show here.
    EXPECT_EQ(four.problem.currentPoint[0], -1);
    EXPECT_EQ(four.problem.convolutionMultipliers[0], one.problem.convolutionMultipliers[0]);
  }
}

TEST(StudyRuns, AStopEndsEveryJobAndKeepsEveryRunThatEnded) {
  Workbench wb;
  MakeTwoBowls(wb.problem);
  std::vector<StudyRun> runs(40);
  for (std::size_t i = 0; i < runs.size(); ++i) {
    runs[i].method = FindMethod("cluster");
    runs[i].weights = {0.5, 0.5};
    runs[i].start = {0.0, 0.0};
    runs[i].seed = static_cast<std::uint32_t>(i);
  }
  Study::Options options;
  options.jobs = 4;
  // Each run takes a few milliseconds more; the stop comes once the sixth has
  // begun, while the others are under way or waiting.
  std::atomic<int> begun = 0;
  // The hook may run in several jobs at once, hence the atomic counter.
  options.beforeRun = [&](std::size_t, Workbench&, StudyResult&) {
    ++begun;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  };
  // False until the sixth run has begun, so six results are the least possible; runs begun in
  // other jobs before they see the stop raise the count.
  options.stopRequested = [&] { return begun >= 6; };
  std::vector<std::size_t> order;
  const std::size_t count = Study::Run(wb, runs, options, [&](std::size_t i, StudyResult&) {
    order.push_back(i);
    return true;
  });
  EXPECT_EQ(count, order.size());
  EXPECT_GE(count, 6u);  // every run begun ended and was handed back
  EXPECT_EQ(count, static_cast<std::size_t>(begun.load()));
  // Forty runs of at least 5 ms on four jobs take 50 ms or more, so the stop comes well before the
  // list is used up.
  EXPECT_LT(count, runs.size());
  // The runs kept are the first ones of the list, with no gap between them.
  for (std::size_t i = 0; i < order.size(); ++i) EXPECT_EQ(order[i], i);
}

TEST(StudyRuns, ACallbackOrALibraryKeepsTheRunsOnOneJob) {
  Workbench wb;
  MakeTwoBowls(wb.problem);
  EXPECT_EQ(Study::ParallelRefusal(wb, false), "");
  struct First : SlotCallback {
    double Evaluate(const double* x, int, bool*) override { return x[0]; }
  };
  wb.problem.objectives[1].AssignCallback(std::make_shared<First>());
  EXPECT_EQ(Study::ParallelRefusal(wb, true),
            "the function of objective slot 1 is a callback, which the jobs cannot copy");
  // Such a study runs on the workbench itself, all the same.
  std::vector<StudyRun> runs(3);
  for (StudyRun& run : runs) {
    run.method = FindMethod("powell");
    run.start = {0.0, 0.0};
    run.weights = {0.5, 0.5};
  }
  EXPECT_EQ(RunStudy(wb, runs, 4).order, (std::vector<std::size_t>{0, 1, 2}));
}

TEST(StudyRuns, AComparisonOnFourJobsGivesTheRowsOfOne) {
  std::vector<const MethodEntry*> methods;
  std::string error;
  ASSERT_TRUE(MethodComparison::ParseMethods(
      "powell,cluster,direct,nlopt:GN_CRS2_LM,nlopt:LN_COBYLA", &methods, &error));
  std::vector<std::vector<ComparisonRow>> results;
  for (const int jobs : {1, 4}) {
    Workbench wb;
    MakeConstrainedBowl(wb.problem, 1e-6);
    wb.settings.nloptMaxEvaluations = 300;
    MethodComparison::Options options;
    options.seeds = 3;
    options.seeded = true;
    options.seed = 5;
    options.jobs = jobs;
    results.push_back(MethodComparison(wb, nullptr).Run(methods, options));
  }
  ASSERT_EQ(results[0].size(), methods.size());
  ASSERT_EQ(results[1].size(), methods.size());
  for (std::size_t r = 0; r < methods.size(); ++r) {
    const ComparisonRow &a = results[0][r], &b = results[1][r];
    EXPECT_EQ(a.method, b.method);
    EXPECT_EQ(a.randomised, b.randomised);
    ASSERT_EQ(a.runs.size(), b.runs.size()) << a.method->name;
    for (std::size_t k = 0; k < a.runs.size(); ++k) {
      EXPECT_EQ(a.runs[k].report.point, b.runs[k].report.point) << a.method->name;
      EXPECT_EQ(a.runs[k].report.evaluations, b.runs[k].report.evaluations);
      EXPECT_EQ(a.runs[k].seed, b.runs[k].seed);
    }
  }
  // Some methods draw random numbers and run once per seed, others once.
  const auto runsOf = [&](std::size_t count) {
    return std::count_if(results[0].begin(), results[0].end(),
                         [&](const ComparisonRow& row) { return row.runs.size() == count; });
  };
  // Three seeds are asked for, so a randomised method has 3 runs and another has 1. Both kinds
  // must occur, or the comparison above would leave one untested.
  EXPECT_GT(runsOf(3), 0);
  EXPECT_GT(runsOf(1), 0);
}

}  // namespace
}  // namespace karven
