/*
 * Edits the text function of one slot. The constructor fills the field and fits the widgets to the
 * font; accept hands the text to the slot and closes the dialog only if the slot takes it,
 * otherwise it shows the interpreter's error and marks the place.
 */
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
  // A slot of another kind, such as a library, starts with an empty field.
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
  // The text shown whole, and the buttons' captions, where this font needs
  // more than the template gives.
  const int fieldLack = DialogUnits::FieldWidth(*field_, field_->text()) - field_->width();
  if (fieldLack > 0) {
    // The edge before the resize, so that both buttons count as right of it and move along.
    const int right = field_->x() + field_->width();
    field_->resize(field_->width() + fieldLack, field_->height());
    DialogUnits::OpenColumn(*this, right, fieldLack);
  }
  const int buttonLack = DialogUnits::ButtonsLack({ok_, cancel_});
  for (QPushButton* button : {ok_, cancel_})
    button->resize(button->width() + buttonLack, button->height());
  // Just past the buttons' common left edge: they stay, and only the window widens.
  DialogUnits::OpenColumn(*this, ok_->x() + 1, buttonLack);
  connect(ok_, &QPushButton::clicked, this, &TextFunc::accept);
  connect(cancel_, &QPushButton::clicked, this, &TextFunc::reject);
}

void TextFunc::accept() {
  const std::string text = field_->text().toStdString();
  // The error text, place and position read below belong to this attempt.
  if (!slot_.AssignText(text)) {
    const Interpreter& interpreter = slot_.interpreter;
    // The interpreter's message, and beneath it where a syntax error is.
    QString message = QString::fromLatin1(interpreter.ErrorText());
    const std::string place = interpreter.ErrorPlace();
    if (!place.empty()) message += QLatin1Char('\n') + QString::fromStdString(place);
    prompter_.Inform(this, tr("Error message"), message, QMessageBox::Critical);
    field_->setFocus();
    // The cursor waits at the fault, the faulty character selected.
    if (interpreter.ErrorPosition() >= 0) {
      field_->setCursorPosition(interpreter.ErrorPosition());
      if (interpreter.ErrorPosition() < field_->text().size())
        field_->setSelection(interpreter.ErrorPosition(), 1);
    }
    // Skips QDialog::accept, so exec goes on and the user can correct the text.
    return;
  }
  QDialog::accept();
}

bool TextFunc::EditFunctionText(FunctionSlot& slot, Prompter& prompter, QWidget* parent) {
  TextFunc dialog(slot, prompter, parent);
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace karven::gui
