#pragma once

#include <string>
#include <vector>

namespace karven {

// The pixel layout of the table window: a grid of VC x VR cells of W x H
// pixels separated by 3-pixel gaps, a vertical scroll bar when the table has
// more rows than the grid (TR > VR), a horizontal one when it has more columns
// (TC > VC), and a row of buttons below. The window itself has no controls of
// its own; every position follows from these numbers.
class TableLayout {
 public:
  static constexpr int kGap = 3;  // between cells, with a grid line in it
  static constexpr int kBarThickness = 20;
  static constexpr int kButtonHeight = 25;
  static constexpr int kButtonPadding = 18;  // added to the caption's pixel width
  static constexpr int kMaxButtons = 10;
  static constexpr int kFirstButtonId = 101;
  static constexpr int kCellTextLimit = 39;  // characters of a cell that reach the data

  struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
  };

  TableLayout(int cellWidth, int cellHeight, int visibleColumns, int visibleRows, int totalColumns,
              int totalRows, int buttonCount);

  bool HasVerticalBar() const { return totalRows_ > visibleRows_; }
  bool HasHorizontalBar() const { return totalColumns_ > visibleColumns_; }
  // Window size: (W + 3)·VC + 6 wide (+20 for a vertical bar); (H + 3)·VR + 24
  // high (+20 for a horizontal bar), then +31 when there are buttons.
  int Width() const;
  int Height() const;
  // Top of the buttons: the height before the buttons' 31 pixels, less 18.
  int ButtonTop() const;

  // Grid cell (i, j): the grid column i, the grid row j.
  Rect Cell(int i, int j) const;
  Rect VerticalBar() const;
  Rect HorizontalBar() const;
  // The buttons from the pixel widths of their captions, left to right.
  std::vector<Rect> Buttons(const std::vector<int>& captionWidths) const;
  // Grid lines in the gaps: vertical ones at i = 1 ... VC, from y = 0 to the
  // grid's bottom; horizontal ones at j = 1 ... VR, from x = 0 to its right.
  int VerticalLineX(int i) const { return i * cellWidth_ + kGap * (i - 1) + 1; }
  int HorizontalLineY(int j) const { return j * cellHeight_ + kGap * (j - 1) + 1; }
  int GridWidth() const { return (cellWidth_ + kGap) * visibleColumns_; }
  int GridHeight() const { return (cellHeight_ + kGap) * visibleRows_; }

  // Top-left corner that centres a window of the given size on the screen
  // (integer division, the remainder dropped).
  static int CentredOffset(int screenExtent, int windowExtent) {
    return (screenExtent - windowExtent) / 2;
  }
  // The text of a table cell when no derived table supplies one: " %4i" of
  // column + row.
  static std::string DefaultCellText(int column, int row);

 private:
  int cellWidth_;
  int cellHeight_;
  int visibleColumns_;
  int visibleRows_;
  int totalColumns_;
  int totalRows_;
  int buttonCount_;
};

}  // namespace karven
