/*
 * Shows one constant per function in a table, lets the user type or sample new ones, and checks
 * them when the dialog is accepted. Row i, entries_[i], constants_[i] and estimated_[i] describe
 * the same function, so their order must not diverge. Edits and proposals live in the table cells
 * until accept() parses them into constants_, while estimated_ changes at once. The filling_ flag
 * separates the dialog's own cell writes from the user's, since both raise cellChanged.
 */
#include "dialogs/LipschitzDialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/AppTitle.h"
#include "platform/Prompter.h"
#include "problem/Problem.h"
#include "settings/FieldText.h"

namespace karven::gui {

namespace {

// Rows shown without scrolling.
constexpr int kShownRows = 10;

// Removes only the editable flag, so the cell can still be selected. The table opens editors on
// every trigger, and this flag is what keeps these columns from being typed into.
QTableWidgetItem* ReadOnlyItem(const QString& text) {
  auto* item = new QTableWidgetItem(text);
  item->setFlags(item->flags() & ~Qt::ItemIsEditable);
  return item;
}

QString SlotText(const FunctionSlot& slot) {
  if (slot.IsEmpty()) return LipschitzDialog::tr("Empty");
  return QString::fromStdString(std::string(slot.Text()));
}

}  // namespace

QString LipschitzDialog::Label(const LipschitzEntry& entry) {
  switch (entry.kind) {
    case LipschitzEntry::Kind::kEquality:
      return tr("Equality %1").arg(entry.number);
    case LipschitzEntry::Kind::kInequality:
      return tr("Inequality %1").arg(entry.number);
    case LipschitzEntry::Kind::kObjective:
      break;
  }
  return tr("Objective");
}

QString LipschitzDialog::Definition(const Problem& problem, const LipschitzEntry& entry) {
  // Tested before the slot, so a convolution entry is described as one whatever its slot holds;
  // the negative-slot test then guards the array indexing below.
  if (entry.convolution) return tr("convolution of the objectives");
  if (entry.slot < 0) return tr("no active slot");
  switch (entry.kind) {
    case LipschitzEntry::Kind::kEquality:
      return SlotText(problem.equalities[entry.slot]);
    case LipschitzEntry::Kind::kInequality:
      return SlotText(problem.inequalities[entry.slot]);
    case LipschitzEntry::Kind::kObjective:
      break;
  }
  return SlotText(problem.objectives[entry.slot]);
}

LipschitzDialog::LipschitzDialog(Problem& problem, const std::vector<bool>& estimated,
                                 Prompter& prompter, QWidget* parent)
    : QDialog(parent),
      problem_(problem),
      prompter_(prompter),
      entries_(LipschitzEntries(problem)),
      estimated_(estimated) {
  setObjectName(QStringLiteral("LipschitzDialog"));
  setWindowTitle(tr("Lipschitz constants"));
  setModal(true);
  const int count = static_cast<int>(entries_.size());
  // The flags passed in may cover fewer functions than there are now: with 2 flags and 4 entries
  // the last two become false, and surplus flags are dropped.
  estimated_.resize(entries_.size(), false);
  for (int i = 0; i < count; ++i) constants_.push_back(problem.functionConstants[i]);

  intro_ = new QLabel(
      tr("The covering method (\"Triple sheme\") needs for each function a bound of its slope "
         "over the box: entry i < m is constraint i of the problem vector, entry m the "
         "objective. \"Estimate\" samples the functions over the box and proposes twice the "
         "largest slope found."),
      this);
  intro_->setWordWrap(true);
  table_ = new QTableWidget(count, 4, this);
  table_->setObjectName(QStringLiteral("constants"));
  table_->setHorizontalHeaderLabels({tr("Function"), tr("Definition"), tr("Constant"), tr("Note")});
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  // Includes the trigger for a change of current cell, which accept() relies on to open a refused
  // cell for editing.
  table_->setEditTriggers(QAbstractItemView::AllEditTriggers);
  filling_ = true;
  for (int i = 0; i < count; ++i) {
    const LipschitzEntry& entry = entries_[static_cast<std::size_t>(i)];
    table_->setVerticalHeaderItem(i, new QTableWidgetItem(QString::number(i)));
    table_->setItem(i, kFunctionColumn, ReadOnlyItem(Label(entry)));
    table_->setItem(i, kDefinitionColumn, ReadOnlyItem(Definition(problem, entry)));
    table_->setItem(i, kConstantColumn, new QTableWidgetItem());
    table_->setItem(i, kNoteColumn, ReadOnlyItem(QString()));
    // The two setters write through table_->item(), so the row's items have to exist by now.
    SetConstant(i, constants_[static_cast<std::size_t>(i)]);
    SetNote(i, estimated_[static_cast<std::size_t>(i)] ? tr("estimate") : QString());
  }
  filling_ = false;
  connect(table_, &QTableWidget::cellChanged, this, &LipschitzDialog::OnCellChanged);

  estimate_ = new QPushButton(tr("Estimate"), this);
  estimate_->setObjectName(QStringLiteral("estimateButton"));
  // With autoDefault off, Enter while this button has the focus goes to OK instead of starting a
  // sampling run.
  estimate_->setAutoDefault(false);
  ok_ = new QPushButton(tr("OK"), this);
  ok_->setObjectName(QStringLiteral("okButton"));
  ok_->setDefault(true);
  cancel_ = new QPushButton(tr("Cancel"), this);
  cancel_->setObjectName(QStringLiteral("cancelButton"));
  cancel_->setAutoDefault(false);
  connect(estimate_, &QPushButton::clicked, this, &LipschitzDialog::OnEstimate);
  connect(ok_, &QPushButton::clicked, this, &LipschitzDialog::accept);
  connect(cancel_, &QPushButton::clicked, this, &LipschitzDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(estimate_);
  buttons->addStretch(1);
  buttons->addWidget(ok_);
  buttons->addWidget(cancel_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(intro_);
  layout->addWidget(table_, 1);
  layout->addLayout(buttons);
  FitTable();
}

void LipschitzDialog::SetConstant(int row, double value) {
  // Saved and restored instead of simply cleared, because OnEstimate() calls this with filling_
  // already true: a plain false at the end would drop its guard after the first row.
  const bool wasFilling = filling_;
  filling_ = true;
  table_->item(row, kConstantColumn)
      ->setText(QString::fromStdString(FieldText::FormatNumber(value)));
  filling_ = wasFilling;
}

void LipschitzDialog::SetNote(int row, const QString& note) {
  const bool wasFilling = filling_;
  filling_ = true;
  table_->item(row, kNoteColumn)->setText(note);
  filling_ = wasFilling;
}

void LipschitzDialog::FitTable() {
  // Every column as wide as its longest text, every row shown up to ten, and
  // the window wide enough for all of it (never wider than the screen).
  table_->resizeColumnsToContents();
  table_->resizeRowsToContents();
  const QHeaderView* header = table_->horizontalHeader();
  int width = table_->verticalHeader()->sizeHint().width() + 2 * table_->frameWidth();
  for (int c = 0; c < table_->columnCount(); ++c) width += header->sectionSize(c);
  int height = header->sizeHint().height() + 2 * table_->frameWidth();
  // With 12 rows only ten heights are added and the scroll bar's width is reserved below; with ten
  // or fewer no bar is needed.
  for (int r = 0; r < std::min(table_->rowCount(), kShownRows); ++r) height += table_->rowHeight(r);
  if (table_->rowCount() > kShownRows) width += table_->verticalScrollBar()->sizeHint().width();
  const QScreen* shown = screen();
  // At most nine tenths of the usable screen: 1920 pixels allow 1728. The multiplication comes
  // first because 9 / 10 alone is 0 in integers.
  if (shown != nullptr) width = std::min(width, shown->availableGeometry().width() * 9 / 10);
  table_->setMinimumSize(width, height);
  intro_->setMinimumWidth(std::min(width, intro_->fontMetrics().averageCharWidth() * 60));
}

void LipschitzDialog::OnCellChanged(int row, int column) {
  if (filling_ || column != kConstantColumn) return;
  // A constant the user typed is the user's, no longer an estimate.
  estimated_[static_cast<std::size_t>(row)] = false;
  SetNote(row, QString());
}

void LipschitzDialog::OnEstimate() {
  QProgressDialog progress(tr("Sampling the functions over the box..."), tr("Cancel"), 0, 1, this);
  progress.setWindowTitle(windowTitle());
  progress.setWindowModality(Qt::WindowModal);
  progress.setMinimumDuration(500);  // only a slow function shows it
  const LipschitzEstimate estimate =
      LipschitzEstimate::Run(problem_, [&progress](int done, int total) {
        // The total is known only inside the callback, so the placeholder maximum of 1 is replaced
        // here. setValue() on a modal progress dialog processes events, which is how a click on
        // Cancel gets in; wasCanceled() is therefore asked after it. Returning false tells the
        // sampling to stop.
        progress.setMaximum(total);
        progress.setValue(done);
        return !progress.wasCanceled();
      });
  progress.reset();
  if (estimate.stopped) return;  // cancelled: the rows stay as they were
  if (!estimate.boxValid) {
    prompter_.Inform(this, windowTitle(),
                     tr("An upper bound of the box is below its lower bound: nothing was "
                        "estimated."),
                     QMessageBox::Warning);
    return;
  }
  filling_ = true;
  for (int i = 0; i < static_cast<int>(entries_.size()); ++i) {
    const LipschitzEstimate::Result& result = estimate.results[static_cast<std::size_t>(i)];
    const auto index = static_cast<std::size_t>(i);
    if (estimate.Estimated(i)) {
      SetConstant(i, result.constant);
      estimated_[index] = true;
      SetNote(i, tr("estimate: twice the largest slope found, %1")
                     .arg(QString::fromStdString(FieldText::FormatNumber(result.slope))));
      continue;
    }
    // Nothing proposed: the constant stays, and the note says why.
    const LipschitzEntry& entry = entries_[index];
    QString why;
    // The reasons go from the most basic on: nothing to evaluate, no successful evaluation, then
    // evaluations that gave no slope. A negative slot counts only for an entry that is not a
    // convolution, as in Definition().
    if (!entry.convolution && entry.slot < 0)
      why = tr("not estimated: no function");
    else if (result.measured == 0)
      why = tr("not estimated: the function does not evaluate in the box");
    else
      why = tr("not estimated: no slope found (constant over the box)");
    // The constant kept from before is still an estimate, so its mark stays in the note and
    // estimated_ is left true; a typed constant gets the bare reason.
    if (estimated_[index]) why = tr("estimate (earlier); ") + why;
    SetNote(i, why);
  }
  filling_ = false;
  FitTable();
}

void LipschitzDialog::accept() {
  // Collected apart from constants_, so a refusal in row 3 leaves constants_ as it was although
  // rows 0 to 2 had passed. The loop stops at the first refusal, so the user sees one message at a
  // time.
  std::vector<double> values;
  for (int i = 0; i < table_->rowCount(); ++i) {
    double value = 0.0;
    const std::string text = table_->item(i, kConstantColumn)->text().toStdString();
    QString refusal;
    if (!FieldText::ParseNumber(text, &value))
      refusal = QString::fromStdString(FieldText::NumberPrompt());
    else if (value < 0.0)
      refusal = tr("A Lipschitz constant is not negative.");
    if (!refusal.isEmpty()) {
      prompter_.Inform(this, AppTitle(), refusal, QMessageBox::Warning);
      // The refused cell becomes the current one (which opens it for editing).
      table_->setFocus();
      table_->setCurrentCell(i, kConstantColumn);
      return;
    }
    values.push_back(value);
  }
  constants_ = values;
  QDialog::accept();
}

}  // namespace karven::gui
