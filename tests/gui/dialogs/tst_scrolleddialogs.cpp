// The two five-row dialogs: the calculator "Calculate function value" and the
// "Convolution multipliers". Their rows, labels and scrolling, values that
// outlive scrolling, refused fields, and the calculator's messages.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QWheelEvent>
#include <QtTest>
#include <memory>

#include "GuiTestSupport.h"
#include "dialogs/ConvolMult.h"
#include "dialogs/FTable.h"
#include "dialogs/ScrolledNumberRows.h"
#include "workbench/Workbench.h"

using namespace karven;
using namespace karven::gui;
using namespace karven::gui::test;

using Action = QAbstractSlider::SliderAction;
Q_DECLARE_METATYPE(QAbstractSlider::SliderAction)

namespace {

// Reads every row, used or not, so the result has kRows entries and rows past the last value show
// up as empty strings. The tests can therefore compare it with a five-entry list whatever the
// count of values.
QStringList Labels(const ScrolledNumberRows& rows) {
  QStringList labels;
  for (int r = 0; r < ScrolledNumberRows::kRows; ++r) labels << rows.Label(r)->text();
  return labels;
}

// Texts as they stand in the line edits, including ones typed but not yet read by the rows. A row
// past the last value contributes "0", not an empty string.
QStringList Fields(const ScrolledNumberRows& rows) {
  QStringList texts;
  for (int r = 0; r < ScrolledNumberRows::kRows; ++r) texts << rows.Field(r)->text();
  return texts;
}

// Gives each entry the number that its label carries. A field then tells by its text which
// variable it shows, so a row filled from the wrong place is caught.
std::vector<double> Iota(int count) {
  std::vector<double> values(count);
  for (int i = 0; i < count; ++i) values[i] = i + 1;  // entry k holds k + 1
  return values;
}

}  // namespace

// QtTest runs the private slots in the order of declaration, and a slot ending in _data supplies
// the table for the slot it is named after. Each test builds its own workbench, prompter and
// dialog as needed, so no state passes from one to the next.
class tst_ScrolledDialogs : public QObject {
  Q_OBJECT

 private slots:
  void shortPointShowsEmptyRows();
  void scrollActionsMoveByTheScrollRule_data();
  void scrollActionsMoveByTheScrollRule();
  void wheelOverTheRowsScrollsThemAfterReadingThem();
  void typedValuesOutliveScrollingAndOkHandsThemAllBack();
  void refusedFieldKeepsItsValueWhenScrollingAndKeepsOkOpen();
  void multipliersWithoutObjectivesShowFiveEmptyRows();
  void calculateShowsTheSelectedObjective_data();
  void calculateShowsTheSelectedObjective();
  void calculateUsesTheTypedPointAndLeavesTheRunsStatusAlone();
};

void tst_ScrolledDialogs::shortPointShowsEmptyRows() {
  auto wb = std::make_unique<Workbench>();
  RecordingPrompter prompter;
  const std::vector<double> point = {1.5, -2.0, 0.1};
  // The dialog takes its rows from the point's size, not from the problem's variable count: the
  // workbench is left as constructed here.
  FTable dialog(wb->problem, point, prompter);
  QCOMPARE(dialog.windowTitle(), QStringLiteral("Calculate function value"));
  QCOMPARE(dialog.OkButton()->text(), QStringLiteral("Ok"));
  QCOMPARE(dialog.CalculateButton()->text(), QStringLiteral("Calculate"));
  ScrolledNumberRows& rows = *dialog.Rows();
  QCOMPARE(Labels(rows), (QStringList{"Variable  1", "Variable  2", "Variable  3", "", ""}));
  // Numbers come back in their shortest form, so -2.0 reads "-2". The two rows without a variable
  // hold "0".
  QCOMPARE(Fields(rows), (QStringList{"1.5", "-2", "0.1", "0", "0"}));
  // Rows 2 and 3 lie on either side of the boundary: index 2 is the last of three values, index 3
  // the first unused row.
  QVERIFY(rows.Field(2)->isEnabled());
  QVERIFY(!rows.Field(3)->isEnabled());
  // With fewer values than rows the scroll range is empty, so even the jump to the maximum must
  // leave the first row at variable 1.
  rows.ScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
  QCOMPARE(rows.First(), 0);
  QCOMPARE(Labels(rows)[0], QStringLiteral("Variable  1"));
}

void tst_ScrolledDialogs::scrollActionsMoveByTheScrollRule_data() {
  QTest::addColumn<bool>("calculator");
  QTest::addColumn<int>("count");
  // A drag to 0 can't be written this way, because 0 isn't negative and would be passed on as
  // SliderNoAction. Use SliderToMinimum for it.
  QTest::addColumn<QList<int>>("actions");  // QAbstractSlider actions, -k: thumb to k
  QTest::addColumn<int>("first");
  QTest::newRow("8 variables, one line down")
      << true << 8 << QList<int>{Action::SliderSingleStepAdd} << 1;
  // The last position is 8 - 5 = 3, so a page of five rows is cut short there and the bottom row
  // shows variable 8.
  QTest::newRow("8 variables, page down from 0 goes to n - 5")
      << true << 8 << QList<int>{Action::SliderPageStepAdd} << 3;
  // Far from both ends nothing is clamped: 0 to 5 to 10 by pages, then one line back to 9.
  QTest::newRow("100 variables, two pages down, one line up")
      << true << 100
      << QList<int>{Action::SliderPageStepAdd, Action::SliderPageStepAdd,
                    Action::SliderSingleStepSub}
      << 9;
  // The thumb is first put at 3. A full page up would give -2, so the move stops at 0.
  QTest::newRow("page up from 3 goes to 0")
      << true << 20 << QList<int>{-3, Action::SliderPageStepSub} << 0;
  QTest::newRow("thumb to 40") << true << 100 << QList<int>{-40} << 40;
  QTest::newRow("7 multipliers, bottom") << false << 7 << QList<int>{Action::SliderToMaximum} << 2;
  QTest::newRow("7 multipliers, page down from 0 goes straight to 2")
      << false << 7 << QList<int>{Action::SliderPageStepAdd} << 2;
  QTest::newRow("bottom then top")
      << false << 10 << QList<int>{Action::SliderToMaximum, Action::SliderToMinimum} << 0;
  // Five values fill the rows exactly. The maximum is 0 and both actions have nowhere to go.
  QTest::newRow("5 multipliers do not move")
      << false << 5 << QList<int>{Action::SliderSingleStepAdd, Action::SliderPageStepAdd} << 0;
}

void tst_ScrolledDialogs::scrollActionsMoveByTheScrollRule() {
  QFETCH(bool, calculator);
  QFETCH(int, count);
  QFETCH(QList<int>, actions);
  QFETCH(int, first);
  auto wb = std::make_unique<Workbench>();
  RecordingPrompter prompter;
  const std::vector<double> values = Iota(count);
  // Declared after the workbench, prompter and values, so it is destroyed before the objects it
  // was built with. The base pointer has no Rows(), which is why the rows are fetched from the
  // concrete type before the pointer is handed over.
  std::unique_ptr<QDialog> dialog;
  ScrolledNumberRows* rows = nullptr;
  if (calculator) {
    auto* table = new FTable(wb->problem, values, prompter);
    rows = table->Rows();
    dialog.reset(table);
  } else {
    auto* mult = new ConvolMult(values, prompter);
    rows = mult->Rows();
    dialog.reset(mult);
  }
  // The bar counts first rows, not values: 100 values give 95, and 5 or fewer give 0.
  QCOMPARE(rows->ScrollBar()->maximum(), qMax(0, count - 5));
  for (int action : actions) {
    if (action < 0)
      rows->ScrollBar()->setSliderPosition(-action);  // a drag of the thumb
    else
      rows->ScrollBar()->triggerAction(static_cast<Action>(action));
  }
  // The rows' own position and the bar's value are checked separately, since the labels follow the
  // first and the user sees the second.
  QCOMPARE(rows->First(), first);
  QCOMPARE(rows->ScrollBar()->value(), first);
  const char* format = calculator ? "Variable %2i" : "Multiplier %2i";
  for (int r = 0; r < 5; ++r) {
    // Row r shows entry first + r, which exists only below count. With first = 9, row 0 must read
    // "Variable 10" and 10. The format pads to two places, hence two blanks before a single digit.
    const bool used = first + r < count;
    QCOMPARE(rows->Label(r)->text(), used ? QString::asprintf(format, first + r + 1) : QString());
    QCOMPARE(rows->Field(r)->text(), used ? QString::number(first + r + 1) : QStringLiteral("0"));
  }
  // Each scroll reads the fields before refilling them, and the untouched texts must pass that
  // reading without a message.
  QVERIFY(prompter.boxes.isEmpty());
}

void tst_ScrolledDialogs::wheelOverTheRowsScrollsThemAfterReadingThem() {
  auto wb = std::make_unique<Workbench>();
  RecordingPrompter prompter;
  const std::vector<double> point = Iota(20);
  FTable dialog(wb->problem, point, prompter);
  // The event below needs real widget positions, so the dialog has to be laid out and on screen
  // first.
  dialog.show();
  QVERIFY(QTest::qWaitForWindowExposed(&dialog));
  ScrolledNumberRows& rows = *dialog.Rows();
  // Variable 1 held 1, so finding -1 again at the end shows that the wheel move stored the typed
  // text before the row was refilled.
  rows.Field(0)->setText(QStringLiteral("-1"));
  const QPoint centre = rows.Field(2)->rect().center();
  // A vertical angle of -120 is one notch towards the user. It is sent to a field rather than to
  // the scroll bar, because turning the wheel over the rows has to move them too.
  QWheelEvent down(centre, rows.Field(2)->mapToGlobal(centre), QPoint(), QPoint(0, -120),
                   Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(rows.Field(2), &down);
  // The distance of one notch isn't fixed here. The checks that follow take First() as it is and
  // only require bar and labels to agree with it.
  QVERIFY(rows.First() > 0);
  QCOMPARE(rows.ScrollBar()->value(), rows.First());
  QCOMPARE(rows.Label(0)->text(), QString::asprintf("Variable %2i", rows.First() + 1));
  rows.ScrollBar()->triggerAction(QAbstractSlider::SliderToMinimum);
  QCOMPARE(rows.Field(0)->text(), QStringLiteral("-1"));
}

void tst_ScrolledDialogs::typedValuesOutliveScrollingAndOkHandsThemAllBack() {
  auto wb = std::make_unique<Workbench>();
  RecordingPrompter prompter;
  const std::vector<double> point(8, 0.0);
  FTable dialog(wb->problem, point, prompter);
  ScrolledNumberRows& rows = *dialog.Rows();
  rows.Field(0)->setText(QStringLiteral("1.25"));
  rows.Field(4)->setText(QStringLiteral("5"));
  // The bottom position is 8 - 5 = 3, so row r now shows variable r + 4. This move also has to
  // read the two texts typed above.
  rows.ScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
  QCOMPARE(Labels(rows)[0], QStringLiteral("Variable  4"));
  QCOMPARE(rows.Field(1)->text(), QStringLiteral("5"));  // variable 5 is now in row 1
  rows.Field(4)->setText(QStringLiteral("-8e2"));        // variable 8
  rows.ScrollBar()->triggerAction(QAbstractSlider::SliderToMinimum);
  QCOMPARE(Fields(rows), (QStringList{"1.25", "0", "0", "0", "5"}));
  // OK is pressed at the top, where variable 8 isn't visible. Its -800 can only come from the
  // values stored when scrolling back.
  QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
  QCOMPARE(dialog.result(), int(QDialog::Accepted));
  QCOMPARE(dialog.Point(), (std::vector<double>{1.25, 0, 0, 0, 5, 0, 0, -800}));

  // The multipliers alike: 7 of them, the last typed at the bottom.
  const std::vector<double> w = {0.5, 0.5, 0, 0, 0, 0, 0};
  ConvolMult mult(w, prompter);
  QCOMPARE(mult.windowTitle(), QStringLiteral("Convolution multipliers"));
  QCOMPARE(Labels(*mult.Rows())[4], QStringLiteral("Multiplier  5"));
  mult.Rows()->ScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
  QCOMPARE(Labels(*mult.Rows())[4], QStringLiteral("Multiplier  7"));
  mult.Rows()->Field(4)->setText(QStringLiteral("-1"));
  // The opposite case: the last multiplier is still in its field when OK is pressed, so accepting
  // has to read the visible rows itself.
  mult.accept();
  QCOMPARE(mult.result(), int(QDialog::Accepted));
  QCOMPARE(mult.Multipliers(), (std::vector<double>{0.5, 0.5, 0, 0, 0, 0, -1}));
  QVERIFY(prompter.boxes.isEmpty());
}

void tst_ScrolledDialogs::refusedFieldKeepsItsValueWhenScrollingAndKeepsOkOpen() {
  RecordingPrompter prompter;
  const std::vector<double> w = {1, 2, 3, 4, 5, 6, 7};
  ConvolMult dialog(w, prompter);
  dialog.show();
  QVERIFY(QTest::qWaitForWindowExposed(&dialog));
  ScrolledNumberRows& rows = *dialog.Rows();
  // Two of the five fields are refused, one for letters and one for its decimal comma. The valid
  // 30 beside them must still be taken.
  rows.Field(0)->setText(QStringLiteral("abc"));
  rows.Field(1)->setText(QStringLiteral("1,5"));
  rows.Field(2)->setText(QStringLiteral("30"));
  rows.ScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  // One message for the read; the scroll goes on with the previous values.
  QCOMPARE(prompter.Texts(), QStringList{"Please enter a number."});
  QCOMPARE(prompter.boxes[0].caption, QStringLiteral("KARVEN"));
  QCOMPARE(prompter.boxes[0].parent, &dialog);
  QCOMPARE(rows.First(), 1);
  // Scrolling back refills the top rows from the stored values: 1 and 2 replace the refused texts,
  // and 30 has been kept. No refused text is left, so this read adds no message.
  rows.ScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
  QCOMPARE(Fields(rows), (QStringList{"1", "2", "30", "4", "5"}));

  rows.Field(3)->setText(QStringLiteral("x"));
  dialog.accept();
  QCOMPARE(prompter.boxes.size(), 2);
  // Rejected is also the result of a dialog that hasn't been closed yet, so only the visibility
  // shows that OK left it open.
  QVERIFY(dialog.isVisible());
  QCOMPARE(dialog.result(), int(QDialog::Rejected));
  // The refused text stays for the user to mend, with the focus.
  QCOMPARE(rows.Field(3)->text(), QStringLiteral("x"));
  QCOMPARE(dialog.focusWidget(), rows.Field(3));
  rows.Field(3)->setText(QStringLiteral("40"));
  dialog.accept();
  QCOMPARE(dialog.result(), int(QDialog::Accepted));
  QCOMPARE(dialog.Multipliers(), (std::vector<double>{1, 2, 30, 40, 5, 6, 7}));
}

void tst_ScrolledDialogs::multipliersWithoutObjectivesShowFiveEmptyRows() {
  RecordingPrompter prompter;
  // An empty list is valid input. OK must accept it, and the "0" texts of the unused rows must not
  // be handed back as multipliers.
  ConvolMult dialog({}, prompter);
  QCOMPARE(Labels(*dialog.Rows()), (QStringList{"", "", "", "", ""}));
  QCOMPARE(Fields(*dialog.Rows()), (QStringList{"0", "0", "0", "0", "0"}));
  dialog.accept();
  QCOMPARE(dialog.result(), int(QDialog::Accepted));
  QVERIFY(dialog.Multipliers().empty());
  QVERIFY(prompter.boxes.isEmpty());
}

void tst_ScrolledDialogs::calculateShowsTheSelectedObjective_data() {
  // Every row is evaluated at the point (0, 0.125), set in the test itself.
  QTest::addColumn<QString>("text");  // the selected objective; "" empty, "lib" the sum library
  QTest::addColumn<int>("type");
  QTest::addColumn<QString>("caption");
  QTest::addColumn<QString>("message");
  QTest::addColumn<int>("icon");
  QTest::newRow("empty objective after New") << "" << 0 << "Function"
                                             << "Function is undefined" << int(QMessageBox::NoIcon);
  QTest::newRow("logarithm of 0") << "(x0)=ln(x0)" << 0 << "Error message"
                                  << "Logarithm, nonpositive argument "
                                  << int(QMessageBox::Critical);
  // 0 * 0 + 0.125 = 0.125. The number is right-aligned: 13 characters follow the equals sign,
  // blanks included, so a shorter value gets more blanks in front.
  QTest::newRow("text function") << "(x0,x1)=x0*x0+x1" << 0 << "Function"
                                 << "Function value =        0.125" << int(QMessageBox::NoIcon);
  QTest::newRow("library function") << "lib" << 0 << "Function"
                                    << "Function value =         0.25" << int(QMessageBox::NoIcon);
  // The other objective is the constant 1000 with multiplier 1. If the objectives were combined,
  // the result would be far from 0.125.
  QTest::newRow("multicriteria problem: the selected objective only")
      << "(x0,x1)=x0*x0+x1" << 1 << "Function"
      << "Function value =        0.125" << int(QMessageBox::NoIcon);
}

void tst_ScrolledDialogs::calculateShowsTheSelectedObjective() {
  QFETCH(QString, text);
  QFETCH(int, type);
  QFETCH(QString, caption);
  QFETCH(QString, message);
  QFETCH(int, icon);
  auto wb = std::make_unique<Workbench>();
  wb->New();
  Problem& problem = wb->problem;
  problem.variableCount = 2;
  // An index from 0, so this selects the second objective. A dialog that evaluated the first one
  // regardless would fail here.
  problem.selectedObjective = 1;
  if (text == QStringLiteral("lib")) {
    std::string why;
    QVERIFY2(problem.objectives[1].AttachLibrary(KARVEN_SUM_LIB, &why), why.c_str());
  } else if (!text.isEmpty()) {
    QVERIFY(problem.objectives[1].AssignText(text.toStdString()));
  }
  if (type == 1) {
    problem.problemType = kMultiCriteria;
    problem.objectiveCount = 2;
    QVERIFY(problem.objectives[0].AssignText("(x0)=1000"));
    problem.objectives[0].active = 1;
    problem.objectives[1].active = 1;
    problem.convolutionMultipliers[0] = 1.0;
    problem.convolutionMultipliers[1] = 1.0;
  }
  RecordingPrompter prompter;
  const std::vector<double> point = {0.0, 0.125};
  FTable dialog(problem, point, prompter);
  QTest::mouseClick(dialog.CalculateButton(), Qt::LeftButton);
  QCOMPARE(prompter.boxes.size(), 1);
  QCOMPARE(prompter.boxes[0].caption, caption);
  QCOMPARE(prompter.boxes[0].text, message);
  QCOMPARE(int(prompter.boxes[0].icon), icon);
  QCOMPARE(prompter.boxes[0].parent, &dialog);
  QCOMPARE(prompter.boxes[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
  QCOMPARE(dialog.result(), int(QDialog::Rejected));  // still open, nothing accepted
}

void tst_ScrolledDialogs::calculateUsesTheTypedPointAndLeavesTheRunsStatusAlone() {
  auto wb = std::make_unique<Workbench>();
  wb->New();
  Problem& problem = wb->problem;
  // Seven variables leave two positions to scroll, so x0 and x6 can't be on screen together.
  problem.variableCount = 7;
  QVERIFY(problem.objectives[0].AssignText("(x0,x1,x2,x3,x4,x5,x6)=x0+10*x6"));
  // Arbitrary marks for the state of a run. They are compared at the end, after two calculations,
  // to show that the dialog leaves the workbench's evaluator as it was.
  wb->evaluator.status = 2;
  wb->evaluator.evaluationCount = 17;
  RecordingPrompter prompter;
  const std::vector<double> point(7, 0.0);
  FTable dialog(problem, point, prompter);
  dialog.Rows()->Field(0)->setText(QStringLiteral("3"));
  dialog.Rows()->ScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
  dialog.Rows()->Field(4)->setText(QStringLiteral("0.5"));  // x6, not scrolled away
  // x0 = 3 was stored by the scroll and x6 = 0.5 is still only in its field; both must reach the
  // evaluation: 3 + 10 * 0.5 = 8.
  dialog.OnCalculate();
  QCOMPARE(prompter.Texts(), QStringList{"Function value =            8"});
  // A refused field is reported, and the value it had before is used.
  dialog.Rows()->Field(4)->setText(QStringLiteral("half"));
  dialog.OnCalculate();
  QCOMPARE(prompter.Texts().mid(1),
           (QStringList{"Please enter a number.", "Function value =            8"}));
  // Unlike a refused OK, which keeps the bad text for mending, Calculate puts the stored value
  // back into the field, so the point shown is the one that was evaluated.
  QCOMPARE(dialog.Rows()->Field(4)->text(), QStringLiteral("0.5"));
  QCOMPARE(wb->evaluator.status, 2);
  QCOMPARE(wb->evaluator.evaluationCount, 17LL);
}

QTEST_MAIN(tst_ScrolledDialogs)
#include "tst_scrolleddialogs.moc"
