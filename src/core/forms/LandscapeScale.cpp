/*
 * Maps landscape values to places from 0 to 1 and back. ForGrid takes the extremes from the grid's
 * computed nodes and settles once between linear and logarithmic; Position, ValueAt and Levels
 * then work from that stored choice. A default-constructed scale is the invalid one, for which
 * Position gives 0 and Levels gives no levels.
 */
#include "forms/LandscapeScale.h"

#include <algorithm>
#include <cmath>

#include "forms/LandscapeGrid.h"

namespace karven {

// A NaN bound makes low <= high false, so it leaves the scale invalid.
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
        if (r * grid.Columns() + c >= grid.ComputedNodes()) break;
        const double v = grid.Value(c, r);
        if (grid.State(c, r) != LandscapeGrid::kFailed && std::isfinite(v)) values.push_back(v);
      }
    }
    // The range is not empty here, so values holds at least two numbers and middle can be read.
    auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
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
    // With a range of 1000, s is 0.1, and a value 1 above low lands near 0.26 instead of 0.001.
    t = std::log1p((value - low_) / s) / std::log1p(range / s);
  } else {
    t = (value - low_) / range;
  }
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

}  // namespace karven
