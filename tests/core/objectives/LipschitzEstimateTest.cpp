#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "objectives/LipschitzEstimate.h"
#include "workbench/Workbench.h"

namespace karven {
namespace {

// Slopes measured by forward differences are exact for linear functions up to
// the rounding of a step of 1e-6 of the box side.
constexpr double kDifferencing = 1e-6;

// A two-variable problem in [lo, hi]^2 with the objective in slot 0.
void Define(Workbench& wb, const std::string& objective, double lo = -2.0, double hi = 2.0) {
  wb.New();
  Problem& p = wb.problem;
  p.variableCount = 2;
  for (int j = 0; j < 2; ++j) {
    p.lowerBounds[j] = lo;
    p.upperBounds[j] = hi;
  }
  ASSERT_TRUE(p.objectives[0].AssignText(objective)) << objective;
  p.objectives[0].active = 1;
}

void AddConstraint(Workbench& wb, bool equality, int slot, const std::string& text) {
  Problem& p = wb.problem;
  FunctionSlot& s = equality ? p.equalities[slot] : p.inequalities[slot];
  ASSERT_TRUE(s.AssignText(text)) << text;
  s.active = 1;
}

TEST(LipschitzEntries, ConstraintsInProblemVectorOrderThenTheObjectiveOfTheRun) {
  Workbench wb;
  Define(wb, "(x0,x1)=x0");
  Problem& p = wb.problem;
  AddConstraint(wb, true, 2, "(x0,x1)=x0");
  AddConstraint(wb, false, 1, "(x0,x1)=x0");
  AddConstraint(wb, false, 4, "(x0,x1)=x1");
  p.inequalities[0].active = 0;
  p.equalityCount = 1;
  p.constraintCount = 4;  // one inequality position more than active slots
  p.selectedObjective = 3;

  const std::vector<LipschitzEntry> entries = LipschitzEntries(p);
  ASSERT_EQ(entries.size(), 5u);
  using Kind = LipschitzEntry::Kind;
  const struct {
    Kind kind;
    int number;
    int slot;
  } expected[] = {{Kind::kEquality, 0, 2},
                  {Kind::kInequality, 0, 1},
                  {Kind::kInequality, 1, 4},
                  {Kind::kInequality, 2, -1},
                  {Kind::kObjective, 0, 3}};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(entries[i].kind, expected[i].kind);
    EXPECT_EQ(entries[i].number, expected[i].number);
    EXPECT_EQ(entries[i].slot, expected[i].slot);
    EXPECT_FALSE(entries[i].convolution);
  }

  p.problemType = kMultiCriteria;
  const LipschitzEntry objective = LipschitzEntries(p).back();
  EXPECT_TRUE(objective.convolution);
  EXPECT_EQ(objective.slot, -1);
}

// Functions of known largest gradient length over the box: each proposal is
// that length (found within the tolerance) times the safety factor.
TEST(LipschitzEstimate, ProposesTwiceTheLargestSlopeOfFunctionsOfKnownSlope) {
  const struct {
    const char* text;
    double lo, hi;
    double slope;      // the largest gradient length over the box
    double tolerance;  // relative: how close the samples come to it
  } cases[] = {
      {"(x0,x1)=3*x0+4*x1", -2, 2, 5.0, kDifferencing},
      {"(x0,x1)=x0-x1", -12, 12, std::sqrt(2.0), kDifferencing},
      // A bowl is steepest at the corners, which are sampled.
      {"(x0,x1)=sqr(x0)+sqr(x1)", -2, 2, 4.0 * std::sqrt(2.0), kDifferencing},
      {"(x0,x1)=sqr(x0-1)+0.5*x1", -2, 2, std::sqrt(36.0 + 0.25), kDifferencing},
      // |cos| reaches 1 at the box's ends; the samples of x1 do not matter.
      {"(x0,x1)=sin(x0)", 0, 6.2831853, 1.0, 1e-3},
      // The steepest places lie inside the box: found within a few per cent.
      {"(x0,x1)=sin(x0+1)*cos(x1-0.5)", -5, 5, 1.0, 0.03},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Workbench wb;
    Define(wb, c.text, c.lo, c.hi);
    const LipschitzEstimate estimate = LipschitzEstimate::Run(wb.problem);
    ASSERT_EQ(estimate.results.size(), 1u);
    const LipschitzEstimate::Result& r = estimate.results[0];
    EXPECT_TRUE(estimate.Estimated(0));
    EXPECT_NEAR(r.slope, c.slope, c.tolerance * c.slope + 1e-5);
    EXPECT_LE(r.slope, c.slope * (1.0 + kDifferencing) + 1e-5);  // never above the true one
    EXPECT_DOUBLE_EQ(r.constant, LipschitzEstimate::kSafetyFactor * r.slope);
    EXPECT_EQ(r.measured, estimate.basePoints);
  }
}

TEST(LipschitzEstimate, EachFunctionOnItsOwnSoOneThatFailsLeavesTheOthersTheirSlopes) {
  Workbench wb;
  Define(wb, "(x0,x1)=2*x1");
  Problem& p = wb.problem;
  AddConstraint(wb, true, 0, "(x0,x1)=sqrt(x0)");  // fails where x0 < 0
  AddConstraint(wb, false, 0, "(x0,x1)=5");        // constant
  p.inequalities[1].active = 1;                    // an empty slot: undefined
  AddConstraint(wb, false, 2, "(x0,x1)=x0+x1");
  p.equalityCount = 1;
  p.constraintCount = 5;  // the fifth position has no active slot

  const LipschitzEstimate estimate = LipschitzEstimate::Run(p);
  ASSERT_EQ(estimate.results.size(), 6u);
  const auto& r = estimate.results;
  // sqrt: measured only on the half of the box where it is defined, steepest
  // near 0, finite everywhere it was measured.
  EXPECT_TRUE(estimate.Estimated(0));
  EXPECT_GT(r[0].measured, 0);
  EXPECT_LT(r[0].measured, estimate.basePoints);
  EXPECT_GT(r[0].slope, 1.0);
  EXPECT_FALSE(estimate.Estimated(1));  // constant: no slope
  EXPECT_EQ(r[1].measured, estimate.basePoints);
  EXPECT_EQ(r[1].slope, 0.0);
  EXPECT_FALSE(estimate.Estimated(2));  // undefined
  EXPECT_EQ(r[2].measured, 0);
  EXPECT_TRUE(estimate.Estimated(3));
  EXPECT_NEAR(r[3].slope, std::sqrt(2.0), kDifferencing);
  EXPECT_FALSE(estimate.Estimated(4));  // no slot
  EXPECT_TRUE(estimate.Estimated(5));
  EXPECT_NEAR(r[5].slope, 2.0, kDifferencing);

  p.functionConstants.fill(7.0);
  EXPECT_EQ(estimate.ApplyTo(p), 3);
  EXPECT_DOUBLE_EQ(p.functionConstants[0], r[0].constant);
  EXPECT_EQ(p.functionConstants[1], 7.0);
  EXPECT_EQ(p.functionConstants[2], 7.0);
  EXPECT_DOUBLE_EQ(p.functionConstants[3], r[3].constant);
  EXPECT_EQ(p.functionConstants[4], 7.0);
  EXPECT_DOUBLE_EQ(p.functionConstants[5], r[5].constant);
  EXPECT_EQ(p.functionConstants[6], 7.0);
}

TEST(LipschitzEstimate, MulticriteriaObjectiveIsTheConvolutionTheRunsMinimise) {
  Workbench wb;
  Define(wb, "(x0,x1)=x0");
  Problem& p = wb.problem;
  p.problemType = kMultiCriteria;
  p.objectiveCount = 2;
  ASSERT_TRUE(p.objectives[2].AssignText("(x0,x1)=3*x1"));
  p.objectives[2].active = 1;
  p.convolutionMultipliers[0] = 2.0;  // weights of the first and second active objectives
  p.convolutionMultipliers[1] = -1.0;
  const LipschitzEstimate estimate = LipschitzEstimate::Run(p);
  ASSERT_TRUE(estimate.Estimated(0));
  EXPECT_NEAR(estimate.results[0].slope, std::sqrt(4.0 + 9.0), kDifferencing);
}

TEST(LipschitzEstimate, SidesOfNoLengthAreLeftOutAndABadBoxIsNotSampled) {
  Workbench wb;
  Define(wb, "(x0,x1)=x0+100*x1");
  Problem& p = wb.problem;
  p.lowerBounds[1] = p.upperBounds[1] = 3.0;
  LipschitzEstimate estimate = LipschitzEstimate::Run(p);
  EXPECT_TRUE(estimate.boxValid);
  EXPECT_NEAR(estimate.results[0].slope, 1.0, kDifferencing);
  EXPECT_EQ(estimate.basePoints, LipschitzEstimate::BasePointCount(1));
  EXPECT_EQ(estimate.evaluations, 2LL * estimate.basePoints);

  p.lowerBounds[0] = p.upperBounds[0];  // a point: nothing to measure
  estimate = LipschitzEstimate::Run(p);
  EXPECT_TRUE(estimate.boxValid);
  EXPECT_EQ(estimate.evaluations, 0);
  EXPECT_FALSE(estimate.Estimated(0));

  p.lowerBounds[0] = 1.0;
  p.upperBounds[0] = -1.0;
  estimate = LipschitzEstimate::Run(p);
  EXPECT_FALSE(estimate.boxValid);
  EXPECT_EQ(estimate.evaluations, 0);
  EXPECT_FALSE(estimate.Estimated(0));
  EXPECT_EQ(estimate.ApplyTo(p), 0);
}

TEST(LipschitzEstimate, SamplesWithinTheBudgetAndStopsWhenTheProgressSaysSo) {
  for (int n : {1, 3, 7, 100}) {
    SCOPED_TRACE(n);
    const int base = LipschitzEstimate::BasePointCount(n);
    EXPECT_GE(base, LipschitzEstimate::kMinBasePoints);
    EXPECT_LE(base, LipschitzEstimate::kMaxBasePoints);
    if (base > LipschitzEstimate::kMinBasePoints) {
      EXPECT_LE(base * (n + 1), LipschitzEstimate::kEvaluationBudget);
    }
  }

  Workbench wb;
  Define(wb, "(x0,x1)=sin(3*x0)*x1");
  Problem& p = wb.problem;
  p.currentPoint[0] = 0.25;
  p.resultVector[0] = 0.5;
  p.functionConstants.fill(3.0);
  std::vector<std::pair<int, int>> calls;
  const LipschitzEstimate full = LipschitzEstimate::Run(p, [&](int done, int total) {
    calls.emplace_back(done, total);
    return true;
  });
  const int base = LipschitzEstimate::BasePointCount(2);
  ASSERT_EQ(static_cast<int>(calls.size()), base);
  EXPECT_EQ(calls.front(), std::make_pair(1, base));
  EXPECT_EQ(calls.back(), std::make_pair(base, base));
  EXPECT_EQ(full.evaluations, 3LL * base);
  EXPECT_FALSE(full.stopped);
  // The problem is only read: its point, results, constants and the run's
  // evaluation count stay.
  EXPECT_EQ(p.currentPoint[0], 0.25);
  EXPECT_EQ(p.resultVector[0], 0.5);
  EXPECT_EQ(p.functionConstants[0], 3.0);
  EXPECT_EQ(wb.evaluator.evaluationCount, 0);

  const LipschitzEstimate stopped =
      LipschitzEstimate::Run(p, [](int done, int) { return done < 3; });
  EXPECT_TRUE(stopped.stopped);
  EXPECT_EQ(stopped.basePoints, 3);
  EXPECT_EQ(stopped.evaluations, 9);
  EXPECT_FALSE(stopped.Estimated(0));
  EXPECT_EQ(stopped.ApplyTo(p), 0);
  EXPECT_EQ(p.functionConstants[0], 3.0);

  // The same points at every call.
  const LipschitzEstimate again = LipschitzEstimate::Run(p);
  EXPECT_EQ(again.results[0].slope, full.results[0].slope);
}

}  // namespace
}  // namespace karven
