/*
 * Sets up the shared list dialog for the objectives, choosing caption and column position by the
 * problem type at opening.
 */
#include "edit/ObjCatal.h"

#include "problem/Problem.h"

namespace karven::gui {

namespace {
QString Caption(const Problem& problem) {
  // Any other type gets the multicriteria caption; EditProblem stores one of the two before
  // opening this list.
  return problem.problemType == kSingleObjective
             ? ObjCatal::tr("Objective functions definitions")
             : ObjCatal::tr("Objective functions definitions (multicriteria problem)");
}
}  // namespace

ObjCatal::ObjCatal(Problem& problem, Prompter& prompter, FileChooser& chooser, QWidget* parent)
    : FunctionListDialog(problem, FunctionListForm::List::Objectives, Caption(problem),
                         problem.problemType == kSingleObjective ? 257 : 259, prompter, chooser,
                         parent) {
  setObjectName(QStringLiteral("ObjCatal"));
}

}  // namespace karven::gui
