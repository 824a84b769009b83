#pragma once

#include <string>
#include <vector>

namespace karven {

// The ticks of a plot's axis at round numbers, for every picture alike.
//
// A linear axis steps by 1, 2, 2.5 or 5 times a power of ten, the least such
// step that gives no more than about the wanted count of intervals, with minor
// ticks between (fifths of a step of 1, 2.5 or 5, quarters of a step of 2).
// A logarithmic axis has a major tick at every decade, or at every second,
// third ... decade when more than the wanted count of them would be labelled,
// with minor ticks at 2 ... 9 times each power when every decade is labelled
// and at the skipped decades otherwise.
class AxisTicks {
 public:
  static constexpr int kDefaultCount = 6;

  // Ticks over low ... high (high > low, both finite); none otherwise.
  static AxisTicks Linear(double low, double high, int count = kDefaultCount);
  // Ticks over low ... high (0 < low <= high; one value gets the decade
  // around it); none otherwise.
  static AxisTicks Logarithmic(double low, double high, int count = kDefaultCount);

  // The major ticks inside the range, ascending, and the minor ones between
  // and beside them, ascending, none of them at a major tick.
  const std::vector<double>& Major() const { return major_; }
  const std::vector<double>& Minor() const { return minor_; }
  bool Logarithmic() const { return logarithmic_; }
  // The distance of two major ticks: their difference on a linear axis, the
  // count of decades between them on a logarithmic one (0 without ticks).
  double Step() const { return step_; }
  // The least range of whole steps (whole labelled decades) that holds the
  // range asked for: an axis drawn over it begins and ends at a major tick.
  double FittedLow() const { return fittedLow_; }
  double FittedHigh() const { return fittedHigh_; }
  // Minor intervals in one major step (1 when there are none between).
  int MinorIntervals() const { return minorIntervals_; }

  // A tick's text: as few digits as tell ticks a step apart, at least two
  // significant ones (%g); the powers of a logarithmic axis as %g writes them.
  std::string Label(double value) const;
  static std::string Label(double value, double step);

  // The round step (1, 2, 2.5 or 5 times a power of ten) for about count
  // intervals over span (> 0).
  static double RoundStep(double span, int count);

 private:
  std::vector<double> major_;
  std::vector<double> minor_;
  bool logarithmic_ = false;
  double step_ = 0.0;
  double fittedLow_ = 0.0;
  double fittedHigh_ = 1.0;
  int minorIntervals_ = 1;
};

}  // namespace karven
