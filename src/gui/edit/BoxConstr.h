#pragma once

#include <QDialog>
#include <array>

#include "forms/BoxForm.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;

namespace karven {
class Problem;
}

namespace karven::gui {

class Prompter;

// The "Box constraints" dialog: the lower ("Down") and upper ("Upper") bounds
// of n' variables, four at a time. The rows' rules are the core's BoxForm. A
// field that is not a number is named with "Please enter a number." and keeps
// the dialog where it is, on "OK" and on scrolling alike, so that no edit is
// lost. "OK" writes the bounds of variables 0 ... n' - 1 into the problem.
class BoxConstr : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kRows = BoxForm::kRows;

  BoxConstr(Problem& problem, int variables, Prompter& prompter, QWidget* parent = nullptr);

  QLabel* RowLabel(int row) const { return labels_[row]; }
  QLineEdit* LowerField(int row) const { return lower_[row]; }
  QLineEdit* UpperField(int row) const { return upper_[row]; }
  QScrollBar* ScrollBar() const { return scrollBar_; }
  QPushButton* OkButton() const { return ok_; }
  QPushButton* CancelButton() const { return cancel_; }
  const BoxForm& Form() const { return form_; }

 public slots:
  void accept() override;

 private:
  // Reads the used rows' fields into the form; false (after the message, with
  // the focus on the field) when one is not a number.
  bool ReadFields();
  void ShowRows();
  void OnScrollAction(int action);
  // Widens labels, fields and buttons where this font needs more than the
  // template gives: the fields for the longest bound the rows will show.
  void FitToFont();

  Problem& problem_;
  Prompter& prompter_;
  BoxForm form_;
  std::array<QLabel*, kRows> labels_{};
  std::array<QLineEdit*, kRows> lower_{};
  std::array<QLineEdit*, kRows> upper_{};
  QScrollBar* scrollBar_;
  QPushButton* ok_;
  QPushButton* cancel_;
};

}  // namespace karven::gui
