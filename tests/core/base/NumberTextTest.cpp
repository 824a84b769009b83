/*
 * Checks how numbers are written as text and read back from single words. The writing tests
 * compare exact strings, also under a locale with a decimal comma. The reading tests run tables of
 * words through a strict and a more lenient reader and preset the result, which shows whether a
 * refused word changed it.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>

#include "base/NumberText.h"
#include "support/CommaLocale.h"

namespace karven {
namespace {

TEST(NumberText, EveryFormKeepsTheDecimalPointInACommaLocale) {
  // Must live to the end of the test, since the calls below are to run while the comma locale is
  // active.
  const test::CommaLocale comma;
  if (!comma.active()) GTEST_SKIP() << "no locale with a decimal comma";
  EXPECT_EQ(FormatDouble("%9lf", 0.25), " 0.250000");
  EXPECT_EQ(FormatDouble("Function value = %12.6lg", 0.25), "Function value =         0.25");
  EXPECT_EQ(FormatExact(0.1), "0.10000000000000001");
  EXPECT_EQ(FormatShortest(0.1), "0.1");
  EXPECT_EQ(FormatShortestPlainOrExponent(-1.5), "-1.5");
}

// For 10000 one digit is enough, and "%.1g" takes the exponent once it reaches the precision:
// "1e+04". std::to_chars takes the shorter text and prefers plain on a tie, so "10000" wins at
// five characters each, while "1e-04" beats the longer "0.0001".
TEST(NumberText, TheTwoShortestFormsDifferWhereTheyChooseTheExponent) {
  struct Case {
    double value;
    const char* shortest;         // "%.Ng"
    const char* plainOrExponent;  // std::to_chars
  } cases[] = {
      {0.0001, "0.0001", "1e-04"},
      {10000.0, "1e+04", "10000"},
      {123456.0, "123456", "123456"},
      {1e-7, "1e-07", "1e-07"},
      {0.0, "0", "0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatShortest(c.value), c.shortest) << c.value;
    EXPECT_EQ(FormatShortestPlainOrExponent(c.value), c.plainOrExponent) << c.value;
  }
}

// The two readers differ on infinities and on words beyond the range of a double: "1e999" reads as
// infinity and "-1e-400" as zero for ParseDoubleWord, and ParseNumberWord refuses both.
TEST(NumberText, NumberWordsAreFiniteDecimalsWithoutBlanks) {
  struct Case {
    const char* word;
    bool number;   // ParseNumberWord
    bool asScanf;  // ParseDoubleWord
    double value;  // what ParseDoubleWord reads
  } cases[] = {
      {"1.5", true, true, 1.5},
      {"+2", true, true, 2.0},
      {"-.5", true, true, -0.5},
      {"7.", true, true, 7.0},
      {"1e-3", true, true, 1e-3},
      {"inf", false, true, INFINITY},
      {"-inf", false, true, -INFINITY},
      {"1e999", false, true, INFINITY},
      {"-1e-400", false, true, -0.0},
      {"1,5", false, false, 0},
      {" 1", false, false, 0},
      {"1 ", false, false, 0},
      {"+-1", false, false, 0},
      {"--1", false, false, 0},
      {"0x10", false, false, 0},
      {"1e", false, false, 0},
      {"", false, false, 0},
  };
  for (const Case& c : cases) {
    double value = 42.0;
    EXPECT_EQ(ParseNumberWord(c.word, &value), c.number) << c.word;
    if (!c.number) {
      EXPECT_EQ(value, 42.0) << "a refused word leaves the value: " << c.word;
    }
    double scanned = 42.0;
    EXPECT_EQ(ParseDoubleWord(c.word, &scanned), c.asScanf) << c.word;
    if (c.asScanf) {
      EXPECT_EQ(scanned, c.value) << c.word;
    }
  }
  double value = 0.0;
  // The scan stops at the minus sign, which cannot continue the number, so 6 is the length of
  // "0.0000".
  EXPECT_EQ(ScanDouble("0.0000-1234.5678", &value), 6u);
  EXPECT_EQ(value, 0.0);
}

// The form is judged before the range: a long run of digits is out of range, but with an "x" at
// its end it is no integer. With anyBase a leading 0 means octal, so "010" is 8 and "08" is
// refused.
TEST(NumberText, IntegerWordsTellNoIntegerFromAnIntegerOutOfRange) {
  using W = IntegerWord;
  struct Case {
    const char* word;
    bool anyBase;
    W status;
    long long value;
  } cases[] = {
      {"12", false, W::kInteger, 12},
      {"+7", false, W::kInteger, 7},
      {"-0", false, W::kInteger, 0},
      {"010", false, W::kInteger, 10},
      {"010", true, W::kInteger, 8},
      {"0x1F", true, W::kInteger, 31},
      {"-0x10", true, W::kInteger, -16},
      {"0x1F", false, W::kNotInteger, 0},
      {"08", true, W::kNotInteger, 0},
      {"0x", true, W::kNotInteger, 0},
      {"0x-1", true, W::kNotInteger, 0},
      {"+-4", false, W::kNotInteger, 0},
      {" 1", false, W::kNotInteger, 0},
      {"1.0", false, W::kNotInteger, 0},
      {"", false, W::kNotInteger, 0},
      {"2147483647", false, W::kInteger, INT_MAX},
      {"-2147483648", false, W::kInteger, INT_MIN},
      {"2147483648", false, W::kOutOfRange, 0},
      {"99999999999999999999", false, W::kOutOfRange, 0},
      {"-99999999999999999999x", false, W::kNotInteger, 0},
  };
  for (const Case& c : cases) {
    long long value = -1;
    EXPECT_EQ(ReadIntegerWord(c.word, INT_MIN, INT_MAX, &value, c.anyBase), c.status) << c.word;
    // Both refusals must leave the preset -1 alone.
    EXPECT_EQ(value, c.status == W::kInteger ? c.value : -1) << c.word;
    int asInt = -1;
    EXPECT_EQ(ParseIntWord(c.word, &asInt, c.anyBase), c.status == W::kInteger) << c.word;
  }
  long long value = 0;
  EXPECT_EQ(ReadIntegerWord("-9223372036854775808", LLONG_MIN, LLONG_MAX, &value), W::kInteger);
  EXPECT_EQ(value, LLONG_MIN);
  EXPECT_EQ(ReadIntegerWord("9223372036854775808", LLONG_MIN, LLONG_MAX, &value), W::kOutOfRange);
  // The range is the caller's, not the type's: 5 lies above the limit 4.
  EXPECT_EQ(ReadIntegerWord("5", 0, 4, &value), W::kOutOfRange);
}

}  // namespace
}  // namespace karven
