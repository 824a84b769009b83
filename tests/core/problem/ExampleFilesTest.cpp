/*
 * Loads three example problem files from disk into fresh workbenches and compares what they
 * evaluate to with known values. Open fills the problem of a new Workbench and hands the workbench
 * back, and the evaluator inside it then computes from the slots just read. The checks cover the
 * counts, the selected objective, the problem vector and the objectives of a two-criteria problem.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "problem/LibraryPolicy.h"
#include "problem/ProblemFile.h"
#include "workbench/Workbench.h"

namespace karven {
namespace {

// The example problem files shipped in examples/ read and compute what their
// names promise.
std::string Example(const char* name) {
  return (std::filesystem::path(__FILE__).parent_path() / "../../../examples" / name).string();
}

std::unique_ptr<Workbench> Open(const char* name) {
  auto wb = std::make_unique<Workbench>();
  FixedLibraryPolicy policy(false);
  const ProblemLoadResult result = LoadProblemFile(Example(name), wb->problem, policy);
  // An empty file also reports ok(), so emptyFile is tested as well; otherwise a blank example
  // would pass here.
  EXPECT_TRUE(result.ok() && !result.emptyFile) << name << ": " << result.message;
  return wb;
}

TEST(ExampleFiles, RosenbrockHasItsMinimumAtOneOne) {
  auto wb = Open("rosenbrock.karven");
  EXPECT_EQ(wb->problem.variableCount, 2);
  const double minimum[] = {1.0, 1.0}, origin[] = {0.0, 0.0};
  EXPECT_DOUBLE_EQ(wb->evaluator.EvaluateSelectedObjective(minimum), 0.0);
  // At the origin the Rosenbrock function is 100 * (0 - 0)^2 + (1 - 0)^2 = 1.
  EXPECT_DOUBLE_EQ(wb->evaluator.EvaluateSelectedObjective(origin), 1.0);
  EXPECT_EQ(wb->evaluator.status, FunctionEvaluator::kOk);
}

TEST(ExampleFiles, ConstrainedProblemGivesEqualityInequalityAndObjective) {
  auto wb = Open("constrained.karven");
  EXPECT_EQ(wb->problem.equalityCount, 1);
  EXPECT_EQ(wb->problem.constraintCount, 2);
  const double x[] = {0.0, 0.5};
  // Two constraints, one of them an equality, plus the selected objective: three values, with the
  // objective last.
  double values[3] = {};
  wb->evaluator.EvaluateProblemVector(x, values);
  EXPECT_EQ(wb->evaluator.status, FunctionEvaluator::kOk);
  EXPECT_DOUBLE_EQ(values[0], 0.0);
  EXPECT_DOUBLE_EQ(values[1], -0.75);
  EXPECT_DOUBLE_EQ(values[2], 4.25);
}

TEST(ExampleFiles, TwoObjectivesAreAMulticriteriaProblem) {
  auto wb = Open("two-objectives.karven");
  EXPECT_EQ(wb->problem.problemType, kMultiCriteria);
  EXPECT_EQ(wb->problem.objectiveCount, 2);
  const double x[] = {1.0, 0.0};
  double values[2] = {};
  wb->evaluator.EvaluateObjectives(x, values);
  EXPECT_EQ(wb->evaluator.status, FunctionEvaluator::kOk);
  EXPECT_DOUBLE_EQ(values[0], 1.0);
  EXPECT_DOUBLE_EQ(values[1], 1.0);
}

}  // namespace
}  // namespace karven
