/*
 * Exercises the bounds form, which shows a window of four rows over a problem's variables. The
 * form is built from a problem and a variable count, is scrolled and edited through row numbers,
 * and hands its bounds back in Accept. A row stands for variable First() plus the row, so an
 * edit's target depends on the scrolling done before it.
 */
#include <gtest/gtest.h>

#include <memory>

#include "forms/BoxForm.h"
#include "problem/Problem.h"

namespace karven {
namespace {

using A = ScrollRule::Action;

struct BoxFormTest : ::testing::Test {
  std::unique_ptr<Problem> problem = std::make_unique<Problem>();
  void SetUp() override {
    for (int k = 0; k < kMaxVariables; ++k) {
      // Bounds of -k and k make each variable recognizable by its values, so a row showing the
      // wrong variable is noticed.
      problem->lowerBounds[k] = -k;
      problem->upperBounds[k] = k;
    }
  }
};

TEST_F(BoxFormTest, FewerVariablesThanRowsLeaveRowsUnusedAndDoNotScroll) {
  BoxForm form(*problem, 3);
  EXPECT_EQ(form.Label(0), "Box  0");
  EXPECT_EQ(form.Label(2), "Box  2");
  EXPECT_EQ(form.Label(3), "");
  EXPECT_FALSE(form.RowUsed(3));
  EXPECT_EQ(form.ShownUpper(2), 2.0);
  EXPECT_EQ(form.LastFirst(), 0);
  for (A action : {A::LineDown, A::PageDown, A::Bottom}) {
    form.Scroll(action);
    EXPECT_EQ(form.First(), 0);
  }
  form.Scroll(A::Thumb, 5);
  EXPECT_EQ(form.First(), 0) << "a thumb position beyond the rows is clamped";
  form.SetShown(3, 7.0, 8.0);
  form.Accept(*problem);
  EXPECT_EQ(problem->lowerBounds[3], -3.0) << "an unused row writes nothing";
}

TEST_F(BoxFormTest, TenVariablesPageToFourThenSix) {
  BoxForm form(*problem, 10);
  form.Scroll(A::PageDown);
  EXPECT_EQ(form.First(), 4);
  form.Scroll(A::PageDown);
  // A full page from 4 would reach 8, but the last window of ten variables starts at 10 - 4 = 6.
  EXPECT_EQ(form.First(), 6);
  form.Scroll(A::Top);
  form.Scroll(A::Bottom);
  EXPECT_EQ(form.First(), 6);
  EXPECT_EQ(form.Label(3), "Box  9");
  form.Scroll(A::PageUp);
  // Paging back counts from the clamped position: 6 - 4 = 2, not 4.
  EXPECT_EQ(form.First(), 2);
}

TEST_F(BoxFormTest, EditsSurviveScrollingAndOkWritesTheFirstNVariables) {
  BoxForm form(*problem, 8);
  form.SetShown(0, 5.0, 1.0);  // a lower bound above the upper one is accepted
  form.Scroll(A::PageDown);
  EXPECT_EQ(form.First(), 4);
  EXPECT_EQ(form.Label(0), "Box  4");
  EXPECT_EQ(form.ShownLower(0), -4.0);
  form.SetShown(3, -70.0, 70.0);  // variable 7
  EXPECT_EQ(problem->lowerBounds[0], 0.0) << "the problem changes only on OK";
  form.Accept(*problem);
  // Variable 0 was edited before the scroll and is out of view now, yet its edit is written.
  EXPECT_EQ(problem->lowerBounds[0], 5.0);
  EXPECT_EQ(problem->upperBounds[0], 1.0);
  EXPECT_EQ(problem->lowerBounds[7], -70.0);
  EXPECT_EQ(problem->upperBounds[4], 4.0);
  EXPECT_EQ(problem->upperBounds[8], 8.0) << "variables from n' on keep their bounds";
}

TEST_F(BoxFormTest, VariablesAreTakenWithinTheStore) {
  EXPECT_EQ(BoxForm(*problem, 250).Variables(), kMaxVariables);
  // A negative count becomes an empty form, not an index below the array.
  EXPECT_EQ(BoxForm(*problem, -2).Variables(), 0);
  BoxForm full(*problem, 100);
  full.Scroll(A::Bottom);
  EXPECT_EQ(full.First(), 96);
  EXPECT_EQ(full.Label(3), "Box 99");
}

}  // namespace
}  // namespace karven
