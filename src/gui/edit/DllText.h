#pragma once

#include <QDialog>

class QPushButton;

namespace karven::gui {

// The chooser of a function's kind, a small dialog without caption: "Dll"
// (the default button) answers a library function, "Text", Escape and closing
// the dialog answer a text function.
class DllText : public QDialog {
  Q_OBJECT

 public:
  enum FunctionKind { kLibrary, kText };

  explicit DllText(QWidget* parent = nullptr);

  QPushButton* DllButton() const { return dll_; }
  QPushButton* TextButton() const { return text_; }
  FunctionKind Answer() const { return result() == QDialog::Accepted ? kLibrary : kText; }

  // Shows the chooser modally and answers the kind chosen.
  static FunctionKind ChooseFunctionKind(QWidget* parent);

 private:
  QPushButton* dll_;
  QPushButton* text_;
};

}  // namespace karven::gui
