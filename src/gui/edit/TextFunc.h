#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace karven {
class FunctionSlot;
}

namespace karven::gui {

class Prompter;

// The "Function" dialog: one field for a function text '(x0,x1)=expression' of
// at most 99 characters. "OK" compiles the text in the slot's interpreter; a
// text that compiles becomes the slot's function, one that does not is
// reported ("Error message") and stays in the field for correction.
class TextFunc : public QDialog {
  Q_OBJECT

 public:
  TextFunc(FunctionSlot& slot, Prompter& prompter, QWidget* parent = nullptr);

  QLineEdit* TextField() const { return field_; }
  QPushButton* OkButton() const { return ok_; }
  QPushButton* CancelButton() const { return cancel_; }

  // Shows the dialog modally; true when the slot took a new text function.
  static bool EditFunctionText(FunctionSlot& slot, Prompter& prompter, QWidget* parent);

 public slots:
  void accept() override;

 private:
  FunctionSlot& slot_;
  Prompter& prompter_;
  QLineEdit* field_;
  QPushButton* ok_;
  QPushButton* cancel_;
};

}  // namespace karven::gui
