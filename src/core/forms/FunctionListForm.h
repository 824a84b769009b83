#pragma once

#include <array>
#include <span>
#include <string>
#include <vector>

#include "forms/ScrollRule.h"

namespace karven {

class FunctionSlot;
class Problem;

// The state of a function definition list: five rows over one slot array of the
// problem (objectives, equalities or inequalities), each row a number, the
// description of its slot and a third column that says whether the slot takes
// part. In the constraint lists and the multicriteria objective list the third
// column is a check box per row over working copies of the slots' active flags,
// written back by Accept; in the single-objective list it is a radio button per
// row naming the selected objective, which scrolling with a marked button also
// sets at once.
//
// The window copies the states of its third column in (SetChecked, SetMarked)
// before every scroll, row button and Accept, and shows the form afterwards.
class FunctionListForm {
 public:
  enum class List { Objectives, Equalities, Inequalities };
  static constexpr int kRows = 5;
  static constexpr int kNoRow = -1;
  // Slot descriptions longer than this are shortened with "...".
  static constexpr std::size_t kDescriptionWidth = 50;

  // The objective list takes its kind from the problem type at this moment.
  FunctionListForm(Problem& problem, List list);

  List Kind() const { return list_; }
  bool UsesRadioButtons() const { return radio_; }
  int SlotCount() const { return static_cast<int>(slots_.size()); }
  int First() const { return first_; }
  int LastFirst() const { return SlotCount() - kRows; }

  // "%2i" of the slot number counted from 1.
  std::string Label(int row) const;
  // The description of the row's slot (Description).
  std::string RowText(int row) const;
  FunctionSlot& RowSlot(int row);
  // Slot k of the list (0 ... SlotCount() - 1).
  const FunctionSlot& Slot(int k) const;

  bool Checked(int row) const { return shown_[row] != 0; }
  void SetChecked(int row, bool checked) { shown_[row] = checked ? 1 : 0; }
  // The marked radio button, or kNoRow.
  int Marked() const { return marked_; }
  void SetMarked(int row) { marked_ = (row >= 0 && row < kRows) ? row : kNoRow; }

  // Scrolls by the shared rule over 0 ... SlotCount() - 5 (a thumb position
  // outside it is clamped), keeping the third column's states.
  void Scroll(ScrollRule::Action action, int thumb = 0);
  // "Ok": the check states into the active flags, or the marked radio button
  // into the selected objective (none marked: the selection stays).
  void Accept();

  // The text of a slot's row button: "Empty"; a text function whole up to 50
  // characters, else its first 46 and "..."; a library path whole up to 50
  // characters, else "..." and its last 47.
  static std::string Description(const FunctionSlot& slot);

 private:
  void TakeShownStates();
  void ShowStates();

  Problem& problem_;
  List list_;
  bool radio_;
  std::span<FunctionSlot> slots_;
  int first_ = 0;
  std::vector<int> working_;  // the active flags under edit, one per slot
  std::array<int, kRows> shown_{};
  int marked_ = kNoRow;
};

}  // namespace karven
