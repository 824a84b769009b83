#pragma once

#include "edit/FunctionListDialog.h"

namespace karven::gui {

// The list of the ten objective functions. Its kind follows the problem type
// when it opens: for a single-objective problem the radio buttons choose the
// selected objective, for a multicriteria problem the check boxes say which
// objectives take part.
class ObjCatal : public FunctionListDialog {
  Q_OBJECT

 public:
  ObjCatal(Problem& problem, Prompter& prompter, FileChooser& chooser, QWidget* parent = nullptr);
};

}  // namespace karven::gui
