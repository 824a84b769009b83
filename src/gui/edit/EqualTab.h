#pragma once

#include "edit/FunctionListDialog.h"

namespace karven::gui {

// The list of the 100 equality constraint functions h(x) = 0; the check boxes
// say which slots are constraints of the problem.
class EqualTab : public FunctionListDialog {
  Q_OBJECT

 public:
  EqualTab(Problem& problem, Prompter& prompter, FileChooser& chooser, QWidget* parent = nullptr);
};

}  // namespace karven::gui
