/*
 * Checks how a flat row number is turned into a line of the solution table. The constructor takes
 * the counts of variables, equalities and all constraints, and from these the object derives the
 * kind, label, value and multiplier of a row. It holds no numbers itself: the callers pass the
 * working vector, result vector, multipliers and objective value with each call. Two static
 * helpers write a value as text and parse a typed field.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>

#include "base/NumberText.h"
#include "forms/SolutionRows.h"

namespace karven {
namespace {

TEST(SolutionRows, VariablesThenConstraintsThenTheObjective) {
  // n = 3, a = 1, m = 3: three variables, one equality, two inequalities and
  // the objective, T = n + m + 1 = 7 rows.
  const SolutionRows rows(3, 1, 3);
  ASSERT_EQ(rows.Count(), 7);
  const double working[SolutionRows::kWorkingSize] = {1.5, 2.5, 3.5};
  // The 99 lies behind the three constraint values and must not appear: the objective row takes
  // the separate argument 42.
  const double result[4] = {-0.25, 0.75, 1.75, 99.0};
  struct Row {
    const char* label;
    double value;
    SolutionRows::Kind kind;
  };
  const Row expected[] = {
      {"Variable  0", 1.5, SolutionRows::Kind::kVariable},
      {"Variable  1", 2.5, SolutionRows::Kind::kVariable},
      {"Variable  2", 3.5, SolutionRows::Kind::kVariable},
      {"Equality  0", -0.25, SolutionRows::Kind::kEquality},
      {"Inequality  0", 0.75, SolutionRows::Kind::kInequality},
      {"Inequality  1", 1.75, SolutionRows::Kind::kInequality},
      {"Objective", 42.0, SolutionRows::Kind::kObjective},
      {"", 0.0, SolutionRows::Kind::kNone},
  };
  // The multipliers beside the constraint rows only, in the same order.
  const double multipliers[3] = {-4.5, 0.0, 2.25};
  // Marks rows without a multiplier. Zero cannot do this, since row 4 has a real multiplier of 0
  // that must be reported.
  const double noMultiplier = -99.0;
  const double shown[8] = {noMultiplier, noMultiplier, noMultiplier, -4.5,
                           0.0,          2.25,         noMultiplier, noMultiplier};
  for (int t = 0; t < 8; ++t) {
    EXPECT_EQ(rows.Label(t), expected[t].label) << "row " << t;
    EXPECT_EQ(rows.Value(t, working, result, 42.0), expected[t].value) << "row " << t;
    EXPECT_EQ(rows.KindOf(t), expected[t].kind) << "row " << t;
    // When Multiplier returns false it has to leave this value untouched.
    double multiplier = noMultiplier;
    EXPECT_EQ(rows.Multiplier(t, multipliers, &multiplier), shown[t] != noMultiplier) << t;
    EXPECT_EQ(multiplier, shown[t]) << "row " << t;
  }
  EXPECT_EQ(rows.KindOf(-1), SolutionRows::Kind::kNone);
}

TEST(SolutionRows, WithoutConstraintsTheObjectiveFollowsTheVariables) {
  const SolutionRows rows(3, 0, 0);
  EXPECT_EQ(rows.Count(), 4);
  EXPECT_EQ(rows.Label(3), "Objective");
  EXPECT_EQ(rows.Label(4), "");
  EXPECT_EQ(SolutionRows(13, 0, 0).Label(12), "Variable 12");
}

// Of 150 equalities 100 remain and no inequality fits, so the rows are 0 to 2 for variables, 3 to
// 102 for equalities and 103 for the objective. Negative counts act as 0, which leaves the
// objective row alone.
TEST(SolutionRows, CountsBeyondTheResultVectorAreCutDown) {
  // The result vector holds 100 constraint values and the objective.
  const SolutionRows rows(3, 150, 999);
  EXPECT_EQ(rows.Count(), 3 + 100 + 1);
  EXPECT_EQ(rows.Label(102), "Equality 99");
  EXPECT_EQ(rows.Label(103), "Objective");
  EXPECT_EQ(SolutionRows(-2, -1, -5).Count(), 1);
}

TEST(SolutionRows, ValuesShowFifteenSignificantDigitsWithAPoint) {
  EXPECT_EQ(SolutionRows::ValueText(0.0), "0");
  EXPECT_EQ(SolutionRows::ValueText(-1.25), "-1.25");
  EXPECT_EQ(SolutionRows::ValueText(1.0 / 3.0), "0.333333333333333");
  EXPECT_EQ(SolutionRows::ValueText(1e-20), "1e-20");
  double back = 0.0;
  ASSERT_TRUE(SolutionRows::ParseField(SolutionRows::ValueText(M_PI), &back));
  // Fifteen digits do not restore a double exactly, so the parsed value is compared with a
  // tolerance.
  EXPECT_NEAR(back, M_PI, 1e-14);
  // No value has a longer text than the one the dialog's fields are made for.
  const std::string longest = LongestNumberText(SolutionRows::kValueDigits);
  // That is 22 characters: a sign, 15 digits, the point and a five-character exponent.
  EXPECT_EQ(longest, "-8.88888888888888e-888");
  for (double value : {-2.19726562509237e-05, -1.0 / 3.0 * 1e-100, -DBL_MAX, -DBL_MIN,
                       -DBL_TRUE_MIN, -4.0 / 3.0, 1e300 / 3.0}) {
    EXPECT_LE(SolutionRows::ValueText(value).size(), longest.size()) << value;
  }
  // -3.33333333333333e-101 reaches the full 22 characters, so the bound cannot be made smaller.
  EXPECT_EQ(SolutionRows::ValueText(-1.0 / 3.0 * 1e-100).size(), longest.size());
}

// The whole text must be used up: a decimal comma, a second number or a trailing letter makes the
// field invalid instead of giving the leading 1 or 2.5.
TEST(SolutionRows, FieldIsOneNumberWithBlanksAround) {
  struct Case {
    const char* text;
    bool ok;
    double value;
  };
  const Case cases[] = {
      {"2.5", true, 2.5},  {"  -3e2 ", true, -300.0}, {"7", true, 7.0},
      {"", false, 0.0},    {"   ", false, 0.0},       {"abc", false, 0.0},
      {"1,5", false, 0.0}, {"1 2", false, 0.0},       {"2.5x", false, 0.0},
  };
  for (const Case& c : cases) {
    double value = -99.0;
    EXPECT_EQ(SolutionRows::ParseField(c.text, &value), c.ok) << '"' << c.text << '"';
    // The output is compared only after success; on failure its content is left open.
    if (c.ok) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
}

}  // namespace
}  // namespace karven
