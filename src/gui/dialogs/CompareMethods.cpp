/*
 * Lets the user tick optimisation methods, runs them one after another on the workbench's problem
 * and shows the results in a sortable table with a convergence chart. RunComparison is the centre:
 * it resolves the ticked names, runs the comparison inside the session it was given, and on each
 * callback stores the row, takes that run's series from the observer and refreshes table and
 * chart. The index of a row in rows_ ties everything together: series_ uses the same index, and
 * the method cell carries it so that sorting the table does not lose the link. While running_ is
 * set, the inputs are disabled and the dialog refuses to close. UseSelectedResult afterwards
 * copies one end point into the problem.
 */
#include "dialogs/CompareMethods.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QSplitter>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>

#include "dialogs/ConvergenceChart.h"
#include "run/MethodCatalogue.h"
#include "workbench/Workbench.h"

namespace karven::gui {

namespace {

// The length is passed explicitly because a string_view need not end in a null character.
QString Text(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

constexpr int kNameRole = Qt::UserRole;      // a method item's catalogue name
constexpr int kSortRole = Qt::UserRole + 1;  // a number cell's value
constexpr int kRowRole = Qt::UserRole + 2;   // the comparison's row of a table row

// A table cell that sorts by its number when it has one, by its text
// otherwise. A cell without a value (NaN) comes after every number in
// ascending order.
class Cell : public QTableWidgetItem {
 public:
  explicit Cell(const QString& text) : QTableWidgetItem(text) {
    // Leaving out Qt::ItemIsEditable keeps the cell read-only by itself, whatever the table's edit
    // triggers are.
    setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
  }
  // The key is kept apart from the text, so a cell can show rounded or decorated text and still
  // sort by its full value. As text, "10" would come before "9".
  Cell(const QString& text, double key) : Cell(text) { setData(kSortRole, key); }

  bool operator<(const QTableWidgetItem& other) const override {
    const QVariant mine = data(kSortRole);
    const QVariant theirs = other.data(kSortRole);
    // Both cells need a number for a numeric comparison. One cell without a key, as in the method
    // and status columns, makes the pair compare as text.
    if (!mine.isValid() || !theirs.isValid()) return text() < other.text();
    const double a = mine.toDouble();
    const double b = theirs.toDouble();
    // Keeps the ordering consistent for sorting: 3 against NaN gives true, NaN against 3 gives
    // false, and two NaNs give false both ways, so they count as equal.
    if (std::isnan(a) || std::isnan(b)) return !std::isnan(a) && std::isnan(b);
    return a < b;
  }
};

QString Number(double value) {
  // Without this test QString::number would print "nan". Other values get eight significant
  // digits, so 0.123456789 is shown as 0.12345679.
  if (std::isnan(value)) return CompareMethods::tr("no value");
  return QString::number(value, 'g', 8);
}

// The groups of the method list: the workbench's own methods, then NLopt's by
// kind, then pagmo2's.
enum Group {
  kWorkbench,
  kNloptLocal,
  kNloptGradient,
  kNloptGlobal,
  kPagmoPopulation,
  kPagmoSeveral,
  // Sizes the array of group items in BuildMethodList and ends its loop, so a new group has to be
  // added before it. The order of the values is the order of the groups in the list, and therefore
  // also the order in which the methods run.
  kGroupCount
};

// Decides by library first and by kind second: a pagmo2 entry goes to one of two groups, anything
// that is neither pagmo2 nor NLopt goes to the workbench group, and only NLopt entries reach the
// switch.
Group GroupOf(const MethodEntry& entry) {
  if (entry.method == RunMethod::kPagmo)
    return entry.facts.kind == MethodKind::kSeveralObjectives ? kPagmoSeveral : kPagmoPopulation;
  if (entry.method != RunMethod::kNlopt) return kWorkbench;
  switch (entry.facts.kind) {
    case MethodKind::kLocal:
      return kNloptLocal;
    case MethodKind::kGradient:
      return kNloptGradient;
    // An NLopt method of one of these kinds leaves the switch and lands in the global group, so a
    // population method of NLopt is listed there and not under pagmo2.
    case MethodKind::kGlobal:
    case MethodKind::kPopulation:
    case MethodKind::kSeveralObjectives:
      break;
  }
  return kNloptGlobal;
}

QString GroupTitle(Group group) {
  switch (group) {
    case kWorkbench:
      return CompareMethods::tr("Workbench methods");
    case kNloptLocal:
      return CompareMethods::tr("NLopt: local");
    case kNloptGradient:
      return CompareMethods::tr("NLopt: with gradients");
    case kPagmoPopulation:
      return CompareMethods::tr("pagmo2: population");
    case kPagmoSeveral:
      return CompareMethods::tr("pagmo2: several objectives");
    // Serves kNloptGlobal, which has no case of its own. A new group without a case would get this
    // title too.
    default:
      return CompareMethods::tr("NLopt: global");
  }
}

}  // namespace

// Watches the runs of a comparison: a convergence series per run, the latest
// one taken by the row whose run it was.
class CompareMethods::SeriesCollector : public RunObserver {
 public:
  explicit SeriesCollector(double tolerance) : tolerance_(tolerance) {}
  void RunStarted(int variableCount) override {
    // Each run gets a fresh series, so one that was already taken is not touched by the next run.
    // The tolerance is set before the series sees its first evaluation.
    latest_ = std::make_shared<ConvergenceSeries>();
    latest_->SetFeasibilityTolerance(tolerance_);
    latest_->RunStarted(variableCount);
  }
  void Evaluated(const EvaluationRecord& record) override {
    // Nothing is recorded before the first RunStarted or after Take, when there is no series to
    // add to.
    if (latest_) latest_->Evaluated(record);
  }
  // Moves the series out and leaves latest_ null. A second call before the next run starts returns
  // null, which ShowCurves skips.
  std::shared_ptr<ConvergenceSeries> Take() { return std::move(latest_); }

 private:
  double tolerance_;
  std::shared_ptr<ConvergenceSeries> latest_;
};

CompareMethods::CompareMethods(Workbench& workbench, RunSession session, QWidget* parent)
    : QDialog(parent), workbench_(workbench), session_(std::move(session)) {
  setObjectName(QStringLiteral("CompareMethods"));
  setWindowTitle(tr("Compare methods"));
  setModal(true);

  methods_ = new QTreeWidget(this);
  methods_->setObjectName(QStringLiteral("methodList"));
  methods_->setColumnCount(2);
  methods_->setHeaderLabels({tr("Method"), tr("Constraints")});
  methods_->setRootIsDecorated(true);
  methods_->setUniformRowHeights(true);
  // Filled before itemChanged is connected below. Setting the check states emits that signal, and
  // UpdateButtons uses widgets that do not exist yet at this point.
  BuildMethodList();
  methods_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  methods_->header()->setStretchLastSection(false);
  // Wide enough for the names and the constraints they take.
  int listWidth = 2 * methods_->frameWidth() + methods_->verticalScrollBar()->sizeHint().width();
  // Adds the fitted column widths to the frame and scroll bar: with a frame of 1, a scroll bar of
  // 14 and columns of 200 and 100 the minimum width is 2 + 14 + 300 = 316.
  for (int column = 0; column < methods_->columnCount(); ++column) {
    methods_->resizeColumnToContents(column);
    listWidth += methods_->columnWidth(column);
  }
  methods_->setMinimumWidth(listWidth);

  seeds_ = new QSpinBox(this);
  seeds_->setObjectName(QStringLiteral("seeds"));
  seeds_->setRange(1, 100);
  seeds_->setValue(1);
  seeds_->setToolTip(
      tr("A method that draws random numbers runs once per seed; the table shows the "
         "median and the spread of its values"));
  auto* seedsLabel = new QLabel(tr("Runs of a randomised method"), this);
  seedsLabel->setBuddy(seeds_);
  run_ = new QPushButton(tr("&Run"), this);
  run_->setObjectName(QStringLiteral("runButton"));
  auto* seedsRow = new QHBoxLayout;
  seedsRow->addWidget(seedsLabel);
  seedsRow->addWidget(seeds_);
  seedsRow->addStretch(1);
  seedsRow->addWidget(run_);
  auto* left = new QWidget(this);
  auto* leftLayout = new QVBoxLayout(left);
  leftLayout->setContentsMargins(0, 0, 0, 0);
  leftLayout->addWidget(methods_, 1);
  leftLayout->addLayout(seedsRow);

  table_ = new QTableWidget(0, kColumnCount, this);
  table_->setObjectName(QStringLiteral("resultTable"));
  table_->setHorizontalHeaderLabels({tr("Method"), tr("Status"), tr("Value"), tr("Violation V"),
                                     tr("Evaluations"), tr("Seconds"), tr("Rank"), tr("Feasible")});
  // moveSection takes visual positions. At this point they still equal the logical columns, so
  // kRank names the right section.
  table_->horizontalHeader()->moveSection(kRank, 0);
  // Moving the rank to the front shifted the columns before it by one but left the last one at its
  // place, so kFeasible (7) is still its visual position. V now stands at kViolation + 1 = 4, and
  // the target 3 + 2 = 5 is the place right after it.
  table_->horizontalHeader()->moveSection(kFeasible, kViolation + 2);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->verticalHeader()->setVisible(false);
  // The numbers take the width they need, the status text the rest (its
  // tooltip holds it whole).
  table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  // Has to follow the call for all sections, which would otherwise overwrite the stretch mode of
  // this one.
  table_->horizontalHeader()->setSectionResizeMode(kStatus, QHeaderView::Stretch);
  table_->setSortingEnabled(true);
  table_->setWordWrap(false);

  chart_ = new ConvergenceChart(this);
  logarithmic_ = new QCheckBox(tr("&Logarithmic values"), this);
  logarithmic_->setObjectName(QStringLiteral("logarithmic"));
  logarithmic_->setChecked(true);
  // Told directly, because the box was ticked before its toggled signal is connected to the chart.
  chart_->SetLogarithmicWanted(true);
  auto* right = new QWidget(this);
  auto* rightLayout = new QVBoxLayout(right);
  rightLayout->setContentsMargins(0, 0, 0, 0);
  auto* results = new QSplitter(Qt::Vertical, right);
  results->addWidget(table_);
  results->addWidget(chart_);
  results->setStretchFactor(0, 1);
  results->setStretchFactor(1, 1);
  rightLayout->addWidget(results, 1);
  rightLayout->addWidget(logarithmic_);

  auto* split = new QSplitter(Qt::Horizontal, this);
  split->addWidget(left);
  split->addWidget(right);
  split->setStretchFactor(0, 0);
  split->setStretchFactor(1, 1);

  state_ = new QLabel(tr("Tick the methods to compare and press Run."), this);
  state_->setObjectName(QStringLiteral("stateLabel"));
  // Method titles are inserted into this text. Plain text keeps characters such as "<" from being
  // read as markup.
  state_->setTextFormat(Qt::PlainText);
  use_ = new QPushButton(tr("&Use this result"), this);
  use_->setObjectName(QStringLiteral("useButton"));
  close_ = new QPushButton(tr("Close"), this);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(state_, 1);
  buttons->addWidget(use_);
  buttons->addWidget(close_);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(split, 1);
  layout->addLayout(buttons);

  connect(run_, &QPushButton::clicked, this, &CompareMethods::RunComparison);
  connect(use_, &QPushButton::clicked, this, &CompareMethods::UseSelectedResult);
  connect(close_, &QPushButton::clicked, this, &CompareMethods::reject);
  connect(methods_, &QTreeWidget::itemChanged, this, &CompareMethods::UpdateButtons);
  connect(table_, &QTableWidget::itemSelectionChanged, this, &CompareMethods::UpdateButtons);
  connect(logarithmic_, &QCheckBox::toggled, chart_, &ConvergenceChart::SetLogarithmicWanted);
  // Sets the first state by hand: nothing is ticked or selected yet, so "Run" and "Use this
  // result" start disabled.
  UpdateButtons();
  // Room for the table beside the list, within the screen.
  QSize size(1180, 640);
  // Each dimension is limited separately: on a screen with 1280 x 720 available, nine tenths are
  // 1152 x 648, and the dialog becomes 1152 x 640.
  if (const QScreen* shown = screen())
    size = size.boundedTo(shown->availableGeometry().size() * 0.9);
  resize(size);
}

CompareMethods::~CompareMethods() = default;

void CompareMethods::BuildMethodList() {
  QTreeWidgetItem* groups[kGroupCount];
  for (int g = 0; g < kGroupCount; ++g) {
    // A group's box ticks or clears all its methods.
    groups[g] = new QTreeWidgetItem(methods_, {GroupTitle(Group(g))});
    // With ItemIsAutoTristate Qt derives the group's box from its children, showing it partly
    // ticked when only some of them are, and passes a click on it down to all of them.
    groups[g]->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
    groups[g]->setCheckState(0, Qt::Unchecked);
    groups[g]->setExpanded(true);
  }
  for (const MethodEntry& entry : MethodCatalogue()) {
    auto* item = new QTreeWidgetItem(groups[GroupOf(entry)],
                                     {Text(entry.title), Text(ConstraintsText(entry))});
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    item->setCheckState(0, Qt::Unchecked);
    // Chosen and SetChosen identify a method by this name. The visible title is only for reading.
    item->setData(0, kNameRole, QString::fromStdString(entry.name));
    item->setToolTip(0, Text(entry.facts.description));
  }
}

// Searches the children of every group and stops at the first match. Changing the item also
// updates its group's box and, through itemChanged, the buttons.
bool CompareMethods::SetChosen(std::string_view name, bool chosen) {
  const QString wanted = Text(name);
  for (int g = 0; g < methods_->topLevelItemCount(); ++g) {
    QTreeWidgetItem* group = methods_->topLevelItem(g);
    for (int i = 0; i < group->childCount(); ++i) {
      QTreeWidgetItem* item = group->child(i);
      if (item->data(0, kNameRole).toString() != wanted) continue;
      item->setCheckState(0, chosen ? Qt::Checked : Qt::Unchecked);
      return true;
    }
  }
  return false;
}

// Collects methods only, never the group items. The order is that of the tree, group by group,
// which can differ from the catalogue's, and RunComparison runs the methods in this order.
std::vector<std::string> CompareMethods::Chosen() const {
  std::vector<std::string> names;
  for (int g = 0; g < methods_->topLevelItemCount(); ++g) {
    QTreeWidgetItem* group = methods_->topLevelItem(g);
    for (int i = 0; i < group->childCount(); ++i) {
      QTreeWidgetItem* item = group->child(i);
      if (item->checkState(0) == Qt::Checked)
        names.push_back(item->data(0, kNameRole).toString().toStdString());
    }
  }
  return names;
}

// Reads the index from the method cell, which moves with its row when the table is sorted. A
// position outside the table, or a row whose method cell is not set yet, has no item and gives -1.
int CompareMethods::RowOfTableRow(int tableRow) const {
  const QTableWidgetItem* item = table_->item(tableRow, kMethod);
  return item != nullptr ? item->data(kRowRole).toInt() : -1;
}

void CompareMethods::UpdateButtons() {
  run_->setEnabled(!running_ && !Chosen().empty());
  methods_->setEnabled(!running_);
  seeds_->setEnabled(!running_);
  close_->setEnabled(!running_);
  const QList<QTableWidgetItem*> selected = table_->selectedItems();
  const int row = selected.isEmpty() ? -1 : RowOfTableRow(selected.first()->row());
  // The test of running_ has to come first. RunComparison empties rows_ before it empties the
  // table, and a selection change in between would otherwise index a row that is gone.
  use_->setEnabled(!running_ && row >= 0 && !rows_[row].runs.empty());
}

void CompareMethods::RunComparison() {
  // Guards against a second start from within a running comparison, which would clear the rows the
  // first one is still filling.
  if (running_) return;
  std::vector<const MethodEntry*> chosen;
  for (const std::string& name : Chosen())
    if (const MethodEntry* entry = FindMethod(name)) chosen.push_back(entry);
  if (chosen.empty()) return;

  const bool wasSorting = table_->isSortingEnabled();
  // Set before anything is cleared, so that signals from the table during the reset find the
  // dialog busy.
  running_ = true;
  UpdateButtons();
  rows_.clear();
  series_.clear();
  // With sorting on, setItem could move a row while ShowRow is still filling it, and the remaining
  // cells would go to another method's row.
  table_->setSortingEnabled(false);
  table_->setRowCount(0);
  // Both containers are empty now, so this clears the curves of the previous comparison from the
  // chart.
  ShowCurves();
  // The problem's accuracy serves as the feasibility tolerance of the curves. The collector is
  // created before the session and released after it, so it outlives its registration with the
  // monitor.
  collector_ = std::make_unique<SeriesCollector>(workbench_.problem.accuracy);

  bool stopped = false;
  const auto total = static_cast<int>(chosen.size());
  const bool ran = session_(this, [&](ProgressDisplay* progress) {
    MethodComparison comparison(workbench_, progress);
    MethodComparison::Options options;
    options.seeds = seeds_->value();
    // Registered inside the body, so a session that refuses to start leaves no observer behind.
    workbench_.monitor.AddObserver(collector_.get());
    const MethodEntry* current = nullptr;
    state_->setText(tr("Running %1 of %2: %3").arg(1).arg(total).arg(Text(chosen[0]->title)));
    std::vector<ComparisonRow> rows = comparison.Run(
        chosen, options,
        [&](const ComparisonRow& row) {
          // The callback can come several times for one method, each time with the row as it
          // stands. A change of method opens a new row and a new list of series; the same method
          // again replaces the last row.
          if (row.method != current) {
            current = row.method;
            rows_.push_back(row);
            series_.emplace_back();
          } else {
            rows_.back() = row;
          }
          // Takes a series only when the row has gained a run: with 2 runs and 1 stored series the
          // second is added. A refused row has no runs and keeps an empty list.
          if (row.runs.size() > series_.back().size()) series_.back().push_back(collector_->Take());
          ShowRow(static_cast<int>(rows_.size()) - 1);
          const bool moreSeeds =
              row.randomised && static_cast<int>(row.runs.size()) < options.seeds;
          // Names the method that runs next. With 4 methods and 3 seeds, a randomised second
          // method gives 2 after its first run and 3 after its last. After the fourth method the
          // number is 5, above the total, and the text stays.
          const int next = static_cast<int>(rows_.size()) + (moreSeeds ? 0 : 1);
          if (next <= total)
            state_->setText(
                tr("Running %1 of %2: %3").arg(next).arg(total).arg(Text(chosen[next - 1]->title)));
          return true;
        },
        &stopped);
    // Has to happen before the collector is released below, because the monitor was given a plain
    // pointer to it.
    workbench_.monitor.RemoveObserver(collector_.get());
    // The rows as the comparison gives them: a run that was stopped ends it
    // before its row is handed over, and so does a refused one.
    if (rows.size() > rows_.size()) series_.resize(rows.size());
    // For an empty result this wraps to a huge number, so it is used only behind the test for
    // emptiness in the next condition.
    const auto last = rows.size() - 1;
    // A run that ended the comparison without a callback left its series in the collector. It is
    // added here so that run numbers and series still match.
    if (!rows.empty() && rows[last].runs.size() > series_[last].size())
      series_[last].push_back(collector_->Take());
    rows_ = std::move(rows);
    // ShowRow finds the table rows that exist by their index and refreshes them, so only rows that
    // had no callback are added.
    for (std::size_t i = 0; i < rows_.size(); ++i) ShowRow(static_cast<int>(i));
  });
  collector_.reset();
  running_ = false;
  table_->setSortingEnabled(wasSorting);
  // Rows without a rank carry NaN as their key and therefore end up below the ranked ones.
  table_->sortByColumn(kRank, Qt::AscendingOrder);
  if (!ran) {
    state_->setText(tr("The comparison did not start."));
  } else if (stopped) {
    state_->setText(tr("Stopped after %1 of %2 methods.").arg(rows_.size()).arg(total));
  } else {
    state_->setText(rows_.size() == 1 ? tr("1 method compared.")
                                      : tr("%1 methods compared.").arg(rows_.size()));
  }
  UpdateButtons();
}

void CompareMethods::ShowRow(int index) {
  const ComparisonRow& row = rows_[index];
  // Looks for the table row that already carries this index, as when a method gains another run,
  // and inserts a new one only if there is none. The table must not be sorting itself meanwhile,
  // because tableRow is used until the end.
  int tableRow = -1;
  for (int r = 0; r < table_->rowCount(); ++r)
    if (RowOfTableRow(r) == index) tableRow = r;
  if (tableRow < 0) {
    tableRow = table_->rowCount();
    table_->insertRow(tableRow);
  }
  auto* method = new Cell(Text(row.method->title));
  method->setData(kRowRole, index);
  method->setToolTip(Text(row.method->facts.description));
  // setItem gives the cell to the table, which deletes the one it replaces. No pointer to an old
  // cell may be kept across a refresh.
  table_->setItem(tableRow, kMethod, method);
  if (row.runs.empty()) {
    // Refused before anything was evaluated: the reason, and no numbers.
    auto* status = new Cell(QString::fromStdString(row.refusal));
    status->setToolTip(status->text());
    table_->setItem(tableRow, kStatus, status);
    // NaN as the key puts the empty cells behind every number in ascending order. Without a key
    // they would be compared as text.
    constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
    for (int column : {kValue, kViolation, kEvaluations, kSeconds})
      table_->setItem(tableRow, column, new Cell(QString(), kNone));
  } else {
    const ComparisonRow::Summary summary = row.Summarise();
    auto* status = new Cell(QString::fromStdString(summary.statusText));
    // The detail in the tooltip comes from the run that summary.medianRun names, the same run
    // whose curve and end point the dialog uses.
    const RunReport& report = row.runs[summary.medianRun].report;
    status->setToolTip(report.detail.empty() ? status->text()
                                             : status->text() + QStringLiteral("\n") +
                                                   QString::fromStdString(report.detail));
    table_->setItem(tableRow, kStatus, status);
    QString value = Number(summary.value);
    // With several runs the spread follows the value, for example "1.5 (1.2 ... 2, 3 runs)". The
    // sort key stays the plain 1.5.
    if (row.runs.size() > 1)
      value += tr(" (%1 ... %2, %3 runs)")
                   .arg(Number(summary.valueMin), Number(summary.valueMax))
                   .arg(row.runs.size());
    table_->setItem(tableRow, kValue, new Cell(value, summary.value));
    table_->setItem(tableRow, kViolation, new Cell(Number(summary.violation), summary.violation));
    table_->setItem(
        tableRow, kEvaluations,
        new Cell(QString::number(summary.evaluations), static_cast<double>(summary.evaluations)));
    table_->setItem(tableRow, kSeconds,
                    new Cell(QString::number(summary.seconds, 'f', 3), summary.seconds));
  }
  // Both branches have set these four cells, so item() is not null here.
  for (int column : {kValue, kViolation, kEvaluations, kSeconds})
    table_->item(tableRow, column)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // A new result can shift the ranks of the others, so the rank and verdict cells of all rows are
  // rebuilt, not just those of this one.
  ShowRanks();
  ShowCurves();
}

void CompareMethods::ShowRanks() {
  // The ranks are indexed like rows_, not by table position, so each table row is translated
  // through its stored index first.
  const std::vector<int> ranks = RowRanks(rows_);
  for (int tableRow = 0; tableRow < table_->rowCount(); ++tableRow) {
    const int index = RowOfTableRow(tableRow);
    if (index < 0 || index >= static_cast<int>(rows_.size())) continue;
    const ComparisonRow& row = rows_[index];
    constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
    // Only a rank above 0 is shown. Anything else becomes an empty cell that sorts last.
    auto* rank = ranks[index] > 0 ? new Cell(QString::number(ranks[index]), ranks[index])
                                  : new Cell(QString(), kNone);
    rank->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    table_->setItem(tableRow, kRank, rank);
    QString verdict;
    // The key makes the column sort by verdict and not by its words: 0 for feasible, 1 for
    // infeasible, NaN for a method that never ran.
    double key = kNone;
    if (!row.runs.empty()) {
      const ComparisonRow::Summary summary = row.Summarise();
      verdict = summary.feasible ? tr("yes") : tr("no");
      if (row.runs.size() > 1)
        verdict += tr(" (%1 of %2 runs)").arg(summary.feasibleRuns).arg(row.runs.size());
      key = summary.feasible ? 0.0 : 1.0;
    }
    // Appended to whatever verdict there is, as in "yes (2 of 3 runs), box only". A refused method
    // has no verdict and shows "box only" alone.
    if (row.boxOnly)
      verdict += (verdict.isEmpty() ? QString() : QStringLiteral(", ")) + tr("box only");
    auto* feasible = new Cell(verdict, key);
    // The box-only explanation takes precedence, so an infeasible end point of such a method does
    // not get the tooltip about the accuracy.
    if (row.boxOnly)
      feasible->setToolTip(
          tr("The method takes the box only: it ran without seeing the "
             "constraints."));
    else if (!row.runs.empty() && key > 0.0)
      feasible->setToolTip(tr("The end point violates the constraints by more than the "
                              "accuracy %1.")
                               .arg(workbench_.problem.accuracy));
    table_->setItem(tableRow, kFeasible, feasible);
  }
}

// The curve of each row that ran: that of its run whose value the table shows.
void CompareMethods::ShowCurves() {
  QList<ConvergenceChart::Curve> curves;
  // rows_ and series_ share their index. The loop stops at the shorter of the two, so a row
  // without an entry in series_ is left out.
  for (std::size_t i = 0; i < rows_.size() && i < series_.size(); ++i) {
    const ComparisonRow& row = rows_[i];
    if (row.runs.empty()) continue;
    const auto run = static_cast<std::size_t>(row.Summarise().medianRun);
    // A run can lack its series, either because none was stored or because the collector had none
    // to give. Its row stays in the table without a curve.
    if (run >= series_[i].size() || !series_[i][run]) continue;
    const ConvergenceSeries& series = *series_[i][run];
    curves.append({Text(row.method->title), series.Best(), series.LastNumber()});
  }
  chart_->SetCurves(curves);
  // Asked after SetCurves, because the answer depends on the curves now shown. The tick itself is
  // left as it is.
  logarithmic_->setEnabled(chart_->LogarithmicPossible());
}

bool CompareMethods::UseSelectedResult() {
  if (running_) return false;
  const QList<QTableWidgetItem*> selected = table_->selectedItems();
  if (selected.isEmpty()) return false;
  const int index = RowOfTableRow(selected.first()->row());
  // A refused method has a row but no end point, so there is nothing to take over.
  if (index < 0 || rows_[index].runs.empty()) return false;
  const ComparisonRow& row = rows_[index];
  const RunReport& report = row.runs[row.Summarise().medianRun].report;
  Problem& problem = workbench_.problem;
  // std::copy writes into the existing elements and does not grow the target, so the problem's
  // vectors must already be at least as long as those of the report. The same holds for the two
  // copies below.
  std::copy(report.point.begin(), report.point.end(), problem.currentPoint.begin());
  problem.currentValue = report.value;
  std::copy(report.resultVector.begin(), report.resultVector.end(), problem.resultVector.begin());
  std::copy(report.multipliers.begin(), report.multipliers.end(),
            problem.constraintMultipliers.begin());
  state_->setText(tr("The end point of %1 is the current point.").arg(Text(row.method->title)));
  return true;
}

// The Close button, Esc and the window's close box all arrive here, so this one test covers every
// way of dismissing the dialog.
void CompareMethods::reject() {
  // The runs use the dialog until they end; the progress window stops them.
  if (running_) return;
  QDialog::reject();
}

}  // namespace karven::gui
