#pragma once

#include <QDialog>
#include <span>
#include <vector>

class QPushButton;

namespace karven {
class Problem;
}

namespace karven::gui {

class Prompter;
class ScrolledNumberRows;

// "Calculate function value": the user types a point in five scrolled rows and
// sees the value of the problem's selected objective there ("Calculate"). "Ok"
// hands the point back for the current point; "Cancel" forgets it.
class FTable : public QDialog {
  Q_OBJECT

 public:
  // point: the first variableCount values of the current point.
  FTable(Problem& problem, std::span<const double> point, Prompter& prompter,
         QWidget* parent = nullptr);

  // The point as edited (valid after "Ok").
  std::vector<double> Point() const;
  ScrolledNumberRows* Rows() const { return rows_; }
  QPushButton* OkButton() const { return ok_; }
  QPushButton* CancelButton() const { return cancel_; }
  QPushButton* CalculateButton() const { return calculate_; }

  // "Ok": closes only when every field holds a number.
  void accept() override;
  void OnCalculate();

 private:
  Problem& problem_;
  Prompter& prompter_;
  ScrolledNumberRows* rows_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPushButton* calculate_ = nullptr;
};

}  // namespace karven::gui
