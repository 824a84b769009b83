/*
 * Checks where ticks fall on a linear or logarithmic axis, how they are labelled, and how far the
 * axis ends move outward to meet them. The linear tests compare a table of ranges with exact label
 * texts, then the minor ticks between the labelled ones. The logarithmic tests go from a single
 * decade to the whole range of the doubles. The last tests cover ranges that give no ticks and the
 * landscape's colour bar, which falls back on the linear axis rule.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "forms/AxisTicks.h"
#include "forms/LandscapeScale.h"

namespace karven {
namespace {

// Goes through Label for each major tick, so one comparison covers the positions, their number and
// the text format.
std::vector<std::string> Labels(const AxisTicks& ticks) {
  std::vector<std::string> labels;
  for (double v : ticks.Major()) labels.push_back(ticks.Label(v));
  return labels;
}

// In each row the step is the smallest round number not below (high - low) / count: 46.58 / 6 is
// about 7.8, which gives 10. The fitted ends are the multiples of that step at or outside the
// range, so -3 ... 7 with step 2 becomes -4 ... 8.
struct LinearCase {
  double low, high;
  int count;
  std::vector<std::string> labels;
  double fittedLow, fittedHigh;
};

TEST(AxisTicksTest, LinearTicksLieAtRoundNumbersForATableOfRanges) {
  const std::vector<LinearCase> cases = {
      // The landscape's colour bar of the report: evenly split it read 0.0001763 / 11.65 ...
      {0.0001763, 46.58, 6, {"10", "20", "30", "40"}, 0.0, 50.0},
      {0.0, 1.0, 5, {"0.0", "0.2", "0.4", "0.6", "0.8", "1.0"}, 0.0, 1.0},
      // The comparison's axis 5.25 / 3.875 / 2.5.
      {2.5, 5.25, 6, {"2.5", "3.0", "3.5", "4.0", "4.5", "5.0"}, 2.5, 5.5},
      {0.0, 10.0, 4, {"0.0", "2.5", "5.0", "7.5", "10.0"}, 0.0, 10.0},
      {-1.0, 1.0, 4, {"-1.0", "-0.5", "0.0", "0.5", "1.0"}, -1.0, 1.0},
      {-3.0, 7.0, 5, {"-2", "0", "2", "4", "6"}, -4.0, 8.0},
      {0.0,
       0.0007,
       7,
       {"0.0000", "0.0001", "0.0002", "0.0003", "0.0004", "0.0005", "0.0006", "0.0007"},
       0.0,
       0.0007},
      {0.0, 1750.0, 7, {"0", "250", "500", "750", "1000", "1250", "1500", "1750"}, 0.0, 1750.0},
      {1e6, 3e6, 4, {"1e+06", "1.5e+06", "2e+06", "2.5e+06", "3e+06"}, 1e6, 3e6},
      {1e-8, 5e-8, 4, {"1e-08", "2e-08", "3e-08", "4e-08", "5e-08"}, 1e-8, 5e-8},
      {99.99, 100.01, 4, {"99.990", "99.995", "100.000", "100.005", "100.010"}, 99.99, 100.01},
  };
  for (const LinearCase& c : cases) {
    // to_string prints six decimals, so the 1e-8 row appears as zeros in a failure message.
    SCOPED_TRACE(std::to_string(c.low) + " ... " + std::to_string(c.high));
    const AxisTicks ticks = AxisTicks::Linear(c.low, c.high, c.count);
    EXPECT_EQ(Labels(ticks), c.labels);
    EXPECT_DOUBLE_EQ(ticks.FittedLow(), c.fittedLow);
    EXPECT_DOUBLE_EQ(ticks.FittedHigh(), c.fittedHigh);
    // Every step a round one: 1, 2, 2.5 or 5 times a power of ten.
    const double mantissa = ticks.Step() / std::pow(10.0, std::floor(std::log10(ticks.Step())));
    // A step of 250 gives 250 / 100 = 2.5; the tolerance absorbs the rounding of pow and the
    // division.
    EXPECT_TRUE(std::fabs(mantissa - 1) < 1e-9 || std::fabs(mantissa - 2) < 1e-9 ||
                std::fabs(mantissa - 2.5) < 1e-9 || std::fabs(mantissa - 5) < 1e-9)
        << mantissa;
    for (double v : ticks.Major()) {
      EXPECT_GE(v, c.low - 1e-12);
      EXPECT_LE(v, c.high + 1e-12);
    }
  }
}

TEST(AxisTicksTest, LinearMinorTicksDivideTheStepAndMissTheMajorOnes) {
  // A step of 2: quarters; a step of 0.25: fifths.
  const AxisTicks two = AxisTicks::Linear(0.0, 8.0, 4);
  EXPECT_DOUBLE_EQ(two.Step(), 2.0);
  EXPECT_EQ(two.MinorIntervals(), 4);
  EXPECT_EQ(two.Minor(),
            (std::vector<double>{0.5, 1.0, 1.5, 2.5, 3.0, 3.5, 4.5, 5.0, 5.5, 6.5, 7.0, 7.5}));
  const AxisTicks quarter = AxisTicks::Linear(0.1, 0.6, 2);
  EXPECT_DOUBLE_EQ(quarter.Step(), 0.25);
  // Vector equality is exact, so each tick must be the double nearest its decimal: 3 * 0.05 yields
  // 0.15000000000000002 and would fail here. Minor ticks also run beyond the outermost major ones,
  // to both ends of the range.
  EXPECT_EQ(quarter.Minor(),
            (std::vector<double>{0.1, 0.15, 0.2, 0.3, 0.35, 0.4, 0.45, 0.55, 0.6}));
  EXPECT_EQ(quarter.Major(), (std::vector<double>{0.25, 0.5}));
}

TEST(AxisTicksTest, LogarithmicTicksAtEveryDecadeOrEveryFewWithMinorTicks) {
  // The landscape's log scale of the report: 0.0001763 / 0.0421 / 0.4613.
  const AxisTicks few = AxisTicks::Logarithmic(0.0001763, 46.58, 6);
  EXPECT_EQ(Labels(few), (std::vector<std::string>{"0.001", "0.01", "0.1", "1", "10"}));
  EXPECT_DOUBLE_EQ(few.FittedLow(), 1e-4);
  EXPECT_DOUBLE_EQ(few.FittedHigh(), 100.0);
  EXPECT_EQ(few.Step(), 1.0);
  EXPECT_EQ(few.Minor().front(), 0.0002);
  EXPECT_EQ(few.Minor().back(), 40.0);
  // Eight in each of the five decades from 0.0001 to 10, less the powers themselves, then 20, 30
  // and 40 below 46.58.
  EXPECT_EQ(few.Minor().size(), std::size_t(8 * 5 + 3));

  // One decade: both ends labelled, 2 ... 9 between.
  const AxisTicks one = AxisTicks::Logarithmic(1.0, 10.0, 6);
  EXPECT_EQ(Labels(one), (std::vector<std::string>{"1", "10"}));
  EXPECT_EQ(one.Minor(), (std::vector<double>{2, 3, 4, 5, 6, 7, 8, 9}));

  // Twenty decades in six labels or fewer: every fourth, the others minor.
  const AxisTicks many = AxisTicks::Logarithmic(3e-11, 2e9, 6);
  // The step counts decades. Every third power would give seven labels, 1e-9 to 1e9, one too many;
  // every fourth gives five.
  EXPECT_EQ(many.Step(), 4.0);
  EXPECT_EQ(Labels(many), (std::vector<std::string>{"1e-08", "0.0001", "1", "10000", "1e+08"}));
  EXPECT_DOUBLE_EQ(many.FittedLow(), 1e-12);
  EXPECT_DOUBLE_EQ(many.FittedHigh(), 1e12);
  for (double v : many.Minor()) {
    const double power = std::log10(v);
    EXPECT_NEAR(power, std::round(power), 1e-9);
    // The remainder of a negative exponent keeps its sign, -9 % 4 being -1, so the test is against
    // zero only.
    EXPECT_NE(static_cast<long>(std::lround(power)) % 4, 0);
  }

  // The ends of the doubles.
  const AxisTicks all = AxisTicks::Logarithmic(std::numeric_limits<double>::denorm_min(),
                                               std::numeric_limits<double>::max(), 6);
  // Fitting outward must not reach 0 or infinity, though the next powers of ten beyond these ends
  // are not representable.
  EXPECT_GT(all.FittedLow(), 0.0);
  EXPECT_TRUE(std::isfinite(all.FittedHigh()));
  EXPECT_LE(all.Major().size(), std::size_t(7));
  EXPECT_GE(all.Major().size(), std::size_t(5));
}

TEST(AxisTicksTest, RangesWithoutTicksGiveNone) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // In the last pair both ends are finite, but their difference overflows to infinity.
  for (const auto& [low, high] : std::vector<std::pair<double, double>>{
           {1.0, 1.0}, {2.0, 1.0}, {nan, 1.0}, {0.0, inf}, {-1e308, 1e308}}) {
    EXPECT_TRUE(AxisTicks::Linear(low, high).Major().empty()) << low << " " << high;
  }
  for (const auto& [low, high] :
       std::vector<std::pair<double, double>>{{0.0, 1.0}, {-1.0, 1.0}, {2.0, 1.0}, {1.0, inf}}) {
    EXPECT_TRUE(AxisTicks::Logarithmic(low, high).Major().empty()) << low << " " << high;
  }
}

TEST(AxisTicksTest, ColourBarTicksAreRoundOnBothScales) {
  // Linear: the axis rule.
  EXPECT_EQ(LandscapeScale(0.0001763, 46.58, false).Ticks(5),
            (std::vector<double>{10, 20, 30, 40}));
  // Logarithmic: the powers of ten, none crowding the one below it.
  const LandscapeScale log(0.0001763, 46.58, true);
  const std::vector<double> ticks = log.Ticks(5);
  // 0.001 lies inside the range too, but is left out as too close to 0.01.
  EXPECT_EQ(ticks, (std::vector<double>{0.01, 0.1, 1, 10}));
  for (std::size_t i = 1; i < ticks.size(); ++i)
    EXPECT_GE(log.Position(ticks[i]) - log.Position(ticks[i - 1]), 0.2);
  // Values on both sides of 0 keep 0 before the powers crowding it.
  const std::vector<double> signed_ = LandscapeScale(-50.0, 5000.0, true).Ticks(5);
  EXPECT_NE(std::find(signed_.begin(), signed_.end(), 0.0), signed_.end());
  EXPECT_EQ(signed_.back(), 1000.0);
  // No power of ten inside: the linear ticks.
  EXPECT_EQ(LandscapeScale(2.1, 2.9, true).Ticks(4), AxisTicks::Linear(2.1, 2.9, 4).Major());
  EXPECT_TRUE(LandscapeScale(3.0, 3.0, true).Ticks(4).empty());
}

}  // namespace
}  // namespace karven
