/*
 * Exercises a window of five rows over an array of numbers. Open takes the values, Scroll moves
 * the first visible entry, and labels, reads and writes by row all go through that offset. The
 * edits collect in the object's own values, which Values returns whole. The last test covers the
 * number text used to show and read back an entry.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "forms/ScrolledRows.h"
#include "settings/FieldText.h"

namespace karven {
namespace {

using Action = ScrollRule::Action;

std::vector<std::string> Labels(const ScrolledRows& rows) {
  std::vector<std::string> labels;
  for (int r = 0; r < ScrolledRows::kRows; ++r) labels.push_back(rows.Label(r));
  return labels;
}

// With three entries, rows 3 and 4 have nothing behind them: they read as 0 with an empty label,
// and writing to them must not lengthen the array.
TEST(ScrolledRows, AShortArrayLeavesTheLastRowsEmpty) {
  ScrolledRows rows("Variable %2i");
  const double point[] = {1.5, -2.0, 3.25};
  rows.Open(point);
  EXPECT_EQ(Labels(rows),
            (std::vector<std::string>{"Variable  1", "Variable  2", "Variable  3", "", ""}));
  EXPECT_DOUBLE_EQ(rows.RowValue(1), -2.0);
  EXPECT_DOUBLE_EQ(rows.RowValue(3), 0.0);
  EXPECT_FALSE(rows.RowUsed(3));
  // A value for a row past the end goes nowhere.
  rows.SetRowValue(4, 9.0);
  EXPECT_EQ(rows.Values().size(), 3u);
  EXPECT_DOUBLE_EQ(rows.RowValue(4), 0.0);
  // Nothing moves: the array fits in the rows.
  for (Action action : {Action::LineDown, Action::PageDown, Action::Bottom, Action::Thumb}) {
    // The thumb position 4 lies past the array's end and must be brought back to 0 as well.
    rows.Scroll(action, 4);
    EXPECT_EQ(rows.First(), 0);
  }
  EXPECT_EQ(rows.RangeMaximum(), 0);
}

// The last possible first entry is count - 5, so 8 entries stop at 3 and 100 at 95. Labels count
// from 1, and the two places in the format are a minimum, which is why 100 is written in full.
TEST(ScrolledRows, ScrollingShowsTheEntriesAndLabelsOfTheWindow) {
  struct Case {
    int count;
    Action action;
    int thumb;
    int first;
    const char* firstLabel;
    const char* lastLabel;
  };
  const Case cases[] = {
      {8, Action::LineDown, 0, 1, "Variable  2", "Variable  6"},
      {8, Action::PageDown, 0, 3, "Variable  4", "Variable  8"},
      {7, Action::Bottom, 0, 2, "Variable  3", "Variable  7"},
      {100, Action::Bottom, 0, 95, "Variable 96", "Variable 100"},
      {100, Action::Thumb, 40, 40, "Variable 41", "Variable 45"},
      // A thumb outside the bar's range cannot show rows past the end.
      {8, Action::Thumb, 7, 3, "Variable  4", "Variable  8"},
      {8, Action::Thumb, -2, 0, "Variable  1", "Variable  5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    std::vector<double> values(c.count);
    // Each value encodes its index, so a row showing the wrong entry fails: with first = 3, row 2
    // must read 50.
    for (int i = 0; i < c.count; ++i) values[i] = 10.0 * i;
    ScrolledRows rows("Variable %2i");
    rows.Open(values);
    rows.Scroll(c.action, c.thumb);
    EXPECT_EQ(rows.First(), c.first);
    EXPECT_EQ(rows.Label(0), c.firstLabel);
    EXPECT_EQ(rows.Label(4), c.lastLabel);
    for (int r = 0; r < ScrolledRows::kRows; ++r)
      EXPECT_DOUBLE_EQ(rows.RowValue(r), 10.0 * (c.first + r));
  }
}

// At the bottom of 7 entries the first one is 2, so row 4 writes entry 2 + 4 = 6. Scrolling back
// must neither move nor lose the earlier edit of entry 0.
TEST(ScrolledRows, TypedValuesOutliveScrollingAndStayOnTheirEntries) {
  ScrolledRows rows("Multiplier %2i");
  const double w[7] = {};
  rows.Open(w);
  rows.SetRowValue(0, 0.5);  // multiplier 1
  rows.Scroll(Action::Bottom);
  EXPECT_EQ(rows.Label(0), "Multiplier  3");
  rows.SetRowValue(4, -1.0);  // multiplier 7
  rows.Scroll(Action::Top);
  EXPECT_DOUBLE_EQ(rows.RowValue(0), 0.5);
  const std::vector<double> values(rows.Values().begin(), rows.Values().end());
  EXPECT_EQ(values, (std::vector<double>{0.5, 0, 0, 0, 0, 0, -1.0}));
}

TEST(ScrolledRows, NumbersReadBackExactly) {
  for (double value : {0.0, 1.5, -2.0, 0.1, 1e-7, 123456789.123456789, 1.0 / 3.0, -1e300}) {
    // Starting from 42 shows that the parser really writes the result, even for 0.
    double back = 42.0;
    ASSERT_TRUE(FieldText::ParseNumber(ScrolledRows::NumberText(value), &back)) << value;
    EXPECT_EQ(back, value);
  }
  EXPECT_EQ(ScrolledRows::NumberText(0.0), "0");
  // The text must be short as well as exact: a fixed 17 digits would read back too, but show
  // 0.10000000000000001.
  EXPECT_EQ(ScrolledRows::NumberText(0.1), "0.1");
}

}  // namespace
}  // namespace karven
