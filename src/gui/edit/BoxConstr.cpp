/*
 * Edits the lower and upper bounds of a problem's variables in a dialog whose few rows show one
 * scrolled part of the list. Typed text passes through ReadFields into form_, and ShowRows writes
 * form_ back into the fields. Scrolling and OK both start with ReadFields, so a text that is not a
 * number stops either of them. The bounds go to the problem through form_.Accept, which is called
 * when OK succeeds.
 */
#include "edit/BoxConstr.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <algorithm>

#include "edit/DialogUnits.h"
#include "edit/ScrollBarAction.h"
#include "platform/AppTitle.h"
#include "platform/Prompter.h"
#include "problem/Problem.h"
#include "settings/FieldText.h"

namespace karven::gui {

namespace {
// Tops of the rows in dialog units, 17 apart: a field 14 high leaves a gap of 3. A label is 10
// high and starts 2 lower, which centres it on its field (2 + 10 + 2 = 14).
constexpr int kRowY[BoxConstr::kRows] = {27, 44, 61, 78};
}  // namespace

BoxConstr::BoxConstr(Problem& problem, int variables, Prompter& prompter, QWidget* parent)
    : QDialog(parent), problem_(problem), prompter_(prompter), form_(problem, variables) {
  setObjectName(QStringLiteral("BoxConstr"));
  setWindowTitle(tr("Box constraints"));
  const DialogUnits units(*this);
  auto* down = new QLabel(tr("Down"), this);
  auto* up = new QLabel(tr("Upper"), this);
  units.Place(down, 100, 12, 40, 10);
  units.Place(up, 180, 12, 40, 10);
  for (int r = 0; r < kRows; ++r) {
    labels_[r] = new QLabel(this);
    lower_[r] = new QLineEdit(this);
    upper_[r] = new QLineEdit(this);
    labels_[r]->setObjectName(QStringLiteral("box%1").arg(r));
    lower_[r]->setObjectName(QStringLiteral("lower%1").arg(r));
    upper_[r]->setObjectName(QStringLiteral("upper%1").arg(r));
    units.Place(labels_[r], 18, kRowY[r] + 2, 55, 10);
    units.Place(lower_[r], 77, kRowY[r], 66, 14);
    units.Place(upper_[r], 157, kRowY[r], 66, 14);
    // Rows beyond the n' variables show nothing and take no input.
    lower_[r]->setEnabled(form_.RowUsed(r));
    upper_[r]->setEnabled(form_.RowUsed(r));
  }
  scrollBar_ = new QScrollBar(Qt::Vertical, this);
  scrollBar_->setObjectName(QStringLiteral("scrollBar"));
  scrollBar_->setRange(0, form_.LastFirst());
  scrollBar_->setSingleStep(1);
  scrollBar_->setPageStep(kRows);
  units.Place(scrollBar_, 235, 27, 10, 64);
  // actionTriggered comes before the bar takes its new value, so the handler can still replace the
  // position, or put the old one back.
  connect(scrollBar_, &QScrollBar::actionTriggered, this, &BoxConstr::OnScrollAction);

  ok_ = new QPushButton(tr("OK"), this);
  cancel_ = new QPushButton(tr("Cancel"), this);
  ok_->setObjectName(QStringLiteral("okButton"));
  cancel_->setObjectName(QStringLiteral("cancelButton"));
  ok_->setDefault(true);
  // Without this, Cancel would become the default button while it has the focus, and Enter would
  // press it instead of OK.
  cancel_->setAutoDefault(false);
  units.Place(ok_, 254, 7, 50, 14);
  units.Place(cancel_, 254, 24, 50, 14);
  connect(ok_, &QPushButton::clicked, this, &BoxConstr::accept);
  connect(cancel_, &QPushButton::clicked, this, &BoxConstr::reject);
  setFixedSize(units.Size(311, 106));
  // The rows are filled before the fitting, because FitToFont measures the labels by their texts.
  ShowRows();
  FitToFont();
}

void BoxConstr::FitToFont() {
  // Room for the longest bound of the n' variables, for the longest label and
  // for the buttons' captions, where the template's widths are too small.
  QString longest;
  int widestLabel = 0;
  // Goes over all the variables, not just the rows shown, since scrolling does not fit the widths
  // again.
  for (int i = 0; i < form_.Variables(); ++i) {
    for (double bound : {problem_.lowerBounds[i], problem_.upperBounds[i]}) {
      const QString text = QString::fromStdString(FieldText::FormatNumber(bound));
      if (lower_[0]->fontMetrics().horizontalAdvance(text) >
          lower_[0]->fontMetrics().horizontalAdvance(longest))
        longest = text;
    }
  }
  for (int r = 0; r < kRows; ++r)
    widestLabel = std::max(widestLabel, labels_[r]->sizeHint().width());
  const int labelLack = widestLabel - labels_[0]->width();
  if (labelLack > 0) {
    for (QLabel* label : labels_) label->resize(label->width() + labelLack, label->height());
    DialogUnits::OpenColumn(*this, labels_[0]->x() + 1, labelLack);
  }
  const QList<QLineEdit*> lowers(lower_.begin(), lower_.end());
  const QList<QLineEdit*> uppers(upper_.begin(), upper_.end());
  for (const QList<QLineEdit*>& column : {lowers, uppers}) {
    const int lack = DialogUnits::FieldsLack(column, longest);
    if (lack <= 0) continue;
    // The edge is read before the fields grow: with x = 100, width 80 and a lack of 12, OpenColumn
    // gets 180, not 192.
    const int right = column.front()->x() + column.front()->width();
    for (QLineEdit* field : column) field->resize(field->width() + lack, field->height());
    DialogUnits::OpenColumn(*this, right, lack);
  }
  const QList<QPushButton*> buttons = {ok_, cancel_};
  const int buttonLack = DialogUnits::ButtonsLack(buttons);
  for (QPushButton* button : buttons)
    button->resize(button->width() + buttonLack, button->height());
  DialogUnits::OpenColumn(*this, ok_->x() + 1, buttonLack);
}

bool BoxConstr::ReadFields() {
  // Stores row by row and stops at the first bad field: if row 2 fails, rows 0 and 1 are already
  // in form_ while row 2 keeps its former bounds there.
  for (int r = 0; r < kRows && form_.RowUsed(r); ++r) {
    double lower = 0.0;
    double upper = 0.0;
    QLineEdit* bad = nullptr;
    if (!FieldText::ParseNumber(lower_[r]->text().toStdString(), &lower))
      bad = lower_[r];
    else if (!FieldText::ParseNumber(upper_[r]->text().toStdString(), &upper))
      bad = upper_[r];
    if (bad != nullptr) {
      prompter_.Inform(this, AppTitle(), QString::fromStdString(FieldText::NumberPrompt()),
                       QMessageBox::Warning);
      bad->setFocus();
      bad->selectAll();
      return false;
    }
    form_.SetShown(r, lower, upper);
  }
  return true;
}

void BoxConstr::ShowRows() {
  // Rewrites each field from form_, so a typed number reappears as FormatNumber writes it.
  for (int r = 0; r < kRows; ++r) {
    labels_[r]->setText(QString::fromStdString(form_.Label(r)));
    const bool used = form_.RowUsed(r);
    lower_[r]->setText(used ? QString::fromStdString(FieldText::FormatNumber(form_.ShownLower(r)))
                            : QString());
    upper_[r]->setText(used ? QString::fromStdString(FieldText::FormatNumber(form_.ShownUpper(r)))
                            : QString());
  }
  scrollBar_->setSliderPosition(form_.First());
}

void BoxConstr::OnScrollAction(int action) {
  if (!ReadFields()) {
    // The rows stay where they are, with the text the user is correcting.
    scrollBar_->setSliderPosition(form_.First());
    return;
  }
  // ReadFields has to come first: Scroll changes which variables the rows stand for, and ShowRows
  // then overwrites the typed texts.
  form_.Scroll(ScrollBarAction::FromSliderAction(action), scrollBar_->sliderPosition());
  ShowRows();
}

void BoxConstr::accept() {
  if (!ReadFields()) return;
  // A box no run could take (too wide, or a bound from a file that is not
  // finite) keeps the dialog open, with every bound as typed.
  if (const std::string why = form_.Refusal(); !why.empty()) {
    prompter_.Inform(this, AppTitle(), QString::fromStdString(why), QMessageBox::Warning);
    return;
  }
  // The bounds are written before the dialog closes, so a caller that sees it accepted finds them
  // in the problem.
  form_.Accept(problem_);
  QDialog::accept();
}

}  // namespace karven::gui
