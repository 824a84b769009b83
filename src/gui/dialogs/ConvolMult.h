#pragma once

#include <QDialog>
#include <span>
#include <vector>

class QPushButton;

namespace karven::gui {

class Prompter;
class ScrolledNumberRows;

// "Convolution multipliers": the weights w0 ... w(q-1) of the objectives in
// their convolution, in five scrolled rows. "Ok" hands the q values back;
// "Cancel" forgets them.
class ConvolMult : public QDialog {
  Q_OBJECT

 public:
  // multipliers: the first q (objectiveCount) convolution multipliers.
  ConvolMult(std::span<const double> multipliers, Prompter& prompter, QWidget* parent = nullptr);

  // The multipliers as edited (valid after "Ok").
  std::vector<double> Multipliers() const;
  ScrolledNumberRows* Rows() const { return rows_; }
  QPushButton* OkButton() const { return ok_; }
  QPushButton* CancelButton() const { return cancel_; }

  // "Ok": closes only when every field holds a number.
  void accept() override;

 private:
  ScrolledNumberRows* rows_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

}  // namespace karven::gui
