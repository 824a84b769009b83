/*
 * Tests the list that shows a problem's functions five rows at a time, with check boxes or radio
 * buttons. A form is built on the problem and one of its arrays, then scrolled and marked by row,
 * where a row means slot First() plus the row. Check marks stay in the form until Accept, while a
 * marked radio button is written to the problem as soon as the list scrolls. Several tests build
 * further forms on the same problem, so a selection accepted by one is the starting state of the
 * next.
 */
#include <gtest/gtest.h>

#include <memory>

#include "forms/FunctionListForm.h"
#include "problem/Problem.h"

namespace karven {
namespace {

using Form = FunctionListForm;
using A = ScrollRule::Action;

struct FunctionListFormTest : ::testing::Test {
  std::unique_ptr<Problem> problem = std::make_unique<Problem>();
  void SetUp() override { problem->New(); }
};

// A text function of exactly the given length: '(x0)=x0+x0+...', its start
// chosen so that the sums fill the length.
std::string TextOfLength(std::size_t length) {
  // The starts are 9, 7 and 8 characters long, which leave remainders 0, 1 and 2 on division by 3.
  // Each "+x0" adds 3, so the length is met exactly: 50 has remainder 2 and becomes 8 + 14*3. A
  // length shorter than its start gives the whole start.
  const char* starts[] = {"(x0)=(x0)", "(x0)=x0", "(x0)=-x0"};
  std::string text = starts[length % 3];
  while (text.size() < length) text += "+x0";
  return text;
}

TEST_F(FunctionListFormTest, DescriptionsShortenLongTextsAtTheEndAndLongPathsAtTheStart) {
  FunctionSlot& slot = problem->equalities[0];
  EXPECT_EQ(Form::Description(slot), "Empty");

  const std::string fifty = TextOfLength(50);
  ASSERT_EQ(fifty.size(), 50u);
  ASSERT_TRUE(slot.AssignText(fifty));
  EXPECT_EQ(Form::Description(slot), fifty);

  const std::string fiftyOne = TextOfLength(51);
  ASSERT_EQ(fiftyOne.size(), 51u);
  ASSERT_TRUE(slot.AssignText(fiftyOne));
  // One character over the limit of 50 already shortens the text, to 46 + 3 = 49 characters, one
  // less than a shortened path gets.
  EXPECT_EQ(Form::Description(slot), fiftyOne.substr(0, 46) + "...");

  // A library path: what matters is the end of it.
  FunctionSlot& lib = problem->equalities[1];
  const std::string path = "/opt/functions/" + std::string(37, 'd') + "/libf.so";
  ASSERT_EQ(path.size(), 60u);
  // The field and the kind are set directly because no such library exists to be attached.
  lib.SetTextField(path);
  lib.kind = SlotKind::Library;
  // Dropping the first 13 of 60 characters leaves 47, which with the three dots makes exactly 50.
  EXPECT_EQ(Form::Description(lib), "..." + path.substr(13));
  EXPECT_EQ(Form::Description(lib).size(), 50u);
  lib.SetTextField("/opt/f.so");
  EXPECT_EQ(Form::Description(lib), "/opt/f.so");
}

TEST_F(FunctionListFormTest, LabelsCountFromOneOverTheWholeArray) {
  Form objectives(*problem, Form::List::Objectives);
  EXPECT_EQ(objectives.Label(0), " 1");
  objectives.Scroll(A::Bottom);
  // The last window starts at 10 - 5 = 5, so its final row is slot 9, labelled 10.
  EXPECT_EQ(objectives.First(), 5);
  EXPECT_EQ(objectives.Label(4), "10");

  Form inequalities(*problem, Form::List::Inequalities);
  inequalities.Scroll(A::Bottom);
  EXPECT_EQ(inequalities.First(), 95);
  EXPECT_EQ(inequalities.Label(0), "96");
  EXPECT_EQ(inequalities.Label(4), "100");
}

TEST_F(FunctionListFormTest, ScrollingFollowsTheSharedRuleWithinTheArray) {
  struct Case {
    Form::List list;
    int start;
    A action;
    int thumb;
    int expected;
  } cases[] = {
      {Form::List::Objectives, 0, A::PageDown, 0, 5},  // always 5 in a ten-slot list
      {Form::List::Objectives, 5, A::LineDown, 0, 5},
      {Form::List::Objectives, 5, A::PageUp, 0, 0},
      {Form::List::Equalities, 0, A::PageDown, 0, 5},
      {Form::List::Equalities, 93, A::PageDown, 0, 95},
      {Form::List::Equalities, 3, A::LineUp, 0, 2},
      {Form::List::Equalities, 0, A::Thumb, 40, 40},
      {Form::List::Equalities, 0, A::Thumb, 400, 95},  // a thumb past the end is clamped
      {Form::List::Equalities, 10, A::Thumb, -3, 0},
  };
  for (const Case& c : cases) {
    Form form(*problem, c.list);
    // A thumb move brings the new form to the starting slot. Each start in the table lies within
    // its list, so this step is not clamped itself.
    form.Scroll(A::Thumb, c.start);
    form.Scroll(c.action, c.thumb);
    EXPECT_EQ(form.First(), c.expected) << c.start << " " << static_cast<int>(c.action);
  }
}

TEST_F(FunctionListFormTest, CheckStatesTravelWithTheirSlotsAndReachTheModelOnlyOnAccept) {
  problem->equalities[1].active = 1;
  problem->equalities[7].active = 1;
  Form form(*problem, Form::List::Equalities);
  EXPECT_FALSE(form.UsesRadioButtons());
  EXPECT_TRUE(form.Checked(1));
  form.SetChecked(1, false);  // slot 1
  form.SetChecked(3, true);   // slot 3
  form.Scroll(A::LineDown);   // rows show slots 1 ... 5
  // Row 0 now shows slot 1, which was unchecked while it stood in row 1.
  EXPECT_FALSE(form.Checked(0));
  EXPECT_TRUE(form.Checked(2));
  form.Scroll(A::PageDown);  // slots 6 ... 10
  // The window moved from 1 to 6, so row 1 is slot 7, still checked from the problem.
  EXPECT_TRUE(form.Checked(1)) << "slot 7";
  form.SetChecked(4, true);  // slot 10
  EXPECT_EQ(problem->equalities[1].active, 1) << "nothing is written before Ok";
  EXPECT_EQ(problem->equalities[3].active, 0);

  form.Accept();
  for (int k = 0; k < 100; ++k) {
    // Slots 3 and 10 were checked here and slot 7 was active from the start; slot 1 was cleared.
    // Most of them are out of view at Accept, so the whole array has to be written, not just the
    // rows.
    const int expected = (k == 3 || k == 7 || k == 10) ? 1 : 0;
    EXPECT_EQ(problem->equalities[k].active, expected) << k;
  }
}

TEST_F(FunctionListFormTest, MulticriteriaObjectivesUseCheckBoxes) {
  problem->problemType = kMultiCriteria;
  problem->objectives[6].active = 1;
  Form form(*problem, Form::List::Objectives);
  EXPECT_FALSE(form.UsesRadioButtons());
  form.Scroll(A::PageDown);
  EXPECT_TRUE(form.Checked(1));
  form.SetChecked(1, false);
  form.Accept();
  EXPECT_EQ(problem->objectives[6].active, 0);
}

TEST_F(FunctionListFormTest, SingleObjectiveRadioButtonFollowsTheSelection) {
  problem->problemType = kSingleObjective;
  problem->selectedObjective = 7;

  Form opened(*problem, Form::List::Objectives);
  ASSERT_TRUE(opened.UsesRadioButtons());
  // Objective 7 is beyond rows 0 to 4, so no button is marked.
  EXPECT_EQ(opened.Marked(), Form::kNoRow);
  opened.Scroll(A::LineDown);
  EXPECT_EQ(opened.Marked(), Form::kNoRow) << "7 - 1 lies outside the rows";
  opened.Scroll(A::Bottom);
  // From slot 5 on, objective 7 stands in row 7 - 5 = 2.
  EXPECT_EQ(opened.Marked(), 2);

  // Ok at once keeps objective 7; at s = 5 as well.
  Form atOnce(*problem, Form::List::Objectives);
  // With no row marked, Accept must leave the selection alone, or opening and confirming the list
  // would change it.
  atOnce.Accept();
  EXPECT_EQ(problem->selectedObjective, 7);
  Form atFive(*problem, Form::List::Objectives);
  atFive.Scroll(A::Bottom);
  atFive.Accept();
  EXPECT_EQ(problem->selectedObjective, 7);

  // Marking the first button at s = 5 selects objective 5.
  Form marked(*problem, Form::List::Objectives);
  marked.Scroll(A::Bottom);
  marked.SetMarked(0);
  marked.Accept();
  EXPECT_EQ(problem->selectedObjective, 5);
}

TEST_F(FunctionListFormTest, ScrollingWithAMarkedRadioButtonSelectsAtOnce) {
  problem->selectedObjective = 0;
  Form form(*problem, Form::List::Objectives);
  form.SetMarked(3);
  form.Scroll(A::LineDown);
  // The selection is taken with the position before the move, 0 + 3. Using the new position would
  // give 4.
  EXPECT_EQ(problem->selectedObjective, 3) << "scrolling writes the selection";
  // The mark follows its objective: slot 3 is in row 2 once the window starts at 1.
  EXPECT_EQ(form.Marked(), 2);
  // Activity of objective slots is not touched by the single-objective list.
  problem->objectives[4].active = 1;
  form.Accept();
  EXPECT_EQ(problem->objectives[4].active, 1);
}

}  // namespace
}  // namespace karven
