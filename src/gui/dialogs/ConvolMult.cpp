/*
 * Edits a list of weights in a modal form; the row widget holds the working copy, so the caller's
 * values stay untouched and the result is fetched afterwards.
 */
#include "dialogs/ConvolMult.h"

#include <QGridLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "dialogs/ScrolledNumberRows.h"

namespace karven::gui {

ConvolMult::ConvolMult(std::span<const double> multipliers, Prompter& prompter, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("ConvolMult"));
  setWindowTitle(tr("Convolution multipliers"));
  setModal(true);
  rows_ = new ScrolledNumberRows("Multiplier %2i", prompter, this);
  ok_ = new QPushButton(tr("Ok"), this);
  cancel_ = new QPushButton(tr("Cancel"), this);
  ok_->setDefault(true);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(ok_);
  buttons->addWidget(cancel_);
  buttons->addStretch(1);
  auto* layout = new QGridLayout(this);
  layout->addWidget(rows_, 0, 0);
  layout->addLayout(buttons, 0, 1);
  connect(ok_, &QPushButton::clicked, this, &ConvolMult::accept);
  connect(cancel_, &QPushButton::clicked, this, &ConvolMult::reject);
  rows_->Open(multipliers);
}

std::vector<double> ConvolMult::Multipliers() const { return rows_->Values(); }

void ConvolMult::accept() {
  // Takes in what was typed since the last scroll, which Multipliers() would otherwise miss. A
  // refused field has already been reported by then, so returning simply keeps the form open.
  if (!rows_->ReadRows(false)) return;
  QDialog::accept();
}

}  // namespace karven::gui
