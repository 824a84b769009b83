#pragma once

#include <QDialog>
#include <QString>
#include <vector>

#include "objectives/LipschitzEstimate.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace karven {
class Problem;
}

namespace karven::gui {

class Prompter;

// Options > "Lipschitz constants...": the constants the covering method
// ("Triple sheme") divides by, one row per function of the problem vector
// (each constraint, then the objective of a run) with its definition, its
// constant to edit and a note. "Estimate" samples the functions over the box
// and proposes for each twice the largest slope found (LipschitzEstimate);
// proposals are marked "estimate" until their value is edited. "OK" checks
// every constant (a number, not negative) before the dialog closes; the
// caller then takes Constants() over into the problem.
class LipschitzDialog : public QDialog {
  Q_OBJECT

 public:
  enum Column { kFunctionColumn, kDefinitionColumn, kConstantColumn, kNoteColumn };

  // estimated[i]: the constant of entry i is an estimate made earlier.
  LipschitzDialog(Problem& problem, const std::vector<bool>& estimated, Prompter& prompter,
                  QWidget* parent = nullptr);

  QTableWidget* Table() const { return table_; }
  QPushButton* EstimateButton() const { return estimate_; }
  QPushButton* OkButton() const { return ok_; }
  QPushButton* CancelButton() const { return cancel_; }

  // The constants as the rows show them (valid after "OK" closed the dialog)
  // and whether each is an estimate.
  std::vector<double> Constants() const { return constants_; }
  std::vector<bool> Estimated() const { return estimated_; }

  // The label and the definition a row shows for an entry: "Equality 0" and
  // the slot's text, "Objective" and the selected slot's text or
  // "convolution of the objectives", "no active slot" where none fills a
  // constraint position, "Empty" for an empty slot.
  static QString Label(const LipschitzEntry& entry);
  static QString Definition(const Problem& problem, const LipschitzEntry& entry);

 public slots:
  void accept() override;

 private:
  void OnEstimate();
  void OnCellChanged(int row, int column);
  void SetConstant(int row, double value);
  void SetNote(int row, const QString& note);
  void FitTable();

  Problem& problem_;
  Prompter& prompter_;
  std::vector<LipschitzEntry> entries_;
  std::vector<double> constants_;
  std::vector<bool> estimated_;
  bool filling_ = false;  // the dialog itself writes a cell
  QLabel* intro_ = nullptr;
  QTableWidget* table_ = nullptr;
  QPushButton* estimate_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

}  // namespace karven::gui
