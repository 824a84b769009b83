/*
 * Edits a long array of numbers through a few fixed fields. The array copy lives in rows_, and the
 * fields show a window onto it; typed text reaches the copy only through ReadRows(). Scrolling
 * therefore runs in a fixed order: read the fields, move the window, show the fields again. In
 * another order, unread text would be lost or land in the wrong entry.
 */
#include "dialogs/ScrolledNumberRows.h"

#include <QAbstractSlider>
#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <algorithm>

#include "base/NumberText.h"
#include "edit/DialogUnits.h"
#include "edit/ScrollBarAction.h"
#include "platform/AppTitle.h"
#include "platform/Prompter.h"
#include "settings/FieldText.h"

namespace karven::gui {

ScrolledNumberRows::ScrolledNumberRows(const char* labelFormat, Prompter& prompter, QWidget* parent)
    : QWidget(parent), prompter_(prompter), rows_(labelFormat) {
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  const int digit = fontMetrics().horizontalAdvance(QLatin1Char('0'));
  for (int r = 0; r < kRows; ++r) {
    labels_[r] = new QLabel(this);
    labels_[r]->setTextFormat(Qt::PlainText);  // keeps the blank of "Variable  1"
    labels_[r]->setObjectName(QStringLiteral("label%1").arg(r));
    labels_[r]->setMinimumWidth(digit * 12);
    fields_[r] = new QLineEdit(this);
    fields_[r]->setObjectName(QStringLiteral("row%1").arg(r));
    // Wide enough for the longest shortest form of a number.
    fields_[r]->setMinimumWidth(std::max(
        digit * 20, DialogUnits::FieldWidth(*fields_[r], DialogUnits::LongestNumberText(
                                                             fontMetrics(), kShortestFormDigits))));
    labels_[r]->setBuddy(fields_[r]);
    labels_[r]->installEventFilter(this);
    fields_[r]->installEventFilter(this);
    grid->addWidget(labels_[r], r, 0);
    grid->addWidget(fields_[r], r, 1);
  }
  bar_ = new QScrollBar(Qt::Vertical, this);
  bar_->setObjectName(QStringLiteral("rowScroll"));
  bar_->setSingleStep(1);
  bar_->setPageStep(kRows);
  grid->addWidget(bar_, 0, 2, kRows, 1);
  connect(bar_, &QScrollBar::actionTriggered, this, &ScrolledNumberRows::OnScrollAction);
  ShowRows();
}

void ScrolledNumberRows::Open(std::span<const double> values) {
  rows_.Open(values);
  ShowRows();
}

bool ScrolledNumberRows::ReadRows(bool restoreRefused) {
  int firstRefused = -1;
  for (int r = 0; r < kRows; ++r) {
    // Rows past the end of the array have no entry to write to; ShowRow() disables the same ones.
    if (!rows_.RowUsed(r)) continue;
    double value = 0.0;
    if (FieldText::ParseNumber(fields_[r]->text().toStdString(), &value)) {
      rows_.SetRowValue(r, value);
    } else if (firstRefused < 0) {
      firstRefused = r;
    }
  }
  if (firstRefused < 0) return true;
  prompter_.Inform(window(), AppTitle(), QString::fromStdString(FieldText::NumberPrompt()),
                   QMessageBox::Warning);
  if (restoreRefused) {
    // Runs after the loop above has stored the good fields, and parses again to find each refused
    // one: for "1", "x", "y" rows 1 and 2 get their old values back and row 1 the focus.
    for (int r = 0; r < kRows; ++r) {
      double value = 0.0;
      if (rows_.RowUsed(r) && !FieldText::ParseNumber(fields_[r]->text().toStdString(), &value))
        ShowRow(r);
    }
  }
  fields_[firstRefused]->setFocus();
  fields_[firstRefused]->selectAll();
  return false;
}

std::vector<double> ScrolledNumberRows::Values() const {
  // begin() and end() come from two calls, so rows_.Values() must refer to the same storage both
  // times.
  return {rows_.Values().begin(), rows_.Values().end()};
}

void ScrolledNumberRows::OnScrollAction(int action) {
  // Values typed into the rows go into the working copy before they move;
  // a refused field goes on with its previous value.
  ReadRows(true);
  // When Qt emits this signal the slider position has already moved but the bar's value has not,
  // so the position is the one to read.
  rows_.Scroll(ScrollBarAction::FromSliderAction(action), bar_->sliderPosition());
  ShowRows();
}

bool ScrolledNumberRows::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Wheel && watched != bar_) {
    // Sent synchronously, so the event is still valid; returning true keeps the field under the
    // mouse from handling it too.
    QCoreApplication::sendEvent(bar_, event);
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void ScrolledNumberRows::ShowRow(int r) {
  labels_[r]->setText(QString::fromStdString(rows_.Label(r)));
  fields_[r]->setText(QString::fromStdString(ScrolledRows::NumberText(rows_.RowValue(r))));
  fields_[r]->setEnabled(rows_.RowUsed(r));
  // setText() leaves the cursor at the end, which could hide the leading digits of a long number.
  fields_[r]->setCursorPosition(0);
}

void ScrolledNumberRows::ShowRows() {
  for (int r = 0; r < kRows; ++r) ShowRow(r);
  // The range goes first because the slider position is clamped to it.
  bar_->setRange(0, rows_.RangeMaximum());
  // Inside an action the slider takes this position instead of its own step.
  bar_->setSliderPosition(rows_.First());
}

}  // namespace karven::gui
