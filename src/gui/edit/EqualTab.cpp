/*
 * Sets up the shared function list dialog for the equalities, with its third column at 259 dialog
 * units.
 */
#include "edit/EqualTab.h"

namespace karven::gui {

EqualTab::EqualTab(Problem& problem, Prompter& prompter, FileChooser& chooser, QWidget* parent)
    : FunctionListDialog(problem, FunctionListForm::List::Equalities,
                         tr("Equalities constraints functions definitions"), 259, prompter, chooser,
                         parent) {
  setObjectName(QStringLiteral("EqualTab"));
}

}  // namespace karven::gui
