// The Pareto table over a real workbench: its shape and texts, editing cells,
// the seven buttons with real set files, and File > Set in the main window.
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QtTest>
#include <memory>
#include <vector>

#include "GuiTestSupport.h"
#include "app/CMainFrame.h"
#include "app/CommandIds.h"
#include "display/EditCell.h"
#include "display/ParTab.h"
#include "display/ParetoFrontPlot.h"
#include "multi/SetFile.h"
#include "workbench/Workbench.h"

using namespace karven;
using namespace karven::gui;
using namespace karven::gui::test;

namespace {

// Gives the set the sizes (n, a, m, q) and one point per row of values, laid
// out variables, equalities, inequalities, objectives.
void FillSet(ParetoSet& set, int n, int a, int m, int q,
             const std::vector<std::vector<double>>& points) {
  // The sizes are set while the set is empty, and the points are added afterwards. m counts the
  // equalities too: with (3, 1, 3, 2), columns 0 to 2 are variables, 3 the equality, 4 and 5
  // inequalities, 6 and 7 objectives.
  set.Clear();
  set.SetVariableCount(n);
  set.SetEqualityCount(a);
  set.SetConstraintCount(m);
  set.SetObjectiveCount(q);
  for (const std::vector<double>& values : points) {
    // The point is added without values and is then filled one by one. Its index is the new count
    // less one.
    set.AppendPoint(nullptr, 0);
    const int p = set.GetPointCount() - 1;
    for (int col = 0; col < n + m + q; ++col) {
      // The access is unchecked, so a row must have at least n + m + q values.
      const double v = values[static_cast<std::size_t>(col)];
      if (col < n)
        set.SetVariable(col, p, v);
      else if (col < n + a)
        set.SetEquality(col - n, p, v);
      else if (col < n + m)
        set.SetInequality(col - n - a, p, v);
      else
        set.SetObjective(col - n - m, p, v);
    }
  }
}

// In these tests x0 serves as the name of a point, so the list tells which points are left and in
// what order.
std::vector<double> FirstVariables(const ParetoSet& set) {
  std::vector<double> x;
  for (int p = 0; p < set.GetPointCount(); ++p) x.push_back(set.GetVariable(0, p));
  return x;
}

// Unlike the landscape fixture, this one does not call New. A test that needs the demonstration
// points or the default problem calls it before opening the table.
struct Fixture {
  std::unique_ptr<Workbench> wb = std::make_unique<Workbench>();
  RecordingPrompter prompter;
  ScriptedFileChooser chooser;
  QTemporaryDir dir;
  std::unique_ptr<ParTab> table;

  // The set has to be filled first: the number of rows is fixed when the table opens and does not
  // shrink when points are deleted or a smaller set is loaded.
  ParTab& Open() {
    table = std::make_unique<ParTab>(*wb, prompter, chooser);
    table->show();
    return *table;
  }
  // The buttons are numbered from 1 to 7 in the order of their captions, and the constants of
  // ParTab stand for these numbers.
  void Press(int k) { QTest::mouseClick(table->Button(k), Qt::LeftButton); }
  // The column comes first and the row second. Both count from the corner of the visible grid, so
  // row 0 is the header until the table is scrolled down.
  QString Text(int i, int j) const { return table->Cell(i, j)->text(); }
  QString Path(const QString& name) const { return dir.filePath(name); }
};

// A file that cannot be opened gives an empty text. The check of the number of lines then fails,
// so a missing file is not mistaken for a saved one.
QString ReadAll(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return QString();
  return QString::fromLatin1(file.readAll());
}

}  // namespace

// The slots run in this order, each with a fixture of its own, and those with a partner ending in
// _data run once for each row of its table.
class tst_ParTab : public QObject {
  Q_OBJECT

 private slots:
  void demonstrationSetOpensWithFourteenColumns();
  void fewColumnsAreFilledWithStars();
  void deleteRemovesThePointOfTheClickedRow();
  void deleteBelowAScrolledTop();
  void saveAndLoadRoundToFourDecimals();
  void filesThatCannotBeUsedAreNamed();
  void loadReplacesTheSetOrRefusesABrokenFile_data();
  void loadReplacesTheSetOrRefusesABrokenFile();
  void recountAndSelectUseTheEditedCells();
  void convertRefusesSizesThatDoNotFit();
  void recountTellsOfPointsThatCouldNotBeEvaluated();
  void cellWithoutANumberKeepsItsValueAndSaysSo();
  void closingStoresUnlessEscaped_data();
  void closingStoresUnlessEscaped();
  void fileSetOpensTheTable();
  void frontHighlightsExactlyThePointsSelectKeeps();
};

void tst_ParTab::demonstrationSetOpensWithFourteenColumns() {
  Fixture f;
  f.wb->New();  // the demonstration points of a new document
  ParTab& t = f.Open();
  // 7 variables, 4 constraints and 3 objectives make 14 columns, of which 9 fit. The rows are the
  // header and two points, few enough to need no vertical bar.
  QCOMPARE(t.TotalColumns(), 14);
  QCOMPARE(t.VisibleColumns(), 9);
  QCOMPARE(t.TotalRows(), 3);
  QCOMPARE(t.VisibleRows(), 3);
  QVERIFY(t.HorizontalBar() != nullptr);
  QVERIFY(t.VerticalBar() == nullptr);
  // The table keeps its size; the front stands beside it, and the window grows.
  QCOMPARE(t.TableSize(), QSize(63 * 9 + 6, 25 * 3 + 24 + 20 + 31));
  QWidget* front = t.SidePanel();
  QVERIFY(front != nullptr && front->isVisible());
  QCOMPARE(front->geometry().topLeft(), QPoint(t.TableSize().width(), 0));
  QCOMPARE(t.width(), t.TableSize().width() + front->width());
  QCOMPARE(t.height(), std::max(t.TableSize().height(), front->height()));
  QCOMPARE(t.windowTitle(), QStringLiteral("Table"));
  QStringList captions;
  for (int k = 1; k <= 7; ++k) captions << t.Button(k)->text();
  QCOMPARE(captions, (QStringList{"Convert", "Recount", "Select", "Save", "Load", "Delete", "Ok"}));

  const QStringList headers = {"x0", "x1", "x2", "x3", "x4", "x5", "x6",
                               "h0", "g0", "g1", "g2", "f0", "f1", "f2"};
  for (int i = 0; i < 9; ++i) {
    QCOMPARE(f.Text(i, 0), headers[i]);
    // The demonstration points hold their column number in each column checked here, so a cell
    // that shows the wrong column is noticed by its value as well as by its header.
    QCOMPARE(f.Text(i, 2), QString::asprintf("%6.4f", double(i)));
  }
  t.HorizontalBar()->triggerAction(QAbstractSlider::SliderToMaximum);
  // With 9 of 14 columns visible, the first column can be 14 - 9 = 5 at most; the last visible
  // column is then f2 with the value 13.
  QCOMPARE(t.FirstColumn(), 5);
  for (int i = 0; i < 9; ++i) {
    QCOMPARE(f.Text(i, 0), headers[5 + i]);
    QCOMPARE(f.Text(i, 1), QString::asprintf("%6.4f", double(5 + i)));
  }
  QCOMPARE(f.Text(8, 1), QStringLiteral("13.0000"));
}

void tst_ParTab::fewColumnsAreFilledWithStars() {
  Fixture f;
  FillSet(f.wb->paretoSet, 2, 0, 0, 1, {{1.5, -2.0, 0.25}});
  ParTab& t = f.Open();
  // The set has just 2 + 0 + 1 = 3 columns, but the table shows five. The two left over have stars
  // in the header as well as in the row of the point.
  QCOMPARE(t.VisibleColumns(), 5);
  QVERIFY(t.HorizontalBar() == nullptr);
  QCOMPARE(f.Text(2, 0), QStringLiteral("f0"));
  QCOMPARE(f.Text(1, 1), QStringLiteral("-2.0000"));
  QCOMPARE(f.Text(2, 1), QStringLiteral("0.2500"));
  for (int j = 0; j < 2; ++j) {
    QCOMPARE(f.Text(3, j), QStringLiteral("****"));
    QCOMPARE(f.Text(4, j), QStringLiteral("****"));
  }
}

void tst_ParTab::deleteRemovesThePointOfTheClickedRow() {
  Fixture f;
  FillSet(f.wb->paretoSet, 1, 0, 0, 1, {{10, 0}, {11, 0}, {12, 0}, {13, 0}});
  ParTab& t = f.Open();
  f.Press(ParTab::kDelete);  // nothing clicked yet
  QCOMPARE(f.wb->paretoSet.GetPointCount(), 4);
  QTest::mouseClick(t.Cell(0, 0), Qt::LeftButton);  // the header row
  f.Press(ParTab::kDelete);
  QCOMPARE(f.wb->paretoSet.GetPointCount(), 4);

  // Row 0 is the header, so grid row j stands for point j - 1 while the table is not scrolled.
  QTest::mouseClick(t.Cell(1, 2), Qt::LeftButton);  // grid row 2: point 1
  f.Press(ParTab::kDelete);
  QCOMPARE(FirstVariables(f.wb->paretoSet), (std::vector<double>{10, 12, 13}));
  // The click still counts after a deletion and belongs to the grid row, not to the point. Point
  // 12 has moved up into row 2, and so the second press deletes it without another click.
  f.Press(ParTab::kDelete);  // the point that moved into its place
  QCOMPARE(FirstVariables(f.wb->paretoSet), (std::vector<double>{10, 13}));
  // The table keeps its rows; the rows of vanished points show stars.
  QCOMPARE(t.TotalRows(), 5);
  QCOMPARE(f.Text(0, 2), QStringLiteral("13.0000"));
  QCOMPARE(f.Text(0, 3), QStringLiteral("****"));
  QCOMPARE(f.Text(0, 4), QStringLiteral("****"));
  QVERIFY(f.prompter.boxes.isEmpty());
}

void tst_ParTab::deleteBelowAScrolledTop() {
  Fixture f;
  std::vector<std::vector<double>> points;
  // Each point has its index as its value, so the cell texts show directly which point a row
  // stands for.
  for (int p = 0; p < 14; ++p) points.push_back({double(p)});
  FillSet(f.wb->paretoSet, 1, 0, 0, 0, points);
  ParTab& t = f.Open();
  QCOMPARE(t.VisibleRows(), 10);
  QVERIFY(t.VerticalBar() != nullptr);
  t.VerticalBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  t.VerticalBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  // Two steps down hide the header and point 0. The point in grid row j is then 2 + j - 1, which
  // gives point 1 for the row clicked next; ignoring the scrolling would treat the click as one on
  // the header.
  QCOMPARE(f.Text(0, 0), QStringLiteral("1.0000"));  // grid row 0 now shows point 1
  QTest::mouseClick(t.Cell(0, 0), Qt::LeftButton);
  f.Press(ParTab::kDelete);
  QCOMPARE(f.wb->paretoSet.GetPointCount(), 13);
  QCOMPARE(f.wb->paretoSet.GetVariable(0, 1), 2.0);
  QCOMPARE(f.Text(0, 0), QStringLiteral("2.0000"));
}

void tst_ParTab::saveAndLoadRoundToFourDecimals() {
  Fixture f;
  FillSet(f.wb->paretoSet, 2, 0, 1, 1,
          {{1.23456, 2, -0.5, 7}, {3, 4, 0.125, 8.00004}, {-5, 6, 1, -123456.5}});
  f.Open();
  f.chooser.saveNames = {f.Path("front")};  // no extension: ".set" is added
  f.Press(ParTab::kSave);
  const QString text = ReadAll(f.Path("front.set"));
  const QStringList lines = text.split(QLatin1Char('\n'));
  QCOMPARE(lines.size(), 1 + 4 + 1);  // counts, headers, three points, then the last "\n"
  // The first line gives n, a, m, q and the number of points, each 8 characters wide. The headers
  // and values below it use columns of 10.
  QCOMPARE(lines[0], QStringLiteral("       2       0       1       1       3"));
  QCOMPARE(lines[1], QStringLiteral("        x0        x1        g0        f0"));
  QCOMPARE(lines[2], QStringLiteral("    1.2346    2.0000   -0.5000    7.0000"));
  QVERIFY(lines[5].isEmpty());

  // A chooser with no name left stands for a cancelled dialog.
  f.chooser.saveNames = {};
  f.Press(ParTab::kSave);  // cancelled: nothing else happens
  QVERIFY(f.prompter.boxes.isEmpty());

  f.chooser.openNames = {f.Path("front.set")};
  f.Press(ParTab::kLoad);
  QCOMPARE(f.wb->paretoSet.GetPointCount(), 3);
  // Loading replaces the exact values in memory by those of the file, which have four decimals:
  // 1.23456 comes back as 1.2346 and 8.00004 as 8.
  QCOMPARE(f.wb->paretoSet.GetVariable(0, 0), 1.2346);
  QCOMPARE(f.wb->paretoSet.GetObjective(0, 1), 8.0);
  QCOMPARE(f.Text(0, 1), QStringLiteral("1.2346"));
  // A value of ten characters or more still comes back as itself.
  QCOMPARE(f.wb->paretoSet.GetObjective(0, 2), -123456.5);
  QCOMPARE(f.wb->paretoSet.GetInequality(0, 2), 1.0);
}

void tst_ParTab::filesThatCannotBeUsedAreNamed() {
  Fixture f;
  FillSet(f.wb->paretoSet, 1, 0, 0, 0, {{3}});
  f.Open();
  const QString nowhere = f.Path("no/such/folder/x.set");
  f.chooser.saveNames = {nowhere};
  f.Press(ParTab::kSave);
  f.chooser.openNames = {f.Path("missing.set")};
  // Neither failure changes the set: the single point and its cell must be as before once both
  // messages have been given.
  f.Press(ParTab::kLoad);
  QCOMPARE(f.prompter.boxes.size(), 2);
  QVERIFY2(f.prompter.boxes[0].text.contains(nowhere), qPrintable(f.prompter.boxes[0].text));
  QVERIFY2(f.prompter.boxes[1].text.contains(QStringLiteral("missing.set")),
           qPrintable(f.prompter.boxes[1].text));
  QCOMPARE(f.wb->paretoSet.GetPointCount(), 1);
  QCOMPARE(f.Text(0, 1), QStringLiteral("3.0000"));
}

void tst_ParTab::loadReplacesTheSetOrRefusesABrokenFile_data() {
  QTest::addColumn<QByteArray>("content");
  QTest::addColumn<int>("points");  // afterwards; 5 when refused
  QTest::addColumn<QString>("message");
  QTest::newRow("two points") << QByteArray("1 0 0 1 2\n x0 f0\n 4.5 1\n 5.5 2\n") << 2 << "";
  // Points count from 0 in the message. Point 0 is complete; point 1 lacks both its variable and
  // its objective, hence 0 of 2 values.
  QTest::newRow("short file") << QByteArray("1 0 0 1 2\n x0 f0\n 4.5 1\n") << 5
                              << "the file ends after 0 of the 2 values of point 1";
  QTest::newRow("word that is no number")
      << QByteArray("1 0 0 1 1\n x0 f0\n 4.5 abc\n") << 5 << "\"abc\" is not a number";
  // The sizes alone decide here, before a value is needed: 200 variables and 11 objectives make
  // 211, one more than a point can hold.
  QTest::newRow("too wide") << QByteArray("200 0 0 11 0\n") << 5 << "exceed the 210";
}

void tst_ParTab::loadReplacesTheSetOrRefusesABrokenFile() {
  QFETCH(QByteArray, content);
  QFETCH(int, points);
  QFETCH(QString, message);
  Fixture f;
  FillSet(f.wb->paretoSet, 1, 0, 0, 1, {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}});
  f.Open();
  QFile file(f.Path("in.set"));
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(content);
  // Closing writes out the buffered content, so that "Load" finds the whole file.
  file.close();
  f.chooser.openNames = {f.Path("in.set")};
  f.Press(ParTab::kLoad);
  QCOMPARE(f.wb->paretoSet.GetPointCount(), points);
  if (message.isEmpty()) {
    QVERIFY(f.prompter.boxes.isEmpty());
    QCOMPARE(f.Text(0, 1), QStringLiteral("4.5000"));
    QCOMPARE(f.Text(0, 3), QStringLiteral("****"));  // the table keeps its six rows
  } else {
    QCOMPARE(f.prompter.boxes.size(), 1);
    QVERIFY2(f.prompter.boxes[0].text.contains(message), qPrintable(f.prompter.boxes[0].text));
    QVERIFY(f.prompter.boxes[0].text.contains(QStringLiteral("The set is unchanged.")));
    // The last of the five old points must still be there: a broken file is refused as a whole,
    // even if its first points could be read.
    QCOMPARE(f.wb->paretoSet.GetVariable(0, 4), 5.0);
  }
}

void tst_ParTab::recountAndSelectUseTheEditedCells() {
  Fixture f;
  Problem& problem = f.wb->problem;
  f.wb->New();
  // These sizes must follow New, which sets up the problem afresh and would undo them.
  problem.variableCount = 2;
  problem.constraintCount = 1;  // one inequality: x0 + x1 - 10 <= 0
  problem.equalityCount = 0;
  problem.objectiveCount = 2;
  QVERIFY(problem.inequalities[0].AssignText("(x0,x1)=x0+x1-10"));
  problem.inequalities[0].active = 1;
  QVERIFY(problem.objectives[0].AssignText("(x0,x1)=x0"));
  QVERIFY(problem.objectives[1].AssignText("(x0,x1)=x1"));
  problem.objectives[0].active = problem.objectives[1].active = 1;
  // Old layout: one variable only; Recount converts to the problem's sizes.
  FillSet(f.wb->paretoSet, 1, 0, 0, 0, {{1}, {2}, {2}});
  ParTab& t = f.Open();
  QCOMPARE(t.TotalColumns(), 1);
  f.Press(ParTab::kRecount);
  // The layout is now x0, x1, g0, f0, f1, that is 2 + 1 + 2 columns. The old points keep their x0
  // and have room for the x1 typed next.
  QCOMPARE(t.TotalColumns(), 5);  // n + m + q of the problem
  QCOMPARE(f.Text(4, 0), QStringLiteral("f1"));
  // Points (1, 2), (2, 1), (2, 3): type the second variables, then recount.
  t.Cell(1, 1)->setText(QStringLiteral("2"));
  t.Cell(1, 2)->setText(QStringLiteral("1"));
  t.Cell(1, 3)->setText(QStringLiteral("3"));
  t.Cell(0, 1)->setText(QStringLiteral("1.0"));
  // "Recount" first stores the cells and then evaluates, so the typed values count. For the point
  // (1, 2) this gives g0 = 1 + 2 - 10 = -7, f0 = 1 and f1 = 2.
  f.Press(ParTab::kRecount);
  QCOMPARE(f.wb->paretoSet.GetInequality(0, 0), 1.0 + 2.0 - 10.0);
  QCOMPARE(f.wb->paretoSet.GetObjective(1, 2), 3.0);
  QCOMPARE(f.Text(3, 3), QStringLiteral("2.0000"));   // f0 of (2, 3)
  QCOMPARE(f.Text(2, 1), QStringLiteral("-7.0000"));  // g0 of (1, 2)
  // (2, 3) is beaten by (1, 2) in both objectives; the other two stay.
  f.Press(ParTab::kSelect);
  // The points (1, 2) and (2, 1) are each better in one objective, so neither beats the other.
  // They stay in their order and move up to fill the gap.
  QCOMPARE(f.wb->paretoSet.GetPointCount(), 2);
  QCOMPARE(f.wb->paretoSet.GetVariable(1, 0), 2.0);
  QCOMPARE(f.wb->paretoSet.GetVariable(1, 1), 1.0);
  QCOMPARE(f.Text(0, 3), QStringLiteral("****"));
  QVERIFY(f.prompter.boxes.isEmpty());
}

void tst_ParTab::convertRefusesSizesThatDoNotFit() {
  Fixture f;
  FillSet(f.wb->paretoSet, 1, 0, 0, 1, {{4, 5}});
  Problem& problem = f.wb->problem;
  problem.variableCount = 100;
  // With 100 variables, 150 constraints and 10 objectives a point would need 260 values. The
  // conversion is refused before anything is changed, so the set keeps its sizes, its values and
  // its two columns.
  problem.constraintCount = 150;  // the problem dialog accepts up to 999
  problem.objectiveCount = 10;
  ParTab& t = f.Open();
  f.Press(ParTab::kConvert);
  QCOMPARE(f.prompter.boxes.size(), 1);
  QVERIFY(f.prompter.boxes[0].text.contains(QStringLiteral("do not fit in the 210 values")));
  QCOMPARE(f.wb->paretoSet.GetVariableCount(), 1);
  QCOMPARE(f.wb->paretoSet.GetObjective(0, 0), 5.0);
  QCOMPARE(t.TotalColumns(), 2);
}

void tst_ParTab::recountTellsOfPointsThatCouldNotBeEvaluated() {
  Fixture f;
  Problem& problem = f.wb->problem;
  f.wb->New();  // n = 3, no constraints
  problem.objectiveCount = 1;
  problem.objectives[0].active = 1;  // a slot without a function: status 1
  FillSet(f.wb->paretoSet, 3, 0, 0, 1, {{1, 2, 3, 4}, {5, 6, 7, 8}});
  f.Open();
  // "Recount" and "Select" treat such points differently: the first keeps them and gives one
  // message for the whole set, while the second removes them.
  f.Press(ParTab::kRecount);
  QCOMPARE(f.wb->paretoSet.GetPointCount(), 2);  // kept, with what the evaluation gave
  QCOMPARE(f.prompter.boxes.size(), 1);
  QVERIFY2(f.prompter.boxes[0].text.contains(QStringLiteral("at 2 of the 2 points")),
           qPrintable(f.prompter.boxes[0].text));
  f.Press(ParTab::kSelect);  // the evaluation pass removes them
  QCOMPARE(f.wb->paretoSet.GetPointCount(), 0);
  QCOMPARE(f.Text(0, 1), QStringLiteral("****"));
}

void tst_ParTab::cellWithoutANumberKeepsItsValueAndSaysSo() {
  Fixture f;
  FillSet(f.wb->paretoSet, 2, 0, 0, 0, {{1.5, 2.5}});
  ParTab& t = f.Open();
  t.Cell(1, 1)->setText(QStringLiteral("abc"));
  // The spaces around the number are ignored. This cell is stored although its neighbour holds a
  // word, because each cell is judged by itself.
  t.Cell(0, 1)->setText(QStringLiteral(" 7.25 "));
  t.Cell(0, 0)->setText(QStringLiteral("renamed"));  // headers are not data: no message
  f.Press(ParTab::kOk);
  // Unlike the current-solution dialog, the table closes on "Ok" even with a word in a cell. The
  // old value stays, and the message names the variable, the point and the value kept.
  QVERIFY(!t.isVisible());
  QCOMPARE(f.wb->paretoSet.GetVariable(0, 0), 7.25);
  QCOMPARE(f.wb->paretoSet.GetVariable(1, 0), 2.5);
  QCOMPARE(f.prompter.boxes.size(), 1);
  QVERIFY(f.prompter.boxes[0].text.startsWith(QStringLiteral("Please enter a number.")));
  QVERIFY2(f.prompter.boxes[0].text.contains(QStringLiteral("x1 of point 0 keeps 2.5000")),
           qPrintable(f.prompter.boxes[0].text));
}

void tst_ParTab::closingStoresUnlessEscaped_data() {
  QTest::addColumn<int>("key");  // 0: the close box
  QTest::addColumn<double>("x0");
  QTest::newRow("close box") << 0 << 9.5;
  QTest::newRow("Enter") << int(Qt::Key_Enter) << 9.5;
  QTest::newRow("Escape") << int(Qt::Key_Escape) << 1.0;
}

void tst_ParTab::closingStoresUnlessEscaped() {
  QFETCH(int, key);
  QFETCH(double, x0);
  Fixture f;
  FillSet(f.wb->paretoSet, 1, 0, 0, 0, {{1.0}});
  ParTab& t = f.Open();
  t.Cell(0, 1)->setText(QStringLiteral("9.5"));
  // The close box is not a key, so the row with 0 calls close instead. It must store the cell just
  // as Enter does; Escape alone drops the edit.
  if (key == 0)
    t.close();
  else
    QTest::keyClick(t.Cell(0, 1), static_cast<Qt::Key>(key));
  QVERIFY(!t.isVisible());
  QCOMPARE(f.wb->paretoSet.GetVariable(0, 0), x0);
  QCOMPARE(f.wb->paretoSet.GetPointCount(), 1);  // Enter pressed no button
}

void tst_ParTab::fileSetOpensTheTable() {
  AppFixture f;
  Workbench& wb = f.app->GetWorkbench();
  QCOMPARE(wb.paretoSet.GetPointCount(), 2);  // the demonstration points
  bool seen = false;
  // The table is modal and the command below does not return before it is closed, so typing and
  // "Ok" are queued first and run in the table's own event loop.
  QTimer::singleShot(0, [&] {
    auto* table = qobject_cast<ParTab*>(QApplication::activeModalWidget());
    QVERIFY(table != nullptr);
    seen = true;
    table->Cell(0, 1)->setText(QStringLiteral("42"));
    QTest::mouseClick(table->Button(ParTab::kOk), Qt::LeftButton);
  });
  QAction* set = f.app->Frame().Action(kSet);
  QVERIFY(set->isEnabled());
  set->trigger();
  QVERIFY(seen);
  QCOMPARE(wb.paretoSet.GetVariable(0, 0), 42.0);
  QVERIFY(QApplication::activeModalWidget() == nullptr);
}

void tst_ParTab::frontHighlightsExactlyThePointsSelectKeeps() {
  // f0 = x0, f1 = x1, g0 = x2 in the box [-12, 12]: (3, 3) is beaten by (2, 2),
  // x2 = 1 fails the inequality, x0 = 13 is outside the box.
  Fixture f;
  Problem& p = f.wb->problem;
  f.wb->New();
  p.problemType = kMultiCriteria;
  p.objectiveCount = 2;
  p.constraintCount = 1;
  QVERIFY(p.objectives[0].AssignText("(x0,x1,x2)=x0"));
  QVERIFY(p.objectives[1].AssignText("(x0,x1,x2)=x1"));
  QVERIFY(p.inequalities[0].AssignText("(x0,x1,x2)=x2"));
  p.objectives[0].active = p.objectives[1].active = p.inequalities[0].active = 1;
  // The columns are x0, x1, x2, g0, f0, f1. The last three are left at zero on purpose, so that
  // the front before "Recount" differs from the one after it.
  FillSet(f.wb->paretoSet, 3, 0, 1, 2,
          {{1, 5, -1, 0, 0, 0},
           {2, 2, -1, 0, 0, 0},
           {3, 3, -1, 0, 0, 0},
           {0.5, 0.5, 1, 0, 0, 0},
           {4, 1, -1, 0, 0, 0},
           {13, 0, -1, 0, 0, 0}});
  ParTab& t = f.Open();
  ParetoFrontPlot* front = t.FrontPlot();
  QCOMPARE(t.SidePanel(), front);
  // Before the recount every objective value reads 0: no point beats another,
  // and only the one outside the box is off the front.
  QCOMPARE(front->Front(), (std::vector<int>{0, 1, 2, 3, 4}));

  // The plot lists indices, and these shift when points are removed. The lambda turns them into
  // values of x0, which differ from point to point here, so lists taken before and after a button
  // can be compared.
  const auto highlighted = [&] {
    std::vector<double> x;
    for (int i : front->Front()) x.push_back(f.wb->paretoSet.GetVariable(0, i));
    return x;
  };
  f.Press(ParTab::kRecount);
  const std::vector<double> shown = highlighted();
  QCOMPARE(shown, (std::vector<double>{1, 2, 4}));
  f.Press(ParTab::kSelect);
  // The list was taken before the button was pressed, so this compares what the plot promised with
  // what "Select" left in the set.
  QCOMPARE(FirstVariables(f.wb->paretoSet), shown);
  QCOMPARE(highlighted(), shown);  // every point left is on the front

  // A stored edit moves a point off the front: f1 of (4, 1) typed as 9, then
  // "Convert" (which stores the cells and keeps the values).
  t.Cell(5, 3)->setText(QStringLiteral("9"));
  // Column 5 is f1 and grid row 3 is the third point left, (4, 1). With f1 = 9 its objectives are
  // (4, 9), which (1, 5) beats in both.
  f.Press(ParTab::kConvert);
  QCOMPARE(highlighted(), (std::vector<double>{1, 2}));

  // "Delete" of the point at grid row 1, and "Load" of a saved set.
  f.chooser.saveNames = {f.Path("three.set")};
  f.Press(ParTab::kSave);
  QTest::mouseClick(t.Cell(0, 1), Qt::LeftButton);
  f.Press(ParTab::kDelete);
  // Without the point x0 = 1, the objectives (2, 2) and (4, 9) are left, and the first beats the
  // second. Loading the file saved before brings back three points, of which two are on the front.
  QCOMPARE(highlighted(), (std::vector<double>{2}));
  f.chooser.openNames = {f.Path("three.set")};
  f.Press(ParTab::kLoad);
  QCOMPARE(highlighted(), (std::vector<double>{1, 2}));
  QCOMPARE(front->XObjective(), 0);
  QCOMPARE(front->YObjective(), 1);
  QVERIFY(f.prompter.boxes.isEmpty());
}

QTEST_MAIN(tst_ParTab)
#include "tst_partab.moc"
