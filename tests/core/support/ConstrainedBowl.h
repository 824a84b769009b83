#pragma once

#include <gtest/gtest.h>

#include "problem/Problem.h"

namespace karven {

// min (x0-2)^2 + (x1-1)^2 over the box [-3, 3]^2 subject to g = x0 + x1 - 2 <= 0:
// 0.5 at (1.5, 0.5); the box alone gives 0 at (2, 1), where g = 1. Starts at
// (-1, 2).
inline void MakeConstrainedBowl(Problem& p, double accuracy) {
  p.variableCount = 2;
  p.accuracy = accuracy;
  for (int i = 0; i < 2; ++i) {
    p.lowerBounds[i] = -3;
    p.upperBounds[i] = 3;
  }
  ASSERT_TRUE(p.objectives[0].AssignText("(x0,x1)=sqr(x0-2)+sqr(x1-1)"));
  ASSERT_TRUE(p.inequalities[0].AssignText("(x0,x1)=x0+x1-2"));
  p.inequalities[0].active = 1;
  p.constraintCount = 1;
  p.currentPoint[0] = -1;
  p.currentPoint[1] = 2;
}

}  // namespace karven
