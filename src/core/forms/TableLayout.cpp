/*
 * Computes the pixel rectangles of a table window from the constructor's numbers alone. GridWidth
 * and GridHeight are the base: the window size adds margins and bars to them, and the bars and
 * buttons are then placed from those sums. No method changes state, so they can be called in any
 * order.
 */
#include "forms/TableLayout.h"

#include <cstdio>

namespace karven {

TableLayout::TableLayout(int cellWidth, int cellHeight, int visibleColumns, int visibleRows,
                         int totalColumns, int totalRows, int buttonCount)
    : cellWidth_(cellWidth),
      cellHeight_(cellHeight),
      visibleColumns_(visibleColumns),
      visibleRows_(visibleRows),
      totalColumns_(totalColumns),
      totalRows_(totalRows),
      buttonCount_(buttonCount) {}

int TableLayout::Width() const { return GridWidth() + 6 + (HasVerticalBar() ? kBarThickness : 0); }

int TableLayout::ButtonTop() const {
  // The first three terms repeat Height's sum before its buttons, so both must change together.
  return GridHeight() + 24 + (HasHorizontalBar() ? kBarThickness : 0) - 18;
}

int TableLayout::Height() const {
  const int height = GridHeight() + 24 + (HasHorizontalBar() ? kBarThickness : 0);
  return buttonCount_ > 0 ? height + 31 : height;
}

TableLayout::Rect TableLayout::Cell(int i, int j) const {
  Rect r;
  r.left = (cellWidth_ + kGap) * i;
  r.top = (cellHeight_ + kGap) * j;
  r.right = r.left + cellWidth_;
  r.bottom = r.top + cellHeight_;
  return r;
}

TableLayout::Rect TableLayout::VerticalBar() const {
  // With the bar present, width - 26 equals GridWidth(); without it the rectangle would overlap
  // the cells, so check HasVerticalBar first.
  const int width = Width();
  return {width - 26, 0, width - 6, GridHeight()};
}

TableLayout::Rect TableLayout::HorizontalBar() const {
  return {0, GridHeight(), GridWidth(), GridHeight() + kBarThickness};
}

std::vector<TableLayout::Rect> TableLayout::Buttons(const std::vector<int>& captionWidths) const {
  std::vector<Rect> buttons;
  const int top = ButtonTop();
  int previousRight = 0;
  for (int width : captionWidths) {
    Rect r;
    // Caption widths 40 and 30 give buttons at 3 to 61 and 64 to 112.
    r.left = previousRight + kGap;
    r.right = r.left + width + kButtonPadding;
    r.top = top;
    r.bottom = top + kButtonHeight;
    buttons.push_back(r);
    previousRight = r.right;
  }
  return buttons;
}

std::string TableLayout::DefaultCellText(int column, int row) {
  char text[40];
  std::snprintf(text, sizeof text, " %4i", column + row);
  return text;
}

}  // namespace karven
