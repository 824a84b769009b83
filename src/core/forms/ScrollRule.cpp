/*
 * Works out scroll positions and row labels without keeping state; the caller holds s and stores
 * the result.
 */
#include "forms/ScrollRule.h"

#include <cstdio>

namespace karven {

int ScrollRule::Apply(Action action, int s, int count, int rows, int thumb) {
  switch (action) {
    case Action::LineUp:
      return s > 0 ? s - 1 : s;
    case Action::LineDown:
      return s < count - rows ? s + 1 : s;
    case Action::PageUp:
      return s > rows ? s - rows : 0;
    case Action::PageDown:
      if (s < count - 2 * rows) return s + rows;
      // With count 12 and rows 5, s = 1 pages to 6, but s = 2 goes to the last window, 7.
      return count > rows ? count - rows : s;
    case Action::Top:
      return 0;
    case Action::Bottom:
      return count > rows ? count - rows : s;
    case Action::Thumb:
      return thumb;
    case Action::Other:
      break;
  }
  return s;
}

std::string ScrollRule::RowLabel(const char* format, int k) {
  char text[64];
  std::snprintf(text, sizeof text, format, k);
  return text;
}

}  // namespace karven
