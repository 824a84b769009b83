#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "forms/ConvergenceSeries.h"

namespace karven {
namespace {

// Feeds the values as evaluations 1, 2, ... of one run.
void Feed(ConvergenceSeries& series, const std::vector<double>& values) {
  series.RunStarted(1);
  const double x = 0.0;
  for (std::size_t i = 0; i < values.size(); ++i) {
    EvaluationRecord record;
    record.number = static_cast<long long>(i) + 1;
    record.point = &x;
    record.variableCount = 1;
    record.value = values[i];
    series.Evaluated(record);
  }
}

TEST(ConvergenceSeries, BestHasAPointAtEveryImprovementAndCurrentEveryValue) {
  ConvergenceSeries series;
  Feed(series, {5, 7, 3, 3, 4, 1, 2});
  ASSERT_EQ(series.Best().size(), 3u);
  EXPECT_EQ(series.Best()[0].number, 1);
  EXPECT_EQ(series.Best()[1].number, 3);
  EXPECT_EQ(series.Best()[2].number, 6);
  EXPECT_EQ(series.Best()[2].value, 1);
  EXPECT_EQ(series.BestValue(), 1);
  ASSERT_EQ(series.Current().size(), 7u);
  EXPECT_EQ(series.Current()[1].value, 7);
  EXPECT_EQ(series.LastNumber(), 7);
  EXPECT_TRUE(series.AllPositive());
  EXPECT_EQ(series.MinValue(), 1);
  EXPECT_EQ(series.MaxValue(), 7);
  // A new run starts empty.
  series.RunStarted(1);
  EXPECT_TRUE(series.Empty());
  EXPECT_EQ(series.LastNumber(), 0);
}

TEST(ConvergenceSeries, AMillionEvaluationsKeepBoundedSeriesOfTheRightPoints) {
  constexpr std::size_t kCapacity = 100;
  ConvergenceSeries series(kCapacity);
  // A value that falls at every evaluation, with a bump every seventh.
  std::vector<double> values(1000000);
  for (std::size_t i = 0; i < values.size(); ++i)
    values[i] = 1.0 / (1.0 + static_cast<double>(i)) + (i % 7 == 0 ? 1.0 : 0.0);
  Feed(series, values);
  EXPECT_LE(series.Current().size(), kCapacity);
  EXPECT_GE(series.Current().size(), kCapacity / 2);
  EXPECT_LE(series.Best().size(), kCapacity);
  EXPECT_GE(series.Best().size(), kCapacity / 2);
  // The current series holds evaluations 1, 1 + stride, ... with their values.
  const long long stride = series.Stride();
  for (std::size_t i = 0; i < series.Current().size(); ++i) {
    const long long number = 1 + static_cast<long long>(i) * stride;
    ASSERT_EQ(series.Current()[i].number, number);
    ASSERT_EQ(series.Current()[i].value, values[number - 1]);
  }
  EXPECT_GT(1 + static_cast<long long>(series.Current().size()) * stride, 1000000 - stride);
  // The best series falls, starts at the first evaluation and ends at the best.
  const std::vector<ConvergenceSeries::Point>& best = series.Best();
  EXPECT_EQ(best.front().number, 1);
  for (std::size_t i = 1; i < best.size(); ++i) {
    ASSERT_GT(best[i].number, best[i - 1].number);
    ASSERT_LT(best[i].value, best[i - 1].value);
    ASSERT_EQ(best[i].value, values[static_cast<std::size_t>(best[i].number) - 1]);
  }
  EXPECT_EQ(best.back().number, 1000000 - (999999 % 7 == 0 ? 1 : 0));
  // Spread over the whole run: one point in every bucket, the last improvement of it.
  const long long bucket = series.BestStride();
  for (std::size_t i = 1; i < best.size(); ++i) {
    const long long number = static_cast<long long>(best[i].number);
    ASSERT_LE(number - static_cast<long long>(best[i - 1].number), 2 * bucket) << i;
    // The bucket's last evaluation, or the one before it when that is a bump.
    const long long end = std::min(((number - 1) / bucket + 1) * bucket, 1000000LL);
    ASSERT_EQ(number, end % 7 == 1 ? end - 1 : end) << i;
  }
  EXPECT_EQ(series.BestValue(), best.back().value);
}

TEST(ConvergenceSeries, FailedInfeasibleAndOtherValuesAreLeftOut) {
  ConvergenceSeries series;
  series.SetFeasibilityTolerance(0.01);
  series.RunStarted(1);
  const double x = 0.0;
  struct Row {
    double value;
    bool hasViolation;
    double violation;
    int status;
  };
  const Row rows[] = {
      {4.0, true, 0.0, 0},                                       // feasible: the first best
      {-1.0, true, 0.5, 0},                                      // infeasible: current only
      {0.0, true, 0.0, 2},                                       // failed: neither
      {std::numeric_limits<double>::quiet_NaN(), true, 0.0, 0},  // neither
      {2.0, true, 0.005, 0},                                     // within the tolerance: the best
      {-5.0, false, 0.0, 0},  // no violation after some: not the run objective
  };
  long long number = 0;
  for (const Row& row : rows) {
    EvaluationRecord record;
    record.number = ++number;
    record.point = &x;
    record.variableCount = 1;
    record.value = row.value;
    record.hasViolation = row.hasViolation;
    record.violation = row.violation;
    record.status = row.status;
    series.Evaluated(record);
  }
  ASSERT_EQ(series.Best().size(), 2u);
  EXPECT_EQ(series.Best()[1].number, 5);
  EXPECT_EQ(series.BestValue(), 2.0);
  ASSERT_EQ(series.Current().size(), 3u);
  EXPECT_EQ(series.Current()[1].value, -1.0);
  EXPECT_FALSE(series.AllPositive());
  EXPECT_EQ(series.MinValue(), -1.0);
  EXPECT_EQ(series.LastNumber(), 6);
}

// Records no run makes (numbers that repeat, go down, or lie beyond what a
// double tells apart) end in bounded series, never in a division by zero.
TEST(ConvergenceSeries, AnyNumbersKeepTheSeriesWithinTheirCapacity) {
  constexpr long long kMax = std::numeric_limits<long long>::max();
  const std::vector<std::vector<long long>> numberings = {
      std::vector<long long>(401, 1),   // a trace of 401 rows all numbered 1
      std::vector<long long>(5000, 7),  // one number, many times
      {5, 4, 3, 2, 1, 0, -1, -2, kMax, kMax, std::numeric_limits<long long>::min(), 1, 2},
      [] {
        std::vector<long long> down;
        for (long long k = 3000; k > 0; --k) down.push_back(k);
        return down;
      }(),
      [] {
        std::vector<long long> huge;
        for (long long k = 0; k < 3000; ++k) huge.push_back((1LL << 53) - 1500 + k);
        return huge;
      }(),
  };
  for (const std::vector<long long>& numbers : numberings) {
    ConvergenceSeries series(8);
    series.RunStarted(1);
    const double x = 0.0;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
      EvaluationRecord record;
      record.number = numbers[i];
      record.point = &x;
      record.variableCount = 1;
      record.value = 1000.0 - static_cast<double>(i);  // ever better
      series.Evaluated(record);
    }
    EXPECT_LE(series.Current().size(), 8u) << numbers.size();
    EXPECT_LE(series.Best().size(), 8u) << numbers.size();
    EXPECT_GT(series.Stride(), 0);
    EXPECT_GT(series.BestStride(), 0);
    EXPECT_FALSE(series.Best().empty());
    for (const ConvergenceSeries::Point& p : series.Current()) {
      EXPECT_GE(p.number, 1.0);
      EXPECT_LE(p.number, 9007199254740992.0);
    }
  }
}

}  // namespace
}  // namespace karven
