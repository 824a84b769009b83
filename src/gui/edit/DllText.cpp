/*
 * Asks which kind of function a slot is to get. ChooseFunctionKind runs the dialog modally on the
 * stack, and the buttons only accept or reject, since Answer reads the choice from QDialog's
 * result.
 */
#include "edit/DllText.h"

#include <QPushButton>

#include "edit/DialogUnits.h"

namespace karven::gui {

DllText::DllText(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("DllText"));
  setWindowTitle(QString());
  const DialogUnits units(*this);
  dll_ = new QPushButton(tr("Dll"), this);
  text_ = new QPushButton(tr("Text"), this);
  dll_->setObjectName(QStringLiteral("dllButton"));
  text_->setObjectName(QStringLiteral("textButton"));
  units.Place(dll_, 7, 7, 40, 14);
  units.Place(text_, 55, 7, 40, 14);
  dll_->setDefault(true);
  // Without this, "Text" would become the default button whenever it takes the focus.
  text_->setAutoDefault(false);
  setFixedSize(units.Size(102, 28));
  connect(dll_, &QPushButton::clicked, this, &DllText::accept);
  connect(text_, &QPushButton::clicked, this, &DllText::reject);
}

DllText::FunctionKind DllText::ChooseFunctionKind(QWidget* parent) {
  DllText chooser(parent);
  chooser.exec();
  return chooser.Answer();
}

}  // namespace karven::gui
