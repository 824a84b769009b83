// The problem's gradients: texts and libraries exporting func_grad give
// theirs, the values stay those of the value operations, a function without a
// gradient or a point without one is reported, and each gradient evaluation
// counts as one evaluation.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "problem/FunctionEvaluator.h"
#include "support/TestSupport.h"
#include "workbench/Workbench.h"

namespace karven {
namespace {

// Runs the evaluator's value and gradient calls at the same points and compares them, for
// functions given as texts and as libraries. The fixture builds a fresh workbench for each test; a
// test fills function slots, calls the evaluator, then reads the status, the gradientDefined flag
// and the two counters it leaves behind. The counters add up over a whole test, so the expected
// totals depend on the number of calls before them. Bitwise comparison is stricter than ==: it
// tells 0.0 from -0.0, and accepts a NaN with the same bits.
bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

class EvaluatorGradient : public ::testing::Test {
 protected:
  void SetUp() override {
    wb = std::make_unique<Workbench>();
    wb->New();
    problem().variableCount = 2;
  }
  Problem& problem() { return wb->problem; }
  FunctionEvaluator& evaluator() { return wb->evaluator; }
  // A failed ASSERT returns from this helper only, so the test goes on; the slot then keeps the
  // active value it had.
  static void Text(FunctionSlot& slot, const char* text) {
    ASSERT_TRUE(slot.AssignText(text)) << text;
    slot.active = 1;
  }
  void Library(FunctionSlot& slot, const char* name) {
    std::string message;
    ASSERT_TRUE(slot.AttachLibrary(test::TestLibrary(name), &message)) << message;
    slot.active = 1;
  }

  std::unique_ptr<Workbench> wb;
};

TEST_F(EvaluatorGradient, TextsGiveTheProblemVectorsGradientsWithItsValuesBitForBit) {
  problem().constraintCount = 2;
  problem().equalityCount = 1;
  Text(problem().equalities[0], "(x0,x1)=x0*x1-1");
  // With x1 undeclared, its place in this function's gradient row must still be written, as 0.
  Text(problem().inequalities[0], "(x0)=sqr(x0)-4");  // declares fewer variables than n
  Text(problem().objectives[0], "(x0,x1)=sin(x0)+x1*x1/3");
  EXPECT_TRUE(evaluator().HasProblemVectorGradient());
  EXPECT_TRUE(evaluator().HasSelectedObjectiveGradient());

  const double x[2] = {0.7, -1.5};
  double values[3];
  evaluator().EvaluateProblemVector(x, values);
  double withGradients[3];
  double gradients[6];
  // Drops the plain evaluation above, so that the totals at the end cover the two gradient calls
  // alone.
  evaluator().ResetCount();
  evaluator().EvaluateProblemVectorGradient(x, withGradients, gradients);
  EXPECT_EQ(FunctionEvaluator::kOk, evaluator().status);
  EXPECT_TRUE(evaluator().gradientDefined);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(SameBits(values[i], withGradients[i])) << i;
  // One row of n = 2 derivatives per function, in the order of the values: equality, inequality,
  // objective. At (0.7, -1.5) they are (x1, x0) = (-1.5, 0.7), (2*0.7, 0) = (1.4, 0) and (cos 0.7,
  // 2*(-1.5)/3) = (cos 0.7, -1).
  const std::vector<double> expected = {-1.5, 0.7, 1.4, 0.0, std::cos(0.7), -1.0};
  for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(expected[i], gradients[i]) << i;

  double gradient[2];
  const double value = evaluator().EvaluateSelectedObjectiveGradient(x, gradient);
  EXPECT_TRUE(SameBits(values[2], value));
  EXPECT_DOUBLE_EQ(std::cos(0.7), gradient[0]);
  EXPECT_DOUBLE_EQ(-1.0, gradient[1]);
  // Each gradient evaluation is one evaluation, and both carried a gradient.
  EXPECT_EQ(2, evaluator().evaluationCount);
  EXPECT_EQ(2, evaluator().gradientEvaluationCount);
}

TEST_F(EvaluatorGradient, ALibraryWithFuncGradGivesItsGradient) {
  Library(problem().objectives[0], "gradient");
  EXPECT_TRUE(problem().objectives[0].HasGradient());
  EXPECT_TRUE(evaluator().HasProblemVectorGradient());
  double x[2] = {-1.2, 1.0};
  double gradient[2];
  const double value = evaluator().EvaluateSelectedObjectiveGradient(x, gradient);
  EXPECT_DOUBLE_EQ(evaluator().EvaluateSelectedObjective(x), value);
  // Read after a plain value call, so the flag must still hold what the gradient call set.
  EXPECT_TRUE(evaluator().gradientDefined);
  // The derivatives of 100(x1-x0^2)^2+(1-x0)^2 at (-1.2, 1): 480*(-0.44) - 4.4 = -215.6 and
  // 200*(-0.44) = -88.
  EXPECT_DOUBLE_EQ(-215.6, gradient[0]);
  EXPECT_DOUBLE_EQ(-88.0, gradient[1]);
  EXPECT_EQ(1, evaluator().gradientEvaluationCount);
  EXPECT_EQ(2, evaluator().evaluationCount);
}

// The example library of examples/library: its func_grad gives func's value
// and agrees with central differences of func.
TEST_F(EvaluatorGradient, TheExampleLibrarysFuncGradAgreesWithItsFunc) {
  problem().variableCount = 3;
  std::string message;
  ASSERT_TRUE(problem().objectives[0].AttachLibrary(KARVEN_EXAMPLE_LIB, &message)) << message;
  ASSERT_TRUE(problem().objectives[0].HasGradient());
  double x[3] = {-1.2, 1.0, 0.4};
  double gradient[3];
  const double value = evaluator().EvaluateSelectedObjectiveGradient(x, gradient);
  EXPECT_TRUE(SameBits(evaluator().EvaluateSelectedObjective(x), value));
  constexpr double kStep = 1e-6;
  for (int k = 0; k < 3; ++k) {
    // Fresh copies for each k, so that only one coordinate is moved at a time.
    double plus[3] = {x[0], x[1], x[2]};
    double minus[3] = {x[0], x[1], x[2]};
    plus[k] += kStep;
    minus[k] -= kStep;
    const double difference = (evaluator().EvaluateSelectedObjective(plus) -
                               evaluator().EvaluateSelectedObjective(minus)) /
                              (2 * kStep);
    // The tolerance is relative for large derivatives and absolute near zero: a difference of 200
    // allows about 2e-4, one of 0 allows 1e-6.
    EXPECT_NEAR(difference, gradient[k], 1e-6 * (1 + std::fabs(difference))) << k;
  }
}

TEST_F(EvaluatorGradient, ALibraryWithoutFuncGradKeepsDifferencesAndIsReported) {
  Library(problem().objectives[0], "gradient");
  Library(problem().objectives[0], "rosenbrock");  // replaces it: no func_grad
  EXPECT_FALSE(problem().objectives[0].HasGradient());
  EXPECT_FALSE(evaluator().HasSelectedObjectiveGradient());
  EXPECT_FALSE(evaluator().HasProblemVectorGradient());
  double x[2] = {1.0, 1.0};
  // Starts at zero, so the NaNs expected below can only have been written by the call.
  double gradient[2] = {};
  EXPECT_EQ(0.0, evaluator().EvaluateSelectedObjectiveGradient(x, gradient));
  EXPECT_EQ(FunctionEvaluator::kOk, evaluator().status);
  EXPECT_FALSE(evaluator().gradientDefined);
  EXPECT_TRUE(std::isnan(gradient[0]) && std::isnan(gradient[1]));
  // The value was computed, so the call counts as an evaluation, though not as one with a
  // gradient.
  EXPECT_EQ(1, evaluator().evaluationCount);
  EXPECT_EQ(0, evaluator().gradientEvaluationCount);

  // A text in the slot has a gradient, though the library stays loaded.
  Text(problem().objectives[0], "(x0,x1)=x0+x1");
  EXPECT_TRUE(problem().objectives[0].HasGradient());
  problem().objectives[0].ReleaseLibrary();
  // Leaves a slot marked as a library with its library released, which must report no gradient.
  problem().objectives[0].kind = SlotKind::Library;
  EXPECT_FALSE(problem().objectives[0].HasGradient());
}

TEST_F(EvaluatorGradient, OneFunctionWithoutAGradientOrAPointWithoutOneIsReported) {
  problem().constraintCount = 1;
  Text(problem().objectives[0], "(x0,x1)=x0+x1");
  Library(problem().inequalities[0], "rosenbrock");
  EXPECT_TRUE(evaluator().HasSelectedObjectiveGradient());
  EXPECT_FALSE(evaluator().HasProblemVectorGradient());
  const double x[2] = {0.0, 2.0};
  double values[2];
  double gradients[4];
  evaluator().EvaluateProblemVectorGradient(x, values, gradients);
  EXPECT_FALSE(evaluator().gradientDefined);
  // 100*(2-0)^2 + (1-0)^2 = 401: the value arrives although its gradient is missing.
  EXPECT_EQ(401.0, values[0]);
  EXPECT_TRUE(std::isnan(gradients[0]));
  // The objective's row starts at index 2 and is still filled; one missing gradient clears the
  // flag for the whole vector but spoils only its own row.
  EXPECT_EQ(1.0, gradients[2]);

  // sqrt at 0, and an evaluation error: the status of the value, no gradient.
  Text(problem().objectives[0], "(x0,x1)=sqrt(x0)+x1");
  double gradient[2];
  // sqrt(0) + 2 = 2 is a proper value, but the derivative 1/(2 sqrt(x0)) has none at 0.
  EXPECT_EQ(2.0, evaluator().EvaluateSelectedObjectiveGradient(x, gradient));
  EXPECT_EQ(FunctionEvaluator::kOk, evaluator().status);
  EXPECT_FALSE(evaluator().gradientDefined);
  Text(problem().objectives[0], "(x0,x1)=ln(x0)");
  evaluator().EvaluateSelectedObjectiveGradient(x, gradient);
  EXPECT_EQ(FunctionEvaluator::kInterpreterError, evaluator().status);
  EXPECT_FALSE(evaluator().gradientDefined);
  // An undefined selected objective.
  problem().selectedObjective = 12;
  EXPECT_FALSE(evaluator().HasSelectedObjectiveGradient());
  evaluator().EvaluateSelectedObjectiveGradient(x, gradient);
  EXPECT_EQ(FunctionEvaluator::kUndefinedFunction, evaluator().status);
  EXPECT_FALSE(evaluator().gradientDefined);
  EXPECT_EQ(0, evaluator().gradientEvaluationCount);
  // The vector call, sqrt, ln and the undefined objective: failed evaluations count too.
  EXPECT_EQ(4, evaluator().evaluationCount);
}

}  // namespace
}  // namespace karven
