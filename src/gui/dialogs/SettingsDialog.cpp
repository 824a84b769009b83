/*
 * Builds a settings form from the field table and carries the entries back in two stages. The
 * constructor makes a drop-down list for each field with choices and a line edit for the others,
 * and keeps them in choices_ and fields_ for lookup by name. On accept the choices go into both
 * settings_ and working_, while the typed texts are validated into working_ alone. The caller's
 * record gets the typed values only through Apply, which is to be called after a successful
 * accept.
 */
#include "dialogs/SettingsDialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <string>
#include <vector>

#include "nlopt/NloptAlgorithms.h"
#include "pagmo/PagmoAlgorithms.h"
#include "platform/AppTitle.h"
#include "platform/Prompter.h"

namespace karven::gui {

namespace {

// The length is passed along because a string_view need not end in a null character.
QString Text(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

SettingsDialog::SettingsDialog(Group group, MethodSettings& settings, Prompter& prompter,
                               QWidget* parent)
    : QDialog(parent), group_(group), settings_(settings), prompter_(prompter), working_(settings) {
  setObjectName(QStringLiteral("SettingsDialog"));
  setWindowTitle(Text(MethodSettings::GroupCaption(group)));
  setModal(true);

  // The fields in the record's order: those outside a box first, on top, then
  // one box per box name in the order the names first appear.
  auto* fieldsColumn = new QVBoxLayout;
  auto* topForm = new QFormLayout;
  fieldsColumn->addLayout(topForm);
  // Serves only to find a box again by name, so fields of one box need not be neighbours in the
  // table. The order on screen comes from fieldsColumn, since a QMap sorts its keys.
  QMap<QString, QFormLayout*> boxes;
  const int digit = fontMetrics().horizontalAdvance(QLatin1Char('0'));
  for (const MethodSettings::Field& field : MethodSettings::Fields()) {
    if (field.group != group) continue;
    QFormLayout* form = topForm;
    if (!field.box.empty()) {
      const QString box = Text(field.box);
      if (!boxes.contains(box)) {
        auto* groupBox = new QGroupBox(box, this);
        boxes.insert(box, new QFormLayout(groupBox));
        fieldsColumn->addWidget(groupBox);
      }
      form = boxes.value(box);
    }
    auto* label = new QLabel(Text(field.label), this);
    // Keeps a label that contains markup characters from being shown as rich text.
    label->setTextFormat(Qt::PlainText);
    QWidget* editor = nullptr;
    if (!field.choices.empty()) {
      auto* choice = new QComboBox(this);
      for (std::string_view entry : field.choices) {
        choice->addItem(Text(entry));
        // An entry that names one of NLopt's algorithms tells what it does.
        if (const NloptAlgorithm* algorithm = FindNloptAlgorithm(entry))
          choice->setItemData(choice->count() - 1, Text(algorithm->facts.description),
                              Qt::ToolTipRole);
        else if (const PagmoAlgorithm* population = FindPagmoAlgorithm(entry))
          choice->setItemData(choice->count() - 1, Text(population->facts.description),
                              Qt::ToolTipRole);
      }
      choice->setCurrentIndex(settings.*field.intMember);
      // The address of the table's entry is kept, so the table must outlive the dialog.
      choices_.append({&field, choice});
      editor = choice;
    } else {
      auto* edit = new QLineEdit(QString::fromStdString(settings.FieldText(field)), this);
      edit->setMinimumWidth(digit * 14);
      fields_.insert(Text(field.name), edit);
      editor = edit;
    }
    editor->setObjectName(Text(field.name));
    label->setBuddy(editor);
    form->addRow(label, editor);
  }
  fieldsColumn->addStretch(1);

  ok_ = new QPushButton(tr("OK"), this);
  cancel_ = new QPushButton(tr("Cancel"), this);
  ok_->setDefault(true);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(ok_);
  buttons->addWidget(cancel_);
  buttons->addStretch(1);
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(fieldsColumn, 1);
  layout->addLayout(buttons);
  connect(ok_, &QPushButton::clicked, this, &SettingsDialog::accept);
  connect(cancel_, &QPushButton::clicked, this, &SettingsDialog::reject);
}

// Finds line edits only; the name of a method choice gives null here and is looked up with Choice
// instead.
QLineEdit* SettingsDialog::Field(std::string_view name) const {
  return fields_.value(Text(name), nullptr);
}

QComboBox* SettingsDialog::Choice(std::string_view name) const {
  for (const auto& [field, choice] : choices_)
    if (field->name == name) return choice;
  return nullptr;
}

void SettingsDialog::accept() {
  // The method choices are stored as soon as "OK" is pressed, before the
  // fields are read: they stay even when a field is refused and the dialog
  // cancelled.
  for (const auto& [field, choice] : choices_) {
    // A list with nothing selected has index -1; it is skipped, and both records keep the value
    // they had.
    if (choice->currentIndex() < 0) continue;
    settings_.*field->intMember = choice->currentIndex();
    working_.*field->intMember = choice->currentIndex();
  }
  // The texts are collected in the order of TypedFields, the same order in which ApplyGroup
  // reports a failure. Each of these fields needs a line edit made by the constructor, as the
  // result of Field is used without a null check.
  const std::vector<const MethodSettings::Field*> typed = MethodSettings::TypedFields(group_);
  std::vector<std::string> texts;
  for (const MethodSettings::Field* field : typed)
    texts.push_back(Field(field->name)->text().toStdString());
  int failed = -1;
  std::string prompt;
  if (working_.ApplyGroup(group_, texts, &failed, &prompt) != MethodSettings::kSetOk) {
    prompter_.Inform(this, AppTitle(), QString::fromStdString(prompt), QMessageBox::Warning);
    // failed is an index into typed: 2 puts the focus on the third field in validation order,
    // which may differ from the order on screen. It starts at -1, so a refusal that names no field
    // just shows the prompt.
    if (failed >= 0 && failed < static_cast<int>(typed.size())) {
      QLineEdit* edit = Field(typed[failed]->name);
      edit->setFocus();
      edit->selectAll();
    }
    // Returning before QDialog::accept is what keeps the dialog open for another try.
    return;
  }
  QDialog::accept();
}

// Copies from working_, not from the line edits, so text typed but not yet accepted has no effect.
// The field's type tells which of the three member pointers is the one to use; a new type needs a
// case here too.
void SettingsDialog::Apply(MethodSettings& target) const {
  for (const MethodSettings::Field* field : MethodSettings::TypedFields(group_)) {
    switch (field->type) {
      case MethodSettings::Type::Int:
        target.*field->intMember = working_.*field->intMember;
        break;
      case MethodSettings::Type::Int16:
        target.*field->int16Member = working_.*field->int16Member;
        break;
      case MethodSettings::Type::Double:
        target.*field->doubleMember = working_.*field->doubleMember;
        break;
    }
  }
}

}  // namespace karven::gui
