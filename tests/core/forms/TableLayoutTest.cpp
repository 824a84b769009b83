/*
 * Checks the pixel geometry of a table window made from a cell size, the visible and total numbers
 * of columns and rows, and a button count. The window size, cells, grid lines, scroll bars and
 * buttons all follow from these constructor arguments, so the expected numbers must agree with
 * each other. Two static helpers give the default cell text and the offset that centres a window.
 */
#include <gtest/gtest.h>

#include "forms/TableLayout.h"

namespace karven {
namespace {

// vc and vr are the visible columns and rows, tc and tr the totals.
struct SizeCase {
  int vc, vr, tc, tr, buttons;
  int width, height;
};

TEST(TableLayout, WindowGrowsForEachScrollBarAndForTheButtonRow) {
  // W = 60, H = 22 throughout.
  const SizeCase cases[] = {
      {5, 3, 5, 3, 1, 321, 130},                              // no bars: 63·5 + 6, 25·3 + 24 + 31
      {5, 3, 5, 4, 1, 341, 130},                              // TR > VR: 20 wider
      {5, 3, 6, 3, 1, 321, 150},                              // TC > VC: 20 higher
      {5, 3, 6, 4, 1, 341, 150},                              // both
      {5, 3, 5, 3, 0, 321, 99},                               // no buttons: no button row
      {9, 10, 14, 3, 7, 63 * 9 + 6, 25 * 10 + 24 + 20 + 31},  // rows fewer than shown
  };
  for (const SizeCase& c : cases) {
    const TableLayout layout(60, 22, c.vc, c.vr, c.tc, c.tr, c.buttons);
    EXPECT_EQ(layout.Width(), c.width) << c.vc << "x" << c.vr << " of " << c.tc << "x" << c.tr;
    EXPECT_EQ(layout.Height(), c.height) << c.vc << "x" << c.vr << " of " << c.tc << "x" << c.tr;
  }
}

TEST(TableLayout, CellsBarsAndGridLinesSitInTheGaps) {
  const TableLayout layout(60, 22, 5, 3, 7, 9, 2);
  const TableLayout::Rect cell = layout.Cell(2, 1);
  EXPECT_EQ(cell.left, 126);
  EXPECT_EQ(cell.top, 25);
  EXPECT_EQ(cell.Width(), 60);
  EXPECT_EQ(cell.Height(), 22);
  // A vertical line lies in the gap to the right of each column, a horizontal
  // one under each row.
  for (int i = 1; i <= 5; ++i) {
    EXPECT_GT(layout.VerticalLineX(i), layout.Cell(i - 1, 0).right - 1);
    EXPECT_LT(layout.VerticalLineX(i), layout.Cell(i - 1, 0).right + TableLayout::kGap);
  }
  for (int j = 1; j <= 3; ++j) {
    EXPECT_GT(layout.HorizontalLineY(j), layout.Cell(0, j - 1).bottom - 1);
    EXPECT_LT(layout.HorizontalLineY(j), layout.Cell(0, j - 1).bottom + TableLayout::kGap);
  }
  const TableLayout::Rect vertical = layout.VerticalBar();
  EXPECT_EQ(vertical.right, layout.Width() - 6);
  EXPECT_EQ(vertical.Width(), 20);
  EXPECT_EQ(vertical.bottom, 75);
  const TableLayout::Rect horizontal = layout.HorizontalBar();
  EXPECT_EQ(horizontal.top, 75);
  EXPECT_EQ(horizontal.right, 315);
  EXPECT_EQ(horizontal.Height(), 20);
}

TEST(TableLayout, ButtonsFollowEachOtherUnderTheGrid) {
  const TableLayout layout(60, 22, 5, 3, 5, 3, 3);
  const std::vector<TableLayout::Rect> buttons = layout.Buttons({40, 10, 25});
  ASSERT_EQ(buttons.size(), 3u);
  EXPECT_EQ(buttons[0].left, 3);
  EXPECT_EQ(buttons[0].right, 61);
  EXPECT_EQ(buttons[1].left, 64);
  EXPECT_EQ(buttons[1].right, 92);
  EXPECT_EQ(buttons[2].left, 95);
  for (const TableLayout::Rect& b : buttons) {
    EXPECT_EQ(b.top, 99 - 18);  // the height before the button row, less 18
    EXPECT_EQ(b.Height(), 25);
    EXPECT_LE(b.bottom, layout.Height());
  }
}

TEST(TableLayout, DefaultCellTextIsTheSumOfColumnAndRow) {
  EXPECT_EQ(TableLayout::DefaultCellText(2, 1), "    3");
  EXPECT_EQ(TableLayout::DefaultCellText(0, 0), "    0");
  EXPECT_EQ(TableLayout::DefaultCellText(12000, 345), " 12345");
}

TEST(TableLayout, CentredOffsetDropsTheRemainder) {
  EXPECT_EQ(TableLayout::CentredOffset(1024, 321), 351);
  EXPECT_EQ(TableLayout::CentredOffset(768, 131), 318);
}

}  // namespace
}  // namespace karven
