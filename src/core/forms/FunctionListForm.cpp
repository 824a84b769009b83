/*
 * Shows a window of five rows over one of the problem's slot arrays and carries the third column's
 * state across scrolling. Check boxes go through working copies that reach the slots in Accept,
 * whereas a radio choice goes straight into the problem. In both modes the shown state is taken
 * before first_ changes and rebuilt after it. The form refers to the problem's own slots, so the
 * problem must outlive it.
 */
#include "forms/FunctionListForm.h"

#include <algorithm>

#include "problem/Problem.h"

namespace karven {

FunctionListForm::FunctionListForm(Problem& problem, List list)
    : problem_(problem),
      list_(list),
      radio_(list == List::Objectives && problem.problemType == kSingleObjective) {
  switch (list) {
    case List::Objectives:
      slots_ = problem.objectives;
      break;
    case List::Equalities:
      slots_ = problem.equalities;
      break;
    case List::Inequalities:
      slots_ = problem.inequalities;
      break;
  }
  working_.reserve(slots_.size());
  for (const FunctionSlot& slot : slots_) working_.push_back(slot.active);
  ShowStates();
}

std::string FunctionListForm::Label(int row) const {
  return ScrollRule::RowLabel("%2i", first_ + row + 1);
}

std::string FunctionListForm::RowText(int row) const { return Description(slots_[first_ + row]); }

FunctionSlot& FunctionListForm::RowSlot(int row) { return slots_[first_ + row]; }

const FunctionSlot& FunctionListForm::Slot(int k) const { return slots_[k]; }

void FunctionListForm::TakeShownStates() {
  if (radio_) {
    // No mark may just mean that the selected slot is scrolled out of view, so the selection is
    // kept.
    if (marked_ != kNoRow) problem_.selectedObjective = first_ + marked_;
    return;
  }
  for (int r = 0; r < kRows; ++r) working_[first_ + r] = shown_[r];
}

void FunctionListForm::ShowStates() {
  if (radio_) {
    // With slot 7 selected, first_ 5 marks row 2, while first_ 1 gives row 6, which is outside the
    // window, so nothing is marked.
    const int row = problem_.selectedObjective - first_;
    marked_ = (row >= 0 && row < kRows) ? row : kNoRow;
    return;
  }
  for (int r = 0; r < kRows; ++r) shown_[r] = working_[first_ + r];
}

void FunctionListForm::Scroll(ScrollRule::Action action, int thumb) {
  TakeShownStates();
  const int next = ScrollRule::Apply(action, first_, SlotCount(), kRows, thumb);
  first_ = std::clamp(next, 0, LastFirst());
  ShowStates();
}

void FunctionListForm::Accept() {
  TakeShownStates();
  if (radio_) return;
  for (std::size_t k = 0; k < slots_.size(); ++k) slots_[k].active = working_[k] != 0 ? 1 : 0;
}

std::string FunctionListForm::Description(const FunctionSlot& slot) {
  const std::string text(slot.Text());
  if (text.empty()) return "Empty";
  if (text.size() <= kDescriptionWidth) return text;
  // Text keeps its start, 49 characters with the dots; a library path keeps its end, where the
  // file name stands, 50 with the dots.
  if (slot.kind == SlotKind::Text) return text.substr(0, 46) + "...";
  return "..." + text.substr(text.size() - 47);
}

}  // namespace karven
