// What a run report tells beyond its value: the seed that repeats the run, the
// violation V at the end point with its verdict, the iterations and whether
// the run ended at its limit; and the ranking of a comparison by that verdict.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include "base/RunTrace.h"
#include "bm/RandomSource.h"
#include "run/MethodCatalogue.h"
#include "run/MethodComparison.h"
#include "run/RunCommands.h"
#include "support/ConstrainedBowl.h"
#include "workbench/Workbench.h"

namespace karven {
namespace {

TEST(RandomSource, TheGeneratorsSequenceForASeedIsAsItWas) {
  // The 32-bit LCG with 15-bit output: seed 1 gives 41, 18467, 6334, ...
  LcgRandomSource random(1);
  std::vector<int> drawn;
  for (int k = 0; k < 5; ++k) drawn.push_back(random.Next());
  EXPECT_EQ(drawn, (std::vector<int>{41, 18467, 6334, 26500, 19169}));
  EXPECT_EQ(random.StartSeed(), 1u);
  random.Seed(99);
  EXPECT_EQ(random.StartSeed(), 99u);
}

TEST(RandomSource, StudySeedsAreSplitMixOfTheBaseAndTheIndex) {
  // SplitMix64 from state 0: its first outputs are 0xE220A8397B1DCDAF and
  // 0x6E789E6AA1B965F4 (the reference sequence), whose upper halves are the
  // seeds of runs 0 and 1 of base 0.
  EXPECT_EQ(StudySeed(0, 0), 0xE220A839u);
  EXPECT_EQ(StudySeed(0, 1), 0x6E789E6Au);
  // Neighbouring bases and indices give unrelated seeds: the first sample of
  // each of 200 runs spreads over the whole range, where seeds N, N + 1, ...
  // put every first draw into a few per cent of it.
  for (const bool mixed : {true, false}) {
    std::set<std::uint32_t> seeds;
    int low = RandomSource::kMax, high = 0;
    for (std::uint32_t k = 0; k < 200; ++k) {
      const std::uint32_t seed = mixed ? StudySeed(1, k) : 1 + k;
      seeds.insert(seed);
      LcgRandomSource random(seed);
      const int first = random.Next();
      low = std::min(low, first);
      high = std::max(high, first);
    }
    EXPECT_EQ(seeds.size(), 200u);
    if (mixed) {
      EXPECT_GT(high - low, RandomSource::kMax * 9 / 10);
    } else {
      EXPECT_LT(high - low, RandomSource::kMax / 20);  // the correlation study seeds avoid
    }
  }
}

TEST(RandomSource, FreshSeedsDifferWithinTheSameSecond) {
  std::set<std::uint32_t> seeds;
  for (int k = 0; k < 1000; ++k) seeds.insert(FreshSeed());
  EXPECT_GE(seeds.size(), 999u);  // a repeat among 1000 of 2^32 is one chance in 8600
  std::set<std::uint32_t> sources;
  for (int k = 0; k < 100; ++k) sources.insert(LcgRandomSource().StartSeed());
  EXPECT_GE(sources.size(), 99u);
}

class RunVerdictTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wb = std::make_unique<Workbench>();
    wb->New();
    MakeConstrainedBowl(wb->problem, 1e-3);
  }
  RunReport Run(RunMethod method, RandomSource* random = nullptr, RunTrace* trace = nullptr) {
    wb->problem.currentPoint[0] = -1;
    wb->problem.currentPoint[1] = 2;
    if (trace != nullptr) wb->monitor.AddObserver(trace);
    RunReport report;
    EXPECT_EQ(RunCommands(*wb, nullptr, random).Run(method, &report), RunCommands::kRunDone);
    if (trace != nullptr) wb->monitor.RemoveObserver(trace);
    return report;
  }
  std::unique_ptr<Workbench> wb;
};

TEST_F(RunVerdictTest, UnseededRunsDrawTheirOwnSeedAndTheSeedRepeatsTheRun) {
  wb->settings.clusterSeeds = 5;
  wb->settings.clusterUcmIterations = 1;
  wb->settings.clusterNlpIterations = 1;
  const RunReport first = Run(RunMethod::kCluster);
  const RunReport second = Run(RunMethod::kCluster);
  EXPECT_NE(first.seed, second.seed);
  EXPECT_NE(first.point, second.point);  // other samples, another end
  for (const RunReport* report : {&first, &second}) {
    LcgRandomSource same(report->seed);
    const RunReport repeat = Run(RunMethod::kCluster, &same);
    EXPECT_EQ(repeat.seed, report->seed);
    EXPECT_EQ(repeat.point, report->point);
    EXPECT_EQ(repeat.value, report->value);
    EXPECT_EQ(repeat.evaluations, report->evaluations);
  }
  // A given source is reported by its seed.
  LcgRandomSource given(1234);
  EXPECT_EQ(Run(RunMethod::kPowell, &given).seed, 1234u);
}

TEST_F(RunVerdictTest, EveryReportJudgesTheEndPointByTheAccuracy) {
  // COBYLA meets g; Powell's method, which sees only the box,
  // ends at (2, 1) with V = 1. Its V is evaluated after the count: the
  // evaluations are those of the trace.
  LcgRandomSource random(3);
  RunTrace trace;
  const RunReport powell = Run(RunMethod::kPowell, &random, &trace);
  EXPECT_NEAR(powell.violation, 1.0, 1e-6);
  EXPECT_FALSE(powell.feasible);
  EXPECT_EQ(powell.evaluations, static_cast<long long>(trace.Size()));
  SelectMethod(*FindMethod("nlopt:LN_COBYLA"), wb->settings);
  const RunReport cobyla = Run(RunMethod::kNlopt);
  EXPECT_LE(cobyla.violation, wb->problem.accuracy);
  EXPECT_EQ(cobyla.violation, std::max(0.0, cobyla.resultVector[0]));  // of the final vector
  EXPECT_TRUE(cobyla.feasible);
  // The verdict follows the accuracy.
  wb->problem.accuracy = 2.0;
  EXPECT_TRUE(Run(RunMethod::kPowell).feasible);
  // Without constraints V is 0.
  wb->problem.constraintCount = 0;
  wb->problem.accuracy = 1e-3;
  const RunReport alone = Run(RunMethod::kDirectSearch);
  EXPECT_EQ(alone.violation, 0.0);
  EXPECT_TRUE(alone.feasible);
}

TEST_F(RunVerdictTest, AConstraintWithoutAValueLeavesNoVerdictOfFeasible) {
  // A failed text gives 0, which would pass for met: it is no verdict.
  for (const char* text : {"(x0,x1)=ln(x0-10)+x1", "(x0,x1)=sqrt(-1-x0*x0)+x1"}) {
    ASSERT_TRUE(wb->problem.inequalities[0].AssignText(text)) << text;
    for (const RunMethod method : {RunMethod::kPowell, RunMethod::kPenalty}) {
      const RunReport report = Run(method);
      EXPECT_TRUE(std::isnan(report.violation)) << text << " " << report.MethodName();
      EXPECT_FALSE(report.feasible) << text << " " << report.MethodName();
    }
  }
}

TEST_F(RunVerdictTest, IterationsAndTheLimitAreReported) {
  struct Case {
    RunMethod method;
    int limit;
    bool reached;
  };
  // Powell's method from (-1, 2) needs several iterations; one is its limit.
  for (const Case& c :
       {Case{RunMethod::kPowell, 1, true}, Case{RunMethod::kPowell, 1000, false},
        Case{RunMethod::kConjugateGradients, 1, true}, Case{RunMethod::kDirectSearch, 1, true},
        Case{RunMethod::kDirectSearch, 1000, false}}) {
    wb->settings.ucmMaxIterations = c.limit;
    const RunReport report = Run(c.method);
    EXPECT_EQ(report.limitReached, c.reached) << report.MethodName() << " " << c.limit;
    EXPECT_GE(report.iterations, 1) << report.MethodName();
    if (c.reached && c.method != RunMethod::kDirectSearch) {
      EXPECT_EQ(report.iterations, c.limit);
    }
  }
  wb->settings.nlpMaxIterations = 1;
  const RunReport penalty = Run(RunMethod::kPenalty);
  EXPECT_TRUE(penalty.limitReached);
  SelectMethod(*FindMethod("nlopt:LN_COBYLA"), wb->settings);
  EXPECT_EQ(Run(RunMethod::kNlopt).iterations, -1);  // NLopt counts none
}

ComparisonRow Row(const char* name, std::vector<std::pair<double, double>> valueAndV,
                  double accuracy) {
  ComparisonRow row;
  row.method = FindMethod(name);
  for (const auto& [value, violation] : valueAndV) {
    ComparisonRun run;
    run.report.value = value;
    run.violation = run.report.violation = violation;
    run.report.feasible = violation <= accuracy;
    row.runs.push_back(run);
  }
  return row;
}

TEST(MethodComparison, RanksFeasibleRowsFirstThenByViolation) {
  constexpr double kAccuracy = 1e-3;
  std::vector<ComparisonRow> rows = {
      Row("powell", {{0.0, 2.0}}, kAccuracy),            // best value, infeasible
      Row("penalty", {{1.5, 0.0}}, kAccuracy),           // feasible
      Row("cg", {{-1.0, std::nan("")}}, kAccuracy),      // V without a value
      Row("lagrange", {{1.2, 5e-4}}, kAccuracy),         // feasible, the least value
      Row("direct", {{3.0, 0.5}}, kAccuracy),            // infeasible, less V than Powell's
      Row("cluster", {{std::nan(""), 0.0}}, kAccuracy),  // feasible without a value
      Row("covering", {{9.0, 0.0}, {0.1, 1.0}, {8.0, 0.0}}, kAccuracy),  // 2 of 3 feasible
  };
  ComparisonRow refused;
  refused.method = FindMethod("nlopt:LN_SBPLX");
  refused.refusal = "takes no constraints";
  rows.insert(rows.begin() + 1, refused);
  // covering: the median V is 0 (feasible), its median value 8.
  EXPECT_TRUE(rows[7].Summarise().feasible);
  EXPECT_EQ(rows[7].Summarise().feasibleRuns, 2);
  EXPECT_EQ(RankRows(rows), (std::vector<int>{4, 2, 7, 6, 5, 0, 3, 1}));
  EXPECT_EQ(RowRanks(rows), (std::vector<int>{6, 0, 2, 7, 1, 5, 4, 3}));
}

TEST_F(RunVerdictTest, AComparisonFlagsBoxOnlyMethodsOnAConstrainedProblem) {
  std::vector<const MethodEntry*> methods;
  ASSERT_TRUE(
      MethodComparison::ParseMethods("powell,nlopt:LN_COBYLA,nlopt:LN_SBPLX", &methods, nullptr));
  MethodComparison::Options options;
  options.seeded = true;
  options.seed = 5;
  std::vector<ComparisonRow> rows = MethodComparison(*wb, nullptr).Run(methods, options);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_TRUE(rows[0].boxOnly);
  EXPECT_FALSE(rows[1].boxOnly);
  EXPECT_FALSE(rows[2].boxOnly);  // refused: it did not run
  EXPECT_EQ(rows[0].runs[0].report.seed, StudySeed(5, 0));
  EXPECT_EQ(rows[0].runs[0].violation, rows[0].runs[0].report.violation);
  EXPECT_TRUE(rows[1].runs[0].report.feasible);
  EXPECT_FALSE(rows[0].runs[0].report.feasible);
  EXPECT_EQ(RankRows(rows), (std::vector<int>{1, 0, 2}));  // Powell's lower value ranks second
  EXPECT_LT(rows[0].runs[0].report.value, rows[1].runs[0].report.value);
  // Without constraints no method is flagged.
  wb->problem.constraintCount = 0;
  rows = MethodComparison(*wb, nullptr).Run(methods, options);
  EXPECT_FALSE(rows[0].boxOnly);
}

}  // namespace
}  // namespace karven
