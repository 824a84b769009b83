/*
 * Maps values to places on a 0 ... 1 scale and back, and derives contour levels and colour bar
 * labels from that mapping. ForGrid picks the bounds and the linear or logarithmic reading; Levels
 * then goes through ValueAt, while logarithmic Ticks space their labels by Position. A scale whose
 * bounds are equal is valid but has no levels or ticks.
 */
#include "forms/LandscapeScale.h"

#include <algorithm>
#include <cmath>

#include "forms/AxisTicks.h"
#include "forms/LandscapeGrid.h"

namespace karven {

// The comparison is false for a NaN bound too, which leaves the scale invalid.
LandscapeScale::LandscapeScale(double low, double high, bool logarithmic)
    : low_(low), high_(high), logarithmic_(logarithmic), valid_(low <= high) {}

LandscapeScale LandscapeScale::ForGrid(const LandscapeGrid& grid, int logarithmic) {
  double low = 0.0;
  double high = 0.0;
  if (!grid.Range(&low, &high)) return LandscapeScale();
  bool log = logarithmic == 1;
  if (logarithmic < 0 && high > low) {
    std::vector<double> values;
    values.reserve(static_cast<std::size_t>(grid.ComputedNodes()));
    for (int r = 0; r < grid.Rows(); ++r) {
      for (int c = 0; c < grid.Columns(); ++c) {
        // Nodes are computed row by row, so those past the count are still pending and their 0
        // must not enter the median.
        if (r * grid.Columns() + c >= grid.ComputedNodes()) break;
        const double v = grid.Value(c, r);
        if (grid.State(c, r) != LandscapeGrid::kFailed && std::isfinite(v)) values.push_back(v);
      }
    }
    auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    // With values from 0 to 100, a median of 5 lies below 10 and selects the logarithmic scale.
    log = (*middle - low) < kCrowdedMedian * (high - low);
  }
  return LandscapeScale(low, high, log);
}

double LandscapeScale::Position(double value) const {
  if (!valid_ || !(high_ > low_) || std::isnan(value)) return 0.0;
  const double range = high_ - low_;
  double t = 0.0;
  if (logarithmic_) {
    const double s = range * kLogFloor;
    // For 0 ... 100, s is 0.01, so the value 1 lands at ln(101) / ln(10001), about 0.5.
    t = std::log1p((value - low_) / s) / std::log1p(range / s);
  } else {
    t = (value - low_) / range;
  }
  // A value more than s below low makes log1p give NaN, which counts as the bottom.
  return std::isnan(t) ? 0.0 : std::clamp(t, 0.0, 1.0);
}

double LandscapeScale::ValueAt(double position) const {
  const double range = high_ - low_;
  if (!(range > 0.0)) return low_;
  if (!logarithmic_) return low_ + range * position;
  const double s = range * kLogFloor;
  return low_ + s * std::expm1(position * std::log1p(range / s));
}

std::vector<double> LandscapeScale::Levels(int bands) const {
  std::vector<double> levels;
  if (!valid_ || !(high_ > low_)) return levels;
  for (int k = 1; k < bands; ++k) levels.push_back(ValueAt(static_cast<double>(k) / bands));
  return levels;
}

std::vector<double> LandscapeScale::Ticks(int count) const {
  if (!valid_ || !(high_ > low_)) return {};
  const std::vector<double> linear = AxisTicks::Linear(low_, high_, count).Major();
  if (!logarithmic_) return linear;
  // The candidates by weight: 0, then the powers from the largest down.
  std::vector<double> round;
  if (low_ <= 0.0 && 0.0 <= high_) round.push_back(0.0);
  const double largest = std::max(std::fabs(low_), std::fabs(high_));
  if (largest > 0.0 && std::isfinite(largest)) {
    const int top = static_cast<int>(std::ceil(std::log10(largest)));
    for (int p = top; p >= top - 40 && p >= -300; --p) {
      const double power = p < 0 ? 1.0 / std::pow(10.0, -p) : std::pow(10.0, p);
      for (double v : {power, -power})
        if (low_ <= v && v <= high_) round.push_back(v);
    }
  }
  std::vector<double> kept;
  const double gap = 1.0 / std::max(count, 1);
  // Earlier candidates win: for 0 ... 1000 and count 5, 0, 1000, 100, 10 and 1 stay, but 0.1 at
  // about 0.08 is too near 0.
  for (double v : round) {
    const bool apart = std::all_of(kept.begin(), kept.end(), [&](double k) {
      return std::fabs(Position(v) - Position(k)) >= gap;
    });
    if (apart) kept.push_back(v);
  }
  std::sort(kept.begin(), kept.end());
  return kept.size() >= 2 ? kept : linear;
}

}  // namespace karven
