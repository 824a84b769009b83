/*
 * Describes a constrained test problem as function texts with bounds, start and known solution,
 * and loads it into a workbench. Load parses the texts into the function slots and copies bounds
 * and start; the known solution stays behind for the tests to compare with.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "workbench/Workbench.h"

namespace karven::test {

// A constrained problem given by its function texts; constraints g <= 0 and h = 0.
struct ConstrainedProblem {
  std::string name;
  int n;
  std::vector<std::string> equalities;
  std::vector<std::string> inequalities;
  std::string objective;
  // Load reads n entries from each of these.
  std::vector<double> lower, upper, start;
  double optimum;                 // published optimum value
  std::vector<double> minimiser;  // published optimal point
};

// Overwrites just the slots and entries the problem uses; settings, multipliers and the result
// vector keep their values.
inline void Load(Workbench& wb, const ConstrainedProblem& p) {
  Problem& problem = wb.problem;
  problem.variableCount = p.n;
  problem.equalityCount = static_cast<int>(p.equalities.size());
  problem.constraintCount = problem.equalityCount + static_cast<int>(p.inequalities.size());
  problem.selectedObjective = 0;
  problem.problemType = kSingleObjective;
  auto assign = [](FunctionSlot& slot, const std::string& text) {
    // A failed assertion leaves only this lambda: the test is marked failed and the slot is not
    // activated here, but loading continues.
    ASSERT_TRUE(slot.AssignText(text)) << text << ": " << slot.interpreter.ErrorText();
    slot.active = 1;
  };
  assign(problem.objectives[0], p.objective);
  for (size_t i = 0; i < p.equalities.size(); ++i) assign(problem.equalities[i], p.equalities[i]);
  for (size_t j = 0; j < p.inequalities.size(); ++j)
    assign(problem.inequalities[j], p.inequalities[j]);
  for (int i = 0; i < p.n; ++i) {
    problem.lowerBounds[i] = p.lower[i];
    problem.upperBounds[i] = p.upper[i];
    problem.currentPoint[i] = p.start[i];
  }
}

// min (x0 - 2)^2 + (x1 - 1)^2 s.t. x0 - 2 x1 + 1 = 0, x0^2/4 + x1^2 - 1 <= 0;
// f* = 9 - 2.875 sqrt(7).
inline ConstrainedProblem CircleAndLine() {
  return {"circle and line",
          2,
          {"(x0,x1)=x0-2*x1+1"},
          {"(x0,x1)=x0*x0/4+x1*x1-1"},
          "(x0,x1)=sqr(x0-2)+sqr(x1-1)",
          {-10, -10},
          {10, 10},
          {2, 2},
          1.393465,
          {0.822876, 0.911438}};
}

}  // namespace karven::test
