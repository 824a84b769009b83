// The document's file commands: New, Open, Save, Save As, the question about a
// modified problem, files dropped on the windows, library trust, the recent-file list in the INI
// file and the start with a file.
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSettings>
#include <QtTest>

#include "GuiTestSupport.h"
#include "app/CKARVENDoc.h"
#include "app/CMainFrame.h"
#include "app/CommandIds.h"
#include "display/EditCell.h"
#include "display/ParTab.h"
#include "multi/ParetoSet.h"
#include "multi/SetFile.h"
#include "problem/LibraryPolicy.h"
#include "problem/ProblemFile.h"
#include "workbench/Workbench.h"

using namespace karven;
using namespace karven::gui;
using namespace karven::gui::test;

namespace {

// WriteOnly truncates, so an empty byte array leaves a file of length zero rather than no file.
// The file is flushed and closed as the helper returns. A failing QVERIFY returns from this helper
// alone: the test is marked as failed, but its next lines still run.
void WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// Saves a problem of n variables under name through Save As.
QString SaveProblem(AppFixture& f, const QString& name, int n) {
  // The count goes straight into the workbench, which does not raise the document's modified flag,
  // so a test that wants the question raises the flag itself. n doubles as a fingerprint: after a
  // later open, the count read back tells which file was loaded.
  f.app->GetWorkbench().problem.variableCount = n;
  const QString path = f.Path(name);
  // The name has to be queued before the action is triggered, because Save As asks the chooser for
  // it while trigger() runs.
  f.chooser.saveNames << path;
  f.app->Frame().Action(kFileSaveAs)->trigger();
  // The path is the one that was queued, returned without a check that the save succeeded; the
  // tests find that out from the title, the size or a later open.
  return path;
}

// The row name of File > New, Open or Exit.
QString CommandName(int command) {
  // Anything that is neither New nor Open is labelled Exit, which is enough for the three commands
  // the data tables pass in.
  return command == kFileNew ? "New" : command == kFileOpen ? "Open" : "Exit";
}

// The texts come back in menu order, with the number prefix and the ampersands as the actions hold
// them, so a comparison covers the mnemonics too.
QStringList RecentMenuTexts(CMainFrame& frame) {
  QStringList texts;
  for (QAction* action : frame.RecentFileActions()) texts << action->text();
  return texts;
}

// Drags files onto widget and drops them there, as a file manager does:
// whether the widget took the drag, and whether it took the drop.
std::pair<bool, bool> DropFiles(QWidget* widget, const QStringList& paths) {
  // The mime data and both events can live on the stack: sendEvent delivers before it returns and
  // takes no ownership.
  QMimeData data;
  QList<QUrl> urls;
  for (const QString& path : paths) urls << QUrl::fromLocalFile(path);
  data.setUrls(urls);
  const QPoint at = widget->rect().center();
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &enter);
  QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &drop);
  // The drop is sent even after a refused drag, so a refusal is expected as {false, false}. A true
  // second value says that the widget took the drop, not that a file was opened: a drop whose
  // question is answered with Cancel still gives {true, true}.
  return {enter.isAccepted(), drop.isAccepted()};
}

}  // namespace

// Qt Test runs the private slots in the order declared and calls a slot once for each row of the
// slot with the same name and the suffix _data. Each test builds its own AppFixture, so no test
// depends on what another left behind. The fixture replaces the dialogs: chooser hands out queued
// file names and records the names proposed and the filters, while prompter gives the queued
// answers and records the boxes. Names and answers must therefore be queued before the command
// that needs them.
class tst_Document : public QObject {
  Q_OBJECT

 private slots:
  void saveAsWritesTheRecordAndTitlesTheWindow();
  void saveAsKeepsTheNameAsTypedAndOpenShowsEveryFile();
  void modifiedProblemIsAskedAboutBeforeNewOpenAndExit_data();
  void modifiedProblemIsAskedAboutBeforeNewOpenAndExit();
  void changedParetoSetIsAskedAboutAfterTheProblem_data();
  void changedParetoSetIsAskedAboutAfterTheProblem();
  void paretoSetIsAskedAboutOnlyWhenItDiffersFromTheFileSavedOrLoaded();
  void droppedProblemFileOpensAfterTheQuestion();
  void droppedSetFileLoadsIntoTheSetWindow();
  void failedOpenShowsTheReasonAndKeepsTheProblem_data();
  void failedOpenShowsTheReasonAndKeepsTheProblem();
  void librariesOfAFileLoadOnlyAfterOneQuestion();
  void librariesThatDoNotLoadAreNamedAfterTheOpen();
  void emptyFileIsAcceptedAndNamesTheDocument();
  void failedSaveKeepsThePreviousFile();
  void saveOntoAFullDeviceGivesTheSystemsReason();
  void recentFilesKeepTheFourLatestInTheIniFile();
  void recentFileThatVanishedLeavesTheList();
  void recentFileNamesShowTheirAmpersands();
  void startWithAFileOpensItOrEnds();
};

void tst_Document::saveAsWritesTheRecordAndTitlesTheWindow() {
  AppFixture f;
  // Raised by hand so that the check after the save shows Save As lowering it again.
  f.app->Doc().SetModifiedFlag(true);
  const QString path = SaveProblem(f, QStringLiteral("bowl.kvn"), 3);
  QCOMPARE(QFileInfo(path).size(), qint64(kProblemFileSize));
  QCOMPARE(f.app->Frame().windowTitle(), QStringLiteral("bowl.kvn - KARVEN"));
  QVERIFY(!f.app->Doc().IsModified());
  // A document that has not been saved yet is offered under its title, without a folder or an
  // extension.
  QCOMPARE(f.chooser.proposed, QStringList{"Untitled"});

  // Save goes to the same file without a dialog; Save As offers the path.
  f.app->GetWorkbench().problem.variableCount = 5;
  // This writes 5 to the disk. Memory is then set to 3 and the same file opened: the count can
  // come back as 5 only if Save reached the file and Open read it again, although it is already
  // the current document. No question appears, since the direct assignments leave the modified
  // flag down.
  f.app->Frame().Action(kFileSave)->trigger();
  QCOMPARE(f.chooser.proposed.size(), 1);
  f.app->GetWorkbench().problem.variableCount = 3;
  f.chooser.openNames << path;
  f.app->Frame().Action(kFileOpen)->trigger();
  QCOMPARE(f.app->GetWorkbench().problem.variableCount, 5);
  QVERIFY(f.prompter.boxes.isEmpty());
}

// The Open dialog lists "*.karven" first: a name typed without an extension
// is saved with it, so that the file can be found again; replacing an existing
// file of that name is asked about.
void tst_Document::saveAsKeepsTheNameAsTypedAndOpenShowsEveryFile() {
  // Problem files have no default extension: the name typed is the file
  // written, and the dialogs list every file before the ".karven" filter.
  AppFixture f;
  // The name has no extension, so a default one added on the way would show up as a second file,
  // in the title and in the recent-file list, which are all checked below.
  const QString typed = f.Path(QStringLiteral("plain"));
  f.chooser.saveNames << typed;
  f.app->Frame().Action(kFileSaveAs)->trigger();
  QCOMPARE(QFileInfo(typed).size(), qint64(kProblemFileSize));
  QVERIFY(!QFile::exists(typed + QStringLiteral(".karven")));
  QCOMPARE(f.app->Frame().windowTitle(), QStringLiteral("plain - KARVEN"));
  QCOMPARE(f.app->RecentFiles(), QStringList{typed});
  QVERIFY(f.prompter.boxes.isEmpty());
  // Save As is the one dialog of this test, so the last filter recorded is its own. The filter
  // listed first is the one a file dialog starts with.
  QVERIFY(f.chooser.filters.last().startsWith(QStringLiteral("All Files (*)")));
  QCOMPARE(f.chooser.filters.last(), QStringLiteral("All Files (*);;KARVEN problems (*.karven)"));
}

// Three commands times three answers give nine rows. "proceeds" says whether the command goes on
// after the answer, "saved" whether the change reached the file. Only Yes sets both; No goes on
// without writing, and Cancel does neither.
void tst_Document::modifiedProblemIsAskedAboutBeforeNewOpenAndExit_data() {
  QTest::addColumn<int>("command");
  QTest::addColumn<int>("answer");
  QTest::addColumn<bool>("proceeds");
  QTest::addColumn<bool>("saved");
  for (int command : {kFileNew, kFileOpen, kAppExit}) {
    const QString name = CommandName(command);
    QTest::newRow(qPrintable(name + " / Yes")) << command << int(QMessageBox::Yes) << true << true;
    QTest::newRow(qPrintable(name + " / No")) << command << int(QMessageBox::No) << true << false;
    QTest::newRow(qPrintable(name + " / Cancel"))
        << command << int(QMessageBox::Cancel) << false << false;
  }
}

void tst_Document::modifiedProblemIsAskedAboutBeforeNewOpenAndExit() {
  QFETCH(int, command);
  QFETCH(int, answer);
  QFETCH(bool, proceeds);
  QFETCH(bool, saved);
  AppFixture f;
  // Four different counts keep the outcomes apart: 2 in the other file, 4 in the current file, 6
  // in memory, and 3 in the problem that New sets up.
  const QString other = SaveProblem(f, QStringLiteral("other.kvn"), 2);
  const QString path = SaveProblem(f, QStringLiteral("current.kvn"), 4);
  Workbench& wb = f.app->GetWorkbench();
  wb.problem.variableCount = 6;  // an unsaved change
  f.app->Doc().SetModifiedFlag(true);
  f.prompter.answers = {QMessageBox::StandardButton(answer)};
  // Queued for every row, though only Open asks for a name; for New and Exit it stays unused.
  f.chooser.openNames << other;
  f.app->Frame().Action(command)->trigger();

  QCOMPARE(f.prompter.Texts(), QStringList{"Save changes to " + path + "?"});
  QCOMPARE(f.prompter.boxes.front().buttons,
           QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
  // What the file holds afterwards tells whether the answer Yes saved it.
  Workbench check;
  // The file is read into a separate workbench, so that checking it does not disturb the document
  // under test. After Yes it holds 6, after No or Cancel still the 4 of the earlier save.
  FixedLibraryPolicy policy(false);
  QVERIFY(LoadProblemFile(path.toStdString(), check.problem, policy).ok());
  QCOMPARE(check.problem.variableCount, saved ? 6 : 4);

  if (command == kFileNew) {
    // wb is still good here because New and Open fill the same workbench in place. With Cancel the
    // unsaved 6 must survive along with the old title.
    QCOMPARE(wb.problem.variableCount, proceeds ? 3 : 6);
    QCOMPARE(f.app->Frame().windowTitle(), proceeds ? QStringLiteral("Untitled - KARVEN")
                                                    : QStringLiteral("current.kvn - KARVEN"));
  } else if (command == kFileOpen) {
    QCOMPARE(wb.problem.variableCount, proceeds ? 2 : 6);
  } else {
    // A hidden main window is the sign that Exit went through.
    QCOMPARE(f.app->Frame().isVisible(), !proceeds);
  }
  // New and Open replace the problem; Exit leaves it as it was.
  QCOMPARE(f.app->Doc().IsModified(), command == kAppExit ? !saved : !proceeds);
}

// The Pareto table opened from File > "Set": act on it, then "Ok".
void InTheParetoTable(AppFixture& f, const std::function<void(ParTab&)>& act) {
  // The action opens a modal table and does not return until it is closed, so the work is queued
  // first on a zero timer, which fires inside the table's own event loop. The lambda may capture
  // locals by reference for the same reason: they outlive the call. A window of another kind
  // leaves seen false and fails the helper.
  bool seen = false;
  QTimer::singleShot(0, [&] {
    auto* table = qobject_cast<ParTab*>(QApplication::activeModalWidget());
    if (table == nullptr) return;
    seen = true;
    act(*table);
    // act may have closed the table itself. Otherwise Ok closes it here, also when a check inside
    // act failed, since such a check returns from act alone; without the click trigger() would not
    // return.
    if (table->isVisible()) QTest::mouseClick(table->Button(ParTab::kOk), Qt::LeftButton);
  });
  f.app->Frame().Action(kSet)->trigger();
  QVERIFY(seen);
}

// Kept in one place because two tests compare the prompter's texts with it word for word.
const char* const kSetQuestion =
    "The Pareto set has changed since it was last saved or loaded. Save it?";

// Four rows per command, twelve in all. Yes comes twice because it leads to a file dialog, and
// cancelling that dialog must stop the command just as Cancel does. For No and Cancel "chooseFile"
// is true, so a name lies ready and a dialog opened by mistake would leave a file behind.
void tst_Document::changedParetoSetIsAskedAboutAfterTheProblem_data() {
  QTest::addColumn<int>("command");
  QTest::addColumn<int>("answer");
  QTest::addColumn<bool>("chooseFile");
  QTest::addColumn<bool>("proceeds");
  for (int command : {kFileNew, kFileOpen, kAppExit}) {
    const QString name = CommandName(command);
    QTest::newRow(qPrintable(name + " / Yes")) << command << int(QMessageBox::Yes) << true << true;
    QTest::newRow(qPrintable(name + " / Yes, file dialog cancelled"))
        << command << int(QMessageBox::Yes) << false << false;
    QTest::newRow(qPrintable(name + " / No")) << command << int(QMessageBox::No) << true << true;
    QTest::newRow(qPrintable(name + " / Cancel"))
        << command << int(QMessageBox::Cancel) << true << false;
  }
}

void tst_Document::changedParetoSetIsAskedAboutAfterTheProblem() {
  QFETCH(int, command);
  QFETCH(int, answer);
  QFETCH(bool, chooseFile);
  QFETCH(bool, proceeds);
  AppFixture f;
  const QString other = SaveProblem(f, QStringLiteral("other.kvn"), 2);
  const QString path = SaveProblem(f, QStringLiteral("current.kvn"), 4);
  Workbench& wb = f.app->GetWorkbench();
  // Row 0, column 1 of the table shows the first variable of the first point, as the next check
  // confirms. Editing it through the table makes the set differ from its saved state without
  // touching the problem.
  InTheParetoTable(f, [](ParTab& t) { t.Cell(0, 1)->setText(QStringLiteral("42")); });
  QCOMPARE(wb.paretoSet.GetVariable(0, 0), 42.0);
  const int points = wb.paretoSet.GetPointCount();
  f.app->Doc().SetModifiedFlag(true);
  // No for the problem, then the answer about the set.
  f.prompter.answers = {QMessageBox::No, QMessageBox::StandardButton(answer)};
  f.chooser.openNames << other;
  const QString setFile = f.Path(QStringLiteral("kept.set"));
  // With no name queued the chooser behaves as a cancelled dialog.
  if (chooseFile) f.chooser.saveNames << setFile;
  f.app->Frame().Action(command)->trigger();

  QCOMPARE(f.prompter.Texts(),
           (QStringList{"Save changes to " + path + "?", QLatin1String(kSetQuestion)}));
  QCOMPARE(f.prompter.boxes.last().buttons,
           QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
  // Yes saves through the table's Save: its dialog, its filter, the set whole.
  const bool saved = answer == QMessageBox::Yes && chooseFile;
  // The file must exist only for Yes with a name chosen. For No and Cancel the queued name must
  // stay unused.
  QCOMPARE(QFile::exists(setFile), saved);
  // Checked for Yes alone, because in the other rows the last dialog recorded belongs to a problem
  // file.
  if (answer == QMessageBox::Yes)
    QCOMPARE(f.chooser.filters.last(), QStringLiteral("Set files (*.set);;All Files (*)"));
  if (saved) {
    // Reading the file back shows that the whole set was written, with its full number of points
    // and the edited 42, not just an empty or partial file.
    ParetoSet check;
    std::string message;
    QCOMPARE(SetFile::Read(setFile.toStdString(), check, &message), SetFile::kOk);
    QCOMPARE(check.GetPointCount(), points);
    QCOMPARE(check.GetVariable(0, 0), 42.0);
  }
  if (command == kFileNew)
    QCOMPARE(wb.problem.variableCount, proceeds ? 3 : 4);
  else if (command == kFileOpen)
    QCOMPARE(wb.problem.variableCount, proceeds ? 2 : 4);
  else
    QCOMPARE(f.app->Frame().isVisible(), !proceeds);
  // Cancel keeps everything as it was; the set is asked about again.
  QCOMPARE(wb.paretoSet.GetVariable(0, 0), 42.0);
  // A command that goes on lowers the set's flag even after No, so a set the user gave up is not
  // asked about a second time.
  QCOMPARE(f.app->Doc().IsSetModified(), !proceeds);
  // New and Open start from an unmodified problem. Exit keeps the flag up because the problem was
  // answered with No.
  QCOMPARE(f.app->Doc().IsModified(), !proceeds || command == kAppExit);
}

void tst_Document::paretoSetIsAskedAboutOnlyWhenItDiffersFromTheFileSavedOrLoaded() {
  AppFixture f;
  Workbench& wb = f.app->GetWorkbench();
  // The start and New (whose placeholder points are no change) ask nothing.
  f.app->Frame().Action(kFileNew)->trigger();
  QVERIFY(f.prompter.boxes.isEmpty());
  // The four placeholder points are the base for the counts below: 3 after a deletion, 4 after
  // loading, 5 after a run.
  QCOMPARE(wb.paretoSet.GetPointCount(), 4);

  const QString setFile = f.Path(QStringLiteral("table.set"));
  f.chooser.saveNames << setFile;
  // Save is pressed inside the table and Ok after it by the helper, so the check that follows also
  // shows that closing with Ok does not mark the saved set as changed.
  InTheParetoTable(f, [](ParTab& t) {
    t.Cell(0, 1)->setText(QStringLiteral("7"));
    QTest::mouseClick(t.Button(ParTab::kSave), Qt::LeftButton);
  });
  QVERIFY(!f.app->Doc().IsSetModified());
  // A point deleted after the save is a change; loading the file undoes it.
  InTheParetoTable(f, [](ParTab& t) {
    // The click on the cell selects the point that Delete then removes.
    QTest::mouseClick(t.Cell(0, 1), Qt::LeftButton);
    QTest::mouseClick(t.Button(ParTab::kDelete), Qt::LeftButton);
  });
  QCOMPARE(wb.paretoSet.GetPointCount(), 3);
  QVERIFY(f.app->Doc().IsSetModified());
  f.chooser.openNames << setFile;
  InTheParetoTable(f,
                   [](ParTab& t) { QTest::mouseClick(t.Button(ParTab::kLoad), Qt::LeftButton); });
  QCOMPARE(wb.paretoSet.GetPointCount(), 4);
  QVERIFY(!f.app->Doc().IsSetModified());

  // A run of a multicriteria problem adds its end point: that is asked about.
  Problem& problem = wb.problem;
  // Two active objectives with equal multipliers make the problem multicriteria. Both get the same
  // text, since the test needs a run that ends in a point, not an interesting front.
  problem.problemType = kMultiCriteria;
  problem.objectiveCount = 2;
  for (int k : {0, 1}) {
    QVERIFY(problem.objectives[k].AssignText(kBowlText));
    problem.objectives[k].active = 1;
    problem.convolutionMultipliers[k] = 1.0;
  }
  f.app->Doc().RunMethodCommand(RunMethod::kDirectSearch);
  QCOMPARE(wb.paretoSet.GetPointCount(), 5);
  // With the problem's flag lowered, Exit goes straight to the question about the set, and a
  // single answer is enough.
  f.app->Doc().SetModifiedFlag(false);
  f.prompter.boxes.clear();
  f.prompter.answers = {QMessageBox::Cancel};
  f.app->Frame().Action(kAppExit)->trigger();
  QCOMPARE(f.prompter.Texts(), QStringList{QLatin1String(kSetQuestion)});
  QVERIFY(f.app->Frame().isVisible());
  // Once loaded again as it was, the set is not asked about.
  f.chooser.openNames << setFile;
  // Loading throws away the point the run added. The set equals its file again, so the Exit below
  // closes the window without a box.
  InTheParetoTable(f,
                   [](ParTab& t) { QTest::mouseClick(t.Button(ParTab::kLoad), Qt::LeftButton); });
  f.prompter.boxes.clear();
  f.app->Frame().Action(kAppExit)->trigger();
  QVERIFY(f.prompter.boxes.isEmpty());
  QVERIFY(!f.app->Frame().isVisible());
}

void tst_Document::droppedProblemFileOpensAfterTheQuestion() {
  AppFixture f;
  const QString other = SaveProblem(f, QStringLiteral("other.karven"), 2);
  const QString path = SaveProblem(f, QStringLiteral("current.karven"), 4);
  Workbench& wb = f.app->GetWorkbench();
  CMainFrame& frame = f.app->Frame();
  const QString text = f.Path(QStringLiteral("notes.txt"));
  // The file really exists, so its refusal comes from its kind and not from a missing path.
  WriteBytes(text, "x");
  // Anything but one problem file is refused at the door, asking nothing.
  for (const QStringList& refused : {QStringList{text}, QStringList{other, path}})
    QCOMPARE(DropFiles(&frame, refused), std::make_pair(false, false));
  QVERIFY(f.prompter.boxes.isEmpty());

  wb.problem.variableCount = 6;  // an unsaved change
  f.app->Doc().SetModifiedFlag(true);
  f.prompter.answers = {QMessageBox::Cancel};
  // The drop counts as taken although the answer is Cancel, because the question comes after the
  // files are accepted. What shows the cancelling is the count, still 6, and the unchanged path.
  QCOMPARE(DropFiles(&frame, {other}), std::make_pair(true, true));
  QCOMPARE(f.prompter.Texts(), QStringList{"Save changes to " + path + "?"});
  QCOMPARE(wb.problem.variableCount, 6);
  QCOMPARE(f.app->Doc().PathName(), path);

  f.prompter.boxes.clear();
  f.prompter.answers = {QMessageBox::No};
  // The same drop answered with No discards the 6 and opens the other file, whose count is 2.
  QCOMPARE(DropFiles(&frame, {other}), std::make_pair(true, true));
  QCOMPARE(f.prompter.Texts(), QStringList{"Save changes to " + path + "?"});
  QCOMPARE(wb.problem.variableCount, 2);
  QCOMPARE(f.app->Doc().PathName(), other);
  QCOMPARE(frame.windowTitle(), QStringLiteral("other.karven - KARVEN"));
}

void tst_Document::droppedSetFileLoadsIntoTheSetWindow() {
  AppFixture f;
  Workbench& wb = f.app->GetWorkbench();
  const QString setFile = f.Path(QStringLiteral("table.set"));
  f.chooser.saveNames << setFile;
  InTheParetoTable(f, [](ParTab& t) {
    t.Cell(0, 1)->setText(QStringLiteral("7"));
    QTest::mouseClick(t.Button(ParTab::kSave), Qt::LeftButton);
  });
  const int saved = wb.paretoSet.GetPointCount();
  // At least two points are needed so that the set is not left empty by the deletion below.
  QVERIFY(saved >= 2);
  // A real problem file, so the Set window has to turn it down for what it is, not for being
  // unreadable.
  const QString problemFile = SaveProblem(f, QStringLiteral("p.karven"), 3);
  // The drops happen while the table is open, as it is the table that receives them. A failing
  // check leaves this lambda only; the helper then still presses Ok.
  InTheParetoTable(f, [&](ParTab& t) {
    QTest::mouseClick(t.Cell(0, 1), Qt::LeftButton);
    QTest::mouseClick(t.Button(ParTab::kDelete), Qt::LeftButton);
    QCOMPARE(wb.paretoSet.GetPointCount(), saved - 1);
    // A problem file is not a set: the Set window does not take it.
    QCOMPARE(DropFiles(&t, {problemFile}), std::make_pair(false, false));
    QCOMPARE(wb.paretoSet.GetPointCount(), saved - 1);
    QCOMPARE(DropFiles(&t, {setFile}), std::make_pair(true, true));
    QCOMPARE(wb.paretoSet.GetPointCount(), saved);
    QCOMPARE(t.Cell(0, 1)->text().toDouble(), 7.0);  // the deleted point is back
    // Taking the file must not close the table, which the helper closes afterwards.
    QVERIFY(t.isVisible());
  });
  QVERIFY(!f.app->Doc().IsSetModified());
  QVERIFY(f.prompter.boxes.isEmpty());
}

void tst_Document::failedOpenShowsTheReasonAndKeepsTheProblem_data() {
  QTest::addColumn<QByteArray>("content");
  QTest::addColumn<bool>("exists");
  QTest::addColumn<QString>("reason");
  // Both rows expect the current problem to survive. The content of the "missing" row is not used:
  // the file is simply not written, which differs from an empty file, as that one opens.
  QTest::newRow("too short") << QByteArray(100, '\0') << true
                             << QStringLiteral("Unexpected file format.\n");
  QTest::newRow("missing") << QByteArray() << false << QStringLiteral("Failed to open document.");
}

void tst_Document::failedOpenShowsTheReasonAndKeepsTheProblem() {
  QFETCH(QByteArray, content);
  QFETCH(bool, exists);
  QFETCH(QString, reason);
  AppFixture f;
  const QString path = f.Path(QStringLiteral("broken.kvn"));
  if (exists) WriteBytes(path, content);
  Workbench& wb = f.app->GetWorkbench();
  // Count and objective text are set to values a new problem would not show, so a problem that was
  // reset or half read by the failed open would be noticed.
  wb.problem.variableCount = 7;
  wb.problem.objectives[0].AssignText("(x0)=x0");
  f.app->Doc().SetModifiedFlag(true);
  f.prompter.answers = {QMessageBox::No};  // do not save the current problem first
  f.chooser.openNames << path;
  f.app->Frame().Action(kFileOpen)->trigger();

  // The first box is the question about the modified problem, the second the failure.
  QCOMPARE(f.prompter.boxes.size(), 2);
  const RecordingPrompter::Box& box = f.prompter.boxes.back();
  QCOMPARE(box.caption, QStringLiteral("KARVEN"));
  QVERIFY2(box.text.startsWith(reason), qPrintable(box.text));
  if (exists) QVERIFY(box.text.count(QLatin1Char('\n')) >= 1);  // names the field
  QCOMPARE(wb.problem.variableCount, 7);
  QCOMPARE(QString::fromUtf8(wb.problem.objectives[0].Text()), QStringLiteral("(x0)=x0"));
  QCOMPARE(f.app->Frame().windowTitle(), QStringLiteral("Untitled - KARVEN"));
  QVERIFY(f.app->Doc().IsModified());
  // A path that failed to open does not enter the list.
  QVERIFY(f.app->RecentFiles().isEmpty());
}

void tst_Document::librariesOfAFileLoadOnlyAfterOneQuestion() {
  AppFixture f;
  Problem& problem = f.app->GetWorkbench().problem;
  // The same library is attached in two places, an objective and an inequality, to show that one
  // answer covers both.
  QVERIFY(problem.objectives[0].AttachLibrary(SlowLibrary().toStdString()));
  QVERIFY(problem.inequalities[2].AttachLibrary(SlowLibrary().toStdString()));
  const QString path = SaveProblem(f, QStringLiteral("libs.kvn"), 3);

  // No comes before Yes, so the second turn also shows that a refusal is not remembered: the file
  // asks again when it is opened again.
  for (const QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
    // New detaches the functions first. Without it a function left over from the turn before could
    // pass for one loaded by this open.
    f.app->Frame().Action(kFileNew)->trigger();
    QVERIFY(problem.objectives[0].function == nullptr);
    f.prompter.boxes.clear();
    f.prompter.answers = {answer};
    // The open succeeds with either answer; a refusal costs the functions, not the rest of the
    // problem.
    QVERIFY(f.app->Doc().OpenDocumentFile(path));
    // One question for the file, naming the library path.
    QCOMPARE(f.prompter.boxes.size(), 1);
    QVERIFY(f.prompter.boxes.front().text.contains(SlowLibrary()));
    QCOMPARE(f.prompter.boxes.front().buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(problem.objectives[0].function != nullptr, answer == QMessageBox::Yes);
    QCOMPARE(problem.inequalities[2].function != nullptr, answer == QMessageBox::Yes);
  }
}

void tst_Document::librariesThatDoNotLoadAreNamedAfterTheOpen() {
  AppFixture f;
  // A library that is gone by the time the file is read again.
  const QString copy = f.Path(QStringLiteral("libgone.so"));
  QVERIFY(QFile::copy(SlowLibrary(), copy));
  Problem& problem = f.app->GetWorkbench().problem;
  QVERIFY(problem.objectives[0].AttachLibrary(copy.toStdString()));
  const QString path = SaveProblem(f, QStringLiteral("gone.kvn"), 3);
  // The objective is emptied in memory before its library is deleted, so what it holds after the
  // open comes from the file.
  problem.objectives[0].Empty();
  QVERIFY(QFile::remove(copy));

  f.prompter.boxes.clear();
  f.prompter.answers = {QMessageBox::Yes};
  QVERIFY(f.app->Doc().OpenDocumentFile(path));
  // The first box asks whether the libraries may load, the second warns that one did not and names
  // it.
  QCOMPARE(f.prompter.boxes.size(), 2);
  QVERIFY(f.prompter.boxes[1].text.contains(copy));
  QCOMPARE(f.prompter.boxes[1].icon, QMessageBox::Warning);
  QVERIFY(problem.objectives[0].function == nullptr);

  // Refused by the user: no second message.
  f.prompter.boxes.clear();
  // The one answer set above was for the first open; this time the library is not approved, so its
  // absence is not worth a warning.
  QVERIFY(f.app->Doc().OpenDocumentFile(path));
  QCOMPARE(f.prompter.boxes.size(), 1);
}

void tst_Document::emptyFileIsAcceptedAndNamesTheDocument() {
  AppFixture f;
  const QString path = f.Path(QStringLiteral("empty.kvn"));
  WriteBytes(path, QByteArray());
  f.app->GetWorkbench().problem.variableCount = 8;
  QVERIFY(f.app->Doc().OpenDocumentFile(path));
  // An empty file has no record to read, so the problem in memory keeps its 8 variables while the
  // document takes the file's name. A file of 100 bytes, in contrast, is refused as too short.
  QCOMPARE(f.app->GetWorkbench().problem.variableCount, 8);
  QCOMPARE(f.app->Frame().windowTitle(), QStringLiteral("empty.kvn - KARVEN"));
  QVERIFY(f.prompter.boxes.isEmpty());
}

void tst_Document::failedSaveKeepsThePreviousFile() {
  AppFixture f;
  const QString path = SaveProblem(f, QStringLiteral("keep.kvn"), 4);
  f.prompter.boxes.clear();
  // A folder that does not exist: the save fails with the core's message.
  f.chooser.saveNames << f.Path(QStringLiteral("no/such/dir/x.kvn"));
  f.app->GetWorkbench().problem.variableCount = 9;
  f.app->Doc().SetModifiedFlag(true);
  f.app->Frame().Action(kFileSaveAs)->trigger();
  QCOMPARE(f.prompter.Texts(), QStringList{"Failed to save document.\nNo such file or directory."});
  // The document keeps its old path and its modified flag, so a plain Save afterwards still goes
  // to keep.kvn and the change still counts as unsaved.
  QCOMPARE(f.app->Doc().PathName(), path);
  QVERIFY(f.app->Doc().IsModified());
  QCOMPARE(QFileInfo(path).size(), qint64(kProblemFileSize));
}

void tst_Document::saveOntoAFullDeviceGivesTheSystemsReason() {
  // A full device of the test's own, made only as root.
  AppFixture f;
  const QString node = f.Path(QStringLiteral("full"));
  // The order matters: without root the second half is not evaluated and no node is attempted.
  // QSKIP returns from the test, so nothing below runs without the device.
  if (geteuid() != 0 ||
      mknod(QFile::encodeName(node).constData(), S_IFCHR | 0666, makedev(1, 7)) != 0)
    QSKIP("a device node needs root");
  const QString path = SaveProblem(f, QStringLiteral("kept.kvn"), 3);
  f.prompter.boxes.clear();
  f.app->Doc().SetModifiedFlag(true);
  f.chooser.saveNames << node;
  f.app->Frame().Action(kFileSaveAs)->trigger();
  QCOMPARE(f.prompter.Texts(), QStringList{"Failed to save document.\nNo space left on device."});
  QCOMPARE(f.app->Doc().PathName(), path);
  QVERIFY(f.app->Doc().IsModified());
  struct stat info {};
  QCOMPARE(stat(QFile::encodeName(node).constData(), &info), 0);
  // A save that wrote a temporary file and renamed it over the target would leave a regular file
  // here in place of the node.
  QVERIFY(S_ISCHR(info.st_mode));  // written into, never replaced
}

void tst_Document::recentFilesKeepTheFourLatestInTheIniFile() {
  AppFixture f;
  CMainFrame* frame = &f.app->Frame();
  // While the list is empty, its first menu entry stays visible but greyed out.
  QAction* placeholder = frame->Action(kFileMruFile1);
  QVERIFY(placeholder->isVisible());
  QVERIFY(!placeholder->isEnabled());

  QStringList paths;
  // Saving counts as use: p1 to p5 push each other down, which leaves p5, p4, p3, p2, and p1 drops
  // out as the fifth.
  for (int i = 1; i <= 5; ++i) paths << SaveProblem(f, QStringLiteral("p%1.kvn").arg(i), i);
  QVERIFY(!placeholder->isVisible());
  // Opening an older one moves it to the top.
  QVERIFY(f.app->Doc().OpenDocumentFile(paths[2]));
  // Opening p3, which is paths[2], lifts it from third place to the front: p3, p5, p4, p2. The
  // list does not gain a second entry for it.
  const QStringList expected{paths[2], paths[4], paths[3], paths[1]};
  QCOMPARE(f.app->RecentFiles(), expected);
  QCOMPARE(RecentMenuTexts(*frame),
           (QStringList{"&1 " + paths[2], "&2 " + paths[4], "&3 " + paths[3], "&4 " + paths[1]}));

  // The list sits between the print commands and Exit.
  QList<QAction*> items;
  for (QAction* action : frame->FileMenu()->actions()) {
    // Hidden actions are left out, as the placeholder would otherwise shift the positions counted
    // from the first recent file.
    if (action->isVisible()) items << action;
  }
  // Four entries take the places first to first + 3, so the closing separator is at first + 4 and
  // Exit at first + 5.
  const int first = int(items.indexOf(frame->RecentFileActions().front()));
  QVERIFY(items[first - 1]->isSeparator());
  QCOMPARE(items[first - 2]->data().toInt(), int(kFilePrintSetup));
  QVERIFY(items[first + 4]->isSeparator());
  QCOMPARE(items[first + 5]->data().toInt(), int(kAppExit));

  // Kept in the INI file and read at the next start.
  {
    // The block ends the life of this QSettings object before the program is started again on the
    // same file.
    QSettings ini(f.IniFile(), QSettings::IniFormat);
    QCOMPARE(ini.value(QStringLiteral("RecentFileList/File1")).toString(), paths[2]);
    QCOMPARE(ini.value(QStringLiteral("RecentFileList/File4")).toString(), paths[1]);
    QVERIFY(!ini.contains(QStringLiteral("RecentFileList/File5")));
  }
  f.Start();
  QCOMPARE(f.app->RecentFiles(), expected);
  QCOMPARE(RecentMenuTexts(f.app->Frame()).size(), 4);

  // Choosing an entry opens that file.
  f.app->Frame().RecentFileActions()[3]->trigger();
  QCOMPARE(f.app->GetWorkbench().problem.variableCount, 2);
  QCOMPARE(f.app->Frame().windowTitle(), QStringLiteral("p2.kvn - KARVEN"));
  QCOMPARE(f.app->RecentFiles().front(), paths[1]);
}

void tst_Document::recentFileThatVanishedLeavesTheList() {
  AppFixture f;
  const QString kept = SaveProblem(f, QStringLiteral("kept.kvn"), 2);
  const QString gone = SaveProblem(f, QStringLiteral("gone.kvn"), 3);
  QVERIFY(QFile::remove(gone));
  f.prompter.boxes.clear();
  // The newest file stands first, so index 0 is the deleted one.
  f.app->Frame().RecentFileActions()[0]->trigger();
  QCOMPARE(f.prompter.Texts(), QStringList{"Failed to open document."});
  QCOMPARE(f.app->RecentFiles(), QStringList{kept});
  QCOMPARE(RecentMenuTexts(f.app->Frame()), QStringList{"&1 " + kept});
  // The list shrank from two entries to one, and the key of the second must go too, or the file
  // would return at the next start.
  QSettings ini(f.IniFile(), QSettings::IniFormat);
  QVERIFY(!ini.contains(QStringLiteral("RecentFileList/File2")));
}

void tst_Document::recentFileNamesShowTheirAmpersands() {
  AppFixture f;
  const QString path = SaveProblem(f, QStringLiteral("salt&pepper.kvn"), 2);
  // In a Qt menu text a single ampersand marks the mnemonic and a doubled one shows as itself. The
  // prefix "&1 " keeps its single mark; the one in the file name is doubled.
  QCOMPARE(RecentMenuTexts(f.app->Frame()),
           QStringList{"&1 " + QString(path).replace(QLatin1Char('&'), QStringLiteral("&&"))});
  f.app->GetWorkbench().problem.variableCount = 4;
  // The entry must open the real path, not the text with the doubled ampersand. The count goes
  // from 4 back to the saved 2 if it does.
  f.app->Frame().RecentFileActions().front()->trigger();
  QCOMPARE(f.app->GetWorkbench().problem.variableCount, 2);
}

void tst_Document::startWithAFileOpensItOrEnds() {
  AppFixture f;
  const QString path = SaveProblem(f, QStringLiteral("start.kvn"), 5);
  // Start returns kEnterEventLoop when the program is ready to run and an exit status otherwise.
  QCOMPARE(f.Start({path}), int(CKARVENApp::kEnterEventLoop));
  QCOMPARE(f.app->Frame().windowTitle(), QStringLiteral("start.kvn - KARVEN"));
  QCOMPARE(f.app->GetWorkbench().problem.variableCount, 5);
  QVERIFY(f.app->Frame().isVisible());

  const QString bad = f.Path(QStringLiteral("bad.kvn"));
  // Ten bytes are neither empty nor a full record, so the start ends with status 1 after one
  // message and shows no window.
  WriteBytes(bad, QByteArray(10, 'x'));
  f.prompter.boxes.clear();
  QCOMPARE(f.Start({bad}), 1);
  QCOMPARE(f.prompter.boxes.size(), 1);
  QVERIFY(f.prompter.boxes.front().text.startsWith(QStringLiteral("Unexpected file format.")));
  QVERIFY(!f.app->Frame().isVisible());
}

// The macro supplies main() with a QApplication, which the widgets need. The moc file is included
// because a class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(tst_Document)
#include "tst_document.moc"
