// The compiled steps against a plain reading of the code string: random
// function texts within the limits, evaluated at points that reach every
// evaluation error, NaN and the infinities, must give the same bits and the
// same error code both ways.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <sstream>
#include <string>

#include "eval/Interpreter.h"

namespace karven {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Random texts of the function syntax: numbers with and without fraction or
// sign runs, variables up to x11, the seven functions, unary minus, the five
// operators, parentheses or none, spaces where the syntax allows them. Some
// texts nest to the right (for a deep stack), some are mostly numbers (for
// many constants).
class TextMaker {
 public:
  explicit TextMaker(unsigned seed) : random_(seed) {}

  std::string Make() {
    variables_ = Pick(4) == 0 ? 12 : 1 + Pick(4);
    deepRight_ = Pick(4) == 0;
    numbers_ = Pick(4) == 0 ? 2 : 1;
    std::string text = Pick(5) == 0 ? "f(" : "(";
    for (int k = 0; k < variables_; ++k) {
      if (k > 0) text += Space() + ",";
      text += Space() + "x" + std::to_string(k);
    }
    text += Space() + ")" + Space() + "=";
    return text + (Pick(5) == 0 ? Chain(99 - text.size()) : Expression(0));
  }

 private:
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
  std::string Space() { return Pick(8) == 0 ? " " : ""; }

  std::string Number() {
    static const char* const kNumbers[] = {"0",   "1",     "2", "3",   "0.5", "10",  "2.25",
                                           "100", "0.001", "7", "1.5", "5.",  "0.0", "12345"};
    std::string signs;
    if (Pick(5) == 0) signs = Pick(2) == 0 ? "-" : "+-";
    if (Pick(3) == 0) return signs + std::to_string(Pick(1000)) + "." + std::to_string(Pick(100));
    return signs + kNumbers[Pick(sizeof kNumbers / sizeof kNumbers[0])];
  }

  std::string Leaf() {
    if (Pick(3) < numbers_) return Number();
    return "x" + std::to_string(Pick(variables_));
  }

  // Leaves and operators without parentheses, up to room characters; two in
  // three leaves are numbers, and + - come most often, so that the constants, which
  // do not fold after a variable, run up to the limit and beyond.
  std::string Chain(std::size_t room) {
    static const char kOperators[] = "+-+-*/%";
    const std::size_t length = room / 2 + Pick(static_cast<int>(room / 2));
    std::string chain = Leaf();
    while (chain.size() + 4 <= length) {
      chain += Space() + kOperators[Pick(7)] + Space();
      chain += Pick(3) != 0 ? std::to_string(Pick(10)) : "x" + std::to_string(Pick(variables_));
    }
    return chain;
  }

  std::string Expression(int depth, bool right = false) {
    const bool deeper = deepRight_ && right && depth <= 16 && Pick(6) != 0;
    const int choice = deeper ? 9 : depth > 4 ? 0 : Pick(10);
    if (choice <= 2) return Space() + Leaf();
    if (choice == 3) return Space() + "-" + Expression(depth + 1);
    if (choice <= 5) {
      static const char* const kFunctions[] = {"cos", "sin", "sqrt", "sqr", "ln", "exp", "atan"};
      return Space() + kFunctions[Pick(7)] + Space() + "(" + Expression(depth + 1) + Space() + ")";
    }
    static const char kOperators[] = "+-*/%";
    if (deepRight_) {
      // A leaf on the left, the rest in parentheses on the right.
      return Space() + Leaf() + Space() + kOperators[Pick(5)] + Space() + "(" +
             Expression(depth + 1, true) + Space() + ")";
    }
    const std::string inner =
        Expression(depth + 1) + Space() + kOperators[Pick(5)] + Expression(depth + 1);
    return Pick(2) == 0 ? Space() + "(" + inner + Space() + ")" : inner;
  }

  std::mt19937 random_;
  int variables_ = 1;
  bool deepRight_ = false;
  int numbers_ = 1;  // in 3 leaves
};

// The points: values that reach the errors (zero of either sign, negatives),
// overflow, NaN and the infinities, and ordinary ones.
double PointValue(std::mt19937& random) {
  static const double kValues[] = {0.0,   -0.0,   1.0,    -1.0, 2.0,   0.5,  -3.75,
                                   1e300, -1e300, 1e-300, kInf, -kInf, kNaN, 3.0};
  const int pick = std::uniform_int_distribution<int>(0, 19)(random);
  if (pick < 14) return kValues[pick];
  return std::uniform_real_distribution<double>(-5.0, 5.0)(random);
}

bool SameBits(double a, double b) {
  return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(InterpreterSteps, RandomTextsGiveTheBitsAndErrorsOfThePlainReadingOfTheCode) {
  constexpr int kTexts = 4000;
  constexpr int kPointsPerText = 12;
  TextMaker maker(20240615);
  std::mt19937 random(7);
  Interpreter interpreter;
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

}  // namespace
}  // namespace karven
