/*
 * Checks how the text of a settings field becomes an integer or a double, and how a double becomes
 * text again. Parsing returns a status and writes the result through a pointer, which a refused
 * text must leave alone. Formatting must give text that parses back to the same double under any
 * locale, within a known greatest length.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <clocale>

#include "base/NumberText.h"
#include "settings/FieldText.h"

namespace karven {
namespace {

TEST(FieldText, IntegersWithBlanksAndSignsOnly) {
  struct Case {
    const char* text;
    FieldText::IntegerStatus status;
    int value;
  } cases[] = {
      {"5", FieldText::kInteger, 5},
      {" -12 ", FieldText::kInteger, -12},
      {"+7", FieldText::kInteger, 7},
      {"", FieldText::kNotInteger, 0},
      {"  ", FieldText::kNotInteger, 0},
      {"3.0", FieldText::kNotInteger, 0},
      {"4x", FieldText::kNotInteger, 0},
      {"+-4", FieldText::kNotInteger, 0},
      {"1e2", FieldText::kNotInteger, 0},
      {"99999999999", FieldText::kTooLarge, 0},
      {"-99999999999", FieldText::kTooLarge, 0},
  };
  for (const Case& c : cases) {
    // The value -1 appears in no row of the table, so it shows whether a refused text wrote to the
    // output.
    int value = -1;
    EXPECT_EQ(FieldText::ParseInteger(c.text, &value), c.status) << c.text;
    if (c.status == FieldText::kInteger)
      EXPECT_EQ(value, c.value) << c.text;
    else
      EXPECT_EQ(value, -1) << "a refused text leaves the value: " << c.text;
  }
}

TEST(FieldText, NumbersAreFiniteAndReadWithADecimalPoint) {
  struct Case {
    const char* text;
    bool ok;
    double value;
  } cases[] = {
      {"0.01", true, 0.01}, {" -1.5e-3 ", true, -1.5e-3},
      {"+2", true, 2.0},    {"7.", true, 7.0},
      {"abc", false, 0},    {"", false, 0},
      {"1,5", false, 0},    {"nan", false, 0},
      {"inf", false, 0},    {"1e999", false, 0},
  };
  for (const Case& c : cases) {
    // The same check with -42 as the value that must survive a refusal.
    double value = -42.0;
    EXPECT_EQ(FieldText::ParseNumber(c.text, &value), c.ok) << c.text;
    EXPECT_EQ(value, c.ok ? c.value : -42.0) << c.text;
  }
}

TEST(FieldText, FormatReadsBackAndIgnoresTheLocale) {
  // A comma locale, when the system has one, must not change the texts.
  std::setlocale(LC_ALL, "de_DE.UTF-8");
  for (double value : {0.01, -12.0, 12.0, 0.1, 1.0 / 3.0, 1e-300, 123456789.125}) {
    const std::string text = FieldText::FormatNumber(value);
    double back = 0.0;
    ASSERT_TRUE(FieldText::ParseNumber(text, &back)) << text;
    EXPECT_EQ(back, value) << text;
  }
  EXPECT_EQ(FieldText::FormatNumber(0.01), "0.01");
  EXPECT_EQ(FieldText::FormatNumber(-12.0), "-12");
  // The fields are made wide enough for the longest shortest form.
  const std::string longest = LongestNumberText(kShortestFormDigits, '0');
  EXPECT_EQ(longest, "-0.0000000000000000e-000");
  // Sign, 17 digits, point and a four-character exponent part after the "e" make 1 + 17 + 1 + 5 =
  // 24 characters, and this double needs them all.
  EXPECT_EQ(FieldText::FormatNumber(-2.2250738585072014e-308).size(), longest.size());
  for (double value : {-DBL_MAX, -DBL_TRUE_MIN, -0.1 - 0.2, -1e-300 / 3.0, 1.0 / 3.0}) {
    EXPECT_LE(FieldText::FormatNumber(value).size(), longest.size()) << value;
  }
  // The locale is global to the process, so it is set back for the tests that follow.
  std::setlocale(LC_ALL, "C");
  EXPECT_EQ(FieldText::RangePrompt(1, 5), "Please enter an integer between 1 and 5.");
}

}  // namespace
}  // namespace karven
