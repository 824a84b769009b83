// The gradient of a text with its value: the value and the error those of
// Evaluate bit for bit, the derivative rules exact where their results are
// exact, agreement with high-order differences on random texts where they are
// smooth, and every point without a derivative reported.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "eval/Interpreter.h"
#include "eval/RandomTexts.h"

namespace karven {
namespace {

using test::PointValue;
using test::SameBits;
using test::TextMaker;

constexpr int kVariables = 12;  // the most variables of a random text

// The gradient agrees with the differences to this share of its largest
// component; the differences are trusted at a point where three step sizes agree
// to kTrustedDifferences of it.
constexpr double kGradientTolerance = 1e-7;
constexpr double kTrustedDifferences = 1e-9;
// ... and where no component of the gradient moves by more than this share of
// it over the stencil.
constexpr double kSmoothSpread = 0.05;

Interpreter Compiled(const std::string& text) {
  Interpreter in;
  in.SetText(text);
  EXPECT_TRUE(in.Compile()) << text << ": " << in.ErrorMessage();
  return in;
}

// The value at x, with an error counting as no value.
bool ValueAt(Interpreter& in, const double* x, double* value) {
  for (int k = 0; k < kVariables; ++k) in.SetVariable(k, x[k]);
  *value = in.Evaluate();
  return in.ErrorCode() == Interpreter::kNoError && std::isfinite(*value);
}

// The derivative by x[k] from central differences of sixth order with step h;
// false where a value of the stencil is missing. *spread gets the most the
// gradient's component k moves from its value at x over the stencil: a
// remainder that jumps inside the stencil moves it by a whole step of its
// quotient, which the differences cannot be trusted across.
bool Difference(Interpreter& in, double* x, int k, double h, double* derivative, double* spread) {
  static constexpr double kWeights[] = {45.0, -9.0, 1.0};
  const double xk = x[k];
  double centre[kVariables];
  in.EvaluateWithGradient(centre);
  double sum = 0.0;
  bool ok = true;
  *spread = 0.0;
  for (int j = 1; j <= 3 && ok; ++j) {
    for (const double sign : {1.0, -1.0}) {
      x[k] = xk + sign * j * h;
      double value = 0.0;
      ok = ok && ValueAt(in, x, &value);
      sum += sign * kWeights[j - 1] * value;
      double gradient[kVariables];
      in.EvaluateWithGradient(gradient);
      ok = ok && in.GradientDefined();
      *spread = std::max(*spread, std::fabs(gradient[k] - centre[k]));
    }
  }
  x[k] = xk;
  for (int i = 0; i < kVariables; ++i) in.SetVariable(i, x[i]);
  *derivative = sum / (60.0 * h);
  return ok;
}

TEST(InterpreterGradient,
     RandomTextsKeepTheirValuesAndErrorsBitForBitAndReportNoGradientOnAnError) {
  constexpr int kTexts = 4000;
  constexpr int kPointsPerText = 12;
  TextMaker maker(20240615);
  std::mt19937 random(7);
  Interpreter in;
  int compiled = 0;
  int mismatches = 0;
  int errors = 0;
  int defined = 0;
  std::ostringstream first;
  while (compiled < kTexts) {
    const std::string text = maker.Make();
    if (text.size() > 99) continue;
    in.SetText(text);
    if (!in.Compile()) continue;
    ++compiled;
    for (int p = 0; p < kPointsPerText; ++p) {
      for (int k = 0; k < kVariables; ++k) in.SetVariable(k, PointValue(random));
      const double value = in.Evaluate();
      const int error = in.ErrorCode();
      double gradient[kVariables];
      const double withGradient = in.EvaluateWithGradient(gradient);
      const bool sameError = in.ErrorCode() == error;
      const bool noGradientOnError = error == Interpreter::kNoError || !in.GradientDefined();
      errors += error != Interpreter::kNoError;
      defined += in.GradientDefined();
      if (!sameError || !SameBits(value, withGradient) || !noGradientOnError) {
        if (++mismatches <= 5) {
          first << "'" << text << "': value " << value << " (error " << error << "), with gradient "
                << withGradient << " (error " << in.ErrorCode() << ", gradient "
                << in.GradientDefined() << ")\n";
        }
      }
    }
  }
  EXPECT_EQ(0, mismatches) << first.str();
  EXPECT_GT(errors, 1000);
  EXPECT_GT(defined, kTexts * kPointsPerText / 4);
}

TEST(InterpreterGradient, RandomTextsAgreeWithHighOrderDifferencesWhereTheyAreSmooth) {
  constexpr int kTexts = 4000;
  constexpr int kPointsPerText = 3;
  TextMaker maker(20240615);
  std::mt19937 random(11);
  std::uniform_real_distribution<double> coordinate(-2.0, 2.0);
  Interpreter in;
  int compiled = 0;
  int checked = 0;
  int mismatches = 0;
  std::ostringstream first;
  while (compiled < kTexts) {
    const std::string text = maker.Make();
    if (text.size() > 99) continue;
    in.SetText(text);
    if (!in.Compile()) continue;
    ++compiled;
    for (int p = 0; p < kPointsPerText; ++p) {
      double x[kVariables];
      for (double& xk : x) xk = coordinate(random);
      double value = 0.0;
      if (!ValueAt(in, x, &value)) continue;
      double gradient[kVariables];
      in.EvaluateWithGradient(gradient);
      if (!in.GradientDefined()) continue;
      // Differences with three steps; where they differ the text is not
      // smooth enough near x (a jump of %, a kink) for them to be the
      // yardstick. The steps are no round numbers, so that they are no
      // multiple of a remainder's period.
      constexpr int kSteps = 3;
      double differences[kSteps][kVariables];
      double spread[kVariables] = {};
      bool trusted = true;
      double scale = 0.0;
      for (int k = 0; k < in.DeclaredCount() && trusted; ++k) {
        double h = 1.37e-3 * std::max(1.0, std::fabs(x[k]));
        for (int j = 0; j < kSteps && trusted; ++j, h /= 2) {
          double s = 0.0;
          trusted = Difference(in, x, k, h, &differences[j][k], &s);
          scale = std::max(scale, std::fabs(differences[j][k]));
          spread[k] = std::max(spread[k], s);
        }
      }
      if (!trusted || scale == 0.0) continue;
      for (int k = 0; k < in.DeclaredCount() && trusted; ++k) {
        trusted = spread[k] <= kSmoothSpread * scale;
      }
      for (int k = 0; k < in.DeclaredCount() && trusted; ++k) {
        for (int j = 1; j < kSteps; ++j) {
          trusted = trusted && std::fabs(differences[j][k] - differences[j - 1][k]) <=
                                   kTrustedDifferences * scale;
        }
      }
      if (!trusted) continue;
      const double* fine = differences[kSteps - 1];
      ++checked;
      for (int k = 0; k < in.DeclaredCount(); ++k) {
        if (std::fabs(gradient[k] - fine[k]) <= kGradientTolerance * scale) continue;
        if (++mismatches <= 5) {
          first << "'" << text << "' at x" << k << " = " << x[k] << ": gradient " << gradient[k]
                << ", differences " << fine[k] << " (scale " << scale << ")\n";
        }
        break;
      }
    }
  }
  EXPECT_EQ(0, mismatches) << first.str();
  // Most texts were smooth at some point: the comparison covers them.
  EXPECT_GT(checked, kTexts);
}

struct ExactCase {
  const char* text;
  std::vector<double> x;
  std::vector<double> gradient;
};

// Polynomials at points where every operation is exact, and each rule where
// its derivative is a representable number: the gradient is exact.
TEST(InterpreterGradient, IsExactOnPolynomialsAndOnEachRuleWhereItsResultIsExact) {
  const ExactCase kCases[] = {
      {"(x0,x1)=3*x0*x0-2*x0*x1+x1*x1-x0+5", {0.5, -1.25}, {6 * 0.5 + 2 * 1.25 - 1, -1 - 2.5}},
      {"(x0,x1)=100*sqr(x1-sqr(x0))+sqr(1-x0)", {-1.5, 2.0}, {-400 * -1.5 * (2 - 2.25) - 5, -50}},
      {"(x0,x1,x2)=x0*x1*x2-x2", {2, 3, -4}, {-12, -8, 5}},
      {"(x0,x1)=(2*3+4/2)*x0*x1-x1", {1.5, 0.25}, {2, 11}},
      {"(x0,x1)=x0*(x1-(x0+x1)*(x0*x0+x1))", {1, 2}, {-16, -5}},
      {"(x0,x1)=-x0+x0/4-(-x1)", {3, 7}, {-0.75, 1}},
      {"(x0,x1)=x1*x1", {5, -3}, {0, -6}},
      {"(x0,x1)=x1", {5, -3}, {0, 1}},
      {"(x0)=5", {2}, {0}},
      {"(x0)=sqr(sqr(x0))", {0.5}, {0.5}},
      {"(x0,x1)=x0/x1", {3, 4}, {0.25, -3.0 / 16}},
      {"(x0)=sqrt(x0)", {4}, {0.25}},
      {"(x0)=ln(x0)", {4}, {0.25}},
      {"(x0)=exp(x0)", {0}, {1}},
      {"(x0)=sin(x0)", {0}, {1}},
      {"(x0)=cos(x0)", {0}, {0}},
      {"(x0)=atan(x0)", {1}, {0.5}},
      {"(x0,x1)=x0%x1", {7.5, 2}, {1, -3}},
      {"(x0,x1)=x0%x1", {-7.5, 2}, {1, 3}},
      {"(x0)=x0%2", {0}, {1}},
      {"(x0)=2*sqrt(16)*x0+exp(0)", {9}, {8}},
  };
  for (const ExactCase& c : kCases) {
    Interpreter in = Compiled(c.text);
    for (std::size_t k = 0; k < c.x.size(); ++k) in.SetVariable(static_cast<int>(k), c.x[k]);
    const double value = in.Evaluate();
    std::vector<double> gradient(c.gradient.size(), -99.0);
    EXPECT_TRUE(SameBits(value, in.EvaluateWithGradient(gradient.data()))) << c.text;
    EXPECT_TRUE(in.GradientDefined()) << c.text;
    EXPECT_EQ(gradient, c.gradient) << c.text;
    // A copy gives the same.
    Interpreter copy = in;
    std::vector<double> copied(c.gradient.size(), -99.0);
    copy.EvaluateWithGradient(copied.data());
    EXPECT_EQ(copied, c.gradient) << c.text;
  }
}

struct UndefinedCase {
  const char* text;
  std::vector<double> x;
  int error;  // of the value
};

TEST(InterpreterGradient, ReportsEveryPointWithoutADerivative) {
  constexpr double kInf = test::kInf;
  const UndefinedCase kCases[] = {
      {"(x0)=sqrt(x0)", {0}, Interpreter::kNoError},         // an infinite slope
      {"(x0)=sqrt(sqr(x0))", {0}, Interpreter::kNoError},    // |x0| at its kink
      {"(x0)=1+0*sqrt(x0)", {0}, Interpreter::kNoError},     // even where it is multiplied away
      {"(x0)=x0%2", {4}, Interpreter::kNoError},             // a jump of the remainder
      {"(x0)=x0%2", {-6}, Interpreter::kNoError},            //   on either side of 0
      {"(x0,x1)=x0%x1", {3, 1.5}, Interpreter::kNoError},    //   by the divisor too
      {"(x0)=exp(x0)", {1000}, Interpreter::kNoError},       // no finite slope
      {"(x0)=x0*x0", {kInf}, Interpreter::kNoError},         // an infinite point
      {"(x0)=sqrt(x0)", {-1}, Interpreter::kNegativeRoot},   // the errors of the value
      {"(x0)=ln(x0-1)", {1}, Interpreter::kNonPositiveLog},  //
      {"(x0)=1/x0", {0}, Interpreter::kDivideByZero},        //
      {"(x0)=x0%x0", {0}, Interpreter::kDivideByZero},       //
  };
  for (const UndefinedCase& c : kCases) {
    Interpreter in = Compiled(c.text);
    for (std::size_t k = 0; k < c.x.size(); ++k) in.SetVariable(static_cast<int>(k), c.x[k]);
    const double value = in.Evaluate();
    double gradient[2] = {};
    EXPECT_TRUE(SameBits(value, in.EvaluateWithGradient(gradient))) << c.text;
    EXPECT_EQ(c.error, in.ErrorCode()) << c.text;
    EXPECT_FALSE(in.GradientDefined()) << c.text << " at " << c.x[0];
  }
}

TEST(InterpreterGradient, FollowsTheCompiledTextAndSurvivesAFailedCompile) {
  Interpreter in = Compiled("(x0,x1)=x0*x1");
  in.SetVariable(0, 2.0);
  in.SetVariable(1, 3.0);
  double gradient[2] = {};
  in.EvaluateWithGradient(gradient);
  EXPECT_EQ(3.0, gradient[0]);
  EXPECT_EQ(2.0, gradient[1]);
  in.SetText("(x0,x1)=x0*");
  ASSERT_FALSE(in.Compile());
  in.EvaluateWithGradient(gradient);
  EXPECT_EQ(3.0, gradient[0]);
  in.SetText("(x0,x1)=x0-x1*x1");
  ASSERT_TRUE(in.Compile());
  EXPECT_EQ(2.0 - 9.0, in.EvaluateWithGradient(gradient));
  EXPECT_EQ(1.0, gradient[0]);
  EXPECT_EQ(-6.0, gradient[1]);
  // The interpreter before any text: the value 0 and nothing to derive.
  Interpreter empty;
  EXPECT_EQ(0.0, empty.EvaluateWithGradient(gradient));
  EXPECT_TRUE(empty.GradientDefined());
}

}  // namespace
}  // namespace karven
