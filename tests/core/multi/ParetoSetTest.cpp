/*
 * Checks the storage of a ParetoSet: points of 210 values each, whose used part is packed group by
 * group as variables, equalities, inequalities and objectives. The sizes n, a, m and q fix where
 * each group starts, and m counts the equalities too, so there are m - a inequalities. The tests
 * fill a set with values that encode their own position, append, remove or resize, and read the
 * groups back to see where each value went. Refused operations are checked to leave counts and
 * values as they were.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "multi/ParetoSet.h"
#include "support/TestSupport.h"
#include "workbench/Workbench.h"

namespace karven {
namespace {

// A set with sizes (n, a, m, q) whose point p holds 100 * p + position at each
// position, so that every moved value shows where it came from.
ParetoSet Numbered(int n, int a, int m, int q, int points) {
  ParetoSet set;
  // The sizes are set while the set is empty, so nothing has to be moved. Numbered(3, 1, 2, 2, 2)
  // gives point 1 the variables 100 to 102, the equality 103, the inequality 104 and the
  // objectives 105 and 106.
  set.SetVariableCount(n);
  set.SetEqualityCount(a);
  set.SetConstraintCount(m);
  set.SetObjectiveCount(q);
  for (int p = 0; p < points; ++p) {
    set.AppendPoint(nullptr, 0);
    for (int j = 0; j < n; ++j) set.SetVariable(j, p, 100.0 * p + j);
    for (int j = 0; j < a; ++j) set.SetEquality(j, p, 100.0 * p + n + j);
    for (int j = 0; j < m - a; ++j) set.SetInequality(j, p, 100.0 * p + n + a + j);
    // The objectives start at n + m, not n + a + m, because m already contains the equalities.
    for (int j = 0; j < q; ++j) set.SetObjective(j, p, 100.0 * p + n + m + j);
  }
  return set;
}

// The used values of point p, group by group.
std::vector<double> Values(const ParetoSet& set, int p) {
  // Reads through the accessors, so it also depends on the current sizes. Positions behind the
  // used part do not show up here; the tests look at those through RawPoint.
  std::vector<double> v;
  for (int j = 0; j < set.GetVariableCount(); ++j) v.push_back(set.GetVariable(j, p));
  for (int j = 0; j < set.GetEqualityCount(); ++j) v.push_back(set.GetEquality(j, p));
  for (int j = 0; j < set.GetConstraintCount() - set.GetEqualityCount(); ++j)
    v.push_back(set.GetInequality(j, p));
  for (int j = 0; j < set.GetObjectiveCount(); ++j) v.push_back(set.GetObjective(j, p));
  return v;
}

TEST(ParetoSet, NewDocumentGivesTwoPlaceholderPointsOfSevenThreeFourOne) {
  auto wb = std::make_unique<Workbench>();
  EXPECT_EQ(wb->paretoSet.GetPointCount(), 0);
  wb->New();
  const ParetoSet& set = wb->paretoSet;
  ASSERT_EQ(set.GetPointCount(), 2);
  EXPECT_EQ(set.GetVariableCount(), 7);
  EXPECT_EQ(set.GetEqualityCount(), 1);
  EXPECT_EQ(set.GetConstraintCount(), 4);
  EXPECT_EQ(set.GetObjectiveCount(), 3);
  std::vector<double> expected;
  // The used part is 7 + 4 + 3 = 14 values, each equal to its position.
  for (int i = 0; i < 14; ++i) expected.push_back(i);
  EXPECT_EQ(Values(set, 0), expected);
  EXPECT_EQ(Values(set, 1), expected);
  // The placeholder numbering runs to the last position of the point, beyond the 14 used values.
  EXPECT_EQ(set.RawPoint(1)[209], 209.0);
  // A second New() adds two more points to the set instead of replacing the first two, so a caller
  // that wants an empty set has to clear it.
  wb->New();
  EXPECT_EQ(wb->paretoSet.GetPointCount(), 4);
}

TEST(ParetoSet, AccessorsReadZeroAndIgnoreWritesOutsideTheSizes) {
  ParetoSet set = Numbered(3, 1, 2, 2, 2);
  EXPECT_EQ(set.GetVariable(2, 1), 102.0);
  EXPECT_EQ(set.GetEquality(0, 1), 103.0);
  EXPECT_EQ(set.GetInequality(0, 1), 104.0);
  EXPECT_EQ(set.GetObjective(1, 1), 106.0);
  // Position 3 holds 3.0 as the first equality, so the zero shows that the index is checked
  // against its own group and does not run on into the next one. The following three reads test
  // the end of the other groups in the same way.
  EXPECT_EQ(set.GetVariable(3, 0), 0.0);    // j = n
  EXPECT_EQ(set.GetEquality(1, 0), 0.0);    // j = a
  EXPECT_EQ(set.GetInequality(1, 0), 0.0);  // j = m - a
  EXPECT_EQ(set.GetObjective(2, 0), 0.0);   // j = q
  EXPECT_EQ(set.GetVariable(0, 2), 0.0);    // p = N
  // Both points are captured, because a write with a bad index could land in the neighbouring
  // group or in the neighbouring point.
  const std::vector<double> before0 = Values(set, 0), before1 = Values(set, 1);
  set.SetVariable(3, 0, -1.0);
  set.SetEquality(1, 0, -1.0);
  set.SetInequality(1, 0, -1.0);
  set.SetObjective(2, 0, -1.0);
  set.SetObjective(0, 2, -1.0);
  set.SetVariable(-1, 0, -1.0);
  EXPECT_EQ(Values(set, 0), before0);
  EXPECT_EQ(Values(set, 1), before1);
  // The used part is 3 + 2 + 2 = 7 values, so an unchecked write of objective 2 would land at
  // position 7, which still holds its placeholder.
  EXPECT_EQ(set.RawPoint(0)[7], 7.0);  // the position after the used ones is untouched
}

TEST(ParetoSet, AppendKeepsEveryValueOfThePointAndZerosTheRest) {
  // Fewer values than variables: zeros after them.
  ParetoSet set = Numbered(3, 1, 2, 1, 1);
  const double x[] = {1.5, 2.5, 3.5, 4.5, 5.5};
  // The second argument is the number of values to take from x. A count of zero or below takes
  // none, even though the pointer is valid, and the point is still added.
  ASSERT_TRUE(set.AppendPoint(x, 2));
  ASSERT_TRUE(set.AppendPoint(x, 0));
  ASSERT_TRUE(set.AppendPoint(x, -3));
  EXPECT_EQ(Values(set, 1), (std::vector<double>{1.5, 2.5, 0, 0, 0, 0}));
  EXPECT_EQ(Values(set, 2), (std::vector<double>(6, 0.0)));
  EXPECT_EQ(Values(set, 3), (std::vector<double>(6, 0.0)));
  EXPECT_EQ(set.RawPoint(1)[2], 0.0);  // x[2] is beyond k and is not copied

  // More values than variables: every point grows to five variables first, the
  // other groups moving behind them.
  ASSERT_TRUE(set.AppendPoint(x, 5));
  EXPECT_EQ(set.GetVariableCount(), 5);
  EXPECT_EQ(set.GetEqualityCount(), 1);
  EXPECT_EQ(set.GetConstraintCount(), 2);
  EXPECT_EQ(set.GetObjectiveCount(), 1);
  ASSERT_EQ(set.GetPointCount(), 5);
  // Point 0 held 0 to 5 with three variables. Widening to five puts two zeros behind its variables
  // and moves the equality 3, the inequality 4 and the objective 5 up by two places.
  EXPECT_EQ(Values(set, 0), (std::vector<double>{0, 1, 2, 0, 0, 3, 4, 5}));
  EXPECT_EQ(Values(set, 1), (std::vector<double>{1.5, 2.5, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Values(set, 4), (std::vector<double>{1.5, 2.5, 3.5, 4.5, 5.5, 0, 0, 0}));
}

TEST(ParetoSet, APointAppendedToASetWithoutSizesKeepsItsVariables) {
  // The set of a program started with a file: no points, all sizes 0.
  ParetoSet set;
  const double first[] = {0.25, -1.5};
  const double second[] = {0.75, 2.0};
  // The first append widens the set from zero variables to two. Without that, the point would be
  // counted but its coordinates would be lost.
  ASSERT_TRUE(set.AppendPoint(first, 2));
  ASSERT_TRUE(set.AppendPoint(second, 2));
  EXPECT_EQ(set.GetVariableCount(), 2);
  EXPECT_EQ(Values(set, 0), (std::vector<double>{0.25, -1.5}));
  EXPECT_EQ(Values(set, 1), (std::vector<double>{0.75, 2.0}));
}

TEST(ParetoSet, APointWhoseVariablesDoNotFitBesideTheOtherGroupsIsRefused) {
  // 200 constraint and 8 objective values leave room for 2 variables only.
  ParetoSet set = Numbered(2, 0, 200, 8, 1);
  const double x[] = {1.0, 2.0, 3.0};
  // Three variables would need 3 + 200 + 8 = 211 values. The refusal comes without widening the
  // set, so a point of two variables is still accepted afterwards.
  EXPECT_FALSE(set.AppendPoint(x, 3));
  EXPECT_EQ(set.GetPointCount(), 1);
  EXPECT_EQ(set.GetVariableCount(), 2);
  EXPECT_TRUE(set.AppendPoint(x, 2));
}

TEST(ParetoSet, ThousandAndFirstPointIsRefused) {
  ParetoSet set;
  set.SetVariableCount(1);
  const double x[] = {7.0};
  for (int i = 0; i < ParetoSet::kCapacity; ++i) ASSERT_TRUE(set.AppendPoint(x, 1));
  EXPECT_FALSE(set.AppendPoint(x, 1));
  // A full set refuses a point without values too, so the limit does not depend on what is being
  // appended.
  EXPECT_FALSE(set.AppendPoint(nullptr, 0));
  EXPECT_EQ(set.GetPointCount(), ParetoSet::kCapacity);
  // Index 999 is the last point of a full set, and removing it frees exactly one place.
  EXPECT_TRUE(set.RemovePoint(999));
  EXPECT_TRUE(set.AppendPoint(nullptr, 0));
}

TEST(ParetoSet, RemoveMovesTheFollowingPointsDownAndRefusesOutsideTheSet) {
  // One variable per point gives the values 0, 100 and 200, so after removing the first point the
  // other two are recognised by value at indices 0 and 1.
  ParetoSet set = Numbered(1, 0, 0, 0, 3);
  EXPECT_FALSE(set.RemovePoint(3));
  EXPECT_FALSE(set.RemovePoint(-1));
  EXPECT_EQ(set.GetPointCount(), 3);
  EXPECT_TRUE(set.RemovePoint(0));
  ASSERT_EQ(set.GetPointCount(), 2);
  EXPECT_EQ(set.GetVariable(0, 0), 100.0);
  EXPECT_EQ(set.GetVariable(0, 1), 200.0);
}

TEST(ParetoSet, ResizeKeepsTheHeadOfEveryGroupAndZerosWhatIsNew) {
  struct Case {
    const char* what;
    int n, a, m, q;      // from
    int n2, a2, m2, q2;  // to
    std::vector<double> point1;
  };
  // Point 1 of Numbered(...) holds 100 + position.
  const Case cases[] = {
      {"same sizes", 3, 1, 2, 2, 3, 1, 2, 2, {100, 101, 102, 103, 104, 105, 106}},
      {"two more variables", 3, 1, 2, 2, 5, 1, 2, 2, {100, 101, 102, 0, 0, 103, 104, 105, 106}},
      {"one more equality, same constraint count",
       7,
       1,
       4,
       3,
       7,
       2,
       4,
       3,
       {100, 101, 102, 103, 104, 105, 106, 107, 0, 108, 109, 111, 112, 113}},
      {"one objective less", 3, 1, 2, 2, 3, 1, 2, 1, {100, 101, 102, 103, 104, 105}},
      {"every group shrinks", 3, 2, 4, 2, 1, 1, 2, 1, {100, 103, 105, 107}},
      {"every group grows", 1, 1, 2, 1, 2, 2, 4, 2, {100, 0, 101, 0, 102, 0, 103, 0}},
      {"to nothing", 3, 1, 2, 2, 0, 0, 0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Point 1 is the one compared because its values start at 100, so none of them can be mistaken
    // for a zero that was filled in. It also shows that points behind the first are converted.
    ParetoSet set = Numbered(c.n, c.a, c.m, c.q, 2);
    // Resize takes variables, objectives, constraints, equalities, which is not the order of the
    // fields in Case.
    ASSERT_TRUE(set.Resize(c.n2, c.q2, c.m2, c.a2));
    EXPECT_EQ(set.GetVariableCount(), c.n2);
    EXPECT_EQ(set.GetEqualityCount(), c.a2);
    EXPECT_EQ(set.GetConstraintCount(), c.m2);
    EXPECT_EQ(set.GetObjectiveCount(), c.q2);
    EXPECT_EQ(Values(set, 1), c.point1);
    EXPECT_EQ(set.GetPointCount(), 2);
  }
}

TEST(ParetoSet, ResizeRefusesWidthsBeyondAPointAndBrokenCounts) {
  ParetoSet set = Numbered(3, 1, 2, 2, 1);
  const std::vector<double> before = Values(set, 0);
  EXPECT_FALSE(set.Resize(101, 10, 100, 0));  // 211 values
  // Two equalities among one constraint would leave -1 inequalities.
  EXPECT_FALSE(set.Resize(3, 2, 1, 2));       // more equalities than constraints
  EXPECT_FALSE(set.Resize(-1, 2, 2, 1));
  EXPECT_EQ(set.GetVariableCount(), 3);
  EXPECT_EQ(Values(set, 0), before);
  // 100 + 100 + 10 values just fit. The existing variables keep their values and the added
  // objectives read as zero.
  EXPECT_TRUE(set.Resize(100, 10, 100, 0));  // exactly 210
  EXPECT_EQ(set.GetObjective(9, 0), 0.0);
  EXPECT_EQ(set.GetVariable(2, 0), 2.0);
  // The sizes change on an empty set too.
  ParetoSet empty;
  EXPECT_TRUE(empty.Resize(2, 1, 3, 1));
  EXPECT_EQ(empty.GetConstraintCount(), 3);
}

}  // namespace
}  // namespace karven
