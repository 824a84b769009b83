/*
 * Sets up the shared function list dialog for the inequalities, with its third column at 261
 * dialog units.
 */
#include "edit/InequalTab.h"

namespace karven::gui {

InequalTab::InequalTab(Problem& problem, Prompter& prompter, FileChooser& chooser, QWidget* parent)
    : FunctionListDialog(problem, FunctionListForm::List::Inequalities,
                         tr("Inequalities constraints functions definitions"), 261, prompter,
                         chooser, parent) {
  setObjectName(QStringLiteral("InequalTab"));
}

}  // namespace karven::gui
