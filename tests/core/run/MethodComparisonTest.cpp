/*
 * Checks the path from a text list of method names to a table of results. Names resolve to
 * pointers into the method catalogue, a comparison turns the resolved list into rows that hold
 * either runs or the reason for a refusal, and a row condenses its runs into medians and a range.
 * The fixture runs such comparisons on a small constrained problem whose minimum is known. Its
 * workbench is shared by the comparisons within one test, so several checks depend on a comparison
 * putting back the point, value, settings and Pareto set it found.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "base/RunTrace.h"
#include "bm/RandomSource.h"
#include "nlopt/NloptAlgorithms.h"
#include "pagmo/PagmoAlgorithms.h"
#include "run/MethodCatalogue.h"
#include "run/MethodComparison.h"
#include "run/RunCommands.h"
#include "support/ConstrainedBowl.h"
#include "workbench/Workbench.h"

namespace karven {
namespace {

TEST(MethodCatalogue, TheSevenThenNloptsAlgorithmsByTheirCommandLineNames) {
  const auto catalogue = MethodCatalogue();
  ASSERT_EQ(catalogue.size(),
            kRunMethodCount + NloptAlgorithms().size() + PagmoAlgorithms().size());
  for (int k = 0; k < kRunMethodCount; ++k) {
    EXPECT_EQ(catalogue[k].method, static_cast<RunMethod>(k));
    EXPECT_EQ(catalogue[k].name, RunMethodName(static_cast<RunMethod>(k)));
    EXPECT_TRUE(catalogue[k].algorithm.empty());
  }
  for (const MethodEntry& entry : catalogue) {
    // Addresses are compared, so the catalogue must be a view of the storage FindMethod searches;
    // a copied container would fail here. Two entries of one name would fail too, as the lookup
    // can return only one of them.
    EXPECT_EQ(FindMethod(entry.name), &entry);
    EXPECT_FALSE(entry.facts.description.empty()) << entry.name;
    EXPECT_FALSE(entry.facts.citation.empty()) << entry.name;
    if (entry.method != RunMethod::kNlopt) continue;
    EXPECT_EQ(entry.name, "nlopt:" + std::string(entry.algorithm));
    // Fresh settings for each entry, so the algorithm read back can't be a choice left by the
    // entry before.
    MethodSettings settings;
    EXPECT_EQ(SelectMethod(entry, settings), RunMethod::kNlopt);
    EXPECT_EQ(SelectedNloptAlgorithm(settings)->name, entry.algorithm);
  }
  EXPECT_EQ(ConstraintsText(*FindMethod("direct")), "box only");
  EXPECT_EQ(ConstraintsText(*FindMethod("nlopt:LD_MMA")), "inequalities");
  EXPECT_EQ(ConstraintsText(*FindMethod("cluster")), "inequalities and equalities");
  EXPECT_EQ(MethodKindText(FindMethod("cg")->facts.kind), "with gradients");
  EXPECT_EQ(FindMethod("nlopt"), nullptr);
  EXPECT_EQ(FindMethod("nlopt:LN_NOSUCH"), nullptr);
}

TEST(MethodComparison, ParsesListsOfNames) {
  std::vector<const MethodEntry*> methods;
  std::string error;
  ASSERT_TRUE(MethodComparison::ParseMethods("powell,nlopt:LN_COBYLA,powell", &methods, &error));
  ASSERT_EQ(methods.size(), 3u);
  EXPECT_EQ(methods[1]->name, "nlopt:LN_COBYLA");
  // A repeated name is kept in its place, and both places point to the same catalogue entry.
  EXPECT_EQ(methods[2], methods[0]);
  ASSERT_TRUE(MethodComparison::ParseMethods("all", &methods, &error));
  EXPECT_EQ(methods.size(), MethodCatalogue().size());
  EXPECT_FALSE(MethodComparison::ParseMethods("cg,simplex", &methods, &error));
  EXPECT_EQ(error, "unknown method 'simplex'");
  // The list held the whole catalogue from the call before, and "cg" is a known name: a failure
  // leaves neither old entries nor the part already parsed.
  EXPECT_TRUE(methods.empty());
  EXPECT_FALSE(MethodComparison::ParseMethods("", &methods, &error));
  EXPECT_EQ(error, "an empty method name in ''");
}

TEST(MethodComparison, SummaryTakesMediansAndTheRangeOfTheValues) {
  ComparisonRow row;
  for (double value : {3.0, std::nan(""), 1.0, 2.0}) {
    ComparisonRun run;
    run.report.value = value;
    // NaN is replaced before the casts here and below, since converting it to an integer is
    // undefined.
    run.report.evaluations = static_cast<long long>(std::isnan(value) ? 100 : value * 10);
    run.report.status = static_cast<int>(std::isnan(value) ? 9 : value);
    run.violation = std::isnan(value) ? 0.0 : value / 10;
    row.runs.push_back(run);
  }
  // Of four values, NaN last, the lower middle one: 2.
  const ComparisonRow::Summary summary = row.Summarise();
  EXPECT_EQ(summary.value, 2.0);
  // An index into runs in the order they were added, not the sorted order, where the value 2 would
  // be at 1.
  EXPECT_EQ(summary.medianRun, 3);
  EXPECT_EQ(summary.status, 2);
  EXPECT_EQ(summary.valueMin, 1.0);
  EXPECT_EQ(summary.valueMax, 3.0);
  EXPECT_EQ(summary.evaluations, 20);
  // The run with the median value has violation 0.2, so 0.1 shows that violations are ranked on
  // their own.
  EXPECT_DOUBLE_EQ(summary.violation, 0.1);  // 0, 0.1, 0.2, 0.3
}

class MethodComparisonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wb = std::make_unique<Workbench>();
    wb->New();
    MakeConstrainedBowl(wb->problem, 1e-5);  // min 0.5 at (1.5, 0.5)
    wb->problem.currentValue = 77;
  }
  std::vector<ComparisonRow> Compare(const char* list, MethodComparison::Options options,
                                     const std::function<bool(const ComparisonRow&)>& after = {},
                                     bool* stopped = nullptr) {
    std::vector<const MethodEntry*> methods;
    // EXPECT, because ASSERT returns without a value and can't be used in a function that returns
    // rows.
    EXPECT_TRUE(MethodComparison::ParseMethods(list, &methods, nullptr));
    MethodComparison comparison(*wb, nullptr);
    return comparison.Run(methods, options, after, stopped);
  }
  std::unique_ptr<Workbench> wb;
};

TEST_F(MethodComparisonTest, EveryMethodRunsFromTheStartAndTheWorkbenchIsLeftAsItWas) {
  MethodComparison::Options options;
  options.seeded = true;
  options.seed = 20;
  options.seeds = 3;
  // Running an nlopt: entry selects its own algorithm in the settings; this choice has to be back
  // at the end.
  wb->settings.nloptAlgorithm = 2;
  const std::vector<ComparisonRow> rows =
      Compare("powell,nlopt:LN_COBYLA,nlopt:LN_SBPLX,penalty", options);
  ASSERT_EQ(rows.size(), 4u);
  // Powell's method draws random steps: a run per seed. COBYLA and the penalty
  // method draw nothing: one run.
  EXPECT_TRUE(rows[0].randomised);
  ASSERT_EQ(rows[0].runs.size(), 3u);
  // The third run's seed is derived from the base seed and the run's index, and its report carries
  // the same one.
  EXPECT_EQ(rows[0].runs[2].seed, StudySeed(20, 2));
  EXPECT_EQ(rows[0].runs[2].report.seed, StudySeed(20, 2));
  EXPECT_GT(rows[0].runs[0].violation, 0.5);  // the unconstrained method ignores g
  EXPECT_FALSE(rows[1].randomised);
  ASSERT_EQ(rows[1].runs.size(), 1u);
  EXPECT_EQ(rows[1].runs[0].report.algorithm, "LN_COBYLA");
  EXPECT_NEAR(rows[1].runs[0].report.value, 0.5, 1e-4);
  EXPECT_LT(rows[1].runs[0].violation, 1e-4);
  // A refused method still takes its place in the rows, so they stay in step with the list.
  EXPECT_TRUE(rows[2].runs.empty());
  EXPECT_NE(rows[2].refusal.find("LN_SBPLX takes no constraints"), std::string::npos);
  ASSERT_EQ(rows[3].runs.size(), 1u);
  // The penalty method's run is the one it makes alone from the same start.
  RunReport alone;
  LcgRandomSource random(20);
  // This starts from the workbench's current point, so the match also needs the comparison above
  // to have restored the start.
  RunCommands(*wb, nullptr, &random).Run(RunMethod::kPenalty, &alone);
  EXPECT_EQ(rows[3].runs[0].report.point, alone.point);
  EXPECT_EQ(rows[3].runs[0].report.evaluations, alone.evaluations);
  // Recognisable values, set again because the run made alone works directly on this problem.
  wb->problem.currentPoint[0] = -1;
  wb->problem.currentPoint[1] = 2;
  wb->problem.currentValue = 77;
  // Nothing of the comparison stays in the problem or the settings.
  Compare("nlopt:LN_COBYLA", options);
  EXPECT_EQ(wb->problem.currentPoint[0], -1);
  EXPECT_EQ(wb->problem.currentPoint[1], 2);
  EXPECT_EQ(wb->problem.currentValue, 77);
  EXPECT_EQ(wb->settings.nloptAlgorithm, 2);
}

TEST_F(MethodComparisonTest, KeptTracesHoldEveryEvaluationOfTheirRun) {
  MethodComparison::Options options;
  options.seeded = true;
  options.seeds = 2;
  options.keepTraces = true;
  std::vector<ComparisonRow> rows = Compare("powell,nlopt:LN_COBYLA", options);
  for (const ComparisonRow& row : rows) {
    for (const ComparisonRun& run : row.runs) {
      ASSERT_NE(run.trace, nullptr) << row.method->name;
      // One trace row for each counted evaluation, with the final phase as the last.
      EXPECT_EQ(static_cast<long long>(run.trace->Size()), run.report.evaluations);
      EXPECT_EQ(run.trace->RowAt(run.trace->Size() - 1).phase, RunPhase::kFinal);
    }
  }
  EXPECT_EQ(rows[0].runs.size(), 2u);
  options.keepTraces = false;
  rows = Compare("nlopt:LN_COBYLA", options);
  EXPECT_EQ(rows[0].runs[0].trace, nullptr);
}

TEST_F(MethodComparisonTest, MulticriteriaPointsLeaveTheSetUnlessKept) {
  Problem& p = wb->problem;
  p.problemType = kMultiCriteria;
  p.objectiveCount = 1;
  p.objectives[0].active = 1;
  // A single objective of weight 1 leaves the convolution equal to the bowl, so the constrained
  // minimum stays at (1.5, 0.5).
  p.convolutionMultipliers[0] = 1;
  const int before = wb->paretoSet.GetPointCount();
  MethodComparison::Options options;
  Compare("direct,nlopt:LN_COBYLA", options);
  EXPECT_EQ(wb->paretoSet.GetPointCount(), before);
  options.keepParetoPoints = true;
  Compare("direct,nlopt:LN_COBYLA", options);
  ASSERT_EQ(wb->paretoSet.GetPointCount(), before + 2);
  // The last point is COBYLA's, which respects the constraint; direct handles only the box, so its
  // point is merely counted.
  EXPECT_NEAR(wb->paretoSet.GetVariable(0, before + 1), 1.5, 1e-3);
}

TEST_F(MethodComparisonTest, TheCallbackEndsTheComparison) {
  int calls = 0;
  bool stopped = false;
  const std::vector<ComparisonRow> rows = Compare(
      "direct,nlopt:LN_SBPLX,cg,penalty", {}, [&](const ComparisonRow&) { return ++calls < 2; },
      &stopped);
  EXPECT_TRUE(stopped);
  EXPECT_EQ(calls, 2);  // after direct's run and after SBPLX's refusal
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_FALSE(rows[1].refusal.empty());
}

}  // namespace
}  // namespace karven
