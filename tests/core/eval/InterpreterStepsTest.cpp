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

// A text of sums nested to the right, levels deep, around the innermost term.
std::string Nested(int levels, const std::string& innermost) {
  std::string text = "(x0,x1,x2)=";
  for (int i = 0; i < levels; ++i) text += "x" + std::to_string(i % 3) + "+(";
  return text + innermost + std::string(static_cast<std::size_t>(levels), ')');
}

// Texts at the edges of the machine code: a library call with the whole stack
// below it (every slot waits in the frame), the remainder at the deepest
// stack, variables read more often than there are free registers, divisors
// that are the constants -0, 0 and NaN, the checks of the root and the
// logarithm at -0, NaN and the infinities. Each must give what the plain
// reading of the code gives, at every point of a grid of special values.
TEST_P(InterpreterPaths, EdgesOfTheStackAndTheChecksGiveTheBitsOfThePlainReading) {
  const std::string texts[] = {
      Nested(14, "sin(x0)"),
      Nested(13, "x0%x1"),
      Nested(12, "exp(x1)*ln(x2)"),
      "(x0,x1,x2)=x0*x1+x0*x2+x1*x2+x0*x0*x1+x2/x0-x1/x2+sqr(x0-x1)*sqr(x1-x2)*sqr(x2-x0)",
      "(x0)=x0/-0+x0",
      "(x0)=x0/0",
      "(x0)=x0/(5%0)+x0%(5%0)",
      "(x0)=x0/2.5-x0%-3",
      "(x0,x1)=sqrt(x0)+ln(x1)",
      "(x0,x1)=-sqrt(-x0)-ln(-x1)*atan(x0-x1)",
      "(x0,x1)=cos(x0)%sin(x1)",
  };
  const double specials[] = {0.0, -0.0, 1.0, -1.0, 0.5, test::kInf, -test::kInf, test::kNaN};
  Interpreter interpreter;
  interpreter.UseMachineCode(GetParam());
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    interpreter.SetText(text);
    ASSERT_TRUE(interpreter.Compile()) << interpreter.ErrorMessage();
    EXPECT_EQ(GetParam() && MachineCode::Available(), interpreter.RunsMachineCode());
    for (double a : specials) {
      for (double b : specials) {
        for (double c : {1.0, -0.0, test::kNaN}) {
          interpreter.SetVariable(0, a);
          interpreter.SetVariable(1, b);
          interpreter.SetVariable(2, c);
          const double value = interpreter.Evaluate();
          const int error = interpreter.ErrorCode();
          const double code = interpreter.EvaluateCode();
          EXPECT_EQ(interpreter.ErrorCode(), error) << a << " " << b << " " << c;
          EXPECT_TRUE(SameBits(code, value))
              << a << " " << b << " " << c << ": " << value << " against " << code;
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(InterpreterSteps, InterpreterPaths, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "MachineCode" : "Steps";
                         });

}  // namespace
}  // namespace karven
