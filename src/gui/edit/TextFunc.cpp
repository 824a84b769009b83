#include "edit/TextFunc.h"

#include <QLineEdit>
#include <QPushButton>

#include "edit/DialogUnits.h"
#include "platform/Prompter.h"
#include "problem/FunctionSlot.h"

namespace karven::gui {

TextFunc::TextFunc(FunctionSlot& slot, Prompter& prompter, QWidget* parent)
    : QDialog(parent), slot_(slot), prompter_(prompter) {
  setObjectName(QStringLiteral("TextFunc"));
  setWindowTitle(tr("Function"));
  const DialogUnits units(*this);
  field_ = new QLineEdit(this);
  field_->setObjectName(QStringLiteral("functionText"));
  field_->setMaxLength(kMaxTextLength);
  if (slot.kind == SlotKind::Text && !slot.Text().empty())
    field_->setText(QString::fromStdString(std::string(slot.Text())));
  ok_ = new QPushButton(tr("OK"), this);
  cancel_ = new QPushButton(tr("Cancel"), this);
  ok_->setDefault(true);
  cancel_->setAutoDefault(false);
  units.Place(field_, 7, 7, 240, 14);
  units.Place(ok_, 254, 7, 50, 14);
  units.Place(cancel_, 254, 24, 50, 14);
  setFixedSize(units.Size(311, 45));
  connect(ok_, &QPushButton::clicked, this, &TextFunc::accept);
  connect(cancel_, &QPushButton::clicked, this, &TextFunc::reject);
}

void TextFunc::accept() {
  const std::string text = field_->text().toStdString();
  if (!slot_.AssignText(text)) {
    prompter_.Inform(this, tr("Error message"), QString::fromLatin1(slot_.interpreter.ErrorText()),
                     QMessageBox::Critical);
    field_->setFocus();
    return;
  }
  QDialog::accept();
}

bool TextFunc::EditFunctionText(FunctionSlot& slot, Prompter& prompter, QWidget* parent) {
  TextFunc dialog(slot, prompter, parent);
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace karven::gui
