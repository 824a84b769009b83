/*
 * Lets a user edit a point and evaluate a function there without leaving the form. The row widget
 * holds the working point; calculating reads the fields into it, evaluates a copy against the
 * problem and reports a value or an error through the prompter. Accepting only reads the fields,
 * and the caller collects the point afterwards.
 */
#include "dialogs/FTable.h"

#include <QGridLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "dialogs/PrompterNotifier.h"
#include "dialogs/ScrolledNumberRows.h"
#include "forms/FunctionCalculator.h"
#include "platform/Prompter.h"
#include "problem/Problem.h"

namespace karven::gui {

FTable::FTable(Problem& problem, std::span<const double> point, Prompter& prompter, QWidget* parent)
    : QDialog(parent), problem_(problem), prompter_(prompter) {
  setObjectName(QStringLiteral("FTable"));
  setWindowTitle(tr("Calculate function value"));
  setModal(true);
  rows_ = new ScrolledNumberRows("Variable %2i", prompter_, this);
  ok_ = new QPushButton(tr("Ok"), this);
  cancel_ = new QPushButton(tr("Cancel"), this);
  calculate_ = new QPushButton(tr("Calculate"), this);
  ok_->setDefault(true);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(ok_);
  buttons->addWidget(cancel_);
  buttons->addWidget(calculate_);
  buttons->addStretch(1);
  auto* layout = new QGridLayout(this);
  layout->addWidget(rows_, 0, 0);
  layout->addLayout(buttons, 0, 1);
  connect(ok_, &QPushButton::clicked, this, &FTable::accept);
  connect(cancel_, &QPushButton::clicked, this, &FTable::reject);
  connect(calculate_, &QPushButton::clicked, this, &FTable::OnCalculate);
  rows_->Open(point);
}

std::vector<double> FTable::Point() const { return rows_->Values(); }

void FTable::accept() {
  if (!rows_->ReadRows(false)) return;
  QDialog::accept();
}

void FTable::OnCalculate() {
  // The result is not checked: a refused field has gone back to its previous value, so with "abc"
  // typed over 2.5 the user gets the message and then the value at 2.5.
  rows_->ReadRows(true);
  const std::vector<double> point = rows_->Values();
  const FunctionCalculator::Result result = FunctionCalculator::Evaluate(problem_, point);
  switch (result.status) {
    case FunctionCalculator::kInterpreterError: {
      PrompterNotifier notifier(prompter_, this);
      // The interpreter reports this error itself, so result.text is not used here; the notifier
      // makes this dialog the parent of the message box.
      problem_.objectives[problem_.selectedObjective].interpreter.ShowError(notifier);
      break;
    }
    case FunctionCalculator::kNoSuchSlot:
      prompter_.Inform(this, tr("Function"), QString::fromStdString(result.text),
                       QMessageBox::Warning);
      break;
    case FunctionCalculator::kValue:
    case FunctionCalculator::kUndefined:
      prompter_.Inform(this, tr("Function"), QString::fromStdString(result.text),
                       QMessageBox::NoIcon);
      break;
  }
}

}  // namespace karven::gui
