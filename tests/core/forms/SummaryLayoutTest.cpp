/*
 * Checks the summary of a problem in its two forms. Build turns the problem into a list of
 * positioned texts, running from the problem type and objectives through the constraints and box
 * bounds to the accuracy, and TextLines flattens that list into plain lines. The tests change
 * slots, counts and flags on a problem and then look at the lines, mostly by index, so the fixed
 * order of the sections matters to them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "forms/SummaryLayout.h"
#include "support/TestSupport.h"
#include "workbench/Workbench.h"

namespace karven {
namespace {

using Lines = std::vector<std::string>;

// A text slot, as the function lists make one (the summary shows its text).
void GiveText(FunctionSlot& slot, const std::string& text) {
  // The active flag is left alone, so lists that show only active slots skip this one until the
  // test sets the flag.
  slot.SetTextField(text);
  slot.kind = SlotKind::Text;
}

// Every test starts from a fresh workbench after New. Text builds the summary again at each call,
// so a change to the problem shows in the next call and not in lines fetched earlier.
class SummaryLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wb = std::make_unique<Workbench>();
    wb->New();
  }
  Problem& problem() { return wb->problem; }
  Lines Text() { return SummaryLayout::TextLines(SummaryLayout::Build(problem())); }
  std::unique_ptr<Workbench> wb;
};

// Each line is 20 below the last, and the two bounds of a variable share one y at x 15 and 165.
// TextLines therefore joins 12 items into 9 lines: items at x 15 are indented by two blanks, and
// one blank separates the two ten-character bounds.
TEST_F(SummaryLayoutTest, NewProblemReadsFromTheTop) {
  const std::vector<SummaryItem> items = SummaryLayout::Build(problem());
  const std::vector<SummaryItem> expected = {
      {10, 1, "Single objective problem"},
      {10, 21, "Objective function:"},
      {15, 41, "empty"},
      {10, 61, "Box constraints:"},
      {15, 81, "       -12"},
      {165, 81, "        12"},
      {15, 101, "       -12"},
      {165, 101, "        12"},
      {15, 121, "       -12"},
      {165, 121, "        12"},
      {10, 141, "Accuracy:"},
      {15, 161, "      0.01"},
  };
  ASSERT_EQ(items.size(), expected.size());
  for (size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(items[i].x, expected[i].x) << i;
    EXPECT_EQ(items[i].y, expected[i].y) << i;
    EXPECT_EQ(items[i].text, expected[i].text) << i;
  }
  EXPECT_EQ(Text(), (Lines{"Single objective problem", "Objective function:", "  empty",
                           "Box constraints:", "         -12         12", "         -12         12",
                           "         -12         12", "Accuracy:", "        0.01"}));
}

TEST_F(SummaryLayoutTest, NoVariablesDrawsNothing) {
  for (int n : {0, -1}) {
    problem().variableCount = n;
    EXPECT_TRUE(SummaryLayout::Build(problem()).empty()) << n;
  }
}

// In a single objective problem the selected index alone decides: slot 2 is shown although its
// active flag is 0.
TEST_F(SummaryLayoutTest, SingleObjectiveShowsTheSelectedSlotActiveOrNot) {
  GiveText(problem().objectives[2], "(x0)=x0");
  problem().objectives[2].active = 0;
  problem().selectedObjective = 2;
  EXPECT_EQ(Text()[2], "  (x0)=x0");
  problem().selectedObjective = 1;
  EXPECT_EQ(Text()[2], "  empty");
}

// Here the active flags decide and objectiveCount limits how many are listed. It counts listed
// entries, not slot numbers, so slot 3 appears with a count of 2.
TEST_F(SummaryLayoutTest, MultiObjectiveListsActiveSlotsUpToTheCount) {
  problem().problemType = kMultiCriteria;
  problem().objectiveCount = 2;
  GiveText(problem().objectives[0], "(x0)=x0");  // inactive: not listed
  GiveText(problem().objectives[3], "(x0)=sqr(x0)");
  problem().objectives[3].active = 1;
  Lines lines = Text();
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], "Multi objective problem");
  EXPECT_EQ(lines[1], "Objective functions:");
  EXPECT_EQ(lines[2], "  (x0)=sqr(x0)");
  EXPECT_EQ(lines[3], "Box constraints:");

  // The count stops the list even when more slots are active.
  for (int k : {5, 6, 7}) {
    GiveText(problem().objectives[k], "(x0)=" + std::to_string(k));
    problem().objectives[k].active = 1;
  }
  // Slots 3, 5, 6 and 7 are active now; the count of 2 lets through 3 and 5.
  lines = Text();
  EXPECT_EQ(lines[2], "  (x0)=sqr(x0)");
  EXPECT_EQ(lines[3], "  (x0)=5");
  EXPECT_EQ(lines[4], "Box constraints:");

  problem().objectiveCount = 0;
  lines = Text();
  EXPECT_EQ(lines[2], "  empty");
  EXPECT_EQ(lines[3], "Box constraints:");
}

TEST_F(SummaryLayoutTest, LibrarySlotsWithoutTheirLibrarySayNotLoaded) {
  // A library path taken over from a file that was not loaded: no function.
  problem().objectives[0].SetTextField("/opt/lib/libf.so");
  problem().objectives[0].kind = SlotKind::Library;
  // Only the path and the kind were set, so there is no function behind the slot and the note is
  // added.
  EXPECT_EQ(Text()[2], "  /opt/lib/libf.so (not loaded)");
  problem().problemType = kMultiCriteria;
  problem().objectiveCount = 1;
  problem().objectives[0].active = 1;
  EXPECT_EQ(Text()[2], "  /opt/lib/libf.so (not loaded)");
  // Both counts are set because the constraint count includes the equalities. One of each leaves
  // no inequalities, and the equality's text is at index 4, after the title, two objective lines
  // and its own heading.
  problem().equalityCount = problem().constraintCount = 1;
  problem().equalities[0].SetTextField("/opt/lib/libh.so");
  problem().equalities[0].active = 1;
  EXPECT_EQ(Text()[4], "  /opt/lib/libh.so (not loaded)");

  // A loaded library shows its path alone; an empty slot stays "empty".
  std::string message;
  const std::string path = test::TestLibrary("sum");
  ASSERT_TRUE(problem().objectives[0].AttachLibrary(path, &message)) << message;
  EXPECT_EQ(Text()[2], "  " + path);
  problem().problemType = kSingleObjective;
  problem().objectives[0].Empty();
  EXPECT_EQ(Text()[2], "  empty");
}

// The inequalities number m - a, and their heading is left out when m equals a. Inactive slots are
// passed over without using up the count: with a = 0 and m = 1, slot 0 is inactive, so slot 1 is
// listed.
TEST_F(SummaryLayoutTest, ConstraintHeadingsFollowTheCounts) {
  for (int k = 0; k < 3; ++k) {
    GiveText(problem().equalities[k], "(x0)=x0-" + std::to_string(k));
    problem().equalities[k].active = 1;
    GiveText(problem().inequalities[k], "(x0)=x0+" + std::to_string(k));
    problem().inequalities[k].active = 1;
  }
  problem().inequalities[0].active = 0;

  struct Case {
    int a, m;
    Lines between;  // lines between the objective text and "Box constraints:"
  };
  const Case cases[] = {
      {0, 0, {}},
      {2, 2, {"Equalities constraints:", "  (x0)=x0-0", "  (x0)=x0-1"}},
      {2,
       1,
       {"Equalities constraints:", "  (x0)=x0-0", "  (x0)=x0-1", "Inequalities constraints:"}},
      {0, 1, {"Inequalities constraints:", "  (x0)=x0+1"}},
      {1,
       3,
       {"Equalities constraints:", "  (x0)=x0-0", "Inequalities constraints:", "  (x0)=x0+1",
        "  (x0)=x0+2"}},
  };
  for (const Case& c : cases) {
    problem().equalityCount = c.a;
    problem().constraintCount = c.m;
    const Lines lines = Text();
    // Cuts off the three lines up to the objective text and the last six: the box heading, three
    // bound lines, the accuracy heading and its number. This holds only for three variables and a
    // single objective.
    Lines between(lines.begin() + 3, lines.end() - 6);
    EXPECT_EQ(between, c.between) << "a=" << c.a << " m=" << c.m;
    EXPECT_EQ(lines.end()[-6], "Box constraints:");
  }
}

// A number has six significant digits, is padded on the left to ten characters and then cut at
// ten. The cut can take part of the exponent: 123456789 becomes 1.23457e+08, which is 11
// characters and loses its 8.
TEST_F(SummaryLayoutTest, NumbersAreCutToTenCharacters) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {-12, "       -12"},       {0.01, "      0.01"},          {1e-300, "    1e-300"},
      {-1.5e-300, " -1.5e-300"}, {-1.23456e+100, "-1.23456e+"}, {123456789.0, "1.23457e+0"},
  };
  for (const Case& c : cases) EXPECT_EQ(SummaryLayout::NumberText(c.value), c.text) << c.value;
  problem().lowerBounds[0] = -1.23456e+100;
  problem().accuracy = 1.5e-200;
  const std::vector<SummaryItem> items = SummaryLayout::Build(problem());
  // Item 4 is the first lower bound, after the title, the objective heading, its text and the box
  // heading.
  EXPECT_EQ(items[4].text, "-1.23456e+");
  EXPECT_EQ(items.back().text, "  1.5e-200");
}

}  // namespace
}  // namespace karven
