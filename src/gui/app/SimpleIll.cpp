#include "app/SimpleIll.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "run/RunMonitor.h"

namespace karven::gui {

SimpleIll::SimpleIll(RunMonitor& monitor, QWidget* parent) : QDialog(parent), monitor_(monitor) {
  setWindowTitle(tr("Process"));
  setModal(false);
  auto* grid = new QGridLayout(this);
  valueField_ = new QLineEdit(this);
  countField_ = new QLineEdit(this);
  for (QLineEdit* field : {valueField_, countField_}) {
    field->setReadOnly(true);
    field->setFocusPolicy(Qt::NoFocus);
    field->setMinimumWidth(fontMetrics().horizontalAdvance(QLatin1Char('0')) * 16);
  }
  valueField_->setObjectName(QStringLiteral("valueField"));
  countField_->setObjectName(QStringLiteral("countField"));
  grid->addWidget(new QLabel(tr("Function value "), this), 0, 0);
  grid->addWidget(valueField_, 0, 1);
  grid->addWidget(new QLabel(tr("Iterations number"), this), 1, 0);
  grid->addWidget(countField_, 1, 1);

  ok_ = new QPushButton(tr("OK"), this);
  cancel_ = new QPushButton(tr("Cancel"), this);
  ok_->setDefault(true);
  ok_->setAutoDefault(true);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok_);
  buttons->addWidget(cancel_);
  grid->addLayout(buttons, 2, 0, 1, 2);
  grid->setSizeConstraint(QLayout::SetFixedSize);
  connect(ok_, &QPushButton::clicked, this, &SimpleIll::accept);
  connect(cancel_, &QPushButton::clicked, this, &SimpleIll::reject);
}

void SimpleIll::SetValueText(const std::string& text) { valueText_ = QString::fromStdString(text); }

void SimpleIll::SetCountText(const std::string& text) { countText_ = QString::fromStdString(text); }

void SimpleIll::Refresh() {
  valueField_->setText(valueText_);
  countField_->setText(countText_);
}

QString SimpleIll::ValueField() const { return valueField_->text(); }

QString SimpleIll::CountField() const { return countField_->text(); }

void SimpleIll::RequestStop() { monitor_.stopRequested = 1; }

// Both buttons (and Esc or the window's close box, which reject) stop the run;
// the window only hides, its object stays until the run command deletes it.
void SimpleIll::accept() {
  RequestStop();
  QDialog::accept();
}

void SimpleIll::reject() {
  RequestStop();
  QDialog::reject();
}

}  // namespace karven::gui
