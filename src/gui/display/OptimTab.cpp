/*
 * Shows the current solution a few rows at a time and lets the user edit a working copy of its
 * variables. FillRows writes the rows from first_ on into the widgets and TakeFields reads them
 * back by the same offset, so scrolling, opening, saving, copying and Ok take the fields before
 * they go on. rowValues_ holds the last accepted number of each dialog row, which stands in when a
 * field cannot be parsed. The problem is only read, while Copy changes the Pareto set at once, so
 * a later Cancel does not undo it.
 */
#include "display/OptimTab.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <algorithm>
#include <string>

#include "edit/DialogUnits.h"
#include "edit/ScrollBarAction.h"
#include "forms/ScrollRule.h"
#include "multi/ParetoSet.h"
#include "platform/FileChooser.h"
#include "platform/Prompter.h"
#include "problem/Problem.h"
#include "settings/FieldText.h"
#include "workbench/PointFile.h"

namespace karven::gui {

// n_ is declared before rows_, so it is already set when rows_ is built from it. The clamp keeps
// the copy into working_ within its fixed size: a negative count gives 0 and a count above
// kWorkingSize gives kWorkingSize; the entries from n_ on stay 0.
OptimTab::OptimTab(const Problem& problem, ParetoSet& paretoSet, Prompter& prompter,
                   FileChooser& chooser, QWidget* parent)
    : QDialog(parent),
      problem_(problem),
      paretoSet_(paretoSet),
      prompter_(prompter),
      chooser_(chooser),
      n_(std::clamp(problem.variableCount, 0, SolutionRows::kWorkingSize)),  // as rows_ does
      rows_(n_, problem.equalityCount, problem.constraintCount) {
  setObjectName(QStringLiteral("OptimTab"));
  setWindowTitle(tr("Current solution"));
  std::copy_n(problem.currentPoint.begin(), n_, working_.begin());

  const DialogUnits du(*this);
  setFixedSize(du.Size(284, 130));
  QList<QLabel*> labels;
  QList<QLineEdit*> fields;
  for (int i = 0; i < kRows; ++i) {
    const int line = 10 + 20 * i;
    auto* label = new QLabel(this);
    label->setObjectName(QStringLiteral("label%1").arg(i));
    label->setGeometry(du.Rect(10, line, 68, 12));
    auto* field = new QLineEdit(this);
    field->setObjectName(QStringLiteral("field%1").arg(i));
    field->setGeometry(du.Rect(80, line - 2, 84, 14));
    label->installEventFilter(this);
    field->installEventFilter(this);
    labels_[static_cast<std::size_t>(i)] = label;
    fields_[static_cast<std::size_t>(i)] = field;
    labels << label;
    fields << field;
  }
  bar_ = new QScrollBar(Qt::Vertical, this);
  bar_->setObjectName(QStringLiteral("scrollBar"));
  bar_->setGeometry(du.Rect(194, 7, 9, 99));
  bar_->setRange(0, std::max(0, ScrollRule::RangeMaximum(rows_.Count(), kRows)));
  bar_->setPageStep(kRows);
  connect(bar_, &QAbstractSlider::actionTriggered, this, &OptimTab::OnScroll);

  const auto makeButton = [this, &du](const QString& caption, int top) {
    auto* button = new QPushButton(caption, this);
    button->setGeometry(du.Rect(225, top, 50, 14));
    return button;
  };
  ok_ = makeButton(tr("Ok"), 8);
  // Enter is "Ok" (or the button that has the focus), Escape "Cancel".
  ok_->setDefault(true);
  cancel_ = makeButton(tr("Cancel"), 29);
  open_ = makeButton(tr("Open"), 51);
  save_ = makeButton(tr("Save"), 74);
  copy_ = makeButton(tr("Copy"), 97);
  // The widgets have to exist here, because FitToFont measures and shifts them; FillRows comes
  // last because it also fills the multiplier fields that FitToFont may create.
  FitToFont(labels, fields);
  connect(ok_, &QPushButton::clicked, this, &OptimTab::accept);
  connect(cancel_, &QPushButton::clicked, this, &OptimTab::reject);
  connect(open_, &QPushButton::clicked, this, &OptimTab::OnOpen);
  connect(save_, &QPushButton::clicked, this, &OptimTab::OnSave);
  connect(copy_, &QPushButton::clicked, this, &OptimTab::OnCopy);
  FillRows();
}

// Works from left to right through labels, value fields, multipliers and buttons; each step reads
// the positions the step before has left, so the order matters. Both lists must hold at least one
// widget.
void OptimTab::FitToFont(const QList<QLabel*>& labels, const QList<QLineEdit*>& fields) {
  // The template's widths, widened where this font needs more: the labels for
  // the longest label of these rows, the fields for the longest value text
  // (15 digits with a three-digit exponent), the buttons for their captions.
  // Whatever stands right of a widened column moves right with it.
  int widest = 0;
  // All rows are measured, not just the visible ones, so that scrolling does not bring up a label
  // too long for its column.
  for (int t = 0; t < rows_.Count(); ++t)
    widest =
        std::max(widest, fontMetrics().horizontalAdvance(QString::fromStdString(rows_.Label(t))));
  // The first label speaks for all, as they share one width: if the widest text needs 90 pixels
  // and the label has 70, each grows by 20.
  const int labelLack = std::max(0, widest - labels.front()->width());
  for (QLabel* label : labels) label->resize(label->width() + labelLack, label->height());
  DialogUnits::OpenColumn(*this, fields.front()->x(), labelLack);

  const QString longest = DialogUnits::LongestNumberText(fontMetrics(), SolutionRows::kValueDigits);
  const int fieldLack = DialogUnits::FieldsLack(fields, longest);
  for (QLineEdit* field : fields) field->resize(field->width() + fieldLack, field->height());
  DialogUnits::OpenColumn(*this, fields.front()->x() + 1, fieldLack);

  // The multipliers of the constraint rows stand beside their values, as the
  // last constrained or global run left them; without constraints there are none.
  if (rows_.Count() > n_ + 1) {
    // The variables and the function value take n_ + 1 rows, so 3 variables without constraints
    // give 4 rows and skip this block. The multiplier pointers then stay null, which FillRows
    // tests.
    const DialogUnits du(*this);
    const int gap = du.Rect(0, 0, 6, 0).width();
    const QString caption = tr("Multiplier");
    const int captionWidth = fontMetrics().horizontalAdvance(caption);
    const int fieldWidth = fields.front()->width();
    // QRect::right() is the last pixel inside, hence the + 1: a field at x 80 and 84 wide has
    // right() 163, and the column starts at 164 + gap.
    const int left = fields.front()->geometry().right() + 1 + gap;
    DialogUnits::OpenColumn(*this, left - gap, gap + captionWidth + gap + fieldWidth);
    for (int i = 0; i < kRows; ++i) {
      const QRect value = fields[i]->geometry();
      auto* label = new QLabel(caption, this);
      label->setObjectName(QStringLiteral("multiplierLabel%1").arg(i));
      label->setGeometry(left, labels[i]->y(), captionWidth, labels[i]->height());
      auto* field = new QLineEdit(this);
      field->setObjectName(QStringLiteral("multiplier%1").arg(i));
      field->setReadOnly(true);
      field->setGeometry(left + captionWidth + gap, value.y(), fieldWidth, value.height());
      label->installEventFilter(this);
      field->installEventFilter(this);
      multiplierLabels_[static_cast<std::size_t>(i)] = label;
      multipliers_[static_cast<std::size_t>(i)] = field;
    }
  }

  const QList<QPushButton*> buttons = {ok_, cancel_, open_, save_, copy_};
  const int buttonLack = DialogUnits::ButtonsLack(buttons);
  for (QPushButton* button : buttons)
    button->resize(button->width() + buttonLack, button->height());
  DialogUnits::OpenColumn(*this, ok_->x() + 1, buttonLack);
}

QString OptimTab::PointFilter() { return tr("Point files (*.opt);;All Files (*)"); }

// A dialog row past the end of the list keeps its label and number, at first an empty label and 0:
// with 2 variables and no constraints, the last two of five rows are such.
void OptimTab::FillRows() {
  for (int i = 0; i < kRows; ++i) {
    const int t = first_ + i;
    const auto index = static_cast<std::size_t>(i);
    const SolutionRows::Kind kind = rows_.KindOf(t);
    if (kind != SolutionRows::Kind::kNone) {
      labels_[index]->setText(QString::fromStdString(rows_.Label(t)));
      rowValues_[index] =
          rows_.Value(t, working_.data(), problem_.resultVector.data(), problem_.currentValue);
    }
    fields_[index]->setText(QString::fromStdString(SolutionRows::ValueText(rowValues_[index])));
    fields_[index]->setCursorPosition(0);  // a long value shows its first digits
    // Only the variables are taken back; the results of the run are shown.
    fields_[index]->setReadOnly(kind != SolutionRows::Kind::kVariable);
    if (multipliers_[index] != nullptr) {
      double multiplier = 0.0;
      const bool shown = rows_.Multiplier(t, problem_.constraintMultipliers.data(), &multiplier);
      multipliers_[index]->setText(
          shown ? QString::fromStdString(SolutionRows::ValueText(multiplier)) : QString());
      multipliers_[index]->setCursorPosition(0);
      multipliers_[index]->setVisible(shown);
      multiplierLabels_[index]->setVisible(shown);
    }
  }
}

// Must run while first_ is still the row the fields were filled from. Good fields are stored even
// when one is refused: from 1.5, abc and 2 in three variable rows, the working point gets 1.5 and
// 2, the middle one keeps its last number, and the focus goes to the first refused field.
bool OptimTab::TakeFields() {
  QLineEdit* refused = nullptr;
  for (int i = 0; i < kRows; ++i) {
    const auto index = static_cast<std::size_t>(i);
    double value = 0.0;
    if (SolutionRows::ParseField(fields_[index]->text().toStdString(), &value)) {
      rowValues_[index] = value;
    } else if (refused == nullptr) {
      refused = fields_[index];
    }
  }
  for (int i = 0; i < kRows; ++i)
    if (rows_.KindOf(first_ + i) == SolutionRows::Kind::kVariable)
      working_[static_cast<std::size_t>(first_ + i)] = rowValues_[static_cast<std::size_t>(i)];
  if (refused == nullptr) return true;
  Tell(QString::fromStdString(FieldText::NumberPrompt()));
  refused->setFocus();
  refused->selectAll();
  return false;
}

void OptimTab::accept() {
  if (!TakeFields()) return;
  QDialog::accept();
}

void OptimTab::OnScroll(int sliderAction) {
  // Read before setRange, which may move the slider.
  const int thumb = bar_->sliderPosition();
  TakeFields();  // a field that is no number goes on with its previous value
  const int count = rows_.Count();
  bar_->setRange(0, std::max(0, ScrollRule::RangeMaximum(count, kRows)));
  first_ = ScrollRule::Apply(ScrollBarAction::FromSliderAction(sliderAction), first_, count, kRows,
                             thumb);
  FillRows();
  // Qt sets the bar's value from the slider position once this handler returns, so this replaces
  // its own step with the row chosen above.
  bar_->setSliderPosition(first_);
}

bool OptimTab::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Wheel && watched != bar_) {
    // sendEvent delivers at once and leaves the event with its owner; returning true keeps it from
    // the field or label as well.
    QCoreApplication::sendEvent(bar_, event);
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void OptimTab::OnOpen() {
  // Edits not yet taken would be lost when the rows are filled again.
  if (!TakeFields()) return;
  const QString path = chooser_.OpenFileName(this, tr("Open"), QString(), PointFilter());
  if (path.isEmpty()) return;
  std::string message;
  int read = 0;
  const PointFile::Status status =
      PointFile::Read(path.toStdString(), working_.data(), n_, &read, &message);
  if (status == PointFile::kNothingRead) {
    Tell(tr("%1 announces %2 or more values; nothing was read, the point is unchanged.")
             .arg(path)
             .arg(PointFile::kReadLimit));
  } else if (status != PointFile::kOk) {
    Tell(QString::fromStdString(message) + QLatin1Char('\n') + tr("The point is unchanged."));
  }
  // Runs after a failed read too; the rows then show the working point as it stands.
  FillRows();
}

// Writes the working point, so edits are saved whether or not the dialog later ends with Ok.
void OptimTab::OnSave() {
  if (!TakeFields()) return;
  const QString path = SaveFileNameWithSuffix(chooser_, prompter_, this, tr("Save"), PointFilter(),
                                              QStringLiteral("opt"));
  if (path.isEmpty()) return;
  std::string message;
  if (PointFile::Write(working_.data(), n_, path.toStdString(), &message) != PointFile::kOk)
    Tell(QString::fromStdString(message));
}

void OptimTab::OnCopy() {
  if (!TakeFields()) return;
  // Only a set with fewer variables is refused here: 2 against a point of 3 would lose a value,
  // while 5 against 3 goes on to AppendPoint.
  if (paretoSet_.GetVariableCount() < n_) {
    Tell(tr("The points of the set hold %1 variables, the current point %2: the point was not "
            "copied. Press \"Convert\" in the table of the set (\"Set\") first, so that no "
            "value is lost.")
             .arg(paretoSet_.GetVariableCount())
             .arg(n_));
    return;
  }
  if (!paretoSet_.AppendPoint(working_.data(), n_)) {
    Tell(tr("The set holds %1 points, as many as it can; the point was not copied.")
             .arg(ParetoSet::kCapacity));
  }
}

void OptimTab::Tell(const QString& text) {
  prompter_.Inform(this, windowTitle(), text, QMessageBox::Warning);
}

}  // namespace karven::gui
