/*
 * Sizes the visible part of the Pareto table and turns a clicked row into a point.
 */
#include "forms/ParetoTableShape.h"

#include <algorithm>

namespace karven {

int ParetoTableShape::VisibleColumns(int tableColumns) {
  if (tableColumns < 5) return 5;
  if (tableColumns <= 10) return tableColumns;
  return 9;
}

int ParetoTableShape::VisibleRows(int tableRows) { return std::min(tableRows, kMaxVisibleRows); }

int ParetoTableShape::DeletedPoint(int clickedRow, int firstRow) {
  if (clickedRow < 0) return kNoPoint;
  // With firstRow 3, clickedRow 2 is table row 5, hence point 4.
  const int tableRow = firstRow + clickedRow;
  return tableRow > 0 ? tableRow - 1 : kNoPoint;
}

}  // namespace karven
