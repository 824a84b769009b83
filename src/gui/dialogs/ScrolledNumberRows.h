#pragma once

#include <QWidget>
#include <array>
#include <span>
#include <vector>

#include "forms/ScrolledRows.h"

class QLabel;
class QLineEdit;
class QScrollBar;

namespace karven::gui {

class Prompter;

// Five rows of a label and a number field with a vertical scroll bar to their
// right, editing a working copy of a longer array (the calculator's point, the
// convolution multipliers). Every scroll action first reads the fields back
// into the working copy, then moves the rows by the one scroll rule. Rows past
// the end of a short array show an empty label and 0 and cannot be edited.
class ScrolledNumberRows : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kRows = ScrolledRows::kRows;

  // labelFormat such as "Variable %2i" (filled with the 1-based entry number).
  ScrolledNumberRows(const char* labelFormat, Prompter& prompter, QWidget* parent = nullptr);

  // Shows a copy of values from its first entry.
  void Open(std::span<const double> values);

  // Reads the fields into the working copy. A field that does not hold a
  // number is reported with "Please enter a number." (one message, for the
  // first such field, which gets the focus) and keeps its previous value.
  // With restoreRefused the refused fields show that value again; otherwise
  // they keep the typed text for the user to mend. False when a field was
  // refused.
  bool ReadRows(bool restoreRefused);

  // The working copy (as last read).
  std::vector<double> Values() const;
  int First() const { return rows_.First(); }

  QLineEdit* Field(int r) const { return fields_[r]; }
  QLabel* Label(int r) const { return labels_[r]; }
  QScrollBar* ScrollBar() const { return bar_; }

 protected:
  // The mouse wheel over the rows turns the scroll bar.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void OnScrollAction(int action);
  void ShowRows();
  void ShowRow(int r);

  Prompter& prompter_;
  ScrolledRows rows_;
  std::array<QLabel*, kRows> labels_{};
  std::array<QLineEdit*, kRows> fields_{};
  QScrollBar* bar_ = nullptr;
};

}  // namespace karven::gui
