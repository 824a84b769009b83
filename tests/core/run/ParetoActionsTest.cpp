/*
 * These tests run the Pareto set actions on small problems whose results can be worked out by
 * hand. Convert, Recount and Select act on the problem and the Pareto set of one workbench, so
 * each of those tests builds its own through BiObjective and reads the set back after the call.
 * Merge needs no workbench: it takes an array of sets and writes to a separate one. The refusal
 * cases also check that the target set is left as it was.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "multi/ParetoSet.h"
#include "multi/SetFile.h"
#include "run/ParetoActions.h"
#include "workbench/Workbench.h"

namespace karven {
namespace {

// Problem: n = 2 in [-5, 5], f0 = x0^2, f1 = (x0-2)^2, one inequality g0 = x1.
// Its Pareto front is 0 <= x0 <= 2 (with x1 <= 0.01 feasible).
std::unique_ptr<Workbench> BiObjective() {
  auto wb = std::make_unique<Workbench>();
  wb->New();
  Problem& p = wb->problem;
  p.variableCount = 2;
  for (int j = 0; j < 2; ++j) {
    p.lowerBounds[j] = -5.0;
    p.upperBounds[j] = 5.0;
  }
  p.problemType = kMultiCriteria;
  p.objectiveCount = 2;
  p.constraintCount = 1;
  p.equalityCount = 0;
  // EXPECT_TRUE is used because the ASSERT macros return without a value, which a function
  // returning a pointer does not allow.
  EXPECT_TRUE(p.objectives[0].AssignText("(x0,x1)=sqr(x0)"));
  EXPECT_TRUE(p.objectives[1].AssignText("(x0,x1)=sqr(x0-2)"));
  EXPECT_TRUE(p.inequalities[0].AssignText("(x0,x1)=x1"));
  p.objectives[0].active = p.objectives[1].active = p.inequalities[0].active = 1;
  return wb;
}

TEST(ParetoActions, ConvertResizesToTheProblemInItsCountOrder) {
  auto wb = BiObjective();  // set: two placeholder points of 7, 1, 4, 3
  std::string message;
  ASSERT_EQ(ParetoActions::Convert(*wb, &message), ParetoActions::kOk) << message;
  // A reference, not a copy, so the checks after the refused calls below see the set as those
  // calls left it.
  const ParetoSet& set = wb->paretoSet;
  EXPECT_EQ(set.GetVariableCount(), 2);
  EXPECT_EQ(set.GetEqualityCount(), 0);
  EXPECT_EQ(set.GetConstraintCount(), 1);
  EXPECT_EQ(set.GetObjectiveCount(), 2);
  // x0, x1 kept; the equality h0 = 7 dropped; g0 = 8 kept; f0 = 11, f1 = 12 kept.
  EXPECT_EQ(SetFile::CellText(set, 0, 1), "0.0000");
  // The placeholder values number the old rows: 0 to 6 for the variables, 7 to 10 for the
  // constraints with the equality first, 11 to 13 for the objectives. Rows 0 to 4 must therefore
  // read 0, 1, 8, 11, 12.
  EXPECT_EQ(SetFile::CellText(set, 1, 1), "1.0000");
  EXPECT_EQ(SetFile::CellText(set, 2, 1), "8.0000");
  EXPECT_EQ(SetFile::CellText(set, 3, 1), "11.0000");
  EXPECT_EQ(SetFile::CellText(set, 4, 1), "12.0000");

  // Counts past a point's width (the problem dialog takes up to 999
  // constraints) are refused and leave the set alone.
  wb->problem.constraintCount = 300;
  EXPECT_EQ(ParetoActions::Select(*wb, &message), ParetoActions::kSizesRefused);
  EXPECT_NE(message.find("300 constraints"), std::string::npos) << message;
  EXPECT_EQ(set.GetConstraintCount(), 1);
  EXPECT_EQ(set.GetPointCount(), 2);

  // More equalities than constraints (the dialog does not forbid it) is
  // refused with its own reason, not as a width.
  wb->problem.constraintCount = 2;
  wb->problem.equalityCount = 3;
  // Emptied so that the searches below cannot match text left by the refused Select.
  message.clear();
  EXPECT_EQ(ParetoActions::Convert(*wb, &message), ParetoActions::kSizesRefused);
  EXPECT_NE(message.find("3 equalities among 2 constraints"), std::string::npos) << message;
  EXPECT_EQ(message.find("210"), std::string::npos) << message;
  EXPECT_EQ(set.GetEqualityCount(), 0);
}

TEST(ParetoActions, RecountEvaluatesEveryPointAtItsVariables) {
  auto wb = BiObjective();
  std::string message;
  int failed = -1;
  ASSERT_EQ(ParetoActions::Recount(*wb, &message, &failed), ParetoActions::kOk) << message;
  EXPECT_EQ(failed, 0);
  const ParetoSet& set = wb->paretoSet;
  // Both placeholder points have x0 = 0 and x1 = 1, hence g0 = 1, f0 = 0 and f1 = (0-2)^2 = 4.
  for (int p = 0; p < 2; ++p) {
    EXPECT_EQ(set.GetInequality(0, p), 1.0);  // g0 = x1
    EXPECT_EQ(set.GetObjective(0, p), 0.0);   // x0^2
    EXPECT_EQ(set.GetObjective(1, p), 4.0);   // (x0-2)^2
  }
  // A point whose evaluation fails keeps what it gave and is counted.
  ASSERT_TRUE(wb->problem.objectives[1].AssignText("(x0,x1)=sqrt(x0)"));
  // Here f0 = (-1)^2 = 1 can be computed while f1 = sqrt(-1) cannot. The action still returns kOk,
  // and only the failed count tells of the bad point.
  const double x[] = {-1.0, 0.0};
  wb->paretoSet.AppendPoint(x, 2);
  ASSERT_EQ(ParetoActions::Recount(*wb, &message, &failed), ParetoActions::kOk);
  EXPECT_EQ(failed, 1);
  EXPECT_EQ(wb->paretoSet.GetObjective(0, 2), 1.0);
}

TEST(ParetoActions, SelectKeepsTheFeasiblePointsOnTheFront) {
  auto wb = BiObjective();
  wb->paretoSet.Clear();
  // The points carry variables only, so Select has to evaluate them itself. For x0 = -1 the
  // objectives are (1, 9), beaten by (0, 4) at x0 = 0; for x0 = 3 they are (9, 1), beaten by (4,
  // 0) at x0 = 2.
  const double points[][2] = {{-1, 0}, {0, 0}, {0.5, -3}, {1, 0}, {2, 0}, {3, 0}, {1.5, 2}};
  for (const auto& x : points) wb->paretoSet.AppendPoint(x, 2);
  std::string message;
  ASSERT_EQ(ParetoActions::Select(*wb, &message), ParetoActions::kOk) << message;
  std::vector<double> kept;
  for (int p = 0; p < wb->paretoSet.GetPointCount(); ++p)
    kept.push_back(wb->paretoSet.GetVariable(0, p));
  // -1 and 3 lie off the front, 1.5 breaks g0 <= 0.
  EXPECT_EQ(kept, (std::vector<double>{0, 0.5, 1, 2}));
}

TEST(ParetoActions, MergeJoinsSetsOfEqualSizesInOrder) {
  ParetoSet a, b, joined;
  ASSERT_TRUE(a.Resize(1, 1, 1, 1));
  ASSERT_TRUE(b.Resize(1, 1, 1, 1));
  const double x1[] = {1.0}, x2[] = {2.0}, x3[] = {3.0};
  a.AppendPoint(x1, 1);
  a.SetObjective(0, 0, 10.0);
  a.SetEquality(0, 0, -1.0);
  b.AppendPoint(x2, 1);
  b.AppendPoint(x3, 1);
  b.SetObjective(0, 1, 30.0);
  const ParetoSet* sets[] = {&a, &b};
  std::string message;
  ASSERT_EQ(ParetoActions::Merge(sets, &joined, &message), ParetoActions::kOk) << message;
  ASSERT_EQ(joined.GetPointCount(), 3);
  EXPECT_EQ(joined.GetConstraintCount(), 1);
  EXPECT_EQ(joined.GetVariable(0, 0), 1.0);
  EXPECT_EQ(joined.GetObjective(0, 0), 10.0);
  EXPECT_EQ(joined.GetEquality(0, 0), -1.0);
  // The points of b follow the single point of a, so its point 1 becomes point 2 here.
  EXPECT_EQ(joined.GetVariable(0, 2), 3.0);
  EXPECT_EQ(joined.GetObjective(0, 2), 30.0);
}

TEST(ParetoActions, MergeRefusesDifferentSizesAndTooManyPoints) {
  ParetoSet a, b, joined;
  ASSERT_TRUE(a.Resize(2, 1, 0, 0));
  ASSERT_TRUE(b.Resize(2, 2, 0, 0));
  a.AppendPoint(nullptr, 0);
  // This point is a marker: a count of 1 after each refusal shows that joined was neither cleared
  // nor extended.
  joined.AppendPoint(nullptr, 0);
  const ParetoSet* mismatch[] = {&a, &b};
  std::string message;
  EXPECT_EQ(ParetoActions::Merge(mismatch, &joined, &message), ParetoActions::kSizeMismatch);
  EXPECT_NE(message.find("q = 2"), std::string::npos) << message;
  EXPECT_NE(message.find("set 1 has n = 2, a = 0, m = 0, q = 1"), std::string::npos) << message;
  EXPECT_EQ(joined.GetPointCount(), 1);

  ParetoSet big;
  ASSERT_TRUE(big.Resize(2, 1, 0, 0));
  // Filled to capacity, so the one point of a takes the total one past the limit.
  for (int i = 0; i < ParetoSet::kCapacity; ++i) big.AppendPoint(nullptr, 0);
  const ParetoSet* full[] = {&a, &big};
  EXPECT_EQ(ParetoActions::Merge(full, &joined, &message), ParetoActions::kTooManyPoints);
  EXPECT_NE(message.find("1001"), std::string::npos) << message;
  EXPECT_EQ(joined.GetPointCount(), 1);
}

}  // namespace
}  // namespace karven
