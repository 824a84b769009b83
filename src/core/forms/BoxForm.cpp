/*
 * Edits to the bounds stay in working arrays, and the problem is written only by Accept. Four
 * shown rows act as a window on those arrays starting at first_, flushed back before each scroll,
 * check or accept. Accept itself checks nothing, so Refusal has to be asked first.
 */
#include "forms/BoxForm.h"

#include <algorithm>

#include "problem/Problem.h"
#include "problem/ProblemRules.h"

namespace karven {

BoxForm::BoxForm(const Problem& problem, int variables)
    : variables_(std::clamp(variables, 0, kMaxVariables)) {
  std::copy_n(problem.lowerBounds.begin(), variables_, lower_.begin());
  std::copy_n(problem.upperBounds.begin(), variables_, upper_.begin());
  Show();
}

int BoxForm::LastFirst() const { return std::max(0, variables_ - kRows); }

std::string BoxForm::Label(int row) const {
  if (!RowUsed(row)) return std::string();
  return ScrollRule::RowLabel("Box %2i", first_ + row);
}

void BoxForm::SetShown(int row, double lower, double upper) {
  if (!RowUsed(row)) return;
  shownLower_[row] = lower;
  shownUpper_[row] = upper;
}

void BoxForm::TakeShown() {
  // RowUsed tests the row alone, which suffices because first_ never exceeds LastFirst(): with 6
  // variables first_ is at most 2, so row 3 reaches variable 5.
  for (int r = 0; r < kRows && RowUsed(r); ++r) {
    lower_[first_ + r] = shownLower_[r];
    upper_[first_ + r] = shownUpper_[r];
  }
}

void BoxForm::Show() {
  for (int r = 0; r < kRows; ++r) {
    shownLower_[r] = RowUsed(r) ? lower_[first_ + r] : 0.0;
    shownUpper_[r] = RowUsed(r) ? upper_[first_ + r] : 0.0;
  }
}

void BoxForm::Scroll(ScrollRule::Action action, int thumb) {
  // Must precede the change of first_, or the edits would land on other variables.
  TakeShown();
  const int next = ScrollRule::Apply(action, first_, variables_, kRows, thumb);
  first_ = std::clamp(next, 0, LastFirst());
  Show();
}

std::string BoxForm::Refusal() {
  TakeShown();
  return ProblemRules::BoxRefusal(variables_, lower_.data(), upper_.data());
}

void BoxForm::Accept(Problem& problem) {
  TakeShown();
  std::copy_n(lower_.begin(), variables_, problem.lowerBounds.begin());
  std::copy_n(upper_.begin(), variables_, problem.upperBounds.begin());
}

}  // namespace karven
