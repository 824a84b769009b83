/*
 * Edits a copy of a list of numbers through a window whose top entry is first_. Open fills the
 * copy and resets the window, and the row methods add first_ to the row number. Typed values must
 * go in through SetRowValue before Scroll, which changes the entry each row stands for.
 */
#include "forms/ScrolledRows.h"

#include <algorithm>
#include <utility>

#include "base/NumberText.h"

namespace karven {

ScrolledRows::ScrolledRows(std::string labelFormat) : labelFormat_(std::move(labelFormat)) {}

void ScrolledRows::Open(std::span<const double> values) {
  working_.assign(values.begin(), values.end());
  first_ = 0;
}

// Three entries would give -2; the floor of 0 keeps the bounds of the clamps in Scroll in order.
int ScrolledRows::RangeMaximum() const {
  return std::max(0, ScrollRule::RangeMaximum(Count(), kRows));
}

std::string ScrolledRows::Label(int r) const {
  if (!RowUsed(r)) return {};
  return ScrollRule::RowLabel(labelFormat_.c_str(), first_ + r + 1);
}

double ScrolledRows::RowValue(int r) const { return RowUsed(r) ? working_[first_ + r] : 0.0; }

void ScrolledRows::SetRowValue(int r, double value) {
  if (RowUsed(r)) working_[first_ + r] = value;
}

void ScrolledRows::Scroll(ScrollRule::Action action, int thumb) {
  thumb = std::clamp(thumb, 0, RangeMaximum());
  const int s = ScrollRule::Apply(action, first_, Count(), kRows, thumb);
  // Whatever the action, the first row stays where five rows fit.
  first_ = std::clamp(s, 0, RangeMaximum());
}

std::string ScrolledRows::NumberText(double value) { return FormatShortestPlainOrExponent(value); }

}  // namespace karven
