// The table window on its own: size and scroll bars from its geometry, the
// scroll rule through the real scroll bars, edits stored before every scroll,
// the last clicked cell, the buttons, and what the close box, Enter and Escape
// do with the shown cells.
#include <QKeyEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QWheelEvent>
#include <QtTest>
#include <map>
#include <utility>

#include "display/EditCell.h"
#include "display/Table.h"

using namespace karven::gui;

namespace {

// A table over a map of texts: unknown cells read "c,r"; every stored text is
// recorded and kept in capitals, as a table that keeps values in its own form.
class MapTable : public Table {
 public:
  // Keys are (column, row). The map starts empty and is filled by StoreCellText(), so a key found
  // here means that the table stored that cell.
  std::map<std::pair<int, int>, QString> texts;
  // Holds the texts as the table passed them, in call order and before the capitals, so a test can
  // check both what was handed over and how often.
  QList<std::pair<std::pair<int, int>, QString>> stored;
  QList<int> pressed;
  // Counts calls of CellsStored(), which lets a test tell one round over many cells from many
  // single stores.
  int storeRounds = 0;

 protected:
  // The fallback names the table cell itself, so the text in a grid cell tells which table cell it
  // shows after a scroll. It has no letters, so storing an untouched cell in capitals leaves it as
  // it was.
  QString CellText(int column, int row) override {
    const auto it = texts.find({column, row});
    return it != texts.end() ? it->second : QStringLiteral("%1,%2").arg(column).arg(row);
  }
  void StoreCellText(int column, int row, const QString& text) override {
    stored.append({{column, row}, text});
    // The change to capitals marks a round trip: "TYPED" in a cell must have come back through
    // CellText(), while "typed" would be text left over in the widget.
    texts[{column, row}] = text.toUpper();
  }
  void OnTableButton(int k) override { pressed.append(k); }
  void CellsStored() override { ++storeRounds; }
};

// The base table with its own cell texts.
class PlainTable : public Table {
 public:
  using Table::CellText;
};

}  // namespace

// Each test builds its own table, so none depends on another's scroll position or stored texts. Qt
// Test runs a slot once for each row of the slot of the same name ending in _data.
class tst_Table : public QObject {
  Q_OBJECT

 private slots:
  void sizeFollowsBarsAndButtons_data();
  void sizeFollowsBarsAndButtons();
  void baseTableShowsColumnPlusRow();
  void scrollBarsMoveByTheScrollRule_data();
  void scrollBarsMoveByTheScrollRule();
  void draggingTheThumbShowsItsPosition();
  void scrollingStoresTheEditsFirst();
  void wheelOverTheCellsScrollsAfterStoring();
  void clickedCellIsTheGridCellWhateverTheScroll();
  void storedTextIsCutTo39Characters();
  void buttonsCallTheirNumberInOrder();
  void closingKeepsOrDropsTheShownEdits_data();
  void closingKeepsOrDropsTheShownEdits();
};

void tst_Table::sizeFollowsBarsAndButtons_data() {
  QTest::addColumn<int>("tc");
  QTest::addColumn<int>("tr");
  QTest::addColumn<int>("buttons");
  QTest::addColumn<int>("width");
  QTest::addColumn<int>("height");
  QTest::addColumn<bool>("vertical");
  QTest::addColumn<bool>("horizontal");
  // W = 60, H = 22, VC = 5, VR = 3.
  QTest::newRow("no bars, one button") << 5 << 3 << 1 << 321 << 130 << false << false;
  // Nine table rows do not fit in three grid rows. The vertical bar makes the window 20 wider (321
  // to 341) and leaves the height alone.
  QTest::newRow("more rows") << 5 << 9 << 1 << 341 << 130 << true << false;
  QTest::newRow("more columns") << 8 << 3 << 1 << 321 << 150 << false << true;
  // Both bars add 20 each way, and the missing button row takes 31 off the height: 130 + 20 - 31 =
  // 119.
  QTest::newRow("both, no buttons") << 8 << 9 << 0 << 341 << 119 << true << true;
}

void tst_Table::sizeFollowsBarsAndButtons() {
  QFETCH(int, tc);
  QFETCH(int, tr);
  QFETCH(int, buttons);
  MapTable table;
  // The third and fourth numbers are the shown grid columns and rows, the last two those of the
  // whole table. A bar is expected where the table number exceeds the grid number.
  table.SetGeometry(0, 0, 5, 3, tc, tr);
  table.SetCellSize(60, 22);
  for (int k = 0; k < buttons; ++k) table.AddButton(QStringLiteral("B%1").arg(k));
  QFETCH(int, width);
  QFETCH(int, height);
  QFETCH(bool, vertical);
  QFETCH(bool, horizontal);
  table.show();
  QCOMPARE(table.width(), width);
  QCOMPARE(table.height(), height);
  QCOMPARE(table.VerticalBar() != nullptr, vertical);
  QCOMPARE(table.HorizontalBar() != nullptr, horizontal);
  QCOMPARE(table.windowTitle(), QStringLiteral("Table"));
  // 15 cells, each showing its table cell, the last at (4, 2).
  QCOMPARE(table.findChildren<EditCell*>().size(), 15);
  QCOMPARE(table.Cell(4, 2)->text(), QStringLiteral("4,2"));
  // This is checked in each data row, so neither a bar nor the button row may shift the cells.
  QCOMPARE(table.Cell(4, 2)->geometry(), QRect(252, 50, 60, 22));
  // Cell() takes grid positions: column 5 is outside the five shown columns, even in the rows
  // where the table has eight.
  QVERIFY(table.Cell(5, 0) == nullptr);
}

void tst_Table::baseTableShowsColumnPlusRow() {
  PlainTable table;
  table.SetGeometry(0, 0, 3, 2, 3, 2);
  table.show();
  // The base class shows the sum of column and row, here 2 + 1 = 3, padded on the left to five
  // characters.
  QCOMPARE(table.Cell(2, 1)->text(), QStringLiteral("    3"));
  QCOMPARE(table.Cell(0, 0)->text(), QStringLiteral("    0"));
}

void tst_Table::scrollBarsMoveByTheScrollRule_data() {
  QTest::addColumn<bool>("vertical");
  QTest::addColumn<QList<int>>("actions");
  QTest::addColumn<QList<int>>("firsts");
  using S = QAbstractSlider;
  // 25 table rows under 10 grid rows; 25 table columns under 10 grid columns.
  for (bool vertical : {true, false}) {
    const QByteArray bar = vertical ? "vertical: " : "horizontal: ";
    // The first shown line can be at most 25 - 10 = 15. The first page goes to 10, the second
    // would reach 20 and is cut to 15, and the third has nowhere to go.
    QTest::newRow(bar + "page down thrice stops at 15")
        << vertical << QList<int>{S::SliderPageStepAdd, S::SliderPageStepAdd, S::SliderPageStepAdd}
        << QList<int>{10, 15, 15};
    QTest::newRow(bar + "page up from 10 goes to 0")
        << vertical << QList<int>{S::SliderPageStepAdd, S::SliderPageStepSub} << QList<int>{10, 0};
    // A step up at 0 and a step down at 15 must change nothing, so both ends are tried with a
    // single step as well as with a jump.
    QTest::newRow(bar + "lines, bottom and top")
        << vertical
        << QList<int>{S::SliderSingleStepSub, S::SliderSingleStepAdd, S::SliderToMaximum,
                      S::SliderSingleStepAdd, S::SliderToMinimum}
        << QList<int>{0, 1, 15, 15, 0};
  }
}

void tst_Table::scrollBarsMoveByTheScrollRule() {
  QFETCH(bool, vertical);
  QFETCH(QList<int>, actions);
  QFETCH(QList<int>, firsts);
  MapTable table;
  table.SetGeometry(0, 0, 10, 10, 25, 25);
  table.show();
  QScrollBar* bar = vertical ? table.VerticalBar() : table.HorizontalBar();
  QVERIFY(bar != nullptr);
  for (int i = 0; i < actions.size(); ++i) {
    // triggerAction() takes the same path as a click on the bar, so the table's handling of the
    // bar's signals is tested too.
    bar->triggerAction(static_cast<QAbstractSlider::SliderAction>(actions[i]));
    const int first = vertical ? table.FirstRow() : table.FirstColumn();
    QCOMPARE(first, firsts[i]);
    // Bar and table each hold a position. They have to agree also where a move was cut short at an
    // end.
    QCOMPARE(bar->value(), firsts[i]);
    // The top-left cell shows the first shown table cell.
    const QString expected =
        vertical ? QStringLiteral("0,%1").arg(first) : QStringLiteral("%1,0").arg(first);
    QCOMPARE(table.Cell(0, 0)->text(), expected);
  }
}

void tst_Table::draggingTheThumbShowsItsPosition() {
  MapTable table;
  table.SetGeometry(0, 0, 4, 4, 4, 30);
  table.show();
  table.VerticalBar()->setSliderPosition(7);  // tracking: a SliderMove action
  QCOMPARE(table.FirstRow(), 7);
  // With row 7 on top, grid row 3 shows table row 7 + 3 = 10.
  QCOMPARE(table.Cell(1, 3)->text(), QStringLiteral("1,10"));
  // Grid line positions leave the cells uncovered: no cell overlaps the next.
  QVERIFY(table.Cell(0, 0)->geometry().right() < table.Cell(1, 0)->geometry().left());
}

void tst_Table::scrollingStoresTheEditsFirst() {
  MapTable table;
  table.SetGeometry(0, 0, 3, 3, 3, 8);
  table.show();
  // The text is set without Enter or a change of focus, so nothing but the scroll itself can cause
  // the store.
  table.Cell(1, 2)->setText(QStringLiteral("typed"));
  table.VerticalBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  // The edit reached table cell (1, 2) before the cells moved on.
  QVERIFY(table.stored.contains({{1, 2}, QStringLiteral("typed")}));
  // All 3 x 3 shown cells are stored, changed or not, in a single round.
  QCOMPARE(table.stored.size(), 9);
  QCOMPARE(table.storeRounds, 1);
  // One step down puts table row 3 in the last grid row, and the edited table row 2 moves up to
  // grid row 1.
  QCOMPARE(table.Cell(1, 2)->text(), QStringLiteral("1,3"));
  QCOMPARE(table.Cell(1, 1)->text(), QStringLiteral("TYPED"));
  table.VerticalBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
  QCOMPARE(table.Cell(1, 2)->text(), QStringLiteral("TYPED"));
}

void tst_Table::wheelOverTheCellsScrollsAfterStoring() {
  MapTable table;
  table.SetGeometry(0, 0, 3, 3, 3, 20);
  table.show();
  table.Cell(0, 0)->setText(QStringLiteral("wheel"));
  EditCell* cell = table.Cell(1, 1);
  const QPoint centre = cell->rect().center();
  // The event goes to a cell and not to the bar, so the table has to pass it on. An angle of -120
  // is one notch downwards.
  QWheelEvent down(centre, cell->mapToGlobal(centre), QPoint(), QPoint(0, -120), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(cell, &down);
  // How many lines a notch scrolls depends on the platform's settings, so the later checks are
  // worked out from FirstRow().
  QVERIFY(table.FirstRow() > 0);
  QCOMPARE(table.VerticalBar()->value(), table.FirstRow());
  QCOMPARE(table.Cell(0, 0)->text(), QStringLiteral("0,%1").arg(table.FirstRow()));
  // Read outside QCOMPARE because the comma inside the braces would split the macro's arguments.
  // If the cell had not been stored, the lookup would add an empty text and the comparison would
  // fail.
  const QString stored = table.texts[{0, 0}];
  QCOMPARE(stored, QStringLiteral("WHEEL"));
}

void tst_Table::clickedCellIsTheGridCellWhateverTheScroll() {
  MapTable table;
  table.SetGeometry(0, 0, 4, 3, 9, 9);
  table.show();
  // Before the first click the answer is (-1, -1), which is no grid cell.
  QCOMPARE(table.FindClickedCell(), QPoint(-1, -1));
  table.HorizontalBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
  table.VerticalBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  QTest::mouseClick(table.Cell(2, 1), Qt::LeftButton);
  QCOMPARE(table.FindClickedCell(), QPoint(2, 1));
  // The clicked position belongs to the grid, so scrolling other table cells under it must not
  // change it.
  table.VerticalBar()->triggerAction(QAbstractSlider::SliderToMaximum);
  QCOMPARE(table.FindClickedCell(), QPoint(2, 1));
  QTest::mouseClick(table.Cell(0, 2), Qt::RightButton);  // only the left button counts
  QCOMPARE(table.FindClickedCell(), QPoint(2, 1));
}

void tst_Table::storedTextIsCutTo39Characters() {
  MapTable table;
  table.SetGeometry(0, 0, 1, 1, 1, 1);
  table.show();
  table.Cell(0, 0)->setText(QString(45, QLatin1Char('7')));
  table.StoreCells();
  QCOMPARE(table.stored.size(), 1);
  // MapTable records what it is given, so the cut from 45 to 39 characters happens before
  // StoreCellText() is called.
  QCOMPARE(table.stored[0].second, QString(39, QLatin1Char('7')));
}

void tst_Table::buttonsCallTheirNumberInOrder() {
  MapTable table;
  table.SetGeometry(0, 0, 2, 2, 2, 2);
  for (int k = 1; k <= 10; ++k) QVERIFY(table.AddButton(QStringLiteral("Button %1").arg(k)));
  // Ten buttons are the limit. The refused one must leave no widget behind, which the count of ten
  // below confirms.
  QVERIFY(!table.AddButton(QStringLiteral("Eleventh")));
  table.show();
  QCOMPARE(table.findChildren<QPushButton*>().size(), 10);
  QCOMPARE(table.Button(10)->objectName(), QStringLiteral("button110"));
  QVERIFY(table.Button(11) == nullptr);
  // left to right, 3 pixels apart
  QCOMPARE(table.Button(2)->geometry().left(), table.Button(1)->geometry().right() + 1 + 3);
  QTest::mouseClick(table.Button(3), Qt::LeftButton);
  QTest::mouseClick(table.Button(10), Qt::LeftButton);
  QCOMPARE(table.pressed, (QList<int>{3, 10}));
  // Enter on a button presses that button and leaves the table open.
  table.Button(4)->setFocus();
  QTest::keyClick(table.Button(4), Qt::Key_Return);
  QCOMPARE(table.pressed, (QList<int>{3, 10, 4}));
  QVERIFY(table.isVisible());
}

void tst_Table::closingKeepsOrDropsTheShownEdits_data() {
  QTest::addColumn<QString>("how");
  QTest::addColumn<bool>("stored");
  QTest::newRow("close box stores") << "close" << true;
  QTest::newRow("Enter stores, as Ok") << "enter" << true;
  QTest::newRow("Escape drops") << "escape" << false;
}

void tst_Table::closingKeepsOrDropsTheShownEdits() {
  QFETCH(QString, how);
  QFETCH(bool, stored);
  MapTable table;
  table.SetGeometry(0, 0, 2, 2, 2, 2);
  table.AddButton(QStringLiteral("Ok"));
  table.show();
  table.Cell(0, 1)->setText(QStringLiteral("kept?"));
  table.Cell(0, 1)->setFocus();
  if (how == QLatin1String("close")) {
    table.close();
  } else {
    QTest::keyClick(table.Cell(0, 1),
                    how == QLatin1String("enter") ? Qt::Key_Return : Qt::Key_Escape);
  }
  QVERIFY(!table.isVisible());
  // count() comes first because operator[] would add a missing key. The capitals show that the
  // text went through StoreCellText().
  const bool kept = table.texts.count({0, 1}) == 1 && table.texts[{0, 1}] == "KEPT?";
  QCOMPARE(kept, stored);
  QVERIFY(table.pressed.isEmpty());  // Enter is not a click on the first button
}

QTEST_MAIN(tst_Table)
#include "tst_table.moc"
