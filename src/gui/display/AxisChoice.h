#pragma once

#include <QWidget>

class QComboBox;
class QHBoxLayout;
class QLabel;

namespace karven::gui {

// The choice of what a picture's two axes show, as a row: "Horizontal:" and
// "Vertical:" with a list of the names prefix0, prefix1, ... each. Choosing
// on one axis what the other shows swaps them, so the two always differ.
class AxisChoice : public QWidget {
  Q_OBJECT

 public:
  AxisChoice(const QString& prefix, QWidget* parent = nullptr);

  // count names, x and y chosen (y hidden when oneAxis); nothing is chosen
  // when count is below 2 (or 1 for oneAxis).
  void Show(int count, int x, int y, bool oneAxis);
  QComboBox* Horizontal() const { return x_; }
  QComboBox* Vertical() const { return y_; }
  // The row's layout, for what stands after the lists.
  QHBoxLayout* Row() const { return row_; }

 signals:
  // The user chose x and y (different unless there is one axis).
  void chosen(int x, int y);

 private:
  QComboBox* x_ = nullptr;
  QComboBox* y_ = nullptr;
  QLabel* yLabel_ = nullptr;
  QHBoxLayout* row_ = nullptr;
  QString prefix_;
  int shownX_ = 0;
  int shownY_ = 1;
};

}  // namespace karven::gui
