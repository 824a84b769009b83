/*
 * Checks two static rules of a grid that scrolls over a longer table: how many columns and rows it
 * shows at once, and which point a delete removes, given the clicked grid row and the first row
 * shown.
 */
#include <gtest/gtest.h>

#include "forms/ParetoTableShape.h"

namespace karven {
namespace {

TEST(ParetoTableShape, GridShowsFiveToTenColumnsAndAtMostTenRows) {
  // Pairs of the wanted count and the count shown: below 5 the grid still shows 5, from 11 it
  // drops to 9.
  const int columns[][2] = {{0, 5}, {3, 5}, {4, 5}, {5, 5}, {7, 7}, {10, 10}, {11, 9}, {14, 9}};
  for (const auto& [k, shown] : columns)
    EXPECT_EQ(ParetoTableShape::VisibleColumns(k), shown) << k << " columns";
  const int rows[][2] = {{1, 1}, {3, 3}, {10, 10}, {11, 10}, {1001, 10}};
  for (const auto& [tr, shown] : rows)
    EXPECT_EQ(ParetoTableShape::VisibleRows(tr), shown) << tr << " rows";
}

TEST(ParetoTableShape, DeleteTakesTheClickedRowBelowTheShownTop) {
  struct Case {
    int clickedRow, firstRow, point;
  };
  // The point is firstRow + clickedRow - 1, so row 4 from 3 gives 6. The case {-1, 4} would give 2
  // by that sum, so a missing click has to be tested first.
  const Case cases[] = {
      {-1, 0, ParetoTableShape::kNoPoint},  // nothing clicked
      {-1, 4, ParetoTableShape::kNoPoint},
      {0, 0, ParetoTableShape::kNoPoint},  // the header row
      {1, 0, 0},
      {2, 0, 1},
      {0, 3, 2},  // grid row 0 shows a point once scrolled down
      {4, 3, 6},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ParetoTableShape::DeletedPoint(c.clickedRow, c.firstRow), c.point)
        << "row " << c.clickedRow << " from " << c.firstRow;
}

}  // namespace
}  // namespace karven
