#pragma once

#include <span>
#include <string>
#include <vector>

#include "forms/ScrollRule.h"

namespace karven {

// The working state of a scrolled number editor: a fixed number of rows (five)
// shows a window of a working array of count numbers, starting at entry s. The
// rows read what the user typed back into the working array before every
// scroll, so values typed in rows that scroll out of view are kept. Rows past
// the end of a short array show an empty label and 0 and take no values.
class ScrolledRows {
 public:
  static constexpr int kRows = 5;

  // labelFormat is a row label such as "Variable %2i", filled with the 1-based
  // number of the entry the row shows.
  explicit ScrolledRows(std::string labelFormat);

  // Starts editing a copy of values, showing the first entry in the first row.
  void Open(std::span<const double> values);

  int First() const { return first_; }
  int Count() const { return static_cast<int>(working_.size()); }
  // The scroll bar's range is 0 ... RangeMaximum() (at least 0).
  int RangeMaximum() const;

  // True when row r shows an entry of the array.
  bool RowUsed(int r) const { return r >= 0 && r < kRows && first_ + r < Count(); }
  // The label of row r: "" for a row past the end.
  std::string Label(int r) const;
  // The value shown in row r: 0 for a row past the end.
  double RowValue(int r) const;

  // Takes the value typed in row r into the working array (ignored for a row
  // past the end).
  void SetRowValue(int r, double value);

  // Moves the first row by the scroll action (the one scroll rule); the thumb
  // position is kept inside the bar's range.
  void Scroll(ScrollRule::Action action, int thumb = 0);

  // The working array, count numbers.
  std::span<const double> Values() const { return working_; }

  // A number as the rows show it: the shortest text that reads back as the
  // same double, in the "C" notation ("0", "1.5", "1e-07"), so that a point
  // passed through the rows unedited comes back unchanged. The rows read
  // their texts with FieldText::ParseNumber.
  static std::string NumberText(double value);

 private:
  std::string labelFormat_;
  std::vector<double> working_;
  int first_ = 0;
};

}  // namespace karven
