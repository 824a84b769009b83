#pragma once

#include <string>

namespace karven {

// The one scroll rule of every scrolled dialog: a fixed number of rows (five,
// four in the box dialog) shows a window of a longer working array. The first
// row shown, s, moves within 0 ... count - rows.
class ScrollRule {
 public:
  enum class Action {
    LineUp,
    LineDown,
    PageUp,
    PageDown,
    Top,
    Bottom,
    Thumb,  // dragging or releasing the thumb: s becomes the thumb's position
    Other,  // any other action leaves s unchanged
  };

  // The scroll bar's range maximum: count - rows (it may be negative; then the
  // bar cannot move).
  static int RangeMaximum(int count, int rows) { return count - rows; }

  // The first row after the action, from the first row s:
  //   line up      s - 1 when s > 0
  //   line down    s + 1 when s < count - rows
  //   page up      s - rows when s > rows, else 0
  //   page down    s + rows when s < count - 2*rows, else count - rows when count > rows
  //   top          0
  //   bottom       count - rows when count > rows
  //   thumb        the thumb's position
  static int Apply(Action action, int s, int count, int rows, int thumb = 0);

  // A row label such as "Variable %2i" for the 1-based (or 0-based) number k:
  // the format's "%2i" (or "%i") is filled with k.
  static std::string RowLabel(const char* format, int k);
};

}  // namespace karven
