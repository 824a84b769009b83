/*
 * Checks how a ParetoSet computes the values of its points from a problem and how it drops the
 * points that are infeasible, fail to evaluate or are beaten. The fixture holds a workbench whose
 * problem maps each variable to one value, so a test picks constraints and objectives simply by
 * picking coordinates. A typical test appends points, calls Select and compares the surviving
 * coordinates in stored order. SelectOptimal evaluates the points itself, while FrontPoints reads
 * the values already held, so a recount has to come before it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "multi/ParetoSet.h"
#include "support/TestSupport.h"
#include "workbench/Workbench.h"

namespace karven {
namespace {

// A multicriteria problem of four variables in [-12, 12], accuracy 0.01:
// f0 = x0, f1 = x1 + sqrt(x1 + 5) - sqrt(x1 + 5) (fails for x1 < -5),
// h0 = x2, g0 = x3, so that each value of a point is set through its variables.
class SelectFixture : public ::testing::Test {
 protected:
  // New() has to come first because it puts placeholder points into the set, which Clear() then
  // drops so that they do not compete with the points of a test. The problem and the set are sized
  // separately and must agree, or the values of a recount would land in the wrong groups.
  void SetUp() override {
    wb = std::make_unique<Workbench>();
    Problem& p = wb->problem;
    wb->New();
    wb->paretoSet.Clear();
    p.variableCount = 4;
    for (int j = 0; j < 4; ++j) {
      p.lowerBounds[j] = -12.0;
      p.upperBounds[j] = 12.0;
    }
    p.problemType = kMultiCriteria;
    p.objectiveCount = 2;
    p.equalityCount = 1;
    p.constraintCount = 2;
    Assign(p.objectives[0], "(x0,x1,x2,x3)=x0");
    Assign(p.objectives[1], "(x0,x1,x2,x3)=x1+sqrt(x1+5)-sqrt(x1+5)");
    Assign(p.equalities[0], "(x0,x1,x2,x3)=x2");
    Assign(p.inequalities[0], "(x0,x1,x2,x3)=x3");
    // The arguments are variables, objectives, constraints, equalities. The constraint count of 2
    // includes the equality, which leaves one inequality, so a point is laid out as x0 to x3, h0,
    // g0, f0, f1.
    ASSERT_TRUE(wb->paretoSet.Resize(4, 2, 2, 1));
  }
  // ASSERT_TRUE returns only from this helper, so a text that is not accepted marks the test as
  // failed and leaves the slot's active flag as it was.
  static void Assign(FunctionSlot& slot, const char* text) {
    ASSERT_TRUE(slot.AssignText(text)) << text;
    slot.active = 1;
  }
  // Only the variables are stored here; the constraint and objective values read as zero until the
  // point is recounted. The defaults for x2 and x3 make h0 and g0 zero, which is feasible, so two
  // arguments are enough where only the objectives matter.
  void Add(double x0, double x1, double x2 = 0.0, double x3 = 0.0) {
    const double x[] = {x0, x1, x2, x3};
    ASSERT_TRUE(wb->paretoSet.AppendPoint(x, 4));
  }
  // Copies the coordinates out in stored order, so comparing the result checks which points are
  // left and also that their order was kept.
  std::vector<std::vector<double>> Variables() const {
    std::vector<std::vector<double>> points;
    const ParetoSet& s = wb->paretoSet;
    for (int p = 0; p < s.GetPointCount(); ++p) {
      std::vector<double> x;
      for (int j = 0; j < s.GetVariableCount(); ++j) x.push_back(s.GetVariable(j, p));
      points.push_back(x);
    }
    return points;
  }
  void Select() { wb->paretoSet.SelectOptimal(wb->evaluator, wb->problem); }
  // A fifth variable makes f0 = x0 + (inf - inf) = NaN at x4 = 1 without an
  // evaluation error.
  void AddNaNVariable() {
    // exp(1000) overflows to infinity, while at x4 = 0 the two terms are 1 and cancel, leaving f0
    // = x0. The set is still four variables wide after this call, so the caller must resize it to
    // five.
    Problem& p = wb->problem;
    p.variableCount = 5;
    p.lowerBounds[4] = -12.0;
    p.upperBounds[4] = 12.0;
    Assign(p.objectives[0], "(x0,x1,x2,x3,x4)=x0+exp(x4*1000)-exp(x4*1000)");
  }

  std::unique_ptr<Workbench> wb;
};

TEST_F(SelectFixture, RecountWritesConstraintsThenObjectivesAfterTheVariables) {
  Add(1.5, 2.5, 3.5, -4.5);
  ParetoSet& set = wb->paretoSet;
  EXPECT_EQ(set.GetObjective(0, 0), 0.0);  // zeros until recounted
  EXPECT_EQ(set.RecountPoint(0, wb->evaluator), FunctionEvaluator::kOk);
  EXPECT_EQ(set.GetEquality(0, 0), 3.5);
  EXPECT_EQ(set.GetInequality(0, 0), -4.5);
  EXPECT_EQ(set.GetObjective(0, 0), 1.5);
  // Adding and then subtracting sqrt(7.5) can round the last bits of 2.5, so this value is
  // compared with a tolerance, unlike the ones that are plain copies of a variable.
  EXPECT_DOUBLE_EQ(set.GetObjective(1, 0), 2.5);
  EXPECT_EQ(set.GetVariable(3, 0), -4.5);
  EXPECT_EQ(set.RecountPoint(1, wb->evaluator), ParetoSet::kNoSuchPoint);
}

TEST_F(SelectFixture, RecountKeepsWhatAFailingEvaluationGivesAndReportsIt) {
  Add(1.0, -6.0);
  // x1 = -6 asks for sqrt(-1), which makes f1 fail. The value of f0 is stored all the same, so one
  // failing function does not discard the others.
  EXPECT_EQ(wb->paretoSet.RecountPoint(0, wb->evaluator), FunctionEvaluator::kInterpreterError);
  EXPECT_EQ(wb->paretoSet.GetObjective(0, 0), 1.0);
  EXPECT_EQ(wb->paretoSet.GetObjective(1, 0), 0.0);
}

TEST_F(SelectFixture, RecountWithMoreProblemValuesThanThePointHoldsStaysInsideThePoint) {
  // The problem's 100 variables and 100 constraints do not fit after the set's
  // 200 variables; recounting must not write past the point's 210 values.
  ParetoSet set;
  // 200 variables, 10 equalities and no objectives fill the 210 values of a point exactly, so a
  // write past the last equality would leave the point.
  ASSERT_TRUE(set.Resize(200, 0, 10, 10));
  ASSERT_TRUE(set.AppendPoint(nullptr, 0));
  wb->problem.variableCount = 100;
  wb->problem.equalityCount = 100;
  wb->problem.constraintCount = 100;
  // Every equality slot is filled, so evaluation yields far more values than the ten places at
  // positions 200 to 209. At x0 = 0 each function gives 1, which tells a written place from a
  // zero.
  for (FunctionSlot& slot : wb->problem.equalities) Assign(slot, "(x0)=x0+1");
  set.RecountPoint(0, wb->evaluator);
  EXPECT_EQ(set.GetVariable(0, 0), 0.0);
  EXPECT_EQ(set.GetEquality(0, 0), 1.0);
  EXPECT_EQ(set.GetEquality(9, 0), 1.0);
}

// A point is beaten only by one that is smaller in both objectives. (1, 2) therefore does not
// remove (1, 3), since the first values tie, and identical points cannot remove each other.
TEST_F(SelectFixture, DominanceKeepsPointsBeatenInNoObjectiveWhicheverComesFirst) {
  struct Case {
    const char* what;
    std::vector<std::vector<double>> objectives;
    std::vector<std::vector<double>> kept;
  };
  // In the last case (1, 1) comes fourth and still removes (3, 3), (2, 5) and (4, 4) before it,
  // while (5, 0) stays because 0 < 1 in the second objective. Removal must not depend on the order
  // of the points.
  const Case cases[] = {
      {"trade-off", {{1, 2}, {2, 1}}, {{1, 2}, {2, 1}}},
      {"equal first objective", {{1, 2}, {1, 3}}, {{1, 2}, {1, 3}}},
      {"beaten second", {{1, 2}, {2, 3}}, {{1, 2}}},
      {"beaten first", {{2, 3}, {1, 2}}, {{1, 2}}},
      {"identical points all stay", {{1, 1}, {1, 1}, {1, 1}}, {{1, 1}, {1, 1}, {1, 1}}},
      {"a later point beats several", {{3, 3}, {2, 5}, {4, 4}, {1, 1}, {5, 0}}, {{1, 1}, {5, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Survivors of the previous case would otherwise take part in this one.
    wb->paretoSet.Clear();
    for (const auto& f : c.objectives) Add(f[0], f[1]);
    Select();
    std::vector<std::vector<double>> kept;
    for (const auto& x : Variables()) kept.push_back({x[0], x[1]});
    EXPECT_EQ(kept, c.kept);
  }
}

TEST_F(SelectFixture, DominanceKeepsExactlyThePointsNoOtherPointBeats) {
  std::mt19937 random(12345);
  std::uniform_int_distribution<int> value(0, 6);  // small range: many ties
  for (int round = 0; round < 20; ++round) {
    wb->paretoSet.Clear();
    std::vector<std::pair<double, double>> points;
    for (int i = 0; i < 30; ++i) {
      // The pair is stored first and read back for the set, because the order in which the two
      // arguments are drawn is unspecified; the reference and the set see the same point either
      // way.
      points.emplace_back(value(random), value(random));
      Add(points.back().first, points.back().second);
    }
    std::vector<std::vector<double>> expected;
    for (const auto& l : points) {
      bool beaten = false;
      // The reference compares every pair, including a point with itself, which is harmless
      // because no value is less than itself. It uses the coordinates rather than f0 and f1:
      // rounding in f1 is far smaller than the step of 1 between values, and equal x1 give equal
      // f1.
      for (const auto& r : points) beaten |= r.first < l.first && r.second < l.second;
      if (!beaten) expected.push_back({l.first, l.second, 0.0, 0.0});
    }
    Select();
    EXPECT_EQ(Variables(), expected) << "round " << round;
  }
}

TEST_F(SelectFixture, FeasibilityAcceptsTheAccuracyAtTheBoundsAndNoFurther) {
  // Taking the accuracy from the problem puts the points exactly on the limit, where a retyped
  // constant could fall beside it.
  const double eps = wb->problem.accuracy;
  // The points meant to stay rise in x0 while x1 falls, so none of them beats another and
  // feasibility alone decides. x1 also stays above -5, so f1 can be evaluated everywhere. The
  // equality is limited on both sides, whereas the inequality has only an upper limit, which is
  // why g = -11 is accepted.
  Add(-12.0 - eps, 0, 0, 0);      // x0 at lower - eps: feasible
  Add(12.0 + 2 * eps, -1, 0, 0);  // beyond upper + eps
  Add(5, -2, eps, 0);             // h = eps
  Add(6, -3, -eps, 0);            // h = -eps
  Add(7, -4, 2 * eps, 0);         // |h| > eps
  Add(8, -4.5, 0, eps);           // g = eps
  Add(9, -4.75, 0, 2 * eps);      // g > eps
  Add(10, -4.9, 0, -11);          // g well inside
  Select();
  std::vector<std::vector<double>> kept;
  for (const auto& x : Variables()) kept.push_back({x[0], x[1]});
  EXPECT_EQ(kept, (std::vector<std::vector<double>>{
                      {-12.0 - eps, 0}, {5, -2}, {6, -3}, {8, -4.5}, {10, -4.9}}));
}

TEST_F(SelectFixture, PointsWhoseEvaluationFailsAreRemovedEvenWhenUnbeaten) {
  Add(0, -6);  // sqrt of a negative number: best in both objectives, still removed
  Add(1, 1);
  Add(2, 0);
  // The failing point has to be left out of the comparison as well as removed: with x0 = 0 and x1
  // = -6 it would otherwise beat both of the others and leave the set empty.
  Select();
  EXPECT_EQ(Variables(), (std::vector<std::vector<double>>{{1, 1, 0, 0}, {2, 0, 0, 0}}));
}

TEST_F(SelectFixture, MissingLibraryFunctionRemovesEveryPoint) {
  Problem& p = wb->problem;
  p.objectives[1].Empty();  // a library slot without a function: status 1
  p.objectives[1].active = 1;
  Add(1, 1);
  Add(2, 0);
  Select();
  EXPECT_EQ(wb->paretoSet.GetPointCount(), 0);
}

TEST_F(SelectFixture, WithoutObjectivesEveryFeasiblePointStays) {
  wb->problem.objectiveCount = 0;
  // The set must lose its objective group together with the problem. With nothing to compare, (1,
  // 1) does not beat (2, 2), and only the third point goes, because its h = 1 exceeds the
  // accuracy.
  ASSERT_TRUE(wb->paretoSet.Resize(4, 0, 2, 1));
  Add(1, 1);
  Add(2, 2);
  Add(3, 3, 1.0);  // infeasible
  Select();
  EXPECT_EQ(Variables(), (std::vector<std::vector<double>>{{1, 1, 0, 0}, {2, 2, 0, 0}}));
}

TEST_F(SelectFixture, PointWithANaNObjectiveNeitherBeatsNorIsBeaten) {
  AddNaNVariable();
  ASSERT_TRUE(wb->paretoSet.Resize(5, 2, 2, 1));
  // The first point has x4 = 1, so its f0 is NaN and every comparison with it is false. If NaN
  // counted as 0, the point would beat (1, 1). The only removal is (2, 2), beaten by (1, 1); (0,
  // 5) stays through its smaller x0.
  const double points[][5] = {{0, 0, 0, 0, 1}, {1, 1, 0, 0, 0}, {2, 2, 0, 0, 0}, {0, 5, 0, 0, 0}};
  for (const auto& x : points) ASSERT_TRUE(wb->paretoSet.AppendPoint(x, 5));
  Select();
  std::vector<std::vector<double>> kept;
  for (const auto& x : Variables()) kept.push_back({x[0], x[1]});
  EXPECT_EQ(kept, (std::vector<std::vector<double>>{{0, 0}, {1, 1}, {0, 5}}));
}

TEST_F(SelectFixture, FrontPointsOfARecountedSetAreThePointsSelectKeeps) {
  // Random sets with ties, infeasible points (h, g, the box) and NaN objectives:
  // the front read from the held values after a recount is the selection.
  AddNaNVariable();
  const Problem& p = wb->problem;
  std::mt19937 random(2024);
  std::uniform_int_distribution<int> value(0, 5);
  std::uniform_int_distribution<int> kind(0, 9);
  for (int round = 0; round < 30; ++round) {
    wb->paretoSet.Clear();
    ASSERT_TRUE(wb->paretoSet.Resize(5, 2, 2, 1));
    for (int i = 0; i < 25; ++i) {
      const int k = kind(random);
      // Kinds 0 to 3 each spoil the point in one way: x0 = 13 lies outside the box, h = 0.5, g =
      // 0.5, or x4 = 1 for a NaN. The other six kinds give an ordinary feasible point.
      const double x[] = {k == 0 ? 13.0 : value(random), static_cast<double>(value(random)),
                          k == 1 ? 0.5 : 0.0, k == 2 ? 0.5 : -1.0, k == 3 ? 1.0 : 0.0};
      ASSERT_TRUE(wb->paretoSet.AppendPoint(x, 5));
    }
    // FrontPoints works on the held values, which are zeros after an append, so every point must
    // be recounted before it is asked.
    for (int i = 0; i < wb->paretoSet.GetPointCount(); ++i)
      wb->paretoSet.RecountPoint(i, wb->evaluator);
    // The coordinates are copied before Select runs, because removing points shifts the ones
    // behind them and the indices of the front would then name other points.
    std::vector<std::vector<double>> front;
    for (int i : wb->paretoSet.FrontPoints(p)) {
      std::vector<double> x;
      for (int j = 0; j < 5; ++j) x.push_back(wb->paretoSet.GetVariable(j, i));
      front.push_back(x);
    }
    Select();
    EXPECT_EQ(front, Variables()) << "round " << round;
  }
}

}  // namespace
}  // namespace karven
