/*
 * Checks the interpreter that turns a function text such as "(x0,x1)=x0*x1" into postfix code and
 * evaluates it. The calls build on one another: SetText hands over the text, Compile turns it into
 * code, SetVariable places the point, and Evaluate gives the value, with ErrorCode telling how the
 * latest Compile or Evaluate ended. A table of texts drives the first test, through two helpers
 * that cope with NaN, infinities and zero. The other tests cover what a table row cannot hold: the
 * state kept after a failed compile, the limits, the place of a syntax error, and copies that
 * share compiled code but own their variable values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "eval/Interpreter.h"
#include "support/TestSupport.h"

namespace karven {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Scaled by the size of the expected value in ExpectValue, so an expected 0.25 may be missed by
// 2.5e-15.
constexpr double kRelativeTolerance = 1e-14;

// One text with one point. error is the compile error (1, 5) when code is
// nullptr, else the evaluation error (0, 2, 3, 4); value is what Evaluate gives.
struct Case {
  const char* text;
  // The index is the variable: point[1] goes to x1. Rows that must not compile leave it empty, as
  // they are never evaluated.
  std::vector<double> point;
  double value;
  int error;
  // In the code $k pushes variable k, #k pushes constant k, ~ negates, and a to g are cos, sin,
  // sqrt, sqr, ln, exp and atan. "$0$1$1*-" at (1, 2) pushes 1, 2, 2, multiplies to 4 and
  // subtracts: 1 - 4 = -3.
  const char* code;  // expected postfix code; nullptr: the compile fails
};

// Folding and evaluating treat the same fault differently: 1/0 is folded into the constant
// infinity with error 0, while x0/0 is evaluated and gives 0 with error 4. Folding follows the
// left-to-right reading, so 1+2+x0 keeps one constant, but x0+1+2 keeps two, being (x0+1)+2.
const Case kCases[] = {
    // Arithmetic, precedence and associativity.
    {"(x0,x1)=x0-x1*x1", {1, 2}, -3, 0, "$0$1$1*-"},
    {"(x0,x1)=x0/(x1+1)", {1, 3}, 0.25, 0, "$0$1#0+/"},
    {"(x0)=2-3*x0", {1}, -1, 0, "#1#0$0*-"},
    {"(x0,x1)=2/x0-x1", {4, 1}, -0.5, 0, "#0$0/$1-"},
    {"(x0,x1)=x0-x1-x1", {5, 1}, 3, 0, "$0$1-$1-"},
    {"(x0,x1)=x0/x1/x1", {8, 2}, 2, 0, "$0$1/$1/"},
    {"(x0,x1)=-x0*x1", {2, 3}, -6, 0, "$0~$1*"},
    {"(x0)=--x0", {2}, 2, 0, "$0~~"},
    {"(x0,x1)=sqr(x1-sqr(x0))+0.01*sqr(1-x0)", {1, 1}, 0, 0, "$1$0d-d#1#0$0-d*+"},
    {"(x0,x1)=sqr(x1-sqr(x0))+0.01*sqr(1-x0)", {0, 1}, 1.01, 0, "$1$0d-d#1#0$0-d*+"},
    // Every function, on a variable.
    {"(x0)=cos(x0)", {0}, 1, 0, "$0a"},
    {"(x0)=sin(x0+1)", {0}, std::sin(1.0), 0, "$0#0+b"},
    {"(x0)=sqrt(x0)", {2.25}, 1.5, 0, "$0c"},
    {"(x0)=sqr(x0)", {-3}, 9, 0, "$0d"},
    {"(x0)=ln(x0)", {1}, 0, 0, "$0e"},
    {"(x0)=exp(x0)", {1}, std::exp(1.0), 0, "$0f"},
    {"(x0)=atan(x0)", {1}, std::atan(1.0), 0, "$0g"},
    // Constant folding: only sub-expressions made of constants fold.
    {"(x0)=sin(1)+x0", {0}, std::sin(1.0), 0, "#0$0+"},
    {"(x0)=x0+1+2", {0.5}, 3.5, 0, "$0#0+#1+"},
    {"(x0)=1+2+x0", {0.5}, 3.5, 0, "#0$0+"},
    {"(x0)=2*(x0+1)", {1}, 4, 0, "#1$0#0+*"},
    {"(x0)=(1+2)*(x0-4/2)", {3}, 3, 0, "#1$0#0-*"},
    {"()=5", {}, 5, 0, "#0"},
    {"()=2*3-sqr(2)+exp(0)+ln(1)+cos(0)+sin(0)+atan(0)+sqrt(4)", {}, 6, 0, "#0"},
    {"(x0)=1/0", {0}, kInf, 0, "#0"},
    {"()=sqrt(-1)", {}, kNaN, 0, "#0"},
    {"()=ln(0)", {}, -kInf, 0, "#0"},
    // Numbers and signs.
    {"(x0)= - 5 + x0", {0}, -5, 0, "#0$0+"},
    {"(x0)=+-2.5+x0", {0}, -2.5, 0, "#0$0+"},
    {"(x0)=+--2+x0", {0}, 2, 0, "#0$0+"},
    {"(x0)=x0*+ 3", {2}, 6, 0, "$0#0*"},
    {"(x0)=1 .5+x0", {0}, 1.5, 0, "#0$0+"},
    {"(x0)=5.+x0", {0}, 5, 0, "#0$0+"},
    {"(x0)=x0+0.0625", {0}, 0.0625, 0, "$0#0+"},
    {"()=12345678901", {}, 12345678901.0, 0, "#0"},
    {"()=3.14159265358979", {}, 3.14159265358979, 0, "#0"},
    // Header and spaces.
    {"f(x0)=x0", {7}, 7, 0, "$0"},
    {"( x0 , x1 ) = x0 * x1", {2, 3}, 6, 0, "$0$1*"},
    {"(x0)=sqrt (x0)", {4}, 2, 0, "$0c"},
    {"(x0,x1,x2,x3,x4,x5,x6,x7,x8,x9,x10)=x10", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 11}, 11, 0, "$10"},
    {"(x0,x1)=x01", {0, 4}, 4, 0, "$1"},
    // Remainder: fmod when folding and when evaluating.
    {"(x0)=x0%3", {7.5}, 1.5, 0, "$0#0%"},
    {"(x0)=-7%x0", {2}, -1, 0, "#0$0%"},
    {"(x0)=x0*7%4", {1}, 3, 0, "$0#0*#1%"},
    {"()=7.5%2", {}, 1.5, 0, "#0"},
    {"()=5%0", {}, kNaN, 0, "#0"},
    // Evaluation errors give 0.0; NaN passes the root and logarithm checks.
    {"(x0)=1/x0", {0}, 0, 4, "#0$0/"},
    {"(x0)=1/x0", {-0.0}, 0, 4, "#0$0/"},
    {"(x0)=x0/4", {2}, 0.5, 0, "$0#0/"},
    {"(x0)=x0/0", {1}, 0, 4, "$0#0/"},
    {"(x0)=x0%0", {5}, 0, 4, "$0#0%"},
    {"(x0)=x0%-0", {5}, 0, 4, "$0#0%"},
    {"(x0)=x0%x0", {0}, 0, 4, "$0$0%"},
    {"(x0)=ln(x0)", {0}, 0, 3, "$0e"},
    {"(x0)=ln(x0)", {-0.0}, 0, 3, "$0e"},
    {"(x0)=ln(x0)", {-1}, 0, 3, "$0e"},
    {"(x0)=sqrt(x0)", {-1}, 0, 2, "$0c"},
    {"(x0)=sqrt(x0)", {0}, 0, 0, "$0c"},
    {"(x0)=sqrt(x0)+1/x0", {-1}, 0, 2, "$0c#0$0/+"},
    {"(x0)=sqrt(x0)", {kNaN}, kNaN, 0, "$0c"},
    {"(x0)=ln(x0)", {kNaN}, kNaN, 0, "$0e"},
    {"(x0)=1/x0", {kNaN}, kNaN, 0, "#0$0/"},
    // Texts that do not compile.
    {"(x1,x0)=x0", {}, 0, 1, nullptr},
    {"(x0,x2)=x0", {}, 0, 1, nullptr},
    {"(x0,x1,x2,x3,x4,x5,x6,x7,x8,x9,x010)=x0", {}, 0, 1, nullptr},
    {"(x00)=x0", {}, 0, 1, nullptr},
    {"(x0)=x1", {}, 0, 1, nullptr},
    {"()=x0", {}, 0, 1, nullptr},
    {"(x0)=2*x0 3", {}, 0, 1, nullptr},
    {"(x0)=cos x0", {}, 0, 1, nullptr},
    {"(x0)=cosh(x0)", {}, 0, 1, nullptr},
    {"x0=x0", {}, 0, 1, nullptr},
    {"", {}, 0, 1, nullptr},
    {"(x0)x0", {}, 0, 1, nullptr},
    {"(x0,)=x0", {}, 0, 1, nullptr},
    {"(x0 x1)=x0", {}, 0, 1, nullptr},
    {"(y0)=y0", {}, 0, 1, nullptr},
    {"(x0)=", {}, 0, 1, nullptr},
    {"(x0)=x0+", {}, 0, 1, nullptr},
    {"(x0)=(x0", {}, 0, 1, nullptr},
    {"(x0)=x0)", {}, 0, 1, nullptr},
    {"(x0)=sqrt(x0", {}, 0, 1, nullptr},
    {"(x0)=x 0", {}, 0, 1, nullptr},
    {"(x0)=x", {}, 0, 1, nullptr},
    {"(x0)=.5", {}, 0, 1, nullptr},
    {"(x0)=1. 5", {}, 0, 1, nullptr},
    {"(x0)=+x0", {}, 0, 1, nullptr},
    {"(x0)=1e3", {}, 0, 1, nullptr},
    {"(x0)=x0^2", {}, 0, 1, nullptr},
    {"(x0)=\tx0", {}, 0, 1, nullptr},
    {"(x0)=x99999999999", {}, 0, 1, nullptr},
};

// NaN differs from itself under ==, so two NaNs are matched by hand. The comparison has no
// tolerance, but 0.0 and -0.0 count as the same.
bool SameValue(double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

// Picks the comparison by the expected value, since a relative tolerance does not work for every
// kind of it.
void ExpectValue(double expected, double actual) {
  if (std::isnan(expected)) {
    EXPECT_TRUE(std::isnan(actual)) << actual;
  } else if (std::isinf(expected) || expected == 0.0) {
    // Compared exactly: a share of 0 is 0, and the difference of two equal infinities is NaN,
    // which no tolerance can bound.
    EXPECT_EQ(expected, actual);
  } else {
    EXPECT_NEAR(expected, actual, kRelativeTolerance * std::fabs(expected));
  }
}

// Each row gets a new interpreter, so no code, variable or error is left over from the row before.
// The row's value is held against the first evaluation; the repeat and the copy are then held
// against that first result without a tolerance, so they must reproduce it exactly.
TEST(Interpreter, TableOfTextsGivesValuesCodesAndErrorsAlikeOnFirstRepeatAndCopy) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string("text '") + c.text + "'");
    // Held by pointer so that the original can be destroyed halfway through the test, before its
    // copy is evaluated.
    auto interpreter = std::make_unique<Interpreter>();
    interpreter->SetText(c.text);
    const bool compiled = interpreter->Compile();
    if (c.code == nullptr) {
      EXPECT_FALSE(compiled);
      EXPECT_EQ(c.error, interpreter->ErrorCode());
      // A failed compile keeps the earlier code, and a new interpreter has none, hence the empty
      // string.
      EXPECT_STREQ("", interpreter->Code());
      // Every syntax error knows where it is, within the text or at its end.
      if (c.error == Interpreter::kSyntaxError) {
        EXPECT_GE(interpreter->ErrorPosition(), 0);
        EXPECT_LE(interpreter->ErrorPosition(), static_cast<int>(std::strlen(c.text)));
      }
      continue;
    }
    ASSERT_TRUE(compiled);
    EXPECT_EQ(0, interpreter->ErrorCode());
    EXPECT_STREQ(c.code, interpreter->Code());
    for (std::size_t k = 0; k < c.point.size(); ++k) {
      interpreter->SetVariable(static_cast<int>(k), c.point[k]);
    }
    const double first = interpreter->Evaluate();
    const int firstError = interpreter->ErrorCode();
    const double repeat = interpreter->Evaluate();
    const int repeatError = interpreter->ErrorCode();
    const Interpreter copy = *interpreter;
    interpreter.reset();  // the copy must not lean on the original
    // A copy of the copy is what gets evaluated. Its variables are not set again, so the point
    // must have travelled along with the code through both copies.
    Interpreter evaluated = copy;
    const double copied = evaluated.Evaluate();

    ExpectValue(c.value, first);
    EXPECT_EQ(c.error, firstError);
    EXPECT_TRUE(SameValue(first, repeat)) << repeat;
    EXPECT_EQ(firstError, repeatError);
    EXPECT_TRUE(SameValue(first, copied)) << copied;
    EXPECT_EQ(firstError, evaluated.ErrorCode());
    EXPECT_STREQ(c.code, evaluated.Code());
  }
}

TEST(Interpreter, ConstantsAreNumberedInTheOrderTheyAreWritten) {
  Interpreter interpreter;
  // The inner sum is written first; the 2 on its left only when the product is.
  interpreter.SetText("(x0)=2*(x0+1)-x0*0.5");
  ASSERT_TRUE(interpreter.Compile());
  // The number after # tells when the constant was written, not when it is pushed: #1, the 2,
  // stands ahead of #0, the 1.
  EXPECT_STREQ("#1$0#0+*$0#2*-", interpreter.Code());
  ASSERT_EQ(3, interpreter.ConstantCount());
  EXPECT_EQ(1.0, interpreter.Constant(0));
  EXPECT_EQ(2.0, interpreter.Constant(1));
  EXPECT_EQ(0.5, interpreter.Constant(2));
  // Counts the variables of the header, not their uses: x0 is read twice here and counts once.
  EXPECT_EQ(1, interpreter.DeclaredCount());
}

// Neither SetText nor Compile has run here: evaluating without any code must be defined and must
// not raise an error.
TEST(Interpreter, NewInterpreterEvaluatesToZeroWithoutError) {
  Interpreter interpreter;
  EXPECT_EQ(0.0, interpreter.Evaluate());
  EXPECT_EQ(0, interpreter.ErrorCode());
  EXPECT_STREQ("", interpreter.Code());
  EXPECT_EQ(0, interpreter.ConstantCount());
}

// The error code describes the latest evaluation only. At x0 = 0 the division raises 4; at x0 = 4
// the same code gives 1/4 = 0.25 and the code must be back at 0 without a new Compile.
TEST(Interpreter, ErrorStateClearsOnTheNextGoodEvaluation) {
  Interpreter interpreter;
  interpreter.SetText("(x0)=1/x0");
  ASSERT_TRUE(interpreter.Compile());
  interpreter.SetVariable(0, 0.0);
  EXPECT_EQ(0.0, interpreter.Evaluate());
  EXPECT_EQ(4, interpreter.ErrorCode());
  interpreter.SetVariable(0, 4.0);
  EXPECT_EQ(0.25, interpreter.Evaluate());
  EXPECT_EQ(0, interpreter.ErrorCode());
}

// A failed compile, of either kind, leaves the previous function in force.
TEST(Interpreter, FailedCompileKeepsThePreviousCompiledState) {
  // Grows from 7 characters in steps of 2 and stops at 101, over the 99 that are accepted. Its 47
  // constants are over their limit of 20 as well; either way the error is 5.
  std::string tooLong = "(x0)=x0";
  while (tooLong.size() < 100) tooLong += "+1";
  const char* bad[] = {"(x0,x1)=x0+", "(x0,x1)=x0*x1)", tooLong.c_str()};
  const int expectedError[] = {1, 1, 5};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(bad[i]);
    Interpreter interpreter;
    interpreter.SetText("(x0)=x0*2+1");
    ASSERT_TRUE(interpreter.Compile());
    interpreter.SetText(bad[i]);
    EXPECT_FALSE(interpreter.Compile());
    EXPECT_EQ(expectedError[i], interpreter.ErrorCode());
    EXPECT_STREQ("$0#0*#1+", interpreter.Code());
    // The first two refused texts declare both x0 and x1, so a 2 here would mean that part of a
    // failed compile had replaced the kept function.
    EXPECT_EQ(1, interpreter.DeclaredCount());
    ASSERT_EQ(2, interpreter.ConstantCount());
    EXPECT_EQ(2.0, interpreter.Constant(0));
    EXPECT_EQ(1.0, interpreter.Constant(1));
    interpreter.SetVariable(0, 3.0);
    // The kept function at 3 is 3*2+1 = 7, and this good evaluation also clears the error that the
    // failed compile left.
    EXPECT_EQ(7.0, interpreter.Evaluate());
    EXPECT_EQ(0, interpreter.ErrorCode());
  }
}

// "(x0)=x0" followed by count terms "+1": count constants, nothing folds.
std::string SumOfOnes(int count) {
  std::string text = "(x0)=x0";
  // At x0 = 1 the sum is 1 + count, which gives the 21 expected for 20 terms.
  for (int i = 0; i < count; ++i) text += "+1";
  return text;
}

// "x0+(x0+(...(x0+x0)...))": the stack holds depth values at its deepest.
std::string NestedSum(int depth) {
  std::string text = "(x0)=";
  // Starting at 1 opens depth - 1 brackets, so depth 3 gives x0+(x0+(x0)). No addition can run
  // before the innermost x0 is pushed, so all three values wait on the stack. At x0 = 1 the sum
  // equals depth.
  for (int i = 1; i < depth; ++i) text += "x0+(";
  text += "x0";
  for (int i = 1; i < depth; ++i) text += ")";
  return text;
}

// Takes each limit from both sides: the largest text that fits and the next one up.
TEST(Interpreter, LimitsAreRefusedAtCompileTimeAsTooComplex) {
  struct Limit {
    std::string text;
    bool compiles;
    double value;  // at x0 = 1
  };
  const std::string longest = "(x0)=x0" + std::string(92, ' ');
  // Each refused text breaks one limit alone: 21 constants take just 49 characters, and 16 stack
  // places take 82 characters without a single constant. The 94 digits fill the 99 characters
  // exactly, and show that a long number is no reason for refusal.
  const Limit limits[] = {
      {longest, true, 1.0},         // 99 characters
      {longest + " ", false, 0.0},  // 100 characters
      {SumOfOnes(20), true, 21.0},  // 20 constants
      {SumOfOnes(21), false, 0.0},  // 21 constants
      {NestedSum(15), true, 15.0},  // 15 stack places
      {NestedSum(16), false, 0.0},  // 16 stack places
      {"(x0)=" + std::string(94, '1'), true, 1.1111111111111111e93},
  };
  for (const Limit& limit : limits) {
    SCOPED_TRACE(limit.text);
    Interpreter interpreter;
    // This function is compiled first so that a refused text has something to leave in force:
    // x0-1, which is 0 at x0 = 1.
    interpreter.SetText("(x0)=x0-1");
    ASSERT_TRUE(interpreter.Compile());
    interpreter.SetText(limit.text);
    EXPECT_EQ(limit.compiles, interpreter.Compile());
    interpreter.SetVariable(0, 1.0);
    if (limit.compiles) {
      EXPECT_EQ(0, interpreter.ErrorCode());
      EXPECT_NEAR(limit.value, interpreter.Evaluate(), 1e-12 * limit.value);
    } else {
      // Read before Evaluate is called below, because a good evaluation sets the code back to 0.
      EXPECT_EQ(5, interpreter.ErrorCode());
      EXPECT_STREQ("Expression too complex", interpreter.ErrorText());
      EXPECT_STREQ("$0#0-", interpreter.Code());
      EXPECT_EQ(0.0, interpreter.Evaluate());
    }
  }
}

TEST(Interpreter, TooLongTextIsRefusedEvenWhenItsStartWouldCompile) {
  Interpreter interpreter;
  // 7 characters and 93 spaces make 100, one too many.
  const std::string text = "(x0)=x0" + std::string(93, ' ');
  interpreter.SetText(text);
  // The source is cut to 99 characters, and that remainder alone would compile. The refusal must
  // therefore come from the length of the text as it was given, not from what is stored.
  EXPECT_EQ(99u, std::string(interpreter.Source()).size());
  EXPECT_FALSE(interpreter.Compile());
  EXPECT_EQ(5, interpreter.ErrorCode());
  // The refusal belongs to the one text: setting a shorter one lifts it.
  interpreter.SetText("(x0)=x0");
  EXPECT_TRUE(interpreter.Compile());
}

TEST(Interpreter, TextWithANulCharacterDoesNotCompile) {
  Interpreter interpreter;
  EXPECT_FALSE(interpreter.Compile());  // no text yet
  EXPECT_EQ(1, interpreter.ErrorCode());
  // The length 10 is given because a view made from the bare literal would end at the NUL. The
  // part before it, "(x0)=x0", is a good text, so the error shows that reading does not simply
  // stop there.
  interpreter.SetText(std::string_view("(x0)=x0\0+1", 10));
  EXPECT_FALSE(interpreter.Compile());
  EXPECT_EQ(1, interpreter.ErrorCode());
}

TEST(Interpreter, ErrorTextsAndTheErrorBox) {
  // The index is the error code. The blank at the end of the logarithm text is part of the
  // expected string.
  const char* texts[] = {"",
                         "Syntax error",
                         "Root square, negative argument",
                         "Logarithm, nonpositive argument ",
                         "Divide by zero",
                         "Expression too complex"};
  for (int code = 0; code <= 5; ++code) EXPECT_STREQ(texts[code], Interpreter::ErrorText(code));

  Interpreter interpreter;
  test::RecordingNotifier notifier;
  interpreter.ShowError(notifier);  // no error, nothing to show
  EXPECT_TRUE(notifier.messages.empty());

  interpreter.SetText("(x0)=ln(x0)");
  ASSERT_TRUE(interpreter.Compile());
  interpreter.SetVariable(0, -2.0);
  // The value is not needed; the call is made for the error it leaves, which ShowError then
  // reports.
  interpreter.Evaluate();
  interpreter.ShowError(notifier);
  ASSERT_EQ(1u, notifier.messages.size());
  EXPECT_EQ("Error message", notifier.messages[0].caption);
  EXPECT_EQ("Logarithm, nonpositive argument ", notifier.messages[0].text);
  EXPECT_EQ(Notifier::Icon::Error, notifier.messages[0].icon);
}

// Where a syntax error is: the character (from 1) at which the text stops
// making sense, beside the unchanged error text.
TEST(Interpreter, SyntaxErrorNamesTheCharacterOfTheFault) {
  struct Fault {
    const char* text;
    int position;  // from 0; -1 for none
    const char* message;
  };
  // Positions count from 0 and messages from 1, so position 11 is named character 12. A fault at
  // the end has the length of the text as its position, trailing spaces included. A long rest is
  // shortened: the last row has 17 characters left and quotes the first 12 followed by dots.
  const Fault faults[] = {
      {"(x0,x1)=x0+*x1", 11, "Syntax error at character 12 (\"*x1\")"},
      {"(x0)=x0+", 8, "Syntax error at the end of the text"},
      {"(x0)=1e-3", 6, "Syntax error at character 7 (\"e-3\")"},
      {"(x0)=x0+x1", 8, "Syntax error at character 9 (\"x1\")"},  // undeclared
      {"(x0,x2)=x0", 4, "Syntax error at character 5 (\"x2)=x0\")"},
      {"(x0)=cos x0", 9, "Syntax error at character 10 (\"x0\")"},
      {"(x0)=sqr(x0", 11, "Syntax error at the end of the text"},
      {"(x0)=(x0+1))*2", 11, "Syntax error at character 12 (\")*2\")"},
      {"x0+1", 0, "Syntax error at character 1 (\"x0+1\")"},  // no header
      {"(x0)  =  x0 +  ", 15, "Syntax error at the end of the text"},
      {"(x0)=x0+x0+x0+x0+x0+x0+#", 23, "Syntax error at character 24 (\"#\")"},
      {"(x0)=1+2+3+4+5+6+7+8+9+$+1", 23, "Syntax error at character 24 (\"$+1\")"},
      {"(x0)=x0*1000000000000000000000000+", 34, "Syntax error at the end of the text"},
      {"(x0)=x0+x0+x0+x0 x0+x0+x0+x0+x0+x0", 17,
       "Syntax error at character 18 (\"x0+x0+x0+x0+...\")"},
  };
  for (const Fault& f : faults) {
    SCOPED_TRACE(f.text);
    Interpreter interpreter;
    interpreter.SetText(f.text);
    ASSERT_FALSE(interpreter.Compile());
    EXPECT_EQ(Interpreter::kSyntaxError, interpreter.ErrorCode());
    EXPECT_STREQ("Syntax error", interpreter.ErrorText());  // the text itself is unchanged
    EXPECT_EQ(f.position, interpreter.ErrorPosition());
    EXPECT_EQ(f.message, interpreter.ErrorMessage());
  }

  // Other outcomes have no place: a good compile, an evaluation error, the limits.
  Interpreter interpreter;
  // Failing first gives the interpreter a position, so the -1 after the good compile shows that it
  // was reset and not merely never set.
  interpreter.SetText("(x0)=x0+");
  ASSERT_FALSE(interpreter.Compile());
  interpreter.SetText("(x0)=ln(x0)");
  ASSERT_TRUE(interpreter.Compile());
  EXPECT_EQ(-1, interpreter.ErrorPosition());
  EXPECT_EQ("", interpreter.ErrorMessage());
  interpreter.SetVariable(0, -1.0);
  interpreter.Evaluate();
  EXPECT_EQ("Logarithm, nonpositive argument ", interpreter.ErrorMessage());
  interpreter.SetText("(x0)=x0" + std::string(93, ' '));
  ASSERT_FALSE(interpreter.Compile());
  EXPECT_EQ(-1, interpreter.ErrorPosition());
  EXPECT_EQ("Expression too complex", interpreter.ErrorMessage());
}

// The target already has a function and constants of its own, and the assignment must replace them
// together with the variable values: b gives 3*5 = 15 though its variables were never set.
TEST(Interpreter, CopyAssignmentReplacesTheCompiledFunction) {
  Interpreter a, b;
  a.SetText("(x0,x1)=x0*x1");
  ASSERT_TRUE(a.Compile());
  b.SetText("(x0)=x0+100");
  ASSERT_TRUE(b.Compile());
  a.SetVariable(0, 3.0);
  a.SetVariable(1, 5.0);
  b = a;
  EXPECT_EQ(15.0, b.Evaluate());
  b.SetVariable(1, 2.0);  // the copy's values are its own
  EXPECT_EQ(6.0, b.Evaluate());
  EXPECT_EQ(15.0, a.Evaluate());
}

TEST(Interpreter, ACopyKeepsItsFunctionWhenTheOriginalCompilesAnother) {
  Interpreter a;
  a.SetText("(x0)=x0*3");
  ASSERT_TRUE(a.Compile());
  a.SetVariable(0, 2.0);
  const Interpreter b = a;  // shares a's compiled code
  a.SetText("(x0)=x0+100");
  ASSERT_TRUE(a.Compile());
  // The variables outlive a new compile: x0 is still the 2 set before, so the result is 2+100.
  EXPECT_EQ(102.0, a.Evaluate());
  // Copied after the original has moved on, it must still get x0*3 with x0 = 2, which is 6.
  // Compile must therefore not write into code that a copy shares.
  Interpreter c = b;
  EXPECT_EQ(6.0, c.Evaluate());
  // Compiled again with no copy sharing its code, then once more longer.
  a.SetText("(x0)=x0-1");
  ASSERT_TRUE(a.Compile());
  EXPECT_EQ(1.0, a.Evaluate());
  a.SetText("(x0)=sin(x0)+cos(x0)*sqrt(x0)+ln(x0)-exp(x0)+atan(x0)+x0%3+x0/7+sqr(x0)");
  ASSERT_TRUE(a.Compile());
  // The expected sum adds its terms in the order of the text, since another order could round
  // differently; the comparison allows a few units in the last place.
  EXPECT_DOUBLE_EQ(std::sin(2.0) + std::cos(2.0) * std::sqrt(2.0) + std::log(2.0) - std::exp(2.0) +
                       std::atan(2.0) + std::fmod(2.0, 3.0) + 2.0 / 7 + 4.0,
                   a.Evaluate());
  // Asked again after two more compiles of the original, one of them longer than any before, to
  // show that neither reached the shared code.
  EXPECT_EQ(6.0, c.Evaluate());
}

}  // namespace
}  // namespace karven
