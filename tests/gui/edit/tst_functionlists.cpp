// The function definition lists, the kind chooser and the text dialog, driven
// through their widgets with the real slots of a workbench, real libraries and
// the recording seams for message boxes and file dialogs.
#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "EditTestSupport.h"
#include "GuiTestSupport.h"
#include "edit/DllText.h"
#include "edit/EqualTab.h"
#include "edit/InequalTab.h"
#include "edit/ObjCatal.h"
#include "edit/TextFunc.h"
#include "workbench/Workbench.h"

using namespace karven;
using namespace karven::gui;
using karven::gui::test::WhenModal;

// Each test builds a dialog over the workbench's problem, acts on its widgets, then compares both
// the widgets and the slots behind them. Qt Test calls init() and cleanup() around every data row,
// so rows share no problem, queued file names or recorded boxes.
class tst_FunctionLists : public QObject {
  Q_OBJECT

 private:
  // Replaced by init(), so a reference obtained through P() is good for one test run and must not
  // be kept across tests.
  std::unique_ptr<Workbench> wb;
  test::RecordingPrompter prompter;
  test::ScriptedFileChooser chooser;

  Problem& P() { return wb->problem; }

  // 0 gives the objectives, 1 the equalities and any other number the inequalities. The caller
  // owns the dialog, which works on the current problem and so must go before the workbench is
  // replaced.
  std::unique_ptr<FunctionListDialog> MakeList(int list) {
    switch (list) {
      case 0:
        return std::make_unique<ObjCatal>(P(), prompter, chooser);
      case 1:
        return std::make_unique<EqualTab>(P(), prompter, chooser);
      default:
        return std::make_unique<InequalTab>(P(), prompter, chooser);
    }
  }

  // Clicks the row button and answers the chooser with "Text", then types text
  // into the "Function" dialog and presses "OK" (and "Cancel" if it stays open).
  void AssignTextThroughRow(FunctionListDialog& list, int row, const QString& text) {
    // The watchers are set before the clicks because a click that opens a modal dialog returns
    // only after that dialog closes. The inner one is registered while the chooser is still open,
    // since answering "Text" leads straight to the next dialog. The text is captured by value
    // because the handlers run later.
    WhenModal<DllText>([text](DllText* chooserDialog) {
      WhenModal<TextFunc>([text](TextFunc* dialog) {
        dialog->TextField()->setText(text);
        dialog->OkButton()->click();
        // A refused text leaves the dialog open, and without this Cancel the row button's click
        // would never return.
        if (dialog->isVisible()) dialog->CancelButton()->click();
      });
      chooserDialog->TextButton()->click();
    });
    list.RowButton(row)->click();
  }

  // Clicks the row button, answers "Dll" and lets the file dialog answer path.
  void AttachThroughRow(FunctionListDialog& list, int row, const QString& path) {
    // An empty path leaves the list of names empty, which stands for a file dialog that was
    // cancelled. Names left from an earlier call would otherwise be answered first.
    chooser.openNames.clear();
    if (!path.isEmpty()) chooser.openNames << path;
    WhenModal<DllText>([](DllText* chooserDialog) { chooserDialog->DllButton()->click(); });
    list.RowButton(row)->click();
  }

 private slots:
  void init() {
    wb = std::make_unique<Workbench>();
    wb->New();
    prompter.boxes.clear();
    prompter.answers.clear();
    chooser.openNames.clear();
  }

  void cleanup() {
    // The count is taken before the watchers are cancelled, and the comparison comes last because
    // a failing QCOMPARE leaves the function. In this order a leftover watcher cannot fire in the
    // next test even when this one fails.
    const int pending = test::PendingWatchers();
    test::CancelWatchers();
    QCOMPARE(pending, 0);  // every awaited dialog came
  }

  // Radio buttons are expected just for the objectives of a single-objective problem, where one
  // function is selected; the other rows expect a different kind of marker. The last label gives
  // the list's size: 10 objectives, 100 constraints.
  void captionsAndThirdColumnFollowTheListAndType_data() {
    QTest::addColumn<int>("list");
    QTest::addColumn<int>("problemType");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("radio");
    QTest::addColumn<QString>("lastLabel");
    QTest::newRow("single objective")
        << 0 << 0 << "Objective functions definitions" << true << "10";
    QTest::newRow("multicriteria")
        << 0 << 1 << "Objective functions definitions (multicriteria problem)" << false << "10";
    QTest::newRow("equalities") << 1 << 0 << "Equalities constraints functions definitions" << false
                                << "100";
    QTest::newRow("inequalities") << 2 << 1 << "Inequalities constraints functions definitions"
                                  << false << "100";
  }
  void captionsAndThirdColumnFollowTheListAndType() {
    QFETCH(int, list);
    QFETCH(int, problemType);
    QFETCH(QString, caption);
    QFETCH(bool, radio);
    QFETCH(QString, lastLabel);
    // The type is set before the dialog is built, because the caption and the kind of marker are
    // compared without any further refresh.
    P().problemType = problemType;
    auto dialog = MakeList(list);
    QCOMPARE(dialog->windowTitle(), caption);
    QCOMPARE(dialog->Marker(0)->inherits("QRadioButton"), radio);
    QCOMPARE(dialog->OkButton()->text(), QStringLiteral("Ok"));
    QCOMPARE(dialog->NumberLabel(0)->text(), QStringLiteral(" 1"));
    QCOMPARE(dialog->NumberLabel(4)->text(), QStringLiteral(" 5"));
    QCOMPARE(dialog->RowButton(3)->text(), QStringLiteral("Empty"));
    // Five rows are visible and row r is labelled first + r + 1. At the end of a list of 100 the
    // first slot is 95, so row 4 reads 95 + 4 + 1 = 100; for 10 objectives the first slot is 5.
    dialog->ScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
    QCOMPARE(dialog->NumberLabel(4)->text(), lastLabel);
    QCOMPARE(dialog->ScrollBar()->value(), dialog->Form().LastFirst());
  }

  void scrollBarActionsFollowTheSharedRule() {
    auto dialog = MakeList(1);
    QScrollBar* bar = dialog->ScrollBar();
    QVERIFY(P().equalities[12].AssignText("(x0)=x0+12"));
    // A page is five rows and a single step is one, so the first slot goes 0, 5, 10, 11. Row 0 is
    // then labelled 12 and row 1 shows slot 12, the one given a text above.
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    QCOMPARE(dialog->Form().First(), 11);
    QCOMPARE(bar->value(), 11);
    QCOMPARE(dialog->NumberLabel(0)->text(), QStringLiteral("12"));
    QCOMPARE(dialog->RowButton(1)->text(), QStringLiteral("(x0)=x0+12"));
    bar->triggerAction(QAbstractSlider::SliderPageStepSub);
    QCOMPARE(dialog->Form().First(), 6);
    bar->triggerAction(QAbstractSlider::SliderToMinimum);
    QCOMPARE(dialog->Form().First(), 0);
    // Dragging the thumb.
    bar->setSliderDown(true);
    bar->setSliderPosition(40);
    bar->setSliderDown(false);
    QCOMPARE(dialog->Form().First(), 40);
    QCOMPARE(dialog->NumberLabel(0)->text(), QStringLiteral("41"));
  }

  // Clearing row 2, then assigning a text in row 4: row 2 stays cleared; "Ok"
  // writes the flags, Escape does not; the text stays in both cases.
  void checkStatesSurviveARowButtonAndReachTheModelOnlyOnOk_data() {
    QTest::addColumn<bool>("ok");
    QTest::newRow("Ok") << true;
    QTest::newRow("Escape") << false;
  }
  void checkStatesSurviveARowButtonAndReachTheModelOnlyOnOk() {
    QFETCH(bool, ok);
    // The list opens at slot 0, so these are the five visible rows and every marker starts
    // checked.
    for (int k = 0; k < 5; ++k) P().equalities[k].active = 1;
    auto dialog = MakeList(1);
    dialog->show();
    QVERIFY(dialog->Marker(2)->isChecked());
    // This changes the marker alone. The slot's flag is still 1 when the row button refreshes the
    // list, so a refresh that reread the flags would check row 2 again.
    dialog->Marker(2)->click();
    AssignTextThroughRow(*dialog, 4, QStringLiteral("(x0,x1)=x0-x1"));
    QCOMPARE(dialog->RowButton(4)->text(), QStringLiteral("(x0,x1)=x0-x1"));
    QVERIFY(!dialog->Marker(2)->isChecked());
    QVERIFY(dialog->Marker(4)->isChecked());
    QCOMPARE(P().equalities[4].kind, SlotKind::Text);
    QCOMPARE(P().equalities[4].active, 1);  // assigning a function keeps the flag
    if (ok)
      QTest::keyClick(dialog.get(), Qt::Key_Return);
    else
      QTest::keyClick(dialog.get(), Qt::Key_Escape);
    QVERIFY(!dialog->isVisible());
    // The flag waits for "Ok", while the text was stored in the slot as soon as its own dialog
    // accepted it, so Escape does not take the text back.
    QCOMPARE(P().equalities[2].active, ok ? 0 : 1);
    QCOMPARE(std::string(P().equalities[4].Text()), std::string("(x0,x1)=x0-x1"));
  }

  void checkStatesTravelWithTheirSlotsWhileScrolling() {
    P().inequalities[6].active = 1;
    auto dialog = MakeList(2);
    dialog->Marker(0)->click();  // slot 0 on
    // The first slot becomes 5, so row 1 now stands for slot 6 and row 0 for slot 5, which was
    // never marked. A mark tied to the row instead of the slot would show up here.
    dialog->ScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    QVERIFY(dialog->Marker(1)->isChecked());  // slot 6
    QVERIFY(!dialog->Marker(0)->isChecked());
    dialog->Marker(1)->click();  // slot 6 off
    dialog->ScrollBar()->triggerAction(QAbstractSlider::SliderToMinimum);
    QVERIFY(dialog->Marker(0)->isChecked());
    // The mark came back after scrolling although the model still holds 0, so the dialog keeps
    // pending marks itself until "Ok".
    QCOMPARE(P().inequalities[0].active, 0);
    dialog->OkButton()->click();
    QCOMPARE(P().inequalities[0].active, 1);
    QCOMPARE(P().inequalities[6].active, 0);
  }

  void singleObjectiveRadioButtonsNameTheSelection() {
    P().problemType = kSingleObjective;
    P().selectedObjective = 7;
    auto dialog = MakeList(0);
    // Gives the visible row whose button is marked, or -1 when the selected objective is scrolled
    // out of view.
    const auto marked = [&dialog] {
      for (int r = 0; r < 5; ++r)
        if (dialog->Marker(r)->isChecked()) return r;
      return -1;
    };
    QCOMPARE(marked(), -1);
    dialog->ScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    QCOMPARE(marked(), -1);
    // From first slot 1 a page would lead to 6, but ten objectives in five rows allow at most 5.
    // Objective 7 then stands in row 7 - 5 = 2.
    dialog->ScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    QCOMPARE(dialog->Form().First(), 5);
    QCOMPARE(marked(), 2);
    // Row 0 is objective 5 at this position. Unlike the check boxes, this choice reaches the model
    // on the next scroll and does not wait for "Ok".
    dialog->Marker(0)->click();
    QCOMPARE(marked(), 0);
    dialog->ScrollBar()->triggerAction(QAbstractSlider::SliderToMinimum);
    QCOMPARE(P().selectedObjective, 5);  // scrolling with a marked button selects at once
    QCOMPARE(marked(), -1);
    dialog->OkButton()->click();
    QCOMPARE(P().selectedObjective, 5);  // no button marked: the selection stays
  }

  void textDialogCompilesAndKeepsABadTextForCorrection() {
    FunctionSlot& slot = P().objectives[0];
    QVERIFY(slot.AssignText("(x0)=x0*2"));
    TextFunc dialog(slot, prompter);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Function"));
    QCOMPARE(dialog.TextField()->text(), QStringLiteral("(x0)=x0*2"));
    QCOMPARE(dialog.TextField()->maxLength(), 99);
    dialog.show();
    // The text has eight characters and breaks off after the plus, so the fault is at its end and
    // the cursor is expected at position 8.
    dialog.TextField()->setText(QStringLiteral("(x0)=x0+"));
    dialog.OkButton()->click();
    QVERIFY(dialog.isVisible());
    QCOMPARE(prompter.boxes.size(), 1);
    QCOMPARE(prompter.boxes[0].caption, QStringLiteral("Error message"));
    // The interpreter's text, and on its own line where the fault is.
    QCOMPARE(prompter.boxes[0].text, QStringLiteral("Syntax error\nat the end of the text"));
    QCOMPARE(dialog.TextField()->text(), QStringLiteral("(x0)=x0+"));
    QCOMPARE(dialog.TextField()->cursorPosition(), 8);
    // The faulty star has index 8, which the message counts from one as character 9. The message
    // quotes the rest of the text from there, but the field selects just the one character.
    dialog.TextField()->setText(QStringLiteral("(x0)=x0+*2"));
    dialog.OkButton()->click();
    QCOMPARE(prompter.boxes.size(), 2);
    QCOMPARE(prompter.boxes[1].text, QStringLiteral("Syntax error\nat character 9 (\"*2\")"));
    QCOMPARE(dialog.TextField()->selectedText(), QStringLiteral("*"));
    // Two refused texts have left the slot's old text and its compiled form in place: with x0 = 3
    // it still gives 3 * 2 = 6.
    QCOMPARE(std::string(slot.Text()), std::string("(x0)=x0*2"));
    slot.interpreter.SetVariable(0, 3.0);
    QCOMPARE(slot.interpreter.Evaluate(), 6.0);

    dialog.TextField()->setText(QStringLiteral("(x0)=x0+1"));
    dialog.OkButton()->click();
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // The variable is set again after the new text is compiled, so the result does not depend on
    // values surviving a compilation: 3 + 1 = 4.
    slot.interpreter.SetVariable(0, 3.0);
    QCOMPARE(slot.interpreter.Evaluate(), 4.0);
  }

  void textDialogStartsEmptyForALibrarySlotAndCancelChangesNothing() {
    FunctionSlot& slot = P().equalities[0];
    // The path need not exist, because the test compares the slot's kind and text and never calls
    // its function.
    slot.SetTextField("/somewhere/lib.so");
    TextFunc dialog(slot, prompter);
    QCOMPARE(dialog.TextField()->text(), QString());
    dialog.show();
    // A valid text, so that an unchanged slot is due to Cancel and not to a refusal by the
    // interpreter.
    dialog.TextField()->setText(QStringLiteral("(x0)=1"));
    dialog.CancelButton()->click();
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(slot.kind, SlotKind::Library);
    QCOMPARE(std::string(slot.Text()), std::string("/somewhere/lib.so"));
  }

  // The chooser has no separate answer for being dismissed: Escape counts as Text, and Enter
  // presses the default button, which is Dll.
  void chooserAnswersLibraryOnlyForDll_data() {
    QTest::addColumn<int>("how");  // 0 Dll, 1 Text, 2 Escape, 3 Enter (default button)
    QTest::addColumn<int>("answer");
    QTest::newRow("Dll") << 0 << int(DllText::kLibrary);
    QTest::newRow("Text") << 1 << int(DllText::kText);
    QTest::newRow("Escape") << 2 << int(DllText::kText);
    QTest::newRow("Enter") << 3 << int(DllText::kLibrary);
  }
  void chooserAnswersLibraryOnlyForDll() {
    QFETCH(int, how);
    QFETCH(int, answer);
    // Registered first, because ChooseFunctionKind below does not return until the dialog has been
    // answered.
    WhenModal<DllText>([how](DllText* d) {
      QVERIFY(d->windowTitle().isEmpty());
      if (how == 0) d->DllButton()->click();
      if (how == 1) d->TextButton()->click();
      if (how == 2) QTest::keyClick(d, Qt::Key_Escape);
      if (how == 3) QTest::keyClick(d, Qt::Key_Return);
    });
    QCOMPARE(int(DllText::ChooseFunctionKind(nullptr)), answer);
  }

  // A copy of the test library in a folder whose name holds "&", which the
  // button must show as it is, not as a shortcut mark.
  void libraryThroughTheRowButtonShowsItsPath() {
    QTemporaryDir dir;
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("a&b"))));
    const QString lib = dir.filePath(QStringLiteral("a&b/libslowfunc.so"));
    QVERIFY(QFile::copy(test::SlowLibrary(), lib));
    auto dialog = MakeList(1);
    dialog->show();
    AttachThroughRow(*dialog, 1, lib);
    FunctionSlot& slot = P().equalities[1];
    QCOMPARE(int(slot.kind), int(SlotKind::Library));
    QVERIFY(slot.function != nullptr);
    QCOMPARE(QString::fromStdString(std::string(slot.Text())), lib);
    // A path over 50 characters is shown as three dots and its last 47, again 50 in all; a path of
    // 60 loses its first 13. The ampersands are doubled after the cut, so the doubling does not
    // count towards the length.
    QString shown = lib.size() <= 50 ? lib : QStringLiteral("...") + lib.right(47);
    QCOMPARE(dialog->RowButton(1)->text(),
             shown.replace(QStringLiteral("&"), QStringLiteral("&&")));
    QVERIFY(prompter.boxes.isEmpty());
  }

  // Every refused file leaves the row and the slot's earlier function; all but
  // a cancelled file dialog say why.
  void refusedLibrariesLeaveTheRowAndSayWhy_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    // This kind matches no branch of the test, so the path stays empty and the file dialog answers
    // nothing. The empty reason means that no box is expected.
    QTest::newRow("cancelled") << "cancelled"
                               << "";
    QTest::newRow("not a library") << "text file"
                                   << "could not be loaded";
    QTest::newRow("relative path") << "relative"
                                   << "full path";
    QTest::newRow("path over 99 characters") << "long"
                                             << "longer than 99 characters";
  }
  void refusedLibrariesLeaveTheRowAndSayWhy() {
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QString path;
    if (kind == "text file") {
      // The name has a library's suffix but the content is plain text, so the refusal has to come
      // from the attempt to load it.
      path = dir.filePath(QStringLiteral("notes.so"));
      QFile file(path);
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write("not a library\n");
    } else if (kind == "relative") {
      path = QStringLiteral("libslowfunc.so");
    } else if (kind == "long") {
      // A folder name of 100 characters puts the path over the limit wherever the temporary folder
      // lies. The file in it is a real copy of the library, which leaves the length as the reason
      // for refusal.
      const QString folder = dir.filePath(QString(100, QLatin1Char('d')));
      QVERIFY(QDir().mkpath(folder));
      path = folder + QStringLiteral("/libslowfunc.so");
      QVERIFY(QFile::copy(test::SlowLibrary(), path));
    }
    FunctionSlot& slot = P().inequalities[0];
    // The slot starts with a working text, so the test can tell a row left alone from one that was
    // emptied by the failed attempt.
    QVERIFY(slot.AssignText("(x0)=x0-3"));
    auto dialog = MakeList(2);
    dialog->show();
    AttachThroughRow(*dialog, 0, path);
    QCOMPARE(dialog->RowButton(0)->text(), QStringLiteral("(x0)=x0-3"));
    QCOMPARE(slot.kind, SlotKind::Text);
    QCOMPARE(std::string(slot.Text()), std::string("(x0)=x0-3"));
    if (reason.isEmpty()) {
      QVERIFY(prompter.boxes.isEmpty());
    } else {
      QCOMPARE(prompter.boxes.size(), 1);
      QCOMPARE(prompter.boxes[0].caption, QStringLiteral("Function library"));
      // Just a part of the message is compared, and the full text is printed on failure.
      QVERIFY2(prompter.boxes[0].text.contains(reason), qPrintable(prompter.boxes[0].text));
    }
  }
};

// The macro supplies main() with an application object for the widgets. The moc file included
// after it is needed because a Q_OBJECT class is defined in this source file, and it must come
// after that class.
QTEST_MAIN(tst_FunctionLists)
#include "tst_functionlists.moc"
