/*
 * Pins down the state of a problem in a freshly built workbench and after Workbench::New has run
 * over one filled with other values. The second test puts a marker in each field it checks, calls
 * New once and compares, which tells a reset field from a kept one. The last test follows New into
 * the Pareto set, which grows with each call.
 */
#include <gtest/gtest.h>

#include <memory>

#include "problem/Problem.h"
#include "workbench/Workbench.h"

namespace karven {
namespace {

TEST(Problem, ProgramStartIsAllZeroWithEmptySlotsAndUnitFunctionConstants) {
  auto wb = std::make_unique<Workbench>();
  const Problem& p = wb->problem;
  EXPECT_EQ(p.variableCount, 0);
  EXPECT_EQ(p.problemType, kSingleObjective);
  EXPECT_DOUBLE_EQ(p.accuracy, 0.0);
  for (const FunctionSlot& slot : p.objectives) EXPECT_TRUE(slot.IsEmpty() && slot.active == 0);
  for (const FunctionSlot& slot : p.equalities) EXPECT_TRUE(slot.IsEmpty() && slot.active == 0);
  for (double c : p.functionConstants) EXPECT_DOUBLE_EQ(c, 1.0);
}

TEST(Problem, NewSetsItsDefaultsAndLeavesTheRestAlone) {
  auto wb = std::make_unique<Workbench>();
  Problem& p = wb->problem;
  p.variableCount = 50;
  p.equalityCount = 2;
  p.constraintCount = 5;
  p.objectiveCount = 4;
  p.problemType = kMultiCriteria;
  p.selectedObjective = 6;
  p.accuracy = 1e-6;
  for (int i = 0; i < kMaxVariables; ++i) {
    // Each place gets a value of its own, so a kept bound also proves that it stayed at its index.
    p.lowerBounds[i] = -i - 100.0;
    p.upperBounds[i] = i + 100.0;
  }
  p.convolutionMultipliers[3] = 0.25;
  p.currentPoint[1] = 7.5;
  p.currentValue = 3.25;
  p.resultVector[4] = -2.0;
  p.constraintMultipliers[0] = 9.0;
  p.functionConstants[17] = 40.0;
  ASSERT_TRUE(p.objectives[2].AssignText("(x0)=x0"));
  p.objectives[2].active = 1;
  ASSERT_TRUE(p.equalities[3].AssignText("(x0)=x0"));
  p.equalities[3].active = 1;
  p.inequalities[99].active = 1;

  wb->New();

  EXPECT_EQ(p.variableCount, 3);
  EXPECT_EQ(p.equalityCount, 0);
  EXPECT_EQ(p.constraintCount, 0);
  EXPECT_EQ(p.selectedObjective, 0);
  EXPECT_DOUBLE_EQ(p.accuracy, 0.01);
  for (int i = 0; i < 3; ++i) {
    EXPECT_DOUBLE_EQ(p.lowerBounds[i], -12.0);
    EXPECT_DOUBLE_EQ(p.upperBounds[i], 12.0);
  }
  // New writes the bounds of its three variables; index 3 is the first place past them and keeps
  // -3 - 100 = -103.
  EXPECT_DOUBLE_EQ(p.lowerBounds[3], -103.0);
  EXPECT_DOUBLE_EQ(p.upperBounds[99], 199.0);
  EXPECT_EQ(p.objectiveCount, 4);
  EXPECT_EQ(p.problemType, kMultiCriteria);
  EXPECT_DOUBLE_EQ(p.convolutionMultipliers[3], 0.25);
  EXPECT_DOUBLE_EQ(p.currentPoint[1], 7.5);
  EXPECT_DOUBLE_EQ(p.currentValue, 3.25);
  EXPECT_DOUBLE_EQ(p.resultVector[4], -2.0);
  EXPECT_DOUBLE_EQ(p.constraintMultipliers[0], 9.0);
  // Unlike the multipliers above, the function constants go back to their program start value.
  EXPECT_DOUBLE_EQ(p.functionConstants[17], 1.0);

  EXPECT_TRUE(p.objectives[2].IsEmpty());
  EXPECT_EQ(p.objectives[2].active, 1);  // objective flags stay
  EXPECT_TRUE(p.equalities[3].IsEmpty());
  EXPECT_EQ(p.equalities[3].active, 0);
  EXPECT_EQ(p.inequalities[99].active, 0);
}

TEST(Problem, EachNewAddsTwoPlaceholderPointsInTheNewDocumentLayout) {
  auto wb = std::make_unique<Workbench>();
  wb->New();
  wb->New();
  const ParetoSet& set = wb->paretoSet;
  // Two calls with two points each give 4, while the layout counts stay those of one point.
  EXPECT_EQ(set.GetPointCount(), 4);
  EXPECT_EQ(set.GetVariableCount(), 7);
  EXPECT_EQ(set.GetEqualityCount(), 1);
  EXPECT_EQ(set.GetConstraintCount(), 4);
  EXPECT_EQ(set.GetObjectiveCount(), 3);
  // Index 3 is the second point of the second call.
  EXPECT_DOUBLE_EQ(set.RawPoint(3)[209], 209.0);
}

}  // namespace
}  // namespace karven
