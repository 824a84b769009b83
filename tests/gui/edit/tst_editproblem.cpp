// The problem description dialog and the box dialog, driven through their
// widgets over a real workbench, with the message boxes recorded.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>
#include <limits>
#include <memory>

#include "EditTestSupport.h"
#include "GuiTestSupport.h"
#include "app/CKARVENDoc.h"
#include "app/CMainFrame.h"
#include "app/CommandIds.h"
#include "edit/BoxConstr.h"
#include "edit/EditProblem.h"
#include "edit/ObjCatal.h"
#include "workbench/Workbench.h"

using namespace karven;
using namespace karven::gui;
using karven::gui::test::WhenModal;

// Every test starts from a fresh workbench made in init() and works on its problem through P(),
// except the last two, which build an AppFixture with a workbench of its own. The dialog under
// test is mostly shown with show(), so the test keeps control and clicks its buttons itself. A
// dialog opened by such a click runs its own exec() and blocks the click, so a WhenModal watcher
// has to be installed beforehand to drive and close it. cleanup() then checks that no watcher is
// left waiting.
class tst_EditProblem : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<Workbench> wb;
  // Lives as long as the test object, so its recorded boxes would carry over from one test to the
  // next if init() did not clear them.
  test::RecordingPrompter prompter;
  test::ScriptedFileChooser chooser;

  Problem& P() { return wb->problem; }

  // The dialog's starting values are a snapshot taken here, so a test must set up the problem
  // before it calls this. show() returns at once, unlike exec(), and result() can still be read
  // after a button has closed the dialog.
  std::unique_ptr<EditProblem> Open() {
    auto dialog =
        std::make_unique<EditProblem>(P(), ProblemDescription::FromProblem(P()), prompter, chooser);
    dialog->show();
    return dialog;
  }

 private slots:
  void init() {
    wb = std::make_unique<Workbench>();
    wb->New();
    P().objectiveCount = 2;
    // The bounds differ from variable to variable, so a value read from the wrong row is noticed:
    // variable 1 has -2 and 2, variable 7 has -8 and 8. They are set for all kMaxVariables, as
    // some tests open the box for more variables than the problem's three.
    for (int k = 0; k < kMaxVariables; ++k) {
      P().lowerBounds[k] = -k - 1;
      P().upperBounds[k] = k + 1;
    }
    prompter.boxes.clear();
  }

  void cleanup() {
    // Counted before the cancelling, which stops the timers and would bring the count to 0. The
    // check comes last because a failing QCOMPARE returns at once and would leave the watchers
    // running into the next test.
    const int pending = test::PendingWatchers();
    test::CancelWatchers();
    QCOMPARE(pending, 0);  // every awaited dialog came
  }

  void opensWithTheProblemsValues() {
    P().problemType = kMultiCriteria;
    P().accuracy = 0.001;
    auto d = Open();
    QCOMPARE(d->windowTitle(), QStringLiteral("Problem discription"));
    QCOMPARE(d->VariablesField()->text(), QStringLiteral("3"));
    QCOMPARE(d->ObjectivesField()->text(), QStringLiteral("2"));
    QCOMPARE(d->AccuracyField()->text(), QStringLiteral("0.001"));
    QCOMPARE(d->ProblemTypeBox()->count(), 2);
    QCOMPARE(d->ProblemTypeBox()->itemText(0), QStringLiteral("mono"));
    QCOMPARE(d->ProblemTypeBox()->currentIndex(), 1);
    QVERIFY(!d->ProblemTypeBox()->isEditable());
  }

  // The refused rows hold one bad field each, so the prompt and the focus can point to that field
  // alone. A text that is no number and a number out of range give different messages.
  void okReadsEveryFieldOrNamesTheFirstBadOne_data() {
    QTest::addColumn<QString>("accuracy");
    QTest::addColumn<QString>("variables");
    QTest::addColumn<QString>("equalities");
    QTest::addColumn<QString>("constraints");
    QTest::addColumn<QString>("objectives");
    QTest::addColumn<QString>("prompt");  // empty: accepted
    QTest::addColumn<QString>("focus");
    // Takes values at the edges of what is accepted: a negative accuracy, the highest number of
    // variables (5) and no objectives. They differ from the problem's own values, so Values()
    // can't pass by returning what the dialog opened with.
    QTest::newRow("accepted") << "-0.5"
                              << "5"
                              << "1"
                              << "4"
                              << "0"
                              << ""
                              << "";
    QTest::newRow("variables 6") << "0.01"
                                 << "6"
                                 << "0"
                                 << "0"
                                 << "2"
                                 << "Please enter an integer between 1 and 5."
                                 << "variables";
    QTest::newRow("variables 0") << "0.01"
                                 << "0"
                                 << "0"
                                 << "0"
                                 << "2"
                                 << "Please enter an integer between 1 and 5."
                                 << "variables";
    QTest::newRow("accuracy text") << "small"
                                   << "3"
                                   << "0"
                                   << "0"
                                   << "2"
                                   << "Please enter a number."
                                   << "accuracy";
    QTest::newRow("objectives 11") << "0.01"
                                   << "3"
                                   << "0"
                                   << "0"
                                   << "11"
                                   << "Please enter an integer between 0 and 10."
                                   << "objectives";
    QTest::newRow("constraints text") << "0.01"
                                      << "3"
                                      << "0"
                                      << "x"
                                      << "2"
                                      << "Please enter an integer."
                                      << "constraints";
    QTest::newRow("constraints 101") << "0.01"
                                     << "3"
                                     << "0"
                                     << "101"
                                     << "2"
                                     << "Please enter an integer between 0 and 100."
                                     << "constraints";
    // The upper limit for equalities is the number typed as constraints, not a fixed one: 3 would
    // do with 4 constraints, but with 2 the message names the range 0 to 2.
    QTest::newRow("equalities above constraints") << "0.01"
                                                  << "3"
                                                  << "3"
                                                  << "2"
                                                  << "2"
                                                  << "Please enter an integer between 0 and 2."
                                                  << "equalities";
  }
  void okReadsEveryFieldOrNamesTheFirstBadOne() {
    QFETCH(QString, accuracy);
    QFETCH(QString, variables);
    QFETCH(QString, equalities);
    QFETCH(QString, constraints);
    QFETCH(QString, objectives);
    QFETCH(QString, prompt);
    QFETCH(QString, focus);
    auto d = Open();
    d->activateWindow();
    d->AccuracyField()->setText(accuracy);
    d->VariablesField()->setText(variables);
    d->EqualitiesField()->setText(equalities);
    d->ConstraintsField()->setText(constraints);
    d->ObjectivesField()->setText(objectives);
    // Index 1 stands for kMultiCriteria. The problem must hold that type after the click even in
    // the rows where a field is refused.
    d->ProblemTypeBox()->setCurrentIndex(1);
    d->OkButton()->click();
    QCOMPARE(P().problemType, int(kMultiCriteria));  // taken before the fields
    QCOMPARE(P().variableCount, 3);                  // the dialog applies nothing itself
    if (prompt.isEmpty()) {
      QVERIFY(prompter.boxes.isEmpty());
      QCOMPARE(d->result(), int(QDialog::Accepted));
      QCOMPARE(d->Values().accuracy, -0.5);
      QCOMPARE(d->Values().variableCount, 5);
      QCOMPARE(d->Values().equalityCount, 1);
      QCOMPARE(d->Values().constraintCount, 4);
      QCOMPARE(d->Values().objectiveCount, 0);
      return;
    }
    QVERIFY(d->isVisible());
    QCOMPARE(prompter.Texts(), QStringList{prompt});
    // The focus column holds the object name of the line edit, which serves both for this
    // comparison and for finding the field below.
    QCOMPARE(d->focusWidget()->objectName(), focus);
    // The whole text of the refused field is selected, so that typing replaces it.
    QCOMPARE(d->findChild<QLineEdit*>(focus)->selectedText(),
             d->findChild<QLineEdit*>(focus)->text());
  }

  void objectivesTakesTheTypeAtOnceAndCancelKeepsIt() {
    P().problemType = kSingleObjective;
    auto d = Open();
    d->ProblemTypeBox()->setCurrentIndex(1);
    QString caption;
    // Must come before the click on the objectives button, which returns only when the list has
    // closed. The captured caption is still alive then, and it stays empty if no list appeared.
    WhenModal<ObjCatal>([&caption](ObjCatal* list) {
      caption = list->windowTitle();
      QTest::keyClick(list, Qt::Key_Escape);
    });
    d->ObjectivesButton()->click();
    QCOMPARE(caption, QStringLiteral("Objective functions definitions (multicriteria problem)"));
    d->CancelButton()->click();
    QCOMPARE(d->result(), int(QDialog::Rejected));
    QCOMPARE(P().problemType, int(kMultiCriteria));
  }

  void listButtonsOpenTheirLists_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("caption");
    QTest::newRow("Objectives") << "objectivesButton"
                                << "Objective functions definitions";
    QTest::newRow("Equalities") << "equalitiesButton"
                                << "Equalities constraints functions definitions";
    QTest::newRow("Inequalities") << "inequalitiesButton"
                                  << "Inequalities constraints functions definitions";
  }
  // One watcher serves the three buttons, because qobject_cast also accepts classes derived from
  // FunctionListDialog. The caption tells which list really opened.
  void listButtonsOpenTheirLists() {
    QFETCH(QString, button);
    QFETCH(QString, caption);
    auto d = Open();
    QString seen;
    WhenModal<FunctionListDialog>([&seen](FunctionListDialog* list) {
      seen = list->windowTitle();
      list->OkButton()->click();
    });
    d->findChild<QPushButton*>(button)->click();
    QCOMPARE(seen, caption);
    QVERIFY(d->isVisible());
  }

  void boxOpensForTheVariablesNumberAsFarAsItWasRead_data() {
    QTest::addColumn<QString>("variables");
    QTest::addColumn<QString>("constraints");
    QTest::addColumn<int>("boxVariables");  // 0: no box dialog
    QTest::addColumn<QString>("prompt");
    QTest::newRow("valid") << "4"
                           << "0" << 4 << "";
    // 8 is refused as a number of variables, yet it was read, so the box dialog opens for 8 after
    // the message.
    QTest::newRow("eight, out of range") << "8"
                                         << "0" << 8 << "Please enter an integer between 1 and 5.";
    // 101 is read as well, but no box dialog opens for it; the message is all that happens.
    QTest::newRow("above 100") << "101"
                               << "0" << 0 << "Please enter an integer between 1 and 5.";
    // The constraints are read before the variables, so the reading stops at "x" and never gets to
    // the 8. The box dialog then opens for the problem's own 3 variables.
    QTest::newRow("earlier field fails") << "8"
                                         << "x" << 3 << "Please enter an integer.";
  }
  void boxOpensForTheVariablesNumberAsFarAsItWasRead() {
    QFETCH(QString, variables);
    QFETCH(QString, constraints);
    QFETCH(int, boxVariables);
    QFETCH(QString, prompt);
    auto d = Open();
    d->VariablesField()->setText(variables);
    d->ConstraintsField()->setText(constraints);
    int seen = 0;
    int shownRows = 0;
    // Also where no box dialog should open, a watcher closes one that does.
    WhenModal<BoxConstr>([&](BoxConstr* box) {
      seen = box->Form().Variables();
      // Counts the rows in use on the first page by their labels: 4 of them for 8 variables, 3 for
      // 3 variables.
      for (int r = 0; r < BoxConstr::kRows; ++r)
        if (!box->RowLabel(r)->text().isEmpty()) ++shownRows;
      box->CancelButton()->click();
    });
    d->BoxButton()->click();
    // In the row without a box dialog the watcher is still waiting, which cleanup() would report
    // as a failure.
    if (boxVariables == 0) test::CancelWatchers();
    QCOMPARE(seen, boxVariables);
    QCOMPARE(shownRows, std::min(boxVariables, 4));
    QCOMPARE(prompter.Texts(), prompt.isEmpty() ? QStringList() : QStringList{prompt});
    QVERIFY(d->isVisible());
  }

  // With 3 variables the fourth row has no label and its field is disabled. They all fit on one
  // page, so a page step has nowhere to go and the first row stays at variable 0.
  void boxShowsFewerVariablesThanRowsWithoutScrolling() {
    BoxConstr box(P(), 3, prompter);
    QCOMPARE(box.windowTitle(), QStringLiteral("Box constraints"));
    QCOMPARE(box.RowLabel(0)->text(), QStringLiteral("Box  0"));
    QCOMPARE(box.RowLabel(2)->text(), QStringLiteral("Box  2"));
    QCOMPARE(box.RowLabel(3)->text(), QString());
    QVERIFY(!box.LowerField(3)->isEnabled());
    QCOMPARE(box.LowerField(1)->text(), QStringLiteral("-2"));
    QCOMPARE(box.UpperField(2)->text(), QStringLiteral("3"));
    box.ScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    QCOMPARE(box.Form().First(), 0);
    QCOMPARE(box.RowLabel(0)->text(), QStringLiteral("Box  0"));
  }

  // Row r shows variable First() + r. With 10 variables and 4 rows the last possible first
  // variable is 10 - 4 = 6, so the second page step goes from 4 to 6 and not to 8.
  void boxPagesByFourAndOkWritesEditsOfEveryPage() {
    BoxConstr box(P(), 10, prompter);
    box.show();
    box.LowerField(0)->setText(QStringLiteral("5"));  // above its upper bound: accepted
    box.UpperField(0)->setText(QStringLiteral("1"));
    box.ScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    QCOMPARE(box.Form().First(), 4);
    QCOMPARE(box.RowLabel(0)->text(), QStringLiteral("Box  4"));
    box.UpperField(3)->setText(QStringLiteral("2.5e1"));  // variable 7
    box.ScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    QCOMPARE(box.Form().First(), 6);
    // Variable 7 was in row 3 while the page began at 4 and is in row 1 now that it begins at 6.
    // The text "2.5e1" comes back as "25", so the field is filled from the number that was read
    // and not from the typed text.
    QCOMPARE(box.UpperField(1)->text(), QStringLiteral("25"));
    box.ScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
    QCOMPARE(box.Form().First(), 6);
    box.ScrollBar()->triggerAction(QAbstractSlider::SliderToMinimum);
    QCOMPARE(box.LowerField(0)->text(), QStringLiteral("5"));
    // The edits of the pages left behind are kept in the dialog; the problem still has its old
    // bound until OK.
    QCOMPARE(P().lowerBounds[0], -1.0);
    box.OkButton()->click();
    QCOMPARE(box.result(), int(QDialog::Accepted));
    QCOMPARE(P().lowerBounds[0], 5.0);
    QCOMPARE(P().upperBounds[0], 1.0);
    QCOMPARE(P().upperBounds[7], 25.0);
    // Variable 10 lies just past the ten the dialog was opened for, so OK must leave its bound as
    // init() set it.
    QCOMPARE(P().upperBounds[10], 11.0);
    QVERIFY(prompter.boxes.isEmpty());
  }

  // Both OK and scrolling have to read the shown fields, and either must stop at a text that is no
  // number.
  void boxRefusesATextThatIsNoNumberWithoutLosingEdits_data() {
    QTest::addColumn<bool>("onOk");
    QTest::newRow("OK") << true;
    QTest::newRow("scrolling") << false;
  }
  void boxRefusesATextThatIsNoNumberWithoutLosingEdits() {
    QFETCH(bool, onOk);
    BoxConstr box(P(), 8, prompter);
    box.show();
    box.activateWindow();
    box.LowerField(0)->setText(QStringLiteral("7"));
    // The bad text stands between two good edits, so the test sees that neither the one before it
    // nor the one after it is lost.
    box.UpperField(1)->setText(QStringLiteral("twelve"));
    box.UpperField(2)->setText(QStringLiteral("30"));
    if (onOk)
      box.OkButton()->click();
    else
      box.ScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    QCOMPARE(prompter.Texts(), QStringList{QStringLiteral("Please enter a number.")});
    QVERIFY(box.isVisible());
    QCOMPARE(box.Form().First(), 0);
    // The scroll bar moves before the page is refused, so it has to be put back to match First(),
    // or it would point to rows that are not shown.
    QCOMPARE(box.ScrollBar()->value(), 0);
    QCOMPARE(box.focusWidget(), box.UpperField(1));
    QCOMPARE(box.UpperField(1)->text(), QStringLiteral("twelve"));
    QCOMPARE(box.UpperField(2)->text(), QStringLiteral("30"));
    // A refused OK writes nothing, not even the valid 7 that comes before the bad text.
    QCOMPARE(P().lowerBounds[0], -1.0);
    box.UpperField(1)->setText(QStringLiteral("12"));
    box.OkButton()->click();
    QCOMPARE(box.result(), int(QDialog::Accepted));
    QCOMPARE(P().lowerBounds[0], 7.0);
    QCOMPARE(P().upperBounds[2], 30.0);
  }

  // A box no run could take keeps the dialog open with a message: a width that
  // overflows, typed; a bound that is not finite, from a file, on a row not shown.
  void boxRefusesBoundsOrWidthsThatAreNotFinite() {
    // Variable 9 is in none of the four rows shown at first, so OK has to check the bounds of
    // variables on other pages too.
    P().upperBounds[9] = std::numeric_limits<double>::infinity();
    BoxConstr box(P(), 10, prompter);
    box.show();
    // Both bounds are finite, but their difference of 2e308 is above the largest double, about
    // 1.8e308, and becomes infinite.
    box.LowerField(0)->setText(QStringLiteral("-1e308"));
    box.UpperField(0)->setText(QStringLiteral("1e308"));
    box.OkButton()->click();
    QCOMPARE(prompter.Texts(),
             QStringList{QStringLiteral("The box of variable 0 is too wide: the width between its "
                                        "bounds -1e+308 and 1e+308 is not a finite number.")});
    QVERIFY(box.isVisible());
    QCOMPARE(box.LowerField(0)->text(), QStringLiteral("-1e308"));
    QCOMPARE(P().lowerBounds[0], -1.0);
    // The width is now about 1e308, which is finite, so the check gets past variable 0 and stops
    // at variable 9.
    box.LowerField(0)->setText(QStringLiteral("-1"));
    box.OkButton()->click();
    QCOMPARE(prompter.Texts().last(),
             QStringLiteral("The box of variable 9 is not finite: its bounds are -10 and inf."));
    QVERIFY(box.isVisible());
    // The page now begins at 6, which puts variable 9 in row 3, where its infinite bound can be
    // replaced.
    box.ScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
    box.UpperField(3)->setText(QStringLiteral("12"));
    box.OkButton()->click();
    QCOMPARE(box.result(), int(QDialog::Accepted));
    QCOMPARE(P().upperBounds[0], 1e308);
    QCOMPARE(P().upperBounds[9], 12.0);
  }

  // Bounds set in the box dialog are set at once and stay when the description
  // dialog is cancelled; a cancelled box dialog leaves them even when the
  // description dialog is confirmed.
  void boxAppliesAtOnceAndOnlyOnItsOwnOk_data() {
    QTest::addColumn<bool>("boxOk");
    QTest::addColumn<bool>("descriptionOk");
    QTest::newRow("box OK, description Cancel") << true << false;
    QTest::newRow("box Cancel, description OK") << false << true;
  }
  void boxAppliesAtOnceAndOnlyOnItsOwnOk() {
    QFETCH(bool, boxOk);
    QFETCH(bool, descriptionOk);
    auto d = Open();
    // Out of the description's range of 1 to 5, but it opens the box dialog for 8 variables.
    // Scrolled to the end, that page begins at 4 and its row 3 is variable 7, whose lower bound
    // init() set to -8.
    d->VariablesField()->setText(QStringLiteral("8"));
    WhenModal<BoxConstr>([boxOk](BoxConstr* box) {
      box->ScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
      box->LowerField(3)->setText(QStringLiteral("-70"));
      (boxOk ? box->OkButton() : box->CancelButton())->click();
    });
    d->BoxButton()->click();
    QCOMPARE(P().lowerBounds[7], boxOk ? -70.0 : -8.0);
    // The 8 would make the description's OK fail. The message it caused when the box was opened is
    // cleared next, so that the later check sees only what the closing button brings up.
    d->VariablesField()->setText(QStringLiteral("5"));
    prompter.boxes.clear();
    (descriptionOk ? d->OkButton() : d->CancelButton())->click();
    QVERIFY(prompter.boxes.isEmpty());
    QCOMPARE(d->result(), descriptionOk ? int(QDialog::Accepted) : int(QDialog::Rejected));
    QCOMPARE(P().lowerBounds[7], boxOk ? -70.0 : -8.0);
  }
  // The "&Edit" command of the main window: "OK" copies the five values into
  // the problem and marks it modified; either way the summary is redrawn.
  void editCommandAppliesOnOkAndRedrawsEitherWay_data() {
    QTest::addColumn<bool>("ok");
    QTest::newRow("OK") << true;
    QTest::newRow("Cancel") << false;
  }
  void editCommandAppliesOnOkAndRedrawsEitherWay() {
    QFETCH(bool, ok);
    test::AppFixture fixture;
    CKARVENApp& app = *fixture.app;
    Problem& problem = app.GetWorkbench().problem;
    QAction* edit = app.Frame().Action(kEdit);
    QVERIFY(edit->isEnabled());
    // Has to be connected before the command is triggered. The count of 1 also rules out a second
    // redraw on OK.
    QSignalSpy redraws(&app.Doc(), &CKARVENDoc::summaryChanged);
    WhenModal<EditProblem>([ok](EditProblem* d) {
      d->VariablesField()->setText(QStringLiteral("5"));
      d->ConstraintsField()->setText(QStringLiteral("4"));
      d->EqualitiesField()->setText(QStringLiteral("1"));
      d->AccuracyField()->setText(QStringLiteral("0.5"));
      (ok ? d->OkButton() : d->CancelButton())->click();
    });
    // Returns only after the watcher has closed the dialog, so the checks below see the finished
    // command.
    edit->trigger();
    QCOMPARE(redraws.count(), 1);
    QCOMPARE(app.Doc().IsModified(), ok);
    QCOMPARE(problem.variableCount, ok ? 5 : 3);
    QCOMPARE(problem.constraintCount, ok ? 4 : 0);
    QCOMPARE(problem.equalityCount, ok ? 1 : 0);
    QCOMPARE(problem.accuracy, ok ? 0.5 : 0.01);

    // During a run the command is disabled and the document opens nothing.
    app.GetWorkbench().monitor.busy = 1;
    // The action's enabled state follows the busy flag only when it is updated.
    app.Frame().UpdateCommandUI();
    QVERIFY(!edit->isEnabled());
    bool opened = false;
    // Expected to find nothing. If the dialog opens after all, it is rejected, so the test fails
    // on its check and does not hang in exec().
    WhenModal<EditProblem>([&opened](EditProblem* d) {
      opened = true;
      d->reject();
    });
    // Called directly, because triggering the disabled action would do nothing and would not show
    // that the document refuses by itself.
    app.Doc().OnEdit();
    test::CancelWatchers();
    // Reset before the check, since a failing QVERIFY returns at once and the fixture would be
    // destroyed while still marked busy.
    app.GetWorkbench().monitor.busy = 0;
    QVERIFY(!opened);
  }
  // The box, the functions and the type change at once and survive "Cancel" of
  // the description: the problem is then modified, so New asks before it drops
  // them. A box dialog that was cancelled changed nothing.
  void editCancelledAfterTheBoxChangedStillAsksBeforeNew_data() {
    QTest::addColumn<bool>("boxOk");
    QTest::newRow("box OK") << true;
    QTest::newRow("box Cancel") << false;
  }
  void editCancelledAfterTheBoxChangedStillAsksBeforeNew() {
    QFETCH(bool, boxOk);
    test::AppFixture fixture;
    CKARVENApp& app = *fixture.app;
    WhenModal<EditProblem>([boxOk](EditProblem* d) {
      // Installed from inside the outer action, while the description's exec() is running, and
      // before the click that opens the box. The box then runs nested in that click, and the
      // description is cancelled after it has closed.
      WhenModal<BoxConstr>([boxOk](BoxConstr* box) {
        box->UpperField(1)->setText(QStringLiteral("99"));
        (boxOk ? box->OkButton() : box->CancelButton())->click();
      });
      d->BoxButton()->click();
      d->CancelButton()->click();
    });
    app.Frame().Action(kEdit)->trigger();
    // The untouched bound is 12, not the 2 that init() gives variable 1, because this problem
    // belongs to the fixture's workbench.
    QCOMPARE(app.GetWorkbench().problem.upperBounds[1], boxOk ? 99.0 : 12.0);
    QCOMPARE(app.Doc().IsModified(), boxOk);

    // Cancel as the answer to the save question must stop New, so the 99 is still there at the
    // end. When the box was cancelled no question comes, and New goes ahead.
    fixture.prompter.answers = {QMessageBox::Cancel};
    app.Frame().Action(kFileNew)->trigger();
    QCOMPARE(fixture.prompter.Texts(),
             boxOk ? QStringList{"Save changes to Untitled?"} : QStringList{});
    QCOMPARE(app.GetWorkbench().problem.upperBounds[1], boxOk ? 99.0 : 12.0);
  }
};

// Creates the QApplication that the widgets and the watchers' timers need, then runs the private
// slots, calling a test once for each row of the _data slot of the same name. The moc file is
// included below because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(tst_EditProblem)
#include "tst_editproblem.moc"
