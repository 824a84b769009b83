/*
 * Checks the evaluation of one problem function at a given point and the text made from its
 * result. Each test fills slots of a fresh workbench's problem, calls Calc::Evaluate and compares
 * status, value or text. Text functions and a loaded library take the same route, and failures
 * come back as a status with a message. The slot used is the one in selectedObjective, and
 * variableCount decides how much of the point counts.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "forms/FunctionCalculator.h"
#include "problem/Problem.h"
#include "support/TestSupport.h"
#include "workbench/Workbench.h"

namespace karven {
namespace {

using Calc = FunctionCalculator;

class FunctionCalculatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wb_->New();
    problem().variableCount = 3;
  }
  Problem& problem() { return wb_->problem; }
  void Text(int slot, const char* text) {
    // A failed ASSERT leaves only this helper, so the calling test runs on with the slot not
    // assigned.
    ASSERT_TRUE(problem().objectives[slot].AssignText(text)) << text;
  }

  std::unique_ptr<Workbench> wb_ = std::make_unique<Workbench>();
};

TEST_F(FunctionCalculatorTest, TextSlotGivesTheFormattedValue) {
  Text(0, "(x0,x1,x2)=x0*x1+x2");
  const std::vector<double> x = {2.0, 3.5, -1.0};
  const Calc::Result result = Calc::Evaluate(problem(), x);
  EXPECT_EQ(result.status, Calc::kValue);
  // 2 * 3.5 + (-1) = 6.
  EXPECT_DOUBLE_EQ(result.value, 6.0);
  EXPECT_EQ(result.text, "Function value =            6");
  // The number is rounded to six significant digits, leading zeros not counted.
  EXPECT_EQ(Calc::ValueText(-0.000123456789), "Function value = -0.000123457");
}

TEST_F(FunctionCalculatorTest, InterpreterErrorGivesItsMessageAndNoValue) {
  Text(0, "(x0)=ln(x0)");
  const std::vector<double> x = {0.0, 0.0, 0.0};
  const Calc::Result result = Calc::Evaluate(problem(), x);
  EXPECT_EQ(result.status, Calc::kInterpreterError);
  // The argument is exactly 0, the edge of the range: the logarithm refuses zero as well as
  // negative numbers.
  EXPECT_EQ(result.errorCode, Interpreter::kNonPositiveLog);
  EXPECT_EQ(result.text, "Logarithm, nonpositive argument ");
  // The slot's interpreter still holds the message for ShowError.
  test::RecordingNotifier notifier;
  problem().objectives[0].interpreter.ShowError(notifier);
  ASSERT_EQ(notifier.messages.size(), 1u);
  EXPECT_EQ(notifier.messages[0].caption, "Error message");
}

TEST_F(FunctionCalculatorTest, EmptySlotIsUndefined) {
  const std::vector<double> x = {1.0, 2.0, 3.0};
  const Calc::Result result = Calc::Evaluate(problem(), x);
  EXPECT_EQ(result.status, Calc::kUndefined);
  EXPECT_EQ(result.text, "Function is undefined");
}

TEST_F(FunctionCalculatorTest, LibrarySlotGetsThePointAndAShortPointReadsZeros) {
  std::string message;
  ASSERT_TRUE(problem().objectives[0].AttachLibrary(test::TestLibrary("sum"), &message)) << message;
  // func = x0 + 2 x1 + 3 x2
  const std::vector<double> x = {1.0, 10.0, 100.0};
  // 1 + 2*10 + 3*100 = 321; the distinct weights would reveal swapped variables.
  EXPECT_DOUBLE_EQ(Calc::Evaluate(problem(), x).value, 321.0);
  const std::vector<double> shortX = {1.0};
  // The two absent elements count as 0, so only x0 = 1 remains.
  EXPECT_DOUBLE_EQ(Calc::Evaluate(problem(), shortX).value, 1.0);
  // Values past variableCount are not the point's.
  problem().variableCount = 2;
  // The vector still holds 100 for x2, but with two variables the library reads 0 there: 1 + 2*10
  // = 21.
  EXPECT_DOUBLE_EQ(Calc::Evaluate(problem(), x).value, 21.0);
}

TEST_F(FunctionCalculatorTest, MulticriteriaProblemStillUsesTheSelectedSlotOnly) {
  problem().problemType = kMultiCriteria;
  problem().objectiveCount = 2;
  Text(0, "(x0)=100+x0");
  Text(2, "(x0,x1)=x0-x1");
  problem().objectives[0].active = 1;
  problem().objectives[2].active = 1;
  problem().convolutionMultipliers[0] = 1.0;
  problem().convolutionMultipliers[1] = 1.0;
  problem().selectedObjective = 2;
  const std::vector<double> x = {5.0, 1.0, 0.0};
  const Calc::Result result = Calc::Evaluate(problem(), x);
  EXPECT_EQ(result.status, Calc::kValue);
  // Slot 2 alone gives 5 - 1 = 4. The weighted sum of both active slots would be 105 + 4 = 109.
  EXPECT_DOUBLE_EQ(result.value, 4.0);
}

TEST_F(FunctionCalculatorTest, SelectionOutsideTheSlotsIsRefused) {
  const std::vector<double> x = {0.0, 0.0, 0.0};
  // These are the nearest values outside the ten slots, 0 to 9, one at either end.
  for (int selected : {-1, 10}) {
    problem().selectedObjective = selected;
    const Calc::Result result = Calc::Evaluate(problem(), x);
    EXPECT_EQ(result.status, Calc::kNoSuchSlot);
    EXPECT_NE(result.text.find(std::to_string(selected)), std::string::npos) << result.text;
  }
}

}  // namespace
}  // namespace karven
