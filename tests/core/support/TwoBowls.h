#pragma once

#include <gtest/gtest.h>

#include "problem/Problem.h"

namespace karven {

// A multicriteria problem: f0 = (x0-1)^2 + x1^2 and f1 = (x0+1)^2 + x1^2 with
// the multipliers 1 and 3, selected objective 1, subject to 0.25 - x1 <= 0 on
// [-5, 5]^2. The convolution (x0-1)^2 + 3 (x0+1)^2 + 4 x1^2 is least at
// (-0.5, 0.25) on the binding constraint, with the value 3.25; f1 is 0.3125
// there.
inline void MakeTwoBowls(Problem& p, double accuracy) {
  p.variableCount = 2;
  p.accuracy = accuracy;
  p.problemType = kMultiCriteria;
  p.objectiveCount = 2;
  ASSERT_TRUE(p.objectives[0].AssignText("(x0,x1)=sqr(x0-1)+sqr(x1)"));
  ASSERT_TRUE(p.objectives[1].AssignText("(x0,x1)=sqr(x0+1)+sqr(x1)"));
  p.objectives[0].active = p.objectives[1].active = 1;
  p.convolutionMultipliers[0] = 1;
  p.convolutionMultipliers[1] = 3;
  p.selectedObjective = 1;
  p.constraintCount = 1;
  ASSERT_TRUE(p.inequalities[0].AssignText("(x0,x1)=0.25-x1"));
  p.inequalities[0].active = 1;
  for (int i = 0; i < 2; ++i) {
    p.lowerBounds[i] = -5;
    p.upperBounds[i] = 5;
  }
}

}  // namespace karven
