#pragma once

#include <vector>

namespace karven {

class LandscapeGrid;

// The colour scale of a landscape: where a value lies between the lowest and
// the highest value of the map (0 ... 1), linearly or logarithmically, and the
// levels of its contour lines, evenly spaced on the scale.
//
// The logarithmic scale reads t = ln(1 + (v - low)/s) / ln(1 + (high - low)/s)
// with s a ten-thousandth of the range: four decades of detail above the lowest
// value, where a narrow valley (Rosenbrock's) lies, and linear again near low.
// The automatic choice takes it when the values crowd at the bottom of their
// range: when their median lies in its lowest tenth.
class LandscapeScale {
 public:
  static constexpr double kLogFloor = 1e-4;      // s over the range
  static constexpr double kCrowdedMedian = 0.1;  // of the range, for the automatic choice
  static constexpr int kDefaultLevels = 12;      // bands between contour lines

  LandscapeScale() = default;
  LandscapeScale(double low, double high, bool logarithmic);
  // The scale of the grid's computed values: linear or logarithmic by the
  // automatic choice, or as forced by logarithmic (1 yes, 0 no, -1 automatic).
  static LandscapeScale ForGrid(const LandscapeGrid& grid, int logarithmic = -1);

  double Low() const { return low_; }
  double High() const { return high_; }
  bool Logarithmic() const { return logarithmic_; }
  // Whether the scale has values to show (a grid with a finite value).
  bool Valid() const { return valid_; }

  // The value's place, 0 at low and 1 at high (clamped); 0 for a NaN.
  double Position(double value) const;
  // The value at a place of the scale (the inverse of Position).
  double ValueAt(double position) const;
  // The levels of bands contour lines: the values at positions k / bands for
  // k = 1 ... bands - 1 (none when the range is empty).
  std::vector<double> Levels(int bands = kDefaultLevels) const;
  // The values a colour bar labels, ascending, at round numbers: AxisTicks'
  // linear ticks for about count intervals on a linear scale; 0 and the
  // powers of ten (and their negatives) on a logarithmic one, 0 and the
  // larger powers first, each at least a count-th of the bar from the others,
  // or the linear ticks where fewer than two such values lie in the range.
  std::vector<double> Ticks(int count) const;

 private:
  double low_ = 0.0;
  double high_ = 1.0;
  bool logarithmic_ = false;
  bool valid_ = false;
};

}  // namespace karven
