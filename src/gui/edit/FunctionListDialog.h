#pragma once

#include <QDialog>
#include <array>
#include <memory>

#include "forms/FunctionListForm.h"

class QAbstractButton;
class QButtonGroup;
class QLabel;
class QPushButton;
class QScrollBar;

namespace karven {
class FunctionSlot;
class Problem;
}  // namespace karven

namespace karven::gui {

class FileChooser;
class Prompter;

// What the three function definition lists share: five rows over one slot
// array of the problem, each with its number, a flat button that describes the
// slot's function and gives it a new one, and a check box (active flag) or a
// radio button (selected objective); a scroll bar and "Ok". The rows' rules are
// the core's FunctionListForm; this window shows them and hands the third
// column's states to it. Functions given through the row buttons are written at
// once; the flags only by "Ok" (and, for the selected objective, by scrolling).
// There is no "Cancel": Escape or closing the window leave the flags.
class FunctionListDialog : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kRows = FunctionListForm::kRows;

  QLabel* NumberLabel(int row) const { return labels_[row]; }
  QPushButton* RowButton(int row) const { return rowButtons_[row]; }
  // The check box or radio button of the row.
  QAbstractButton* Marker(int row) const { return markers_[row]; }
  QScrollBar* ScrollBar() const { return scrollBar_; }
  QPushButton* OkButton() const { return ok_; }
  const FunctionListForm& Form() const { return form_; }

  // A library chosen in the open-file dialog for slot; refusals (not a full
  // path, longer than a slot holds, not loadable, no func) are shown and leave
  // the slot as it was.
  static bool AttachLibrary(FunctionSlot& slot, FileChooser& chooser, Prompter& prompter,
                            QWidget* parent);

 public slots:
  void accept() override;

 protected:
  // markerX: the third column's position in dialog units.
  FunctionListDialog(Problem& problem, FunctionListForm::List list, const QString& caption,
                     int markerX, Prompter& prompter, FileChooser& chooser, QWidget* parent);

 private:
  void OnRowButton(int row);
  void OnScrollAction(int action);
  void TakeMarkers();
  void ShowMarkers();
  void ShowRows();
  // Widens the row buttons for the longest description of the list's slots.
  void FitRowButtons();

  FunctionListForm form_;
  Prompter& prompter_;
  FileChooser& chooser_;
  std::array<QLabel*, kRows> labels_{};
  std::array<QPushButton*, kRows> rowButtons_{};
  std::array<QAbstractButton*, kRows> markers_{};
  QButtonGroup* radioGroup_ = nullptr;
  QScrollBar* scrollBar_;
  QPushButton* ok_;
};

}  // namespace karven::gui
