// Solve > "Compare methods...": the methods ticked run one after another with
// the progress window, from the same start; one table row per method, sorted
// by each column; the curves overlaid; the problem, the settings and the
// Pareto set as they were; "Use this result" takes a row's end point over.
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>
#include <cmath>

#include "GuiTestSupport.h"
#include "app/CKARVENDoc.h"
#include "app/CMainFrame.h"
#include "app/CommandIds.h"
#include "app/SimpleIll.h"
#include "dialogs/CompareMethods.h"
#include "dialogs/ConvergenceChart.h"
#include "workbench/Workbench.h"

using namespace karven;
using namespace karven::gui;
using namespace karven::gui::test;

namespace {

using Column = CompareMethods::Column;

// A bowl in two variables with its minimum 0 at (1, -2), started from (5, 5).
void SetUpBowl(AppFixture& f) {
  // The objective at (5, 5) is sqr(4) + sqr(7) = 16 + 49 = 65, the value the convergence curves
  // are checked against. The problem stays unconstrained, so a result's violation has to be
  // exactly 0.
  Problem& problem = f.app->GetWorkbench().problem;
  problem.variableCount = 2;
  // A failing QVERIFY returns from this helper only: the failure is recorded, but the calling test
  // slot goes on with a problem that is half set up.
  QVERIFY(problem.objectives[0].AssignText("(x0,x1)=sqr(x0-1)+sqr(x1+2)"));
  problem.currentPoint.fill(5.0);
}

// The texts come in the order the table shows at this moment, so a list taken before a sort does
// not match rows read after it. Each cell of the column must hold an item, since item() returns
// null for an empty cell and is dereferenced here.
QStringList ColumnTexts(const QTableWidget* table, int column) {
  QStringList texts;
  for (int r = 0; r < table->rowCount(); ++r) texts << table->item(r, column)->text();
  return texts;
}

// The match is on the exact title in the method column, and the first hit counts. The index holds
// until the next sort only, so callers look the row up again after clicking a heading. The result
// is -1 when no row has the title.
int TableRowOf(const QTableWidget* table, const QString& method) {
  for (int r = 0; r < table->rowCount(); ++r)
    if (table->item(r, Column::kMethod)->text() == method) return r;
  return -1;
}

// Clicks the heading of column, as a user sorts the table.
void ClickHeading(QTableWidget* table, int column) {
  QHeaderView* header = table->horizontalHeader();
  // The middle of the section is aimed at because a press near an edge would grab the resize
  // handle instead of sorting. sectionViewportPosition allows for horizontal scrolling, so the
  // point fits the viewport that gets the click.
  const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                  header->height() / 2);
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

// Runs the comparison of the methods named in the dialog that the command
// opens, then hands the dialog to check.
void Compare(AppFixture& f, const QStringList& methods,
             const std::function<void(CompareMethods&)>& check) {
  // The lambda runs while the dialog is open, and a QVERIFY failing inside it leaves the lambda
  // only, not the test slot. The flag returned is checked afterwards, so that a dialog that never
  // opened, and whose checks never ran, does not pass as a success.
  const bool opened =
      WithDialog<CompareMethods>(f.app->Frame(), kCompareMethods, [&](CompareMethods& dialog) {
        // SetChosen takes the method's identifier, not its title, and reports false for an unknown
        // one, so a misspelt name fails here instead of shortening the comparison.
        for (const QString& name : methods) QVERIFY(dialog.SetChosen(name.toStdString(), true));
        QVERIFY(dialog.RunButton()->isEnabled());
        // The click returns when the comparison has ended, because the methods run inside the
        // button's handler. That is why check can read the finished table on the next line without
        // waiting, and why tests that step in during a run need a timer started beforehand.
        QTest::mouseClick(dialog.RunButton(), Qt::LeftButton);
        check(dialog);
      });
  QVERIFY(opened);
}

// These are the identifiers SetChosen and Chosen work with. kTitles holds the texts the table and
// the chart show for the same methods, entry by entry: "nlopt:LN_BOBYQA" appears as "LN_BOBYQA". A
// method added to one list needs its title in the other.
const QStringList kMethods = {"powell",           "direct",         "penalty",
                              "nlopt:LN_BOBYQA",  "nlopt:LN_SBPLX", "nlopt:LD_SLSQP",
                              "nlopt:GN_DIRECT_L"};
const QStringList kTitles = {"Powell method", "Direct search", "Penalty functions", "LN_BOBYQA",
                             "LN_SBPLX",      "LD_SLSQP",      "GN_DIRECT_L"};

}  // namespace

class tst_CompareMethods : public QObject {
  Q_OBJECT

 private slots:
  void oneRowPerMethodFromTheSameStartAndNothingElseChanges();
  void headingsSortEachColumnBothWays();
  void useThisResultMakesTheRowsEndPointTheCurrentPoint();
  void refusedMethodShowsWhyAndOffersNoResult();
  void feasibleRowsRankFirstAndBoxOnlyMethodsAreMarked();
  void stopEndsTheComparisonAfterThatRun();
  void groupTicksAllItsMethods();
};

void tst_CompareMethods::oneRowPerMethodFromTheSameStartAndNothingElseChanges() {
  AppFixture f;
  SetUpBowl(f);
  Workbench& wb = f.app->GetWorkbench();
  // A copy, not a reference, so that it still holds the start after the runs and can be compared
  // with the problem once the dialog has closed.
  const auto start = wb.problem.currentPoint;
  const int setPoints = wb.paretoSet.GetPointCount();
  const MethodSettings settingsBefore = wb.settings;
  // The progress windows of the runs, and whose they are.
  QList<SimpleIll*> windows;
  QStringList owners;
  QTimer watch;
  // Each timeout looks at the progress window of the moment and notes it once, with the class of
  // its parent. A window made anew for each method would add further entries to owners, which is
  // expected to end with exactly one.
  QObject::connect(&watch, &QTimer::timeout, [&] {
    SimpleIll* window = f.app->Doc().ProgressWindow();
    if (window == nullptr || windows.contains(window)) return;
    windows << window;
    owners << QString::fromLatin1(window->parentWidget()->metaObject()->className());
  });
  // With an interval of 0 the timer fires whenever the event loop has nothing else to do, so it
  // sees the window as soon as a run lets events through. It has to be started before Compare,
  // which blocks until the dialog is closed.
  watch.start(0);
  Compare(f, kMethods, [&](CompareMethods& dialog) {
    QTableWidget* table = dialog.Table();
    QCOMPARE(table->rowCount(), kMethods.size());
    QStringList titles = ColumnTexts(table, Column::kMethod);
    // Both lists are sorted before comparing, so this test does not depend on the order of the
    // rows; it only asks that the titles are the same set without repeats.
    titles.sort();
    QStringList expected = kTitles;
    expected.sort();
    QCOMPARE(titles, expected);
    for (int r = 0; r < table->rowCount(); ++r) {
      const QString method = table->item(r, Column::kMethod)->text();
      QVERIFY2(!table->item(r, Column::kStatus)->text().isEmpty(), qPrintable(method));
      // Every method finds the bowl's minimum from (5, 5).
      const double value = table->item(r, Column::kValue)->text().toDouble();
      QVERIFY2(value < 1e-2,
               qPrintable(method + QStringLiteral(": ") + table->item(r, Column::kValue)->text()));
      // The text itself is compared, so a tiny rounding residue such as 1e-17 would fail: without
      // constraints the violation must be shown as a plain 0.
      QCOMPARE(table->item(r, Column::kViolation)->text(), QStringLiteral("0"));
      QVERIFY2(table->item(r, Column::kEvaluations)->text().toLongLong() > 1, qPrintable(method));
      QVERIFY(table->item(r, Column::kSeconds)->text().toDouble() >= 0.0);
    }
    // Rows() holds the data behind the table. The methods here are each run once, so a row carries
    // a single run and its table cells describe that run alone.
    for (const ComparisonRow& row : dialog.Rows()) QCOMPARE(row.runs.size(), std::size_t(1));
    QCOMPARE(dialog.StateLabel()->text(), QStringLiteral("7 methods compared."));
    // One curve per method, down to the minimum; a local method's from the
    // start's value 65 at its first evaluation (DIRECT starts at the box's
    // centre).
    QStringList curves = dialog.Chart()->CurveNames();
    QStringList sorted = curves;
    sorted.sort();
    QCOMPARE(sorted, expected);
    for (int i = 0; i < curves.size(); ++i) {
      const QList<QPointF> points = dialog.Chart()->CurvePoints(i);
      QVERIFY(!points.isEmpty());
      // The first point pairs evaluation number 1 with the objective at the start. A method that
      // began where the one before it ended would show a value near 0 here instead of 65, so this
      // proves the common start.
      if (curves[i] != QStringLiteral("GN_DIRECT_L")) QCOMPARE(points.first(), QPointF(1.0, 65.0));
      QVERIFY2(points.last().y() < 1e-2, qPrintable(curves[i]));
      // Each curve reaches its run's last evaluation.
      const int row = TableRowOf(dialog.Table(), curves[i]);
      QCOMPARE(points.last().x(),
               dialog.Table()->item(row, Column::kEvaluations)->text().toDouble());
    }
    // The value axis is logarithmic while wanted and possible.
    ConvergenceChart* chart = dialog.Chart();
    // The box is ticked at first, so the chart is logarithmic exactly when its values allow it. A
    // box that cannot take effect is disabled, and unticking it gives the linear axis in either
    // case.
    QCOMPARE(dialog.LogarithmicBox()->isEnabled(), chart->LogarithmicPossible());
    QCOMPARE(chart->IsLogarithmic(), chart->LogarithmicPossible());
    dialog.LogarithmicBox()->setChecked(false);
    QVERIFY(!chart->IsLogarithmic());
    QVERIFY(dialog.CloseButton()->isEnabled());
  });
  // Stopped before the results are read, so that owners can no longer change under the comparison
  // below.
  watch.stop();
  // One window for the whole comparison, owned by the dialog, which is modal.
  QCOMPARE(owners, QStringList{"karven::gui::CompareMethods"});
  // The runs worked from the start but must not leave their end points, Pareto points or choice of
  // NLopt algorithm behind in the workbench. Only "Use this result" may move the current point.
  QCOMPARE(wb.problem.currentPoint, start);
  QCOMPARE(wb.paretoSet.GetPointCount(), setPoints);
  QCOMPARE(wb.settings.nloptAlgorithm, settingsBefore.nloptAlgorithm);
  QVERIFY(f.prompter.boxes.isEmpty());  // no "Function" message per run
  QVERIFY(f.app->Frame().Action(kFileNew)->isEnabled());
  // The counter must be back at 0; a run that raised it without lowering it would keep commands
  // such as File > New disabled.
  QCOMPARE(wb.monitor.busy, 0);
}

void tst_CompareMethods::headingsSortEachColumnBothWays() {
  AppFixture f;
  SetUpBowl(f);
  Compare(f, kMethods, [&](CompareMethods& dialog) {
    QTableWidget* table = dialog.Table();
    for (int column = 0; column < Column::kColumnCount; ++column) {
      for (Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
        // The first click may leave either direction, depending on which column was sorted before
        // and how. A second click on the same heading reverses it, so at most two clicks reach the
        // order wanted, whatever the loop did last.
        ClickHeading(table, column);
        if (table->horizontalHeader()->sortIndicatorOrder() != order) ClickHeading(table, column);
        QCOMPARE(table->horizontalHeader()->sortIndicatorSection(), column);
        QCOMPARE(table->horizontalHeader()->sortIndicatorOrder(), order);
        const QStringList texts = ColumnTexts(table, column);
        for (int r = 1; r < texts.size(); ++r) {
          // This relies on the order of the Column enumeration: the columns before kValue hold
          // text, kValue and those after it numbers. A text column added behind kValue would be
          // compared as numbers here.
          const bool numeric = column >= Column::kValue;
          // Neighbours may be equal, because ties are normal: the violation column holds 0 in all
          // seven rows of the bowl.
          const bool inOrder = numeric ? (order == Qt::AscendingOrder
                                              ? texts[r - 1].toDouble() <= texts[r].toDouble()
                                              : texts[r - 1].toDouble() >= texts[r].toDouble())
                                       : (order == Qt::AscendingOrder ? texts[r - 1] <= texts[r]
                                                                      : texts[r - 1] >= texts[r]);
          QVERIFY2(inOrder, qPrintable(QStringLiteral("column %1: %2")
                                           .arg(column)
                                           .arg(texts.join(QStringLiteral(" | ")))));
        }
        // A row keeps its cells together: the method's evaluations follow it.
        for (int r = 0; r < table->rowCount(); ++r) {
          // RowOfTableRow leads from a visible row to its entry in Rows(). After a sort the two
          // indices differ, so reading Rows()[r] directly would pair a method with another one's
          // figures.
          const int index = dialog.RowOfTableRow(r);
          QCOMPARE(table->item(r, Column::kEvaluations)->text().toLongLong(),
                   dialog.Rows()[index].Summarise().evaluations);
        }
      }
    }
    // Numbers sort as numbers: 1000 evaluations after 99.
    ClickHeading(table, Column::kEvaluations);
    if (table->horizontalHeader()->sortIndicatorOrder() != Qt::AscendingOrder)
      ClickHeading(table, Column::kEvaluations);
    const QStringList counts = ColumnTexts(table, Column::kEvaluations);
    QVERIFY(counts.first().toLongLong() <= counts.last().toLongLong());
  });
}

void tst_CompareMethods::useThisResultMakesTheRowsEndPointTheCurrentPoint() {
  AppFixture f;
  SetUpBowl(f);
  Workbench& wb = f.app->GetWorkbench();
  Compare(f, {"direct", "nlopt:LN_BOBYQA"}, [&](CompareMethods& dialog) {
    QTableWidget* table = dialog.Table();
    QVERIFY(!dialog.UseButton()->isEnabled());  // nothing selected
    QCOMPARE(wb.problem.currentPoint[0], 5.0);
    const int row = TableRowOf(table, QStringLiteral("LN_BOBYQA"));
    QVERIFY(row >= 0);
    table->selectRow(row);
    QVERIFY(dialog.UseButton()->isEnabled());
    QTest::mouseClick(dialog.UseButton(), Qt::LeftButton);
    // A copy is needed: the second comparison below replaces the rows, and the report of this run
    // is still used after it.
    const RunReport report = dialog.Rows()[dialog.RowOfTableRow(row)].runs[0].report;
    // The comparison is exact because the point has to come from the stored report. Taken from the
    // rounded texts of the table it would differ in the last digits.
    QCOMPARE(wb.problem.currentPoint[0], report.point[0]);
    QCOMPARE(wb.problem.currentPoint[1], report.point[1]);
    QCOMPARE(wb.problem.currentValue, report.value);
    QVERIFY(std::fabs(wb.problem.currentPoint[0] - 1.0) < 1e-3);
    QVERIFY(std::fabs(wb.problem.currentPoint[1] + 2.0) < 1e-3);
    QCOMPARE(dialog.StateLabel()->text(),
             QStringLiteral("The end point of LN_BOBYQA is the current point."));
    // The next comparison starts there.
    dialog.SetChosen("nlopt:LN_BOBYQA", false);
    QTest::mouseClick(dialog.RunButton(), Qt::LeftButton);
    QCOMPARE(table->rowCount(), 1);
    // The search now begins at the minimum itself, so few evaluations are enough; the bound of 40
    // tells this start from the distant (5, 5).
    QVERIFY(dialog.Rows()[0].runs[0].report.evaluations < 40);
    // The second comparison has an end point too, but nobody asked for it, so the point taken over
    // before must still be there.
    QCOMPARE(wb.problem.currentPoint[0], report.point[0]);
  });
  // Closing the dialog keeps the point taken over.
  QVERIFY(std::fabs(wb.problem.currentPoint[0] - 1.0) < 1e-3);
}

void tst_CompareMethods::refusedMethodShowsWhyAndOffersNoResult() {
  AppFixture f;
  QVERIFY(f.app->Doc().OpenDocumentFile(QStringLiteral(KARVEN_EXAMPLES_DIR "/constrained.karven")));
  Workbench& wb = f.app->GetWorkbench();
  // The start is set by hand after opening the file, so the test does not depend on the point the
  // document brings along.
  wb.problem.currentPoint.fill(0.5);
  Compare(f, {"nlopt:LN_SBPLX", "nlopt:LN_COBYLA", "powell"}, [&](CompareMethods& dialog) {
    QTableWidget* table = dialog.Table();
    // A method that refuses the problem still gets its row, and the methods after it still run.
    QCOMPARE(table->rowCount(), 3);
    const int refused = TableRowOf(table, QStringLiteral("LN_SBPLX"));
    QVERIFY(table->item(refused, Column::kStatus)->text().contains(QStringLiteral("LN_SBPLX")));
    // The cell is left empty and not 0, so a refused method cannot be mistaken for one that ran
    // without evaluating.
    QVERIFY(table->item(refused, Column::kEvaluations)->text().isEmpty());
    table->selectRow(refused);
    QVERIFY(!dialog.UseButton()->isEnabled());
    // COBYLA meets the constraints; Powell's method ignores them.
    const int cobyla = TableRowOf(table, QStringLiteral("LN_COBYLA"));
    // The same limit of 1e-3 separates the two outcomes: below it the constraints count as met,
    // above it as violated. Both rows are results that can be compared, unlike the refused one.
    QVERIFY(table->item(cobyla, Column::kViolation)->text().toDouble() < 1e-3);
    const int powell = TableRowOf(table, QStringLiteral("Powell method"));
    QVERIFY(table->item(powell, Column::kViolation)->text().toDouble() > 1e-3);
    // Sorted by violation, the refused row (no value) comes last.
    ClickHeading(table, Column::kViolation);
    if (table->horizontalHeader()->sortIndicatorOrder() != Qt::AscendingOrder)
      ClickHeading(table, Column::kViolation);
    // Row 2 is the last of three. Read as a number, the empty cell would give 0 and come ahead of
    // Powell's violation, so the sort has to treat a missing value separately.
    QCOMPARE(table->item(2, Column::kMethod)->text(), QStringLiteral("LN_SBPLX"));
  });
}

// On the constrained example Powell's method reaches a value below every
// feasible one by ignoring the constraints: it ranks after COBYLA, which meets
// them, and is marked infeasible and box only.
void tst_CompareMethods::feasibleRowsRankFirstAndBoxOnlyMethodsAreMarked() {
  AppFixture f;
  QVERIFY(f.app->Doc().OpenDocumentFile(QStringLiteral(KARVEN_EXAMPLES_DIR "/constrained.karven")));
  f.app->GetWorkbench().problem.currentPoint.fill(0.5);
  Compare(f, {"powell", "nlopt:LN_COBYLA", "nlopt:LN_SBPLX"}, [&](CompareMethods& dialog) {
    QTableWidget* table = dialog.Table();
    QCOMPARE(table->horizontalHeader()->sortIndicatorSection(), int(Column::kRank));
    QCOMPARE(table->horizontalHeader()->visualIndex(Column::kRank), 0);
    QCOMPARE(ColumnTexts(table, Column::kMethod),
             (QStringList{"LN_COBYLA", "Powell method", "LN_SBPLX"}));
    QCOMPARE(ColumnTexts(table, Column::kRank), (QStringList{"1", "2", ""}));
    QCOMPARE(ColumnTexts(table, Column::kFeasible), (QStringList{"yes", "no, box only", ""}));
    QVERIFY(table->item(1, Column::kValue)->text().toDouble() <
            table->item(0, Column::kValue)->text().toDouble());
    QVERIFY(table->item(1, Column::kFeasible)->toolTip().contains(QStringLiteral("box only")));
    // Sorted by another column and back: the rank keeps its order.
    ClickHeading(table, Column::kValue);
    ClickHeading(table, Column::kRank);
    if (table->horizontalHeader()->sortIndicatorOrder() != Qt::AscendingOrder)
      ClickHeading(table, Column::kRank);
    QCOMPARE(table->item(0, Column::kMethod)->text(), QStringLiteral("LN_COBYLA"));
  });
}

void tst_CompareMethods::stopEndsTheComparisonAfterThatRun() {
  AppFixture f;
  Workbench& wb = f.app->GetWorkbench();
  // The slow library function stretches each run, giving the timer below a chance to fire while
  // the second method is still working.
  QVERIFY(wb.problem.objectives[0].AttachLibrary(SlowLibrary().toStdString()));
  wb.problem.currentPoint.fill(5.0);
  const auto start = wb.problem.currentPoint;
  // Stops the second run: the timer fires during runs only, once the first
  // one has its row.
  auto* timer = new QTimer(f.app.get());
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, timer, [&f, timer] {
    auto* dialog = qobject_cast<CompareMethods*>(QApplication::activeModalWidget());
    SimpleIll* window = f.app->Doc().ProgressWindow();
    // All three conditions are needed: the comparison dialog is the active modal window, a
    // progress window exists, and the first method has its row. Otherwise the timer just tries
    // again 5 ms later.
    if (dialog == nullptr || window == nullptr || dialog->Table()->rowCount() < 1) return;
    // Stopped before the click, so that the button is pressed once only, even if the click lets
    // further events through.
    timer->stop();
    QTest::mouseClick(window->OkButton(), Qt::LeftButton);
  });
  // Started before Compare, since the comparison blocks the test until it ends. The ticks are
  // given in another order than the list's, which shows that the order of ticking does not matter.
  timer->start();
  // The methods run in the list's order: Powell's, the direct search, BOBYQA.
  Compare(f, {"nlopt:LN_BOBYQA", "direct", "powell"}, [&](CompareMethods& dialog) {
    QCOMPARE(dialog.Table()->rowCount(), 2);
    QCOMPARE(dialog.StateLabel()->text(), QStringLiteral("Stopped after 2 of 3 methods."));
    // Rows() is in running order here, so index 1 is the direct search that was interrupted. It
    // keeps its row and report, while BOBYQA, third in the list, gets neither.
    QVERIFY(dialog.Rows()[1].runs[0].report.stopped);
    // The stopped run is drawn as far as it went.
    QCOMPARE(dialog.Chart()->CurveNames(), (QStringList{"Powell method", "Direct search"}));
    QVERIFY(!dialog.Chart()->CurvePoints(1).isEmpty());
    QVERIFY(!dialog.Rows()[0].runs[0].report.stopped);
    QVERIFY(dialog.RunButton()->isEnabled());
  });
  QCOMPARE(wb.problem.currentPoint, start);
  QCOMPARE(wb.monitor.busy, 0);
  QVERIFY(f.app->Doc().ProgressWindow() == nullptr);
}

void tst_CompareMethods::groupTicksAllItsMethods() {
  AppFixture f;
  CompareMethods dialog(f.app->GetWorkbench(), {});
  QVERIFY(!dialog.RunButton()->isEnabled());
  QTreeWidget* methods = dialog.Methods();
  QStringList groups;
  int entries = 0;
  for (int g = 0; g < methods->topLevelItemCount(); ++g) {
    groups << methods->topLevelItem(g)->text(0);
    entries += methods->topLevelItem(g)->childCount();
  }
  QCOMPARE(groups,
           (QStringList{"Workbench methods", "NLopt: local", "NLopt: with gradients",
                        "NLopt: global", "pagmo2: population", "pagmo2: several objectives"}));
  QCOMPARE(entries, 7 + 15 + 14);
  methods->topLevelItem(3)->setCheckState(0, Qt::Checked);
  QCOMPARE(dialog.Chosen(),
           (std::vector<std::string>{"nlopt:GN_DIRECT_L", "nlopt:GN_CRS2_LM", "nlopt:GN_MLSL_LDS",
                                     "nlopt:GN_ISRES", "nlopt:GN_ESCH"}));
  QVERIFY(dialog.RunButton()->isEnabled());
  QVERIFY(!dialog.SetChosen("nlopt:NO_SUCH", true));
}

// Supplies main with a QApplication, which widgets need. The .moc file has to be included behind
// it because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(tst_CompareMethods)
#include "tst_comparemethods.moc"
