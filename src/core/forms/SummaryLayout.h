#pragma once

#include <string>
#include <vector>

namespace karven {

class Problem;

// The text summary of the problem as the main view draws it: headings and
// entries placed on text lines of 20 units, so that the window, the printer and
// the terminal show the same thing. Each item is one text drawn at (x, y). A
// library slot whose library was not loaded shows its path followed by
// " (not loaded)".
struct SummaryItem {
  int x = 0;
  int y = 0;
  std::string text;
};

class SummaryLayout {
 public:
  static constexpr int kLineHeight = 20;
  static constexpr int kLineOffset = 1;
  static constexpr int kHeadingX = 10;
  static constexpr int kEntryX = 15;
  static constexpr int kUpperBoundX = 165;
  static constexpr int kNumberWidth = 10;

  // y of text line L.
  static int LineY(int line) { return kLineHeight * line + kLineOffset; }

  // The items of the summary in drawing order; none when variableCount <= 0.
  static std::vector<SummaryItem> Build(const Problem& problem);

  // The summary as plain text lines: one per text line of the view, headings
  // as they are, entries indented by two spaces, the items of one line joined
  // by a blank.
  static std::vector<std::string> TextLines(const std::vector<SummaryItem>& items);

  // A number as the summary shows it: "%10lg", cut to its first ten characters.
  static std::string NumberText(double value);
};

}  // namespace karven
