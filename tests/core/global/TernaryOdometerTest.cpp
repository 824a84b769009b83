/*
 * Checks a counter that keeps, for each level, one base-3 digit per variable; the digits pick one
 * of the boxes left when every side of a parent box is cut in thirds. Stepping a level walks
 * through its children, leaving out the middle one, and the same digits turn a parent box into a
 * child box and back again. Each test allocates the digits for its dimension before it steps or
 * sets them. The rounded-down base-3 logarithm is static and is tested on its own.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <vector>

#include "global/TernaryOdometer.h"

namespace karven {
namespace {

std::vector<int> Digits(const TernaryOdometer& odometer, int level) {
  std::vector<int> d;
  for (int j = 0; j < odometer.Dimension(); ++j) d.push_back(odometer.Digit(level, j));
  return d;
}

// Steps a fresh level until it is used up; returns the digit vectors visited.
std::vector<std::vector<int>> Children(int n) {
  TernaryOdometer odometer;
  // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function returning
  // void.
  EXPECT_TRUE(odometer.Allocate(n));
  std::vector<std::vector<int>> visited;
  const int level = 3;
  // A fresh level stands before its first child, so one step is needed before any digits are read.
  odometer.Step(level);
  while (!odometer.IsExhausted(level)) {
    visited.push_back(Digits(odometer, level));
    odometer.Step(level);
    // Four variables give 80 children, so this bound only ends the loop if the level never reports
    // itself exhausted.
    if (visited.size() > 1000) break;
  }
  return visited;
}

TEST(TernaryOdometer, OneVariableTakesTheOuterThirdsOnly) {
  EXPECT_EQ(Children(1), (std::vector<std::vector<int>>{{0}, {2}}));
}

TEST(TernaryOdometer, TwoVariablesTakeEightChildrenWithTheFirstDigitFastest) {
  // {1, 1} is absent: it is the middle child.
  EXPECT_EQ(Children(2), (std::vector<std::vector<int>>{
                             {0, 0}, {1, 0}, {2, 0}, {0, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}}));
}

TEST(TernaryOdometer, EveryChildButTheMiddleOnceForThreeAndFourVariables) {
  for (int n : {3, 4}) {
    const auto children = Children(n);
    const std::set<std::vector<int>> distinct(children.begin(), children.end());
    // 26 children for three variables and 80 for four.
    EXPECT_EQ(children.size(), std::pow(3, n) - 1) << n;
    EXPECT_EQ(distinct.size(), children.size()) << n;
    EXPECT_EQ(distinct.count(std::vector<int>(n, 1)), 0u) << n;
  }
}

TEST(TernaryOdometer, ANewOrResetLevelIsNotStartedAndStartsAtTheFirstChild) {
  TernaryOdometer odometer;
  ASSERT_TRUE(odometer.Allocate(3));
  for (int level = 0; level < TernaryOdometer::kLevels; ++level) {
    EXPECT_TRUE(odometer.IsNotStarted(level));
  }
  odometer.Step(5);
  odometer.Step(5);
  // The first step gives {0, 0, 0}, the second raises the fastest digit.
  EXPECT_EQ(Digits(odometer, 5), (std::vector<int>{1, 0, 0}));
  EXPECT_TRUE(odometer.IsNotStarted(4));  // levels are independent
  odometer.Reset(5);
  odometer.Step(5);
  EXPECT_EQ(Digits(odometer, 5), (std::vector<int>{0, 0, 0}));
}

TEST(TernaryOdometer, ChildrenTileTheParentAroundItsMiddle) {
  // Parent [0, 9] x [3, 6]: child (2, 0) is [6, 9] x [3, 4].
  TernaryOdometer odometer;
  ASSERT_TRUE(odometer.Allocate(2));
  odometer.SetDigit(2, 0, 2);
  odometer.SetDigit(2, 1, 0);
  const double parentLower[2] = {0.0, 3.0}, parentUpper[2] = {9.0, 6.0};
  double lower[2], upper[2];
  odometer.ChildBox(2, parentLower, parentUpper, lower, upper);
  EXPECT_DOUBLE_EQ(lower[0], 6.0);
  EXPECT_DOUBLE_EQ(upper[0], 9.0);
  EXPECT_DOUBLE_EQ(lower[1], 3.0);
  EXPECT_DOUBLE_EQ(upper[1], 4.0);
}

TEST(TernaryOdometer, WideningTheParentUndoesTheDescentThroughItsDigits) {
  // The box of level 1 with digits (2, 1) inside [0, 27] x [-9, 0] is
  // [18, 27] x [-6, -3]; widening with those digits gives the whole box back.
  TernaryOdometer odometer;
  ASSERT_TRUE(odometer.Allocate(2));
  odometer.SetDigit(1, 0, 2);
  odometer.SetDigit(1, 1, 1);
  const double wholeLower[2] = {0.0, -9.0}, wholeUpper[2] = {27.0, 0.0};
  double lower[2], upper[2];
  odometer.ChildBox(1, wholeLower, wholeUpper, lower, upper);
  EXPECT_DOUBLE_EQ(lower[0], 18.0);
  EXPECT_DOUBLE_EQ(lower[1], -6.0);
  // Works in place from the digits of level 1: the first side grows from 9 to 27 and its lower end
  // moves down by 2 * 9, from 18 to 0.
  odometer.WidenParent(2, lower, upper);  // parent of level 2 is the level-1 box
  EXPECT_DOUBLE_EQ(lower[0], 0.0);
  EXPECT_DOUBLE_EQ(upper[0], 27.0);
  EXPECT_DOUBLE_EQ(lower[1], -9.0);
  EXPECT_DOUBLE_EQ(upper[1], 0.0);
}

TEST(TernaryOdometer, FloorLog3IsExactAtEveryPowerOfThree) {
  // 3^33 is below 2^53, so each of these powers is exactly representable as a double and its
  // neighbours lie strictly on either side.
  for (int k = 0; k <= 33; ++k) {
    const double p = TernaryOdometer::PowerOf3(k);
    EXPECT_EQ(TernaryOdometer::FloorLog3(p), k) << "3^" << k;
    EXPECT_EQ(TernaryOdometer::FloorLog3(std::nextafter(p, 0.0)), k - 1) << "below 3^" << k;
    EXPECT_EQ(TernaryOdometer::FloorLog3(std::nextafter(p, 1e300)), k) << "above 3^" << k;
  }
  // 243 = 3^5, where the plain quotient of logarithms falls just short of 5.
  EXPECT_EQ(TernaryOdometer::FloorLog3(243.0), 5);
}

TEST(TernaryOdometer, FloorLog3OfOrdinaryAndDegenerateRatios) {
  struct Case {
    double q;
    int k;
  };
  const double inf = std::numeric_limits<double>::infinity();
  // The first ratio is about 2078, between 3^6 = 729 and 3^7 = 2187. Ratios below 1 round down,
  // not towards zero, so 0.5 gives -1. Zero, negative and NaN ratios share one sentinel, infinity
  // has the other.
  const Case cases[] = {
      {12.0 * std::sqrt(3.0) / 0.01, 6},  // the default box [-12, 12]^3, accuracy 0.01
      {2.9, 0},
      {1.0 / 3.0 + 1e-12, -1},
      {0.5, -1},
      {1e-3, -7},
      {1e300, 628},
      {0.0, TernaryOdometer::kBelowEveryLevel},
      {-1.0, TernaryOdometer::kBelowEveryLevel},
      {std::numeric_limits<double>::quiet_NaN(), TernaryOdometer::kBelowEveryLevel},
      {inf, TernaryOdometer::kAboveEveryLevel},
  };
  for (const Case& c : cases) EXPECT_EQ(TernaryOdometer::FloorLog3(c.q), c.k) << c.q;
}

}  // namespace
}  // namespace karven
