#include "app/SimpleIll.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "workbench/RunMonitor.h"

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
  // The state takes the width of its longer text from the start, so that the
  // window keeps its size when the run starts stopping.
  state_ = new QLabel(this);
  state_->setObjectName(QStringLiteral("stateLabel"));
  ShowState(true);
  state_->setMinimumSize(state_->sizeHint());
  ShowState(false);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(state_);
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
  if (monitor_.stopRequested != 0) ShowStopping();
}

QString SimpleIll::StateText() const { return state_->text(); }

QString SimpleIll::ValueField() const { return valueField_->text(); }

QString SimpleIll::CountField() const { return countField_->text(); }

void SimpleIll::RequestStop() {
  monitor_.stopRequested = 1;
  ShowStopping();
}

void SimpleIll::ShowState(bool stopping) {
  QFont font = state_->font();
  font.setBold(stopping);
  state_->setFont(font);
  state_->setText(stopping ? tr("Stopping the run...") : tr("Running"));
}

void SimpleIll::ShowStopping() {
  if (stopping_) return;
  stopping_ = true;
  ShowState(true);
  ok_->setEnabled(false);
  cancel_->setEnabled(false);
}

// Both buttons (and Esc or the window's close box, which reject) stop the run.
// The window does not close: it shows that the run is stopping until the run
// command deletes it (a close box that is refused leaves it open).
void SimpleIll::accept() { RequestStop(); }

void SimpleIll::reject() { RequestStop(); }

}  // namespace karven::gui
