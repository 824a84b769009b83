#include <gtest/gtest.h>

#include "forms/ScrollRule.h"

namespace karven {
namespace {

using Action = ScrollRule::Action;

struct ScrollCase {
  Action action;
  int s, count, rows, thumb;
  int expected;
};

TEST(ScrollRule, MovesTheFirstRowAsEachActionSays) {
  const ScrollCase cases[] = {
      // 8 variables, five rows: one line down shows variables 2 to 6.
      {Action::LineDown, 0, 8, 5, 0, 1},
      // page down from 0 goes to n - 5, since 0 is not below n - 10.
      {Action::PageDown, 0, 8, 5, 0, 3},
      // q = 7: bottom is 2, page down from 0 is 2.
      {Action::Bottom, 0, 7, 5, 0, 2},
      {Action::PageDown, 0, 7, 5, 0, 2},
      // with no more entries than rows nothing moves down.
      {Action::LineDown, 0, 5, 5, 0, 0},
      {Action::PageDown, 0, 3, 5, 0, 0},
      {Action::Bottom, 0, 4, 5, 0, 0},
      {Action::LineUp, 0, 8, 5, 0, 0},
      {Action::LineUp, 3, 8, 5, 0, 2},
      {Action::LineDown, 3, 8, 5, 0, 3},
      // page moves by the row count while room is left.
      {Action::PageDown, 0, 20, 5, 0, 5},
      {Action::PageDown, 10, 20, 5, 0, 15},
      {Action::PageDown, 11, 20, 5, 0, 15},
      {Action::PageUp, 12, 20, 5, 0, 7},
      {Action::PageUp, 5, 20, 5, 0, 0},
      {Action::PageUp, 6, 20, 5, 0, 1},
      // the box dialog shows four rows.
      {Action::PageDown, 0, 10, 4, 0, 4},
      {Action::PageDown, 4, 10, 4, 0, 6},
      {Action::Top, 9, 20, 5, 0, 0},
      {Action::Thumb, 0, 20, 5, 12, 12},
      {Action::Other, 7, 20, 5, 0, 7},
  };
  for (const ScrollCase& c : cases) {
    EXPECT_EQ(ScrollRule::Apply(c.action, c.s, c.count, c.rows, c.thumb), c.expected)
        << "action " << static_cast<int>(c.action) << " from " << c.s << " of " << c.count;
  }
}

TEST(ScrollRule, RowLabelsRightAlignTheNumberInTwoCharacters) {
  EXPECT_EQ(ScrollRule::RowLabel("Variable %2i", 1), "Variable  1");
  EXPECT_EQ(ScrollRule::RowLabel("Multiplier %2i", 10), "Multiplier 10");
  EXPECT_EQ(ScrollRule::RowLabel("Box %2i", 0), "Box  0");
}

}  // namespace
}  // namespace karven
