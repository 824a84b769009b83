#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <array>

#include "forms/SolutionRows.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;

namespace karven {
class ParetoSet;
class Problem;
}  // namespace karven

namespace karven::gui {

class Prompter;
class FileChooser;

// The current-solution dialog: the current point, the constraint values and
// the function value that the last run left, five rows at a time. Only the
// variables can be edited; they live in a working copy of the point, which the
// caller takes over into the problem's current point when the dialog ends with
// "Ok". "Open" and "Save" read and write the working point as a point file,
// "Copy" adds it to the Pareto set at once. Beside the value of each
// constraint row stands its multiplier from the last constrained or global run.
class OptimTab : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kRows = SolutionRows::kShownRows;

  // The working point starts as the first n values of the problem's current
  // point; the constraint values and the function value are only shown.
  OptimTab(const Problem& problem, ParetoSet& paretoSet, Prompter& prompter, FileChooser& chooser,
           QWidget* parent = nullptr);

  const std::array<double, SolutionRows::kWorkingSize>& WorkingPoint() const { return working_; }
  int VariableCount() const { return n_; }
  int FirstRow() const { return first_; }

  QLabel* RowLabel(int i) const { return labels_[static_cast<std::size_t>(i)]; }
  QLineEdit* Field(int i) const { return fields_[static_cast<std::size_t>(i)]; }
  // The multiplier beside dialog row i (shown on constraint rows only), or
  // null when the problem has no constraints.
  QLineEdit* MultiplierField(int i) const { return multipliers_[static_cast<std::size_t>(i)]; }
  QScrollBar* ScrollBar() const { return bar_; }
  QPushButton* OkButton() const { return ok_; }
  QPushButton* CancelButton() const { return cancel_; }
  QPushButton* OpenButton() const { return open_; }
  QPushButton* SaveButton() const { return save_; }
  QPushButton* CopyButton() const { return copy_; }

  // The file dialogs' filter; "opt" is the default extension.
  static QString PointFilter();

 public slots:
  // "Ok": closes only when every field holds a number.
  void accept() override;

 protected:
  // The wheel over the rows turns their scroll bar.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Reads the five fields; a variable row's value goes into the working
  // point. A field that is not a number keeps its previous value; then the
  // user is told and the result is false.
  bool TakeFields();
  // Labels and values of the rows s ... s + 4 from their sources.
  void FillRows();
  // Widens the template where the window's font needs more room, and adds
  // the multipliers' column when there are constraints.
  void FitToFont(const QList<QLabel*>& labels, const QList<QLineEdit*>& fields);
  void OnScroll(int sliderAction);
  void OnOpen();
  void OnSave();
  void OnCopy();
  void Tell(const QString& text);

  const Problem& problem_;
  ParetoSet& paretoSet_;
  Prompter& prompter_;
  FileChooser& chooser_;
  int n_;
  SolutionRows rows_;
  std::array<double, SolutionRows::kWorkingSize> working_{};
  int first_ = 0;
  std::array<double, kRows> rowValues_{};
  std::array<QLabel*, kRows> labels_{};
  std::array<QLineEdit*, kRows> fields_{};
  std::array<QLabel*, kRows> multiplierLabels_{};
  std::array<QLineEdit*, kRows> multipliers_{};
  QScrollBar* bar_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPushButton* open_ = nullptr;
  QPushButton* save_ = nullptr;
  QPushButton* copy_ = nullptr;
};

}  // namespace karven::gui
