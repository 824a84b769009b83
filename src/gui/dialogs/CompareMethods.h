#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "forms/ConvergenceSeries.h"
#include "run/MethodComparison.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QTreeWidget;

namespace karven {
class ProgressDisplay;
class Workbench;
}  // namespace karven

namespace karven::gui {

class ConvergenceChart;

// Solve > "Compare methods...": several methods on the problem, one after
// another, each from the current point as the comparison finds it, through the
// run protocol with the progress window. Tick the methods (the workbench's
// seven and NLopt's algorithms, in groups that tick all their members), then
// "Run". The table lists per method its status text, value, violation V,
// evaluations and seconds (for a randomised method run over several seeds the
// median and the spread of the values), sortable by each column; the chart
// overlays the convergence of the runs. Afterwards the problem's point and
// results, the settings and the Pareto set are as they were; "Use this
// result" makes the end point of the selected row the current point. The
// rows are ranked (the first column): feasible ones first by value, then the
// infeasible ones by V; "Feasible" says "no" for an end point whose V is above
// the accuracy and marks a method that takes the box only on a problem with
// constraints. Sorted by rank after every comparison.
class CompareMethods : public QDialog {
  Q_OBJECT

 public:
  // Gives the runs their progress window: shows one owned by owner, calls
  // body with it, then lets it go. It refuses (false, body not called) when
  // no run can start now or the user chose not to run after a warning.
  using RunSession =
      std::function<bool(QWidget* owner, const std::function<void(ProgressDisplay*)>& body)>;

  // Logical columns; the rank is shown first and the verdict after V.
  enum Column {
    kMethod,
    kStatus,
    kValue,
    kViolation,
    kEvaluations,
    kSeconds,
    kRank,
    kFeasible,
    kColumnCount
  };

  CompareMethods(Workbench& workbench, RunSession session, QWidget* parent = nullptr);
  ~CompareMethods() override;

  QTreeWidget* Methods() const { return methods_; }
  // Ticks or clears the method of that name (the command line's: "powell",
  // "nlopt:LN_COBYLA"); false when there is none.
  bool SetChosen(std::string_view name, bool chosen);
  // The names of the ticked methods, in list order.
  std::vector<std::string> Chosen() const;
  QSpinBox* SeedsBox() const { return seeds_; }
  QPushButton* RunButton() const { return run_; }
  QPushButton* UseButton() const { return use_; }
  QPushButton* CloseButton() const { return close_; }
  QTableWidget* Table() const { return table_; }
  ConvergenceChart* Chart() const { return chart_; }
  QCheckBox* LogarithmicBox() const { return logarithmic_; }
  QLabel* StateLabel() const { return state_; }
  // The rows of the last comparison, in the order they ran.
  const std::vector<ComparisonRow>& Rows() const { return rows_; }
  // The comparison's row that a row of the table shows, or -1.
  int RowOfTableRow(int tableRow) const;

  // Runs the ticked methods (the "Run" button).
  void RunComparison();
  // Makes the end point of the selected row the current point ("Use this
  // result"); false when no row with an end point is selected.
  bool UseSelectedResult();

  void reject() override;

 private:
  class SeriesCollector;

  void BuildMethodList();
  // Puts the comparison's row index into the table (new or replaced) and
  // redraws the chart.
  void ShowRow(int index);
  void ShowCurves();
  // The rank and verdict cells of every row, from the rows so far.
  void ShowRanks();
  void UpdateButtons();

  Workbench& workbench_;
  RunSession session_;
  bool running_ = false;
  std::vector<ComparisonRow> rows_;
  // Per row, per run: the convergence of that run.
  std::vector<std::vector<std::shared_ptr<ConvergenceSeries>>> series_;

  QTreeWidget* methods_ = nullptr;
  QSpinBox* seeds_ = nullptr;
  QPushButton* run_ = nullptr;
  QPushButton* use_ = nullptr;
  QPushButton* close_ = nullptr;
  QTableWidget* table_ = nullptr;
  ConvergenceChart* chart_ = nullptr;
  QCheckBox* logarithmic_ = nullptr;
  QLabel* state_ = nullptr;
};

}  // namespace karven::gui
