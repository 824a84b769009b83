// Options > "Lipschitz constants...": the rows of the problem vector with their
// constants, the estimate on functions of known slope, what "OK", "Cancel",
// New and a covering run do with the constants.
#include <QAction>
#include <QApplication>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>
#include <cmath>

#include "GuiTestSupport.h"
#include "app/CKARVENDoc.h"
#include "app/CMainFrame.h"
#include "app/CommandIds.h"
#include "dialogs/LipschitzDialog.h"
#include "workbench/Workbench.h"

using namespace karven;
using namespace karven::gui;
using namespace karven::gui::test;

namespace {

using Dialog = LipschitzDialog;

// The cell must hold an item, since the pointer is dereferenced unchecked. The reference to the
// dialog is not const because the table is reached through it.
QString Cell(Dialog& dialog, int row, int column) {
  return dialog.Table()->item(row, column)->text();
}

// A text that is no number gives 0 here, so the tests compare the result with values well away
// from 0.
double Constant(Dialog& dialog, int row) {
  return Cell(dialog, row, Dialog::kConstantColumn).toDouble();
}

// x in [-2, 2]^2 with the objective 3 x0 + 4 x1 (slope 5 everywhere), an
// equality x0 - x1 (slope sqrt 2), an undefined inequality and one
// constraint position that no active slot fills.
void Define(Workbench& wb) {
  // The problem vector built here has four positions, and the row number is also the index in
  // functionConstants: 0 is the equality, 1 and 2 are inequalities, and 3, equal to
  // constraintCount, is the objective.
  Problem& p = wb.problem;
  p.variableCount = 2;
  for (int j = 0; j < 2; ++j) {
    p.lowerBounds[j] = -2.0;
    p.upperBounds[j] = 2.0;
  }
  QVERIFY(p.objectives[0].AssignText("(x0,x1)=3*x0+4*x1"));
  // Slot 1 is used and slot 0 left inactive, so that the label "Equality 0" shows that rows count
  // the active slots and do not repeat the slot number.
  QVERIFY(p.equalities[1].AssignText("(x0,x1)=x0-x1"));
  p.equalities[1].active = 1;
  p.inequalities[4].active = 1;  // empty: undefined
  p.equalityCount = 1;
  // Three constraints less one equality leave two inequality positions, but just one inequality is
  // active. The second position therefore has no slot to show.
  p.constraintCount = 3;
  // Both values differ from the 1 of the other rows, so constants shown in the wrong row would be
  // noticed.
  p.functionConstants[0] = 0.5;
  p.functionConstants[3] = 7.0;
}

}  // namespace

// The tests follow a constant through its life: shown, estimated, accepted or refused, reset by
// New and finally used by a run. Define gives most of them the same four rows. The dialog works on
// its own table, and the problem changes only with "OK", which is why many checks are made once
// inside the lambda and again after it.
class tst_LipschitzDialog : public QObject {
  Q_OBJECT

 private slots:
  void rowsFollowTheProblemVector();
  void estimateProposesTwiceTheKnownSlopeMarkedAsAnEstimate();
  void slowFunctionShowsTheProgressAndCancelProposesNothing();
  void okTakesTheConstantsAndTheMarkLastsWhileTheFunctionStays();
  void refusedConstantsKeepTheDialogOpen_data();
  void refusedConstantsKeepTheDialogOpen();
  void newSetsTheConstantsToOneAndTheCommandWaitsForARun();
  void estimatedConstantLetsTheCoveringRunFindTheGlobalMinimum();
};

void tst_LipschitzDialog::rowsFollowTheProblemVector() {
  AppFixture f;
  Workbench& wb = f.app->GetWorkbench();
  Define(wb);
  QVERIFY(WithDialog<Dialog>(f.app->Frame(), kLipschitzConstants, [](Dialog& d) {
    QCOMPARE(d.windowTitle(), QStringLiteral("Lipschitz constants"));
    QCOMPARE(d.Table()->rowCount(), 4);
    const QStringList labels = {"Equality 0", "Inequality 0", "Inequality 1", "Objective"};
    const QStringList definitions = {"(x0,x1)=x0-x1", "Empty", "no active slot",
                                     "(x0,x1)=3*x0+4*x1"};
    const QStringList constants = {"0.5", "1", "1", "7"};
    for (int i = 0; i < 4; ++i) {
      QCOMPARE(Cell(d, i, Dialog::kFunctionColumn), labels[i]);
      QCOMPARE(Cell(d, i, Dialog::kDefinitionColumn), definitions[i]);
      QCOMPARE(Cell(d, i, Dialog::kConstantColumn), constants[i]);
      QCOMPARE(Cell(d, i, Dialog::kNoteColumn), QString());
      // Only the constants are edited.
      const bool editable =
          d.Table()->item(i, Dialog::kDefinitionColumn)->flags().testFlag(Qt::ItemIsEditable);
      QVERIFY(!editable);
      QVERIFY(d.Table()->item(i, Dialog::kConstantColumn)->flags().testFlag(Qt::ItemIsEditable));
    }
    d.reject();
  }));
  // With several criteria the last row stands for the convolution and not for one objective, so
  // its definition is a fixed text, although the first objective still has its formula.
  wb.problem.problemType = kMultiCriteria;
  QVERIFY(WithDialog<Dialog>(f.app->Frame(), kLipschitzConstants, [](Dialog& d) {
    QCOMPARE(Cell(d, 3, Dialog::kDefinitionColumn),
             QStringLiteral("convolution of the objectives"));
    d.reject();
  }));
}

void tst_LipschitzDialog::estimateProposesTwiceTheKnownSlopeMarkedAsAnEstimate() {
  AppFixture f;
  Workbench& wb = f.app->GetWorkbench();
  Define(wb);
  QVERIFY(WithDialog<Dialog>(f.app->Frame(), kLipschitzConstants, [&](Dialog& d) {
    QTest::mouseClick(d.EstimateButton(), Qt::LeftButton);
    QVERIFY(d.isVisible());
    // For x0 - x1 the gradient is (1, -1) with length sqrt 2, so the proposal is about 2.828. For
    // 3 x0 + 4 x1 the length is sqrt(9 + 16) = 5, which gives 10. Linear functions have the same
    // gradient everywhere, so the place of the samples does not matter.
    QVERIFY(std::fabs(Constant(d, 0) - 2.0 * std::sqrt(2.0)) < 1e-6);
    QVERIFY(std::fabs(Constant(d, 3) - 10.0) < 1e-6);
    for (int i : {0, 3}) {
      QVERIFY2(Cell(d, i, Dialog::kNoteColumn).startsWith("estimate: twice the largest slope"),
               qPrintable(Cell(d, i, Dialog::kNoteColumn)));
    }
    // The note names the slope found.
    const double slope =
        Cell(d, 3, Dialog::kNoteColumn).section(QStringLiteral(", "), -1).toDouble();
    // The last part of the note, behind the final comma and blank, is the slope before doubling: 5
    // and not 10.
    QVERIFY(std::fabs(slope - 5.0) < 1e-6);
    // Nothing to sample: the constants stay and the notes say why.
    QCOMPARE(Cell(d, 1, Dialog::kConstantColumn), QStringLiteral("1"));
    QCOMPARE(Cell(d, 1, Dialog::kNoteColumn),
             QStringLiteral("not estimated: the function does not evaluate in the box"));
    QCOMPARE(Cell(d, 2, Dialog::kNoteColumn), QStringLiteral("not estimated: no function"));
    // Until "OK" the problem keeps its constants.
    QCOMPARE(wb.problem.functionConstants[3], 7.0);
    d.CancelButton()->click();
  }));
  QCOMPARE(wb.problem.functionConstants[0], 0.5);
  QCOMPARE(wb.problem.functionConstants[3], 7.0);
  QVERIFY(f.prompter.boxes.isEmpty());
}

void tst_LipschitzDialog::slowFunctionShowsTheProgressAndCancelProposesNothing() {
  // A library function of a millisecond a call: the 2000 evaluations of the
  // samples take a while, the progress shows, and its Cancel stops them.
  AppFixture f;
  Workbench& wb = f.app->GetWorkbench();
  QVERIFY(wb.problem.objectives[0].AttachLibrary(SlowLibrary().toStdString()));
  // The timer's lambda returns silently if no progress dialog is up at that moment. Without this
  // flag, checked at the end, the test would pass without having cancelled anything.
  bool cancelled = false;
  QVERIFY(WithDialog<Dialog>(f.app->Frame(), kLipschitzConstants, [&](Dialog& d) {
    // Set before the click, which does not return until the estimate has ended. At a millisecond a
    // call, 2000 evaluations take at least 2 seconds, so 900 ms falls in the middle of the work.
    QTimer::singleShot(900, [&] {
      auto* progress = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
      if (progress == nullptr) return;
      QVERIFY(progress->isVisible());
      // Strictly between the ends: the progress has moved and is not finished, so the Cancel below
      // really interrupts the sampling.
      QVERIFY(progress->value() > 0 && progress->value() < progress->maximum());
      cancelled = true;
      progress->cancel();
    });
    QTest::mouseClick(d.EstimateButton(), Qt::LeftButton);
    QVERIFY(d.isVisible());
    // A cancelled estimate is dropped whole: no constant from the samples taken so far and no
    // note. The dialog itself stays open.
    QCOMPARE(Cell(d, 0, Dialog::kConstantColumn), QStringLiteral("1"));
    QCOMPARE(Cell(d, 0, Dialog::kNoteColumn), QString());
    d.reject();
  }));
  QVERIFY(cancelled);
  QCOMPARE(wb.problem.functionConstants[0], 1.0);
}

void tst_LipschitzDialog::okTakesTheConstantsAndTheMarkLastsWhileTheFunctionStays() {
  AppFixture f;
  Workbench& wb = f.app->GetWorkbench();
  Define(wb);
  CMainFrame& frame = f.app->Frame();
  QVERIFY(WithDialog<Dialog>(frame, kLipschitzConstants, [](Dialog& d) {
    QTest::mouseClick(d.EstimateButton(), Qt::LeftButton);
    // A number typed over an estimate is the user's own, so the note of that row goes at once,
    // while the note of the objective in row 3 remains.
    d.Table()->item(0, Dialog::kConstantColumn)->setText(QStringLiteral("3.5"));  // typed
    QCOMPARE(Cell(d, 0, Dialog::kNoteColumn), QString());
    // Blanks around the number and the exponent form are accepted; the text is stored as 0.2.
    d.Table()->item(1, Dialog::kConstantColumn)->setText(QStringLiteral(" 2e-1 "));
    QTest::mouseClick(d.OkButton(), Qt::LeftButton);
    QVERIFY(!d.isVisible());
  }));
  Problem& p = wb.problem;
  QCOMPARE(p.functionConstants[0], 3.5);
  QCOMPARE(p.functionConstants[1], 0.2);
  // Row 2 has no function, so the estimate leaves it alone and "OK" writes its old constant back.
  QCOMPARE(p.functionConstants[2], 1.0);
  QVERIFY(std::fabs(p.functionConstants[3] - 10.0) < 1e-6);
  QVERIFY(!f.app->Doc().IsModified());  // not part of the problem file

  QVERIFY(WithDialog<Dialog>(frame, kLipschitzConstants, [](Dialog& d) {
    QCOMPARE(Cell(d, 0, Dialog::kNoteColumn), QString());
    // The long note with the slope belongs to the estimate just made. On reopening only the short
    // mark is left, and only for the row whose estimate was accepted unchanged.
    QCOMPARE(Cell(d, 3, Dialog::kNoteColumn), QStringLiteral("estimate"));
    d.reject();
  }));
  // Another objective: its constant is no longer an estimate of it.
  QVERIFY(p.objectives[0].AssignText("(x0,x1)=x0"));
  QVERIFY(WithDialog<Dialog>(frame, kLipschitzConstants, [](Dialog& d) {
    QCOMPARE(Cell(d, 3, Dialog::kNoteColumn), QString());
    d.reject();
  }));
}

void tst_LipschitzDialog::refusedConstantsKeepTheDialogOpen_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("message");
  QTest::newRow("negative") << "-1"
                            << "A Lipschitz constant is not negative.";
  // A decimal comma is no number here. The "inf" row below needs a check of its own, as Qt's
  // conversion reads that text as infinity without reporting an error.
  QTest::newRow("no number") << "1,5"
                             << "Please enter a number.";
  QTest::newRow("empty") << ""
                         << "Please enter a number.";
  QTest::newRow("not finite") << "inf"
                              << "Please enter a number.";
}

// Runs once for each row of the data function above, with a new fixture each time.
void tst_LipschitzDialog::refusedConstantsKeepTheDialogOpen() {
  QFETCH(QString, typed);
  QFETCH(QString, message);
  AppFixture f;
  Workbench& wb = f.app->GetWorkbench();
  Define(wb);
  QVERIFY(WithDialog<Dialog>(f.app->Frame(), kLipschitzConstants, [&](Dialog& d) {
    d.Table()->item(2, Dialog::kConstantColumn)->setText(typed);
    // This constant is valid, and yet it must not be stored, because "OK" takes all rows or none:
    // one refused row leaves the problem with its 7.0.
    d.Table()->item(3, Dialog::kConstantColumn)->setText(QStringLiteral("4"));
    QTest::mouseClick(d.OkButton(), Qt::LeftButton);
    QVERIFY(d.isVisible());
    // The refused row becomes the current one, so the user sees which constant the message is
    // about.
    QCOMPARE(d.Table()->currentRow(), 2);
    d.reject();
  }));
  QCOMPARE(f.prompter.Texts(), QStringList{message});
  QCOMPARE(wb.problem.functionConstants[3], 7.0);
}

void tst_LipschitzDialog::newSetsTheConstantsToOneAndTheCommandWaitsForARun() {
  AppFixture f;
  Workbench& wb = f.app->GetWorkbench();
  Define(wb);
  CMainFrame& frame = f.app->Frame();
  QVERIFY(WithDialog<Dialog>(frame, kLipschitzConstants, [](Dialog& d) {
    QTest::mouseClick(d.EstimateButton(), Qt::LeftButton);
    QTest::mouseClick(d.OkButton(), Qt::LeftButton);
  }));
  // Makes sure that the estimate of 10 was really taken over; otherwise the reset below would
  // prove little.
  QVERIFY(wb.problem.functionConstants[3] > 9.0);
  QVERIFY(f.app->Doc().OnFileNew());
  for (int i = 0; i < kFunctionConstantCount; ++i) QCOMPARE(wb.problem.functionConstants[i], 1.0);
  // The same functions are defined again on purpose. A mark that had outlived New would match the
  // objective's unchanged text and show up in the note.
  Define(wb);
  QVERIFY(WithDialog<Dialog>(frame, kLipschitzConstants, [](Dialog& d) {
    QCOMPARE(Cell(d, 3, Dialog::kNoteColumn), QString());  // the mark went with New
    d.reject();
  }));

  QVERIFY(frame.Action(kLipschitzConstants)->isEnabled());
  wb.monitor.busy = 1;
  frame.UpdateCommandUI();
  QVERIFY(!frame.Action(kLipschitzConstants)->isEnabled());
  // The call goes past the disabled action, so the handler has to refuse by itself while a run is
  // busy.
  f.app->Doc().OnLipschitzConstants();  // called all the same: opens nothing
  QVERIFY(QApplication::activeModalWidget() == nullptr);
  wb.monitor.busy = 0;
}

void tst_LipschitzDialog::estimatedConstantLetsTheCoveringRunFindTheGlobalMinimum() {
  // A cosine bowl with slopes up to 6.09: with the constant 1.0 the covering
  // discards the box of the global minimum -2 at (2, 2).
  AppFixture f;
  Workbench& wb = f.app->GetWorkbench();
  Problem& p = wb.problem;
  p.variableCount = 2;
  // At (2, 2) the squares vanish and both cosines are 1, which gives 0 - 1 - 1 = -2. The cosines
  // add local minima around it, and the squares lift those above -2.
  QVERIFY(
      p.objectives[0].AssignText("(x0,x1)=0.05*(sqr(x0-2)+sqr(x1-2))-cos(3*(x0-2))-cos(3*(x1-2))"));
  wb.settings.globalMaxIterations = 0;  // no box limit
  const RunReport before = f.app->Doc().RunMethodCommand(RunMethod::kCovering);
  // The first run must miss the minimum. Without this check the second run could succeed even if
  // the constant had no influence at all.
  QVERIFY2(before.value > -1.9, qPrintable(QString::number(before.value)));

  // The estimate is twice the largest slope found, so it can cover the true bound even if the
  // samples miss the steepest place. "OK" is needed, since the run reads the problem's constants
  // and not the dialog's.
  QVERIFY(WithDialog<Dialog>(f.app->Frame(), kLipschitzConstants, [](Dialog& d) {
    QTest::mouseClick(d.EstimateButton(), Qt::LeftButton);
    QTest::mouseClick(d.OkButton(), Qt::LeftButton);
  }));
  // Puts the start back to the origin, so the second run does not profit from whatever point the
  // first one left behind.
  p.currentPoint.fill(0.0);
  const RunReport after = f.app->Doc().RunMethodCommand(RunMethod::kCovering);
  QVERIFY2(std::fabs(after.value + 2.0) < 1e-6, qPrintable(QString::number(after.value)));
}

QTEST_MAIN(tst_LipschitzDialog)
#include "tst_lipschitzdialog.moc"
