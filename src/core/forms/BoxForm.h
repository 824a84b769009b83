#pragma once

#include <array>
#include <string>

#include "forms/ScrollRule.h"
#include "problem/Limits.h"

namespace karven {

class Problem;

// The state of the box constraints dialog: four rows over working copies of the
// lower and upper bounds of n' variables (the variables number typed in the
// problem description dialog, which may exceed the problem's own). Variables
// are numbered from 0 ("Box %2i"). No check ties a lower bound to its upper
// bound; "OK" refuses a box whose bounds or widths are not finite numbers.
//
// Rows r >= n' are unused. The window reads its fields into the shown bounds
// (SetShown) before scrolling and accepting, and shows the form afterwards.
class BoxForm {
 public:
  static constexpr int kRows = 4;

  // n' is taken within 0 ... 100.
  BoxForm(const Problem& problem, int variables);

  int Variables() const { return variables_; }
  int First() const { return first_; }
  // The scroll bar's range maximum, 0 when every variable fits in the rows.
  int LastFirst() const;
  bool RowUsed(int row) const { return row < variables_; }

  // "Box %2i" of the row's variable; empty for an unused row.
  std::string Label(int row) const;
  double ShownLower(int row) const { return shownLower_[row]; }
  double ShownUpper(int row) const { return shownUpper_[row]; }
  void SetShown(int row, double lower, double upper);

  // The shown bounds into the working bounds, then the shared scroll rule over
  // 0 ... n' - 4 (a thumb outside it is clamped), then the rows from the
  // working bounds.
  void Scroll(ScrollRule::Action action, int thumb = 0);
  // Before "OK": the shown bounds into the working bounds, then why the box
  // of variables 0 ... n' - 1 cannot be taken (a bound or a width that is
  // not a finite number), or "" when it can.
  std::string Refusal();
  // "OK": the shown bounds into the working bounds, and the working bounds of
  // variables 0 ... n' - 1 into the problem.
  void Accept(Problem& problem);

 private:
  void TakeShown();
  void Show();

  int variables_;
  int first_ = 0;
  std::array<double, kMaxVariables> lower_{};
  std::array<double, kMaxVariables> upper_{};
  std::array<double, kRows> shownLower_{};
  std::array<double, kRows> shownUpper_{};
};

}  // namespace karven
