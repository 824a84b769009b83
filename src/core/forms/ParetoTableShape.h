#pragma once

namespace karven {

// The shape of the Pareto table when it opens, from the set's sizes: k = n + m
// + q table columns, N + 1 table rows (the headers, then one row per point),
// and how many of them the grid shows; and which point "Delete" removes.
class ParetoTableShape {
 public:
  static constexpr int kCellWidth = 60;
  static constexpr int kCellHeight = 22;
  static constexpr int kMaxVisibleRows = 10;
  static constexpr int kNoPoint = -1;

  // 5 when k < 5 (the extra columns show "****"); k when 5 <= k <= 10; 9 when
  // k > 10, with a horizontal scroll bar.
  static int VisibleColumns(int tableColumns);
  // N + 1, at most 10.
  static int VisibleRows(int tableRows);
  // The point that "Delete" removes when the cell clicked last is in grid row
  // clickedRow (-1: none clicked) and the grid shows table row firstRow at its
  // top; kNoPoint for the header row or no click.
  static int DeletedPoint(int clickedRow, int firstRow);
};

}  // namespace karven
