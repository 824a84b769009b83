// The current-solution dialog over a real problem: its rows and scrolling, the
// fields taken back, the point file through "Open" and "Save", "Copy" into the
// Pareto set, and File > Optimum in the main window.
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>
#include <QtTest>
#include <memory>

#include "GuiTestSupport.h"
#include "app/CMainFrame.h"
#include "app/CommandIds.h"
#include "display/OptimTab.h"
#include "workbench/Workbench.h"

using namespace karven;
using namespace karven::gui;
using namespace karven::gui::test;

namespace {

// The dialog is declared last, so it is destroyed before the workbench, prompter and chooser given
// to it.
struct Fixture {
  std::unique_ptr<Workbench> wb = std::make_unique<Workbench>();
  RecordingPrompter prompter;
  ScriptedFileChooser chooser;
  QTemporaryDir dir;
  std::unique_ptr<OptimTab> dialog;

  // n variables at 1.5, 2.5, ...; the constraint values 10, 11, ...; f = 42.
  Fixture(int n, int a, int m) {
    Problem& problem = wb->problem;
    problem.variableCount = n;
    problem.equalityCount = a;
    problem.constraintCount = m;
    for (int i = 0; i < n; ++i) problem.currentPoint[i] = 1.5 + i;
    // The vector holds the values of all m constraints, equalities first. For n = 3, a = 1, m = 3
    // that is h0 = 10, g0 = 11 and g1 = 12.
    for (int i = 0; i < m; ++i) problem.resultVector[i] = 10 + i;
    problem.currentValue = 42.0;
  }
  OptimTab& Open() {
    // The tests fill the problem before this call. Calling it again destroys the previous dialog,
    // along with the fields and buttons that tests may still point to.
    dialog = std::make_unique<OptimTab>(wb->problem, wb->paretoSet, prompter, chooser);
    dialog->show();
    return *dialog;
  }
  // The index counts the five rows on screen, not the rows of the problem. After scrolling down by
  // 2, row 0 is the third variable.
  QString Label(int i) const { return dialog->RowLabel(i)->text(); }
  QString Field(int i) const { return dialog->Field(i)->text(); }
  // triggerAction moves the bar as a user's click would and keeps it within its range, so a page
  // step near the end stops at the maximum.
  void Scroll(QAbstractSlider::SliderAction action) { dialog->ScrollBar()->triggerAction(action); }
  QString Path(const QString& name) const { return dir.filePath(name); }
  // The file is closed, and its content written out, when the local QFile goes out of scope. A
  // dialog that opens the file after this call sees the complete text.
  void Write(const QString& name, const QByteArray& content) const {
    QFile file(Path(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
  }
};

}  // namespace

// Qt Test runs the slots in this order. A slot whose name ends in _data fills a table first, and
// the slot of the same name then runs once for each row of it.
class tst_OptimTab : public QObject {
  Q_OBJECT

 private slots:
  void rowsWithoutConstraintsLeaveTheLastRowEmpty();
  void rowsScrollOverConstraintsAndObjective_data();
  void rowsScrollOverConstraintsAndObjective();
  void multipliersStandBesideTheConstraintRowsOnly();
  void editedVariableSurvivesScrollingAndReachesThePoint();
  void onlyVariableRowsAreTaken();
  void fieldWithoutANumberKeepsTheDialogOpen();
  void saveWritesThePointFile();
  void openReadsAsManyValuesAsThePointHas_data();
  void openReadsAsManyValuesAsThePointHas();
  void filesThatCannotBeUsedAreNamed();
  void copyAddsTheWorkingPointToTheSet();
  void fileOptimumTakesOverTheVariablesOnOk_data();
  void fileOptimumTakesOverTheVariablesOnOk();
};

void tst_OptimTab::rowsWithoutConstraintsLeaveTheLastRowEmpty() {
  Fixture f(3, 0, 0);
  OptimTab& d = f.Open();
  QCOMPARE(d.windowTitle(), QStringLiteral("Current solution"));
  // Three variables and the objective make four rows, one fewer than the dialog shows. The fifth
  // row has an empty label, yet its field reads 0.
  const QStringList labels = {"Variable  0", "Variable  1", "Variable  2", "Objective", ""};
  const QStringList values = {"1.5", "2.5", "3.5", "42", "0"};
  for (int i = 0; i < 5; ++i) {
    QCOMPARE(f.Label(i), labels[i]);
    QCOMPARE(f.Field(i), values[i]);
  }
  // With no more than five rows there is nothing to scroll, so the three ways of moving down must
  // leave the first row at 0.
  for (auto action : {QAbstractSlider::SliderSingleStepAdd, QAbstractSlider::SliderPageStepAdd,
                      QAbstractSlider::SliderToMaximum}) {
    f.Scroll(action);
    QCOMPARE(d.FirstRow(), 0);
    QCOMPARE(f.Label(3), QStringLiteral("Objective"));
  }
}

void tst_OptimTab::rowsScrollOverConstraintsAndObjective_data() {
  QTest::addColumn<int>("action");
  QTest::addColumn<int>("first");
  // Seven rows with five on screen let the first row go up to 7 - 5 = 2. A page step is longer
  // than that and stops at the same place as the bottom.
  QTest::newRow("bottom") << int(QAbstractSlider::SliderToMaximum) << 2;
  QTest::newRow("page down") << int(QAbstractSlider::SliderPageStepAdd) << 2;
  QTest::newRow("line down") << int(QAbstractSlider::SliderSingleStepAdd) << 1;
}

void tst_OptimTab::rowsScrollOverConstraintsAndObjective() {
  QFETCH(int, action);
  QFETCH(int, first);
  // n = 3, a = 1, m = 3: 3 variables, h0, g0, g1, the objective: 7 rows.
  Fixture f(3, 1, 3);
  OptimTab& d = f.Open();
  f.Scroll(static_cast<QAbstractSlider::SliderAction>(action));
  QCOMPARE(d.FirstRow(), first);
  QCOMPARE(d.ScrollBar()->value(), first);
  // These lists cover the whole table by absolute row. Screen row i shows entry first + i, so
  // after a line down screen row 0 has to read "Variable  1".
  const QStringList labels = {"Variable  0",   "Variable  1",   "Variable  2", "Equality  0",
                              "Inequality  0", "Inequality  1", "Objective"};
  const QStringList values = {"1.5", "2.5", "3.5", "10", "11", "12", "42"};
  for (int i = 0; i < 5; ++i) {
    QCOMPARE(f.Label(i), labels[first + i]);
    QCOMPARE(f.Field(i), values[first + i]);
  }
  f.Scroll(QAbstractSlider::SliderToMinimum);
  QCOMPARE(f.Label(0), QStringLiteral("Variable  0"));
}

void tst_OptimTab::multipliersStandBesideTheConstraintRowsOnly() {
  // n = 3, a = 1, m = 3: the multipliers of h0, g0 and g1 beside their values.
  Fixture f(3, 1, 3);
  f.wb->problem.constraintMultipliers[0] = -0.75;
  // This value has 15 significant digits. The text expected below shows them in full, where the
  // usual six digits would have given 2.19727e-05.
  f.wb->problem.constraintMultipliers[1] = 2.19726562509237e-05;
  f.wb->problem.constraintMultipliers[2] = 0.0;
  OptimTab& d = f.Open();
  // The multiplier fields exist for the five screen rows and are hidden beside a variable or the
  // objective. The lambda turns a hidden field into "(none)", so that stale text in it cannot pass
  // for a shown value.
  const auto multiplier = [&d](int i) {
    QLineEdit* field = d.MultiplierField(i);
    return field->isVisibleTo(&d) ? field->text() : QStringLiteral("(none)");
  };
  for (int i = 0; i < 5; ++i) QVERIFY(d.MultiplierField(i)->isReadOnly());
  // Rows 0 ... 4: three variables, h0, g0.
  QCOMPARE(multiplier(0), QStringLiteral("(none)"));
  QCOMPARE(multiplier(2), QStringLiteral("(none)"));
  QCOMPARE(multiplier(3), QStringLiteral("-0.75"));
  QCOMPARE(multiplier(4), QStringLiteral("2.19726562509237e-05"));
  auto* caption = d.findChild<QLabel*>(QStringLiteral("multiplierLabel3"));
  QVERIFY(caption != nullptr);
  QCOMPARE(caption->text(), QStringLiteral("Multiplier"));
  QVERIFY(caption->isVisibleTo(&d));
  QVERIFY(!d.findChild<QLabel*>(QStringLiteral("multiplierLabel0"))->isVisibleTo(&d));
  // Rows 2 ... 6: x2, h0, g0, g1, the objective.
  f.Scroll(QAbstractSlider::SliderToMaximum);
  QCOMPARE(multiplier(0), QStringLiteral("(none)"));
  QCOMPARE(multiplier(1), QStringLiteral("-0.75"));
  QCOMPARE(multiplier(3), QStringLiteral("0"));
  QCOMPARE(multiplier(4), QStringLiteral("(none)"));
  // The multipliers are shown, never taken: "Ok" leaves them as they were.
  d.MultiplierField(1)->setText(QStringLiteral("5"));
  // Screen row 1 is h0 after the scrolling, so a dialog that took the typed 5 would have changed
  // multiplier 0. A read-only field still accepts setText; it refuses only the user's typing.
  d.OkButton()->click();
  QCOMPARE(f.wb->problem.constraintMultipliers[0], -0.75);

  // Without constraints there is no column of multipliers.
  Fixture plain(3, 0, 0);
  OptimTab& p = plain.Open();
  // Here the fields are not created at all, which differs from the hidden fields above. Code that
  // asks for one must expect a null pointer when m is 0.
  QVERIFY(p.MultiplierField(0) == nullptr);
  QVERIFY(p.findChild<QLabel*>(QStringLiteral("multiplierLabel0")) == nullptr);
  QVERIFY(p.width() < d.width());
}

void tst_OptimTab::editedVariableSurvivesScrollingAndReachesThePoint() {
  Fixture f(6, 0, 0);
  OptimTab& d = f.Open();
  d.Field(1)->setText(QStringLiteral("-7.125"));
  // Six variables and the objective make seven rows, so the bottom starts at row 2. The edit in
  // screen row 1 leaves the screen here and has to be stored before the fields are filled anew.
  f.Scroll(QAbstractSlider::SliderToMaximum);  // rows 2 ... 6
  QCOMPARE(f.Label(0), QStringLiteral("Variable  2"));
  d.Field(0)->setText(QStringLiteral("1e3"));
  // The wheel over a field scrolls back up, taking the fields first.
  const QPoint centre = d.Field(3)->rect().center();
  // An angle of 360 is three wheel notches of 120 each. The dialog is only two rows from the top,
  // so the first row must stop at 0.
  QWheelEvent up(centre, d.Field(3)->mapToGlobal(centre), QPoint(), QPoint(0, 360), Qt::NoButton,
                 Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(d.Field(3), &up);
  QCOMPARE(d.FirstRow(), 0);
  QCOMPARE(d.ScrollBar()->value(), 0);
  QCOMPARE(f.Field(1), QStringLiteral("-7.125"));
  // The field was typed as "1e3" and comes back as "1000": the fields are parsed into numbers and
  // written anew from them, so the spelling is not kept.
  QCOMPARE(f.Field(2), QStringLiteral("1000"));
  QTest::keyClick(d.Field(2), Qt::Key_Return);  // Enter is "Ok"
  QVERIFY(!d.isVisible());
  QCOMPARE(d.result(), int(QDialog::Accepted));
  // The edits are in the dialog's working point. It is up to the code that opened the dialog to
  // copy it into the problem after "Ok".
  QCOMPARE(d.WorkingPoint()[1], -7.125);
  QCOMPARE(d.WorkingPoint()[2], 1000.0);
  QCOMPARE(d.WorkingPoint()[0], 1.5);
  QVERIFY(f.prompter.boxes.isEmpty());
}

void tst_OptimTab::onlyVariableRowsAreTaken() {
  Fixture f(2, 1, 1);
  OptimTab& d = f.Open();
  // Rows: x0, x1, h0, objective, (none).
  QVERIFY(!d.Field(1)->isReadOnly());
  QVERIFY(d.Field(2)->isReadOnly());
  QVERIFY(d.Field(3)->isReadOnly());
  // setText gets past the read-only state, so this checks that "Ok" itself leaves out the rows
  // that are not variables.
  d.Field(2)->setText(QStringLiteral("5"));
  d.Field(3)->setText(QStringLiteral("6"));
  QTest::mouseClick(d.OkButton(), Qt::LeftButton);
  QCOMPARE(d.result(), int(QDialog::Accepted));
  QCOMPARE(d.WorkingPoint()[0], 1.5);
  QCOMPARE(d.WorkingPoint()[1], 2.5);
  // Index 2 lies beyond the two variables. Had the 5 typed into the row of h0 been taken as a
  // variable, it would have landed here.
  QCOMPARE(d.WorkingPoint()[2], 0.0);
  QCOMPARE(f.wb->problem.currentValue, 42.0);
  QCOMPARE(f.wb->problem.resultVector[0], 10.0);
}

void tst_OptimTab::fieldWithoutANumberKeepsTheDialogOpen() {
  Fixture f(7, 0, 0);
  OptimTab& d = f.Open();
  d.Field(0)->setText(QStringLiteral("x"));
  d.Field(1)->setText(QStringLiteral("8"));
  QTest::mouseClick(d.OkButton(), Qt::LeftButton);
  QVERIFY(d.isVisible());
  QCOMPARE(f.prompter.Texts(), QStringList{"Please enter a number."});
  // Scrolling goes on with the previous value; the good field is taken.
  f.Scroll(QAbstractSlider::SliderSingleStepAdd);
  f.Scroll(QAbstractSlider::SliderSingleStepSub);
  QCOMPARE(f.prompter.boxes.size(), 2);
  QCOMPARE(f.Field(0), QStringLiteral("1.5"));
  QCOMPARE(f.Field(1), QStringLiteral("8"));
  // "Save" and "Copy" do not go on with a field that is no number.
  d.Field(2)->setText(QString());
  f.chooser.saveNames = {f.Path("never.opt")};
  QTest::mouseClick(d.SaveButton(), Qt::LeftButton);
  QTest::mouseClick(d.CopyButton(), Qt::LeftButton);
  QVERIFY(!QFile::exists(f.Path("never.opt")));
  QCOMPARE(f.wb->paretoSet.GetPointCount(), 0);
  // "Save" and "Copy" add one message each to the two before. Neither the file nor a new point may
  // come into being.
  QCOMPARE(f.prompter.boxes.size(), 4);
}

void tst_OptimTab::saveWritesThePointFile() {
  Fixture f(2, 0, 0);
  OptimTab& d = f.Open();
  d.Field(1)->setText(QStringLiteral("-0.25"));
  f.chooser.saveNames = {f.Path("point")};  // ".opt" is added
  QTest::mouseClick(d.SaveButton(), Qt::LeftButton);
  QFile file(f.Path("point.opt"));
  QVERIFY(file.open(QIODevice::ReadOnly));
  // The count is 3 characters wide and stands on its own line. Each value takes 15 characters with
  // 7 decimals and is followed by three spaces, and no line end closes the file.
  QCOMPARE(file.readAll(), QByteArray("  2\n      1.5000000        -0.2500000   "));
  QCOMPARE(f.wb->problem.currentPoint[1], 2.5);  // "Save" leaves the current point
  // A name that gained the extension is asked about before it is replaced.
  f.chooser.saveNames = {f.Path("point")};
  // The answer "No" must leave the file alone. Its first 20 bytes, the count line and the start of
  // x0, therefore still read 1.5 and not the 3 typed afterwards.
  f.prompter.answers = {QMessageBox::No};
  d.Field(0)->setText(QStringLiteral("3"));
  QTest::mouseClick(d.SaveButton(), Qt::LeftButton);
  QCOMPARE(f.prompter.boxes.size(), 1);
  QVERIFY(f.prompter.boxes[0].text.contains(QStringLiteral("already exists")));
  file.seek(0);
  QCOMPARE(file.readAll().left(20), QByteArray("  2\n      1.5000000 "));
}

void tst_OptimTab::openReadsAsManyValuesAsThePointHas_data() {
  QTest::addColumn<QByteArray>("content");
  QTest::addColumn<QList<double>>("point");  // working point afterwards
  QTest::addColumn<QString>("message");
  QTest::newRow("seven values for three")
      << QByteArray("  7\n 9 8 7 6 5 4 3") << QList<double>{9, 8, 7} << "";
  QTest::newRow("two values: the third stays")
      << QByteArray("2\n-1 -2\n") << QList<double>{-1, -2, 3.5} << "";
  QTest::newRow("100 values: nothing read")
      << QByteArray("100\n 9 8 7") << QList<double>{1.5, 2.5, 3.5} << "nothing was read";
  // The file is taken as a whole or not at all. Although 9 and 8 can be read, the missing third
  // value leaves the point as it was, and so does the word in the next row.
  QTest::newRow("fewer values than announced")
      << QByteArray("3\n 9 8") << QList<double>{1.5, 2.5, 3.5} << "The point is unchanged.";
  QTest::newRow("no number") << QByteArray("2\n 9 abc") << QList<double>{1.5, 2.5, 3.5}
                             << "The point is unchanged.";
}

void tst_OptimTab::openReadsAsManyValuesAsThePointHas() {
  QFETCH(QByteArray, content);
  QFETCH(QList<double>, point);
  QFETCH(QString, message);
  Fixture f(3, 0, 0);
  OptimTab& d = f.Open();
  f.Write(QStringLiteral("in.opt"), content);
  f.chooser.openNames = {f.Path("in.opt")};
  QTest::mouseClick(d.OpenButton(), Qt::LeftButton);
  for (int i = 0; i < 3; ++i) {
    QCOMPARE(d.WorkingPoint()[i], point[i]);
    // The default six digits of QString::number are enough for these short values, so the texts
    // can be compared exactly.
    QCOMPARE(f.Field(i), QString::number(point[i]));
  }
  if (message.isEmpty()) {
    QVERIFY(f.prompter.boxes.isEmpty());
  } else {
    QCOMPARE(f.prompter.boxes.size(), 1);
    QVERIFY2(f.prompter.boxes[0].text.contains(message), qPrintable(f.prompter.boxes[0].text));
  }
}

void tst_OptimTab::filesThatCannotBeUsedAreNamed() {
  Fixture f(2, 0, 0);
  OptimTab& d = f.Open();
  const QString nowhere = f.Path("no/such/folder/x.opt");
  f.chooser.saveNames = {nowhere};
  QTest::mouseClick(d.SaveButton(), Qt::LeftButton);
  // A failed "Save" must not get in the way of the "Open" that follows: there is one message for
  // each file, in this order, and the dialog stays open.
  f.chooser.openNames = {f.Path("missing.opt")};
  QTest::mouseClick(d.OpenButton(), Qt::LeftButton);
  QCOMPARE(f.prompter.boxes.size(), 2);
  QVERIFY2(f.prompter.boxes[0].text.contains(nowhere), qPrintable(f.prompter.boxes[0].text));
  QVERIFY2(f.prompter.boxes[1].text.contains(QStringLiteral("missing.opt")),
           qPrintable(f.prompter.boxes[1].text));
  QCOMPARE(f.Field(1), QStringLiteral("2.5"));
  QVERIFY(d.isVisible());
}

void tst_OptimTab::copyAddsTheWorkingPointToTheSet() {
  Fixture f(3, 0, 0);
  f.wb->New();  // two placeholder points of 7 variables
  // The point is assigned after New, which sets up the whole document. The elements not listed
  // become zero, and the check of variable 3 below relies on that.
  f.wb->problem.currentPoint = {1.5, 2.5, 3.5};
  OptimTab& d = f.Open();
  d.Field(0)->setText(QStringLiteral("4"));
  QTest::mouseClick(d.CopyButton(), Qt::LeftButton);
  QTest::mouseClick(d.CopyButton(), Qt::LeftButton);
  ParetoSet& set = f.wb->paretoSet;
  // Two points were there and "Copy" was pressed twice. Equal points are not merged, so the set
  // now has four.
  QCOMPARE(set.GetPointCount(), 4);
  for (int p = 2; p < 4; ++p) {
    QCOMPARE(set.GetVariable(0, p), 4.0);
    QCOMPARE(set.GetVariable(2, p), 3.5);
    // A copied point carries the variables alone. Variable 3 is beyond n and reads zero, as do the
    // equality and the objective, for the copy does not evaluate the problem.
    QCOMPARE(set.GetVariable(3, p), 0.0);
    QCOMPARE(set.GetEquality(0, p), 0.0);
    QCOMPARE(set.GetObjective(2, p), 0.0);
  }
  // "Cancel" does not take the copies back.
  QTest::mouseClick(d.CancelButton(), Qt::LeftButton);
  QCOMPARE(set.GetPointCount(), 4);

  // Points narrower than the current point would lose values: refused.
  set.SetVariableCount(2);
  Fixture g(3, 0, 0);
  // The set keeps two variables per point and the current point has three, so x2 would have no
  // place. The copy is refused and the message points to "Convert".
  g.wb->paretoSet.SetVariableCount(2);
  OptimTab& e = g.Open();
  QTest::mouseClick(e.CopyButton(), Qt::LeftButton);
  QCOMPARE(g.wb->paretoSet.GetPointCount(), 0);
  QCOMPARE(g.prompter.boxes.size(), 1);
  QVERIFY(g.prompter.boxes[0].text.contains(QStringLiteral("\"Convert\"")));
}

void tst_OptimTab::fileOptimumTakesOverTheVariablesOnOk_data() {
  QTest::addColumn<bool>("ok");
  QTest::newRow("Ok") << true;
  QTest::newRow("Cancel") << false;
}

void tst_OptimTab::fileOptimumTakesOverTheVariablesOnOk() {
  QFETCH(bool, ok);
  AppFixture f;
  Problem& problem = f.app->GetWorkbench().problem;
  problem.currentPoint[0] = 1.0;
  problem.currentPoint[3] = 77.0;  // beyond n = 3: never touched
  bool seen = false;
  // The command runs a modal dialog and returns after it is closed. The steps inside it must
  // therefore be queued before the command is triggered.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<OptimTab*>(QApplication::activeModalWidget());
    QVERIFY(dialog != nullptr);
    seen = true;
    dialog->Field(0)->setText(QStringLiteral("-3.5"));
    QTest::mouseClick(ok ? dialog->OkButton() : dialog->CancelButton(), Qt::LeftButton);
  });
  QAction* optimum = f.app->Frame().Action(kOptimum);
  QVERIFY(optimum->isEnabled());
  optimum->trigger();
  // A failed check in the lambda leaves just the lambda. This flag makes the test fail as well if
  // the dialog did not come up.
  QVERIFY(seen);
  QCOMPARE(problem.currentPoint[0], ok ? -3.5 : 1.0);
  QCOMPARE(problem.currentPoint[3], 77.0);
}

QTEST_MAIN(tst_OptimTab)
#include "tst_optimtab.moc"
