#pragma once

#include "edit/FunctionListDialog.h"

namespace karven::gui {

// The list of the 100 inequality constraint functions g(x) <= 0; the check
// boxes say which slots are constraints of the problem.
class InequalTab : public FunctionListDialog {
  Q_OBJECT

 public:
  InequalTab(Problem& problem, Prompter& prompter, FileChooser& chooser, QWidget* parent = nullptr);
};

}  // namespace karven::gui
