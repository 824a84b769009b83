/*
 * Shows the sizes, accuracy and type of a problem and opens the dialogs that edit its functions
 * and bounds. The constructor places the widgets in dialog units, makes room for the labels, fills
 * the fields from form_ and then widens what the font would clip; each step builds on the geometry
 * left by the one before. On "OK" the type goes straight into problem_, while the field texts pass
 * through ReadFields into form_, and a refusal keeps the dialog open. The list and box dialogs
 * work on the same problem_ and run modally above this one.
 */
#include "edit/EditProblem.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPushButton>
#include <algorithm>

#include "edit/BoxConstr.h"
#include "edit/DialogUnits.h"
#include "edit/EqualTab.h"
#include "edit/InequalTab.h"
#include "edit/ObjCatal.h"
#include "platform/AppTitle.h"
#include "platform/Prompter.h"
#include "problem/Problem.h"

namespace karven::gui {

EditProblem::EditProblem(Problem& problem, const ProblemDescription& values, Prompter& prompter,
                         FileChooser& chooser, QWidget* parent)
    : QDialog(parent), problem_(problem), prompter_(prompter), chooser_(chooser), form_(values) {
  setObjectName(QStringLiteral("EditProblem"));
  setWindowTitle(tr("Problem discription"));
  const DialogUnits units(*this);

  QList<QLabel*> labels;
  // A label is 10 units high beside a field of 14, so the 2 units added to y centre it: for y = 7
  // the field covers 7 to 21 and the label 9 to 19.
  const auto addLabel = [&](const QString& text, int y) {
    auto* label = new QLabel(text, this);
    units.Place(label, 7, y + 2, 102, 10);
    labels << label;
  };
  const auto addField = [&](const char* name, int y, int width) {
    auto* field = new QLineEdit(this);
    field->setObjectName(QLatin1String(name));
    units.Place(field, 111, y, width, 14);
    return field;
  };
  addLabel(tr("Variables number"), 7);
  addLabel(tr("Equalities number"), 23);
  addLabel(tr("Constraints number"), 39);
  addLabel(tr("Objectives number (multi mode)"), 55);
  addLabel(tr("Accuracy"), 71);
  addLabel(tr("Problem type"), 88);
  variables_ = addField("variables", 7, 40);
  equalities_ = addField("equalities", 23, 40);
  constraints_ = addField("constraints", 39, 40);
  objectives_ = addField("objectives", 55, 40);
  accuracy_ = addField("accuracy", 71, 67);

  // Not editable: the type is one of the two items, never a typed text.
  type_ = new QComboBox(this);
  type_->setObjectName(QStringLiteral("problemType"));
  type_->addItem(tr("mono"));
  type_->addItem(tr("multi"));
  units.Place(type_, 111, 88, 67, 14);
  // A type other than 0 or 1 (a damaged file) shows, and is taken, as "mono".
  type_->setCurrentIndex(problem.problemType == kMultiCriteria ? 1 : 0);

  const auto addButton = [&](const QString& text, const char* name, int y) {
    auto* button = new QPushButton(text, this);
    button->setObjectName(QLatin1String(name));
    // Push buttons in a QDialog are auto-default unless told otherwise, and the one with the focus
    // would then take the default role from "OK".
    button->setAutoDefault(false);
    units.Place(button, 205, y, 50, 14);
    return button;
  };
  ok_ = addButton(tr("OK"), "okButton", 7);
  cancel_ = addButton(tr("Cancel"), "cancelButton", 23);
  objectivesButton_ = addButton(tr("Objectives"), "objectivesButton", 39);
  equalitiesButton_ = addButton(tr("Equalities"), "equalitiesButton", 55);
  inequalitiesButton_ = addButton(tr("Inequalities"), "inequalitiesButton", 71);
  boxButton_ = addButton(tr("Box"), "boxButton", 87);
  ok_->setDefault(true);
  connect(ok_, &QPushButton::clicked, this, &EditProblem::accept);
  connect(cancel_, &QPushButton::clicked, this, &EditProblem::reject);
  connect(objectivesButton_, &QPushButton::clicked, this, &EditProblem::OnObjectives);
  connect(equalitiesButton_, &QPushButton::clicked, this, &EditProblem::OnEqualities);
  connect(inequalitiesButton_, &QPushButton::clicked, this, &EditProblem::OnInequalities);
  connect(boxButton_, &QPushButton::clicked, this, &EditProblem::OnBox);
  // A font wider than the template's would clip the longest label: the fields
  // and the buttons then move right by what it lacks.
  int widest = 0;
  for (QLabel* label : labels) widest = std::max(widest, label->sizeHint().width());
  // The widest label plus 2 units of spare room, less the 102 units the template gives. Reckoned
  // in units, a label of 110 lacks 110 + 2 - 102 = 10, so the fields move from 111 to 121 and the
  // label ends at 117.
  const int lacking =
      std::max(0, widest + units.Rect(0, 0, 2, 0).width() - units.Rect(7, 0, 102, 0).width());
  if (lacking > 0) {
    for (QLabel* label : labels) label->resize(widest, label->height());
    const int fieldsX = units.Rect(111, 0, 0, 0).x();
    // The labels begin at 7, left of fieldsX, and so stay; fields, type box and buttons move
    // together and keep their distances. Only direct children are moved, because the inner widgets
    // of a child have positions relative to that child.
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
      if (child->x() >= fieldsX) child->move(child->x() + lacking, child->y());
  }
  // OpenColumn grows the dialog's fixed width, so the size has to be set before the widening
  // below.
  setFixedSize(units.Size(262, 114) + QSize(lacking, 0));

  // The fields are filled before they are measured, since the loop below asks for the width of the
  // text each one holds.
  const ProblemDescriptionForm::Texts texts = form_.ShownTexts();
  variables_->setText(QString::fromStdString(texts.variables));
  equalities_->setText(QString::fromStdString(texts.equalities));
  constraints_->setText(QString::fromStdString(texts.constraints));
  objectives_->setText(QString::fromStdString(texts.objectives));
  accuracy_->setText(QString::fromStdString(texts.accuracy));

  // A field too narrow for its text widens (the type box with the accuracy),
  // and so do the buttons for their captions; what stands right moves along.
  for (QLineEdit* edit :
       QList<QLineEdit*>{variables_, equalities_, constraints_, objectives_, accuracy_}) {
    // A text that needs 95 pixels in a field of 80 lacks 15: the field grows to 95 and the buttons
    // move right by 15. The other fields begin left of this field's right edge and stay.
    const int lack = DialogUnits::FieldWidth(*edit, edit->text()) - edit->width();
    if (lack <= 0) continue;
    // The edge from before the resize: measured after it, a button that begins between the old and
    // the new edge would not move and would be covered.
    const int right = edit->x() + edit->width();
    edit->resize(edit->width() + lack, edit->height());
    // The type box stands under the accuracy with the same width, and keeps it.
    if (edit == accuracy_) type_->resize(type_->width() + lack, type_->height());
    DialogUnits::OpenColumn(*this, right, lack);
  }
  const QList<QPushButton*> buttons = {
      ok_, cancel_, objectivesButton_, equalitiesButton_, inequalitiesButton_, boxButton_};
  const int buttonLack = DialogUnits::ButtonsLack(buttons);
  // All six grow by the same amount, so the column stays even; with a lack of 0 nothing changes
  // here or in OpenColumn.
  for (QPushButton* button : buttons)
    button->resize(button->width() + buttonLack, button->height());
  // The buttons share one left edge, and x + 1 lies just past it, so none of them moves and only
  // the dialog gets wider.
  DialogUnits::OpenColumn(*this, ok_->x() + 1, buttonLack);
}

void EditProblem::TakeProblemType() {
  // Writes into the problem itself, so leaving by "Cancel" afterwards does not bring the old type
  // back. An index other than 1 counts as single-objective.
  problem_.problemType = type_->currentIndex() == 1 ? kMultiCriteria : kSingleObjective;
}

bool EditProblem::ReadFields() {
  ProblemDescriptionForm::Texts texts;
  texts.accuracy = accuracy_->text().toStdString();
  texts.variables = variables_->text().toStdString();
  texts.equalities = equalities_->text().toStdString();
  texts.constraints = constraints_->text().toStdString();
  texts.objectives = objectives_->text().toStdString();
  // form_ judges all five texts in one call and remembers which field failed, so FailedField and
  // Prompt below speak of this call.
  if (form_.Read(texts) == ProblemDescriptionForm::kAccepted) return true;
  QLineEdit* field = nullptr;
  switch (form_.FailedField()) {
    case ProblemDescriptionForm::kAccuracy:
      field = accuracy_;
      break;
    case ProblemDescriptionForm::kConstraints:
      field = constraints_;
      break;
    case ProblemDescriptionForm::kEqualities:
      field = equalities_;
      break;
    case ProblemDescriptionForm::kVariables:
      field = variables_;
      break;
    case ProblemDescriptionForm::kObjectives:
    // kNoField shares the case of the objectives so that field is not null when it gets the focus
    // below.
    case ProblemDescriptionForm::kNoField:
      field = objectives_;
      break;
  }
  prompter_.Inform(this, AppTitle(), QString::fromStdString(form_.Prompt()), QMessageBox::Warning);
  field->setFocus();
  field->selectAll();
  return false;
}

void EditProblem::accept() {
  // The type is taken before any field is read, so a refused "OK" has set it.
  TakeProblemType();
  // Returning without QDialog::accept leaves the dialog open, with the refused text selected for
  // retyping.
  if (!ReadFields()) return;
  QDialog::accept();
}

void EditProblem::OnObjectives() {
  // ObjCatal chooses its caption and column position by problemType in its constructor, so the
  // type shown in the box has to be stored first. The two constraint lists do not depend on it.
  TakeProblemType();
  ObjCatal list(problem_, prompter_, chooser_, this);
  list.exec();
}

void EditProblem::OnEqualities() {
  EqualTab list(problem_, prompter_, chooser_, this);
  list.exec();
}

void EditProblem::OnInequalities() {
  InequalTab list(problem_, prompter_, chooser_, this);
  list.exec();
}

void EditProblem::OnBox() {
  // Opens also after a refused field, for the variables number as far as it
  // was read.
  ReadFields();
  int variables = 0;
  // Without a usable variables number the box dialog stays closed; the result of ReadFields does
  // not decide this.
  if (!form_.BoxVariables(&variables)) return;
  BoxConstr box(problem_, variables, prompter_, this);
  box.exec();
}

}  // namespace karven::gui
