#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "objectives/NLPObjective.h"
#include "objectives/ProblemFunctions.h"
#include "workbench/Workbench.h"

namespace karven::test {

// A problem given by its texts: n variables, the box, the objective and the
// constraints (equalities first), and its known global minimum.
struct GlobalProblem {
  std::string name;
  std::vector<double> lower, upper;
  std::string objective;
  std::vector<std::string> equalities, inequalities;
  double minimum = 0.0;
  std::vector<double> minimiser{};  // a point where the minimum is taken, when given
};

// Puts the problem into the workbench: the new-document defaults first (so the
// settings and accuracy 0.01 are those a user starts with), then the sizes, the
// box and the function texts.
inline void Define(Workbench& wb, const GlobalProblem& problem) {
  wb.New();
  Problem& p = wb.problem;
  p.variableCount = static_cast<int>(problem.lower.size());
  p.equalityCount = static_cast<int>(problem.equalities.size());
  p.constraintCount = p.equalityCount + static_cast<int>(problem.inequalities.size());
  p.selectedObjective = 0;
  for (int j = 0; j < p.variableCount; ++j) {
    p.lowerBounds[j] = problem.lower[j];
    p.upperBounds[j] = problem.upper[j];
    p.currentPoint[j] = 0.5 * (problem.lower[j] + problem.upper[j]);
  }
  ASSERT_TRUE(p.objectives[0].AssignText(problem.objective)) << problem.objective;
  p.objectives[0].active = 1;
  for (std::size_t i = 0; i < problem.equalities.size(); ++i) {
    ASSERT_TRUE(p.equalities[i].AssignText(problem.equalities[i])) << problem.equalities[i];
    p.equalities[i].active = 1;
  }
  for (std::size_t i = 0; i < problem.inequalities.size(); ++i) {
    ASSERT_TRUE(p.inequalities[i].AssignText(problem.inequalities[i])) << problem.inequalities[i];
    p.inequalities[i].active = 1;
  }
}

// The problem's evaluator, which can also press the stop button before a given
// evaluation (counting from 1) and records the points it was asked for.
class ProbeObjective : public NLPObjective {
 public:
  using NLPObjective::NLPObjective;
  int stopAtEvaluation = 0;  // 0: never
  int recordLimit = 0;       // how many points to keep
  std::vector<std::vector<double>> points;
  int dimension = 0;

  void EvaluateVector(const double* x, double* out) override {
    if (stopAtEvaluation > 0 && evaluationCount + 1 >= stopAtEvaluation) {
      workbench_.monitor.stopRequested = 1;
    }
    if (static_cast<int>(points.size()) < recordLimit) points.emplace_back(x, x + dimension);
    NLPObjective::EvaluateVector(x, out);
  }
};

inline double ObjectiveAt(Workbench& wb, const std::vector<double>& x) {
  return SelectedObjectiveValue(wb, x.data());
}

// Every coordinate of x lies in the problem's box.
inline void ExpectInBox(const Workbench& wb, const std::vector<double>& x) {
  for (std::size_t j = 0; j < x.size(); ++j) {
    EXPECT_GE(x[j], wb.problem.lowerBounds[j]) << j;
    EXPECT_LE(x[j], wb.problem.upperBounds[j]) << j;
  }
}

// The table entry itself: f at the given minimiser is the stated minimum.
inline void ExpectMinimumAtMinimiser(Workbench& wb, const GlobalProblem& problem) {
  Define(wb, problem);
  ASSERT_EQ(problem.minimiser.size(), problem.lower.size()) << problem.name;
  EXPECT_NEAR(ObjectiveAt(wb, problem.minimiser), problem.minimum, 1e-6) << problem.name;
}

}  // namespace karven::test
