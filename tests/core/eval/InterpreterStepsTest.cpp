// The compiled steps and the machine code against a plain reading of the code
// string: random function texts within the limits, evaluated at points that
// reach every evaluation error, NaN and the infinities, must give the same
// bits and the same error code every way. A build with
// KARVEN_PORTABLE_DISPATCH runs the steps in one switch and has no machine
// code.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <string>

#include "eval/Interpreter.h"
#include "eval/RandomTexts.h"

namespace karven {
namespace {

using test::PointValue;
using test::SameBits;
using test::TextMaker;

// The parameter: whether the interpreter generates machine code.
class InterpreterPaths : public ::testing::TestWithParam<bool> {};

TEST_P(InterpreterPaths, RandomTextsGiveTheBitsAndErrorsOfThePlainReadingOfTheCode) {
  const bool machineCode = GetParam() && MachineCode::Available();
  if (GetParam() && !machineCode) GTEST_SKIP() << "this build generates no machine code";
  constexpr int kTexts = 4000;
  constexpr int kPointsPerText = 12;
  TextMaker maker(20240615);
  std::mt19937 random(7);
  Interpreter interpreter;
  interpreter.UseMachineCode(GetParam());
  int compiled = 0;
  int tooComplex = 0;
  int errors[5] = {};
  int nanValues = 0;
  int infiniteValues = 0;
  int mismatches = 0;
  std::ostringstream firstMismatches;
  while (compiled < kTexts) {
    const std::string text = maker.Make();
    if (text.size() > 99) continue;
    interpreter.SetText(text);
    if (!interpreter.Compile()) {
      // The texts are well formed: only the limits may refuse one.
      ASSERT_EQ(Interpreter::kTooComplex, interpreter.ErrorCode()) << text;
      ++tooComplex;
      continue;
    }
    ++compiled;
    ASSERT_EQ(machineCode, interpreter.RunsMachineCode()) << text;
    for (int p = 0; p < kPointsPerText; ++p) {
      double point[12];
      for (double& x : point) x = PointValue(random);
      for (int k = 0; k < 12; ++k) interpreter.SetVariable(k, point[k]);
      const double steps = interpreter.Evaluate();
      const int stepsError = interpreter.ErrorCode();
      const double code = interpreter.EvaluateCode();
      const int codeError = interpreter.ErrorCode();
      ++errors[stepsError];
      nanValues += std::isnan(steps);
      infiniteValues += std::isinf(steps);
      if (stepsError != codeError || !SameBits(steps, code)) {
        if (++mismatches <= 5) {
          firstMismatches << "'" << text << "' code " << interpreter.Code()
                          << " at x0 = " << point[0] << ", x1 = " << point[1] << ": steps " << steps
                          << " (error " << stepsError << "), code " << code << " (error "
                          << codeError << ")\n";
        }
      }
    }
  }
  EXPECT_EQ(0, mismatches) << firstMismatches.str();
  // The texts and points reached what the comparison is about.
  EXPECT_GT(tooComplex, 0);
  EXPECT_GT(errors[Interpreter::kNegativeRoot], 100);
  EXPECT_GT(errors[Interpreter::kNonPositiveLog], 100);
  EXPECT_GT(errors[Interpreter::kDivideByZero], 100);
  EXPECT_GT(nanValues, 100);
  EXPECT_GT(infiniteValues, 100);
  EXPECT_GT(errors[Interpreter::kNoError], kTexts * kPointsPerText / 4);
}

INSTANTIATE_TEST_SUITE_P(InterpreterSteps, InterpreterPaths, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "MachineCode" : "Steps";
                         });

}  // namespace
}  // namespace karven
