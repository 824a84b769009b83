// The main window: title, menu, toolbar, accelerators, status bar, About box
// and help.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <QWhatsThis>
#include <QtTest>

#include "GuiTestSupport.h"
#include "app/CKARVENDoc.h"
#include "app/CKARVENView.h"
#include "app/CMainFrame.h"
#include "app/CommandIds.h"
#include "app/HelpWindow.h"
#include "workbench/Workbench.h"

using namespace karven;
using namespace karven::gui;
using namespace karven::gui::test;

namespace {

// One line per visible entry: "-" for a separator, "text\tshortcut" for a
// command, "text>" for a submenu followed by its entries indented by two blanks.
QStringList Describe(const QMenu* menu, const QString& indent = QString()) {
  // The result is compared with whole lists in menusListTheirItemsInOrder, so the format here and
  // the rows there must change together.
  QStringList lines;
  for (QAction* action : menu->actions()) {
    // Hidden entries are skipped before anything else, so a hidden separator or submenu leaves no
    // line either.
    if (!action->isVisible()) continue;
    if (action->isSeparator()) {
      lines << indent + QStringLiteral("-");
    } else if (action->menu() != nullptr) {
      lines << indent + action->text() + QStringLiteral(">");
      // Each level adds two blanks to the indent it was given. LN_COBYLA sits in "&Local" inside
      // "More methods", so it is listed with four.
      lines << Describe(action->menu(), indent + QStringLiteral("  "));
    } else {
      QString line = indent + action->text();
      if (!action->shortcut().isEmpty())
        line += QStringLiteral("\t") + action->shortcut().toString();
      lines << line;
    }
  }
  return lines;
}

// The text must include the mnemonic's ampersand, as in "&File". Null comes back both for an
// unknown text and for an entry such as "&Edit" that is a plain command without a menu.
QMenu* TopMenu(CMainFrame& frame, const QString& text) {
  for (QAction* action : frame.menuBar()->actions()) {
    if (action->text() == text) return action->menu();
  }
  return nullptr;
}

}  // namespace

// Qt Test calls the private slots one by one, repeating those with a _data partner for each row.
// Every test builds its own AppFixture and reaches the window through f.app, mostly by asking the
// frame for the action of a command id and triggering it or reading its state. Questions and file
// choices go to the fixture's prompter and chooser, which record what was asked, so the tests can
// check it without a real dialog.
class tst_MainFrame : public QObject {
  Q_OBJECT

 private slots:
  void titleAfterNewIsUntitled();
  void menuBarHoldsTheMenusAndTheEditCommand();
  void menusListTheirItemsInOrder_data();
  void menusListTheirItemsInOrder();
  void toolbarButtonsInOrderWithTooltips();
  void commandsEnabledAtIdle_data();
  void commandsEnabledAtIdle();
  void statusBarShowsPromptsAndIdleText_data();
  void statusBarShowsPromptsAndIdleText();
  void statusBarHasTheIndicatorPanes();
  void hiddenToolbarStaysHiddenAtTheNextStart();
  void acceleratorsReachTheirCommands();
  void aboutBoxShowsIconVersionAndOk();
  void helpOpensTheGuideAndShiftF1EntersWhatsThis();
};

void tst_MainFrame::titleAfterNewIsUntitled() {
  AppFixture f;
  CMainFrame& frame = f.app->Frame();
  QCOMPARE(frame.windowTitle(), QStringLiteral("Untitled - KARVEN"));
  // A later New keeps the title and makes a new problem.
  f.app->GetWorkbench().problem.variableCount = 7;
  frame.Action(kFileNew)->trigger();
  QCOMPARE(frame.windowTitle(), QStringLiteral("Untitled - KARVEN"));
  QCOMPARE(f.app->GetWorkbench().problem.variableCount, 3);
  QVERIFY(f.prompter.boxes.isEmpty());  // an unmodified problem is not asked about
}

void tst_MainFrame::menuBarHoldsTheMenusAndTheEditCommand() {
  AppFixture f;
  QStringList texts;
  QAction* edit = nullptr;
  for (QAction* action : f.app->Frame().menuBar()->actions()) {
    texts << action->text();
    if (action->text() == QStringLiteral("&Edit")) edit = action;
  }
  // The parentheses around the list are needed: the preprocessor does not respect braces and would
  // split the macro's arguments at the commas.
  QCOMPARE(texts, (QStringList{"&File", "&Edit", "&View", "&Solve", "Options", "&Help"}));
  QVERIFY(edit != nullptr);
  QVERIFY(edit->menu() == nullptr);  // a command, not a drop-down menu
  // An action carries its command id in its data, which is also how the toolbar test recognises
  // the buttons.
  QCOMPARE(edit->data().toInt(), int(kEdit));
}

void tst_MainFrame::menusListTheirItemsInOrder_data() {
  QTest::addColumn<QString>("menu");
  QTest::addColumn<QStringList>("items");
  QTest::newRow("File") << "&File"
                        << QStringList{"&New\tCtrl+N",
                                       "&Open...\tCtrl+O",
                                       "&Save\tCtrl+S",
                                       "Save &As...",
                                       "-",
                                       "Optimum",
                                       "Set",
                                       "-",
                                       "&Print...\tCtrl+P",
                                       "Print Pre&view",
                                       "P&rint Setup...",
                                       "-",
                                       "Recent File",
                                       "-",
                                       "E&xit"};
  QTest::newRow("View") << "&View" << QStringList{"&Toolbar", "&Status Bar", "-", "Landscape"};
  // The seven methods and "&Function", then after them NLopt's algorithms by kind and the
  // comparison.
  QTest::newRow("Solve") << "&Solve"
                         << QStringList{"&Unconstrained>",
                                        "  &Powell method",
                                        "  &Conjugative gradients",
                                        "  &Direct search",
                                        "&Nonlinear>",
                                        "  &Penalty functions",
                                        "  &Lagrange functions",
                                        "&Global>",
                                        "  &Cluster",
                                        "  Triple sheme",
                                        "&Multicriteria",
                                        "&Function",
                                        "-",
                                        "More methods>",
                                        "  &Local>",
                                        "    LN_COBYLA",
                                        "    LN_BOBYQA",
                                        "    LN_SBPLX",
                                        "    LN_NELDERMEAD",
                                        "    LN_PRAXIS",
                                        "    LN_AUGLAG",
                                        "  With &gradients>",
                                        "    LD_SLSQP",
                                        "    LD_LBFGS",
                                        "    LD_MMA",
                                        "    LD_AUGLAG",
                                        "  &Global>",
                                        "    GN_DIRECT_L",
                                        "    GN_CRS2_LM",
                                        "    GN_MLSL_LDS",
                                        "    GN_ISRES",
                                        "    GN_ESCH",
                                        "  &Population>",
                                        "    de",
                                        "    sade",
                                        "    de1220",
                                        "    cmaes",
                                        "    xnes",
                                        "    pso",
                                        "    pso_gen",
                                        "    simulated_annealing",
                                        "    bee_colony",
                                        "    gaco",
                                        "    ihs",
                                        "  Several &objectives>",
                                        "    nsga2",
                                        "    moead",
                                        "    nspso",
                                        "Compare methods..."};
  QTest::newRow("Options") << "Options" << QStringList{"UCM settings",           "NLP settings",
                                                       "Global settings",        "-",
                                                       "Lipschitz constants...", "More methods...",
                                                       "Population methods...",  "Budget..."};
  QTest::newRow("Help") << "&Help" << QStringList{"&Help Topics", "-", "&About KARVEN..."};
}

void tst_MainFrame::menusListTheirItemsInOrder() {
  QFETCH(QString, menu);
  QFETCH(QStringList, items);
  AppFixture f;
  QMenu* found = TopMenu(f.app->Frame(), menu);
  // Describe reads through the pointer at once, so a menu that was not found has to end the test
  // here.
  QVERIFY(found != nullptr);
  QCOMPARE(Describe(found), items);
}

void tst_MainFrame::toolbarButtonsInOrderWithTooltips() {
  AppFixture f;
  QList<int> ids;
  for (QAction* action : f.app->Frame().ToolBar()->actions()) {
    // A separator is entered as 0, so the comparison below pins the grouping of the buttons as
    // well as their order.
    ids << (action->isSeparator() ? 0 : action->data().toInt());
    if (!action->isSeparator()) {
      QVERIFY2(!action->toolTip().isEmpty(), qPrintable(action->text()));
      QVERIFY2(!action->icon().isNull(), qPrintable(action->text()));
    }
  }
  QCOMPARE(ids, (QList<int>{kFileNew, kFileOpen, kFileSave, 0, kEditCut, kEditCopy, kEditPaste, 0,
                            kFilePrint, kAppAbout, kContextHelp}));
}

void tst_MainFrame::commandsEnabledAtIdle_data() {
  QTest::addColumn<int>("id");
  QTest::addColumn<bool>("enabled");
  for (int id : {kFileNew,
                 kFileOpen,
                 kFileSave,
                 kFileSaveAs,
                 kFilePrint,
                 kFilePrintPreview,
                 kFilePrintSetup,
                 kAppExit,
                 kViewToolbar,
                 kViewStatusBar,
                 kPowellMethod,
                 kConjugateGradients,
                 kDirectSearch,
                 kPenaltyFunctions,
                 kLagrangeFunctions,
                 kCluster,
                 kTripleScheme,
                 kHelpFinder,
                 kAppAbout,
                 kContextHelp,
                 kOptimum,
                 kSet,
                 kMulticriteria,
                 kFunction,
                 kUcmSettings,
                 kNlpSettings,
                 kGlobalSettings,
                 kEdit,
                 kLipschitzConstants,
                 kCompareMethods,
                 kMoreMethodsSettings,
                 kNloptFirst,
                 CommandId(kNloptFirst + 14)}) {
    QTest::newRow(qPrintable(QString::number(id))) << id << true;
  }
  // The edit commands without a handler.
  for (int id : {kEditCut, kEditCopy, kEditPaste, kEditUndo, kNextPane, kPrevPane}) {
    QTest::newRow(qPrintable(QString::number(id))) << id << false;
  }
}

void tst_MainFrame::commandsEnabledAtIdle() {
  QFETCH(int, id);
  QFETCH(bool, enabled);
  AppFixture f;
  QAction* action = f.app->Frame().Action(id);
  QVERIFY(action != nullptr);
  QCOMPARE(action->isEnabled(), enabled);
}

void tst_MainFrame::statusBarShowsPromptsAndIdleText_data() {
  QTest::addColumn<int>("id");
  QTest::addColumn<QString>("prompt");
  // The id is cast to int because a value streamed into a row must have exactly the type its
  // column was declared with.
  QTest::newRow("Optimum") << int(kOptimum) << "Optimal point";
  QTest::newRow("Penalty") << int(kPenaltyFunctions)
                           << "Minimization with penalty functioons method";
  QTest::newRow("NLP settings") << int(kNlpSettings) << "Nonlinear programming settings";
  QTest::newRow("Global settings") << int(kGlobalSettings) << "Global optimization settings";
  QTest::newRow("Set") << int(kSet) << "Set of optimal points";
  // Own commands without a prompt leave the idle text.
  QTest::newRow("Powell") << int(kPowellMethod) << "For help, press F1";
  QTest::newRow("UCM settings") << int(kUcmSettings) << "For help, press F1";
  // NLopt's algorithms say what they do.
  QTest::newRow("LN_COBYLA") << int(kNloptFirst)
                             << "Constrained optimisation by linear approximations of the "
                                "objective and the constraints in a trust region";
}

void tst_MainFrame::statusBarShowsPromptsAndIdleText() {
  QFETCH(int, id);
  QFETCH(QString, prompt);
  AppFixture f;
  CMainFrame& frame = f.app->Frame();
  // The idle text is checked first, so that a prompt equal to it, as in the Powell row, really
  // means no change.
  QCOMPARE(frame.MessagePane()->text(), QStringLiteral("For help, press F1"));
  // showStatusText() sends the frame the same status tip event as pointing at the menu item does,
  // so no menu has to be opened.
  frame.Action(id)->showStatusText(&frame);
  QCOMPARE(frame.MessagePane()->text(), prompt);
  // Leaving the item (an empty tip) brings the idle text back.
  QStatusTipEvent leave{QString()};
  // sendEvent() delivers the event before it returns, so the pane can be read on the next line and
  // the event may live on the stack.
  QApplication::sendEvent(&frame, &leave);
  QCOMPARE(frame.MessagePane()->text(), QStringLiteral("For help, press F1"));
  // The standard commands have prompts of their own.
  frame.Action(kFileOpen)->showStatusText(&frame);
  // Only a difference from the idle text is asked for, which leaves the wording free.
  QVERIFY(frame.MessagePane()->text() != QStringLiteral("For help, press F1"));
}

void tst_MainFrame::statusBarHasTheIndicatorPanes() {
  AppFixture f;
  QStringList texts;
  // findChildren() searches at any depth, so labels nested in other widgets of the status bar are
  // found too. Their order is not checked.
  for (QLabel* label : f.app->Frame().statusBar()->findChildren<QLabel*>()) texts << label->text();
  for (const char* pane : {"For help, press F1", "CAP", "NUM", "SCRL"}) {
    QVERIFY2(texts.contains(QString::fromLatin1(pane)), pane);
  }
}

void tst_MainFrame::hiddenToolbarStaysHiddenAtTheNextStart() {
  AppFixture f;
  f.app->Frame().Action(kViewToolbar)->trigger();
  // isHidden() tells whether the toolbar itself was hidden, whereas isVisible() would also be
  // false just because the window is not on screen.
  QVERIFY(f.app->Frame().ToolBar()->isHidden());
  // The first window has to close before the second start, which must find the toolbar's state as
  // it was left. close() returns true only if the window agreed to go.
  QVERIFY(f.app->Frame().close());
  // The frame is fetched through f.app again after this call; a reference taken before it should
  // not be used past it.
  f.Start();
  QVERIFY(f.app->Frame().ToolBar()->isHidden());
  QVERIFY(!f.app->Frame().Action(kViewToolbar)->isChecked());
  f.app->Frame().Action(kViewToolbar)->trigger();
  QVERIFY(!f.app->Frame().ToolBar()->isHidden());
  // Hidden from the bars' context menu: the View menu's check mark follows.
  f.app->Frame().ToolBar()->toggleViewAction()->trigger();
  QVERIFY(f.app->Frame().ToolBar()->isHidden());
  QVERIFY(!f.app->Frame().Action(kViewToolbar)->isChecked());
  // The toolbar's built-in toggle action is a different object from the View menu's command, so
  // the check mark is tested in both directions, hiding and showing.
  f.app->Frame().ToolBar()->toggleViewAction()->trigger();
  QVERIFY(f.app->Frame().Action(kViewToolbar)->isChecked());
}

void tst_MainFrame::acceleratorsReachTheirCommands() {
  AppFixture f;
  CMainFrame& frame = f.app->Frame();
  // Shortcuts are matched against the active window, so the window must be on screen and active
  // before a key is sent, or the key would reach no command.
  QVERIFY(QTest::qWaitForWindowExposed(&frame));
  frame.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&frame));

  // Ctrl+N on a modified problem asks the save question (answered Cancel).
  f.app->Doc().SetModifiedFlag(true);
  // Cancel keeps the problem untitled and in place, which the Ctrl+S step below relies on.
  f.prompter.answers = {QMessageBox::Cancel};
  QTest::keyClick(&frame, Qt::Key_N, Qt::ControlModifier);
  QCOMPARE(f.prompter.Texts(), QStringList{"Save changes to Untitled?"});
  QCOMPARE(f.prompter.boxes.front().caption, QStringLiteral("KARVEN"));

  // Ctrl+S on an untitled problem offers Save As with the title.
  QTest::keyClick(&frame, Qt::Key_S, Qt::ControlModifier);
  QCOMPARE(f.chooser.proposed, QStringList{"Untitled"});

  // Ctrl+X, Ctrl+C and Ctrl+V stay inert.
  QSignalSpy cut(frame.Action(kEditCut), &QAction::triggered);
  QTest::keyClick(&frame, Qt::Key_X, Qt::ControlModifier);
  QCOMPARE(cut.count(), 0);
}

void tst_MainFrame::aboutBoxShowsIconVersionAndOk() {
  AppFixture f;
  CMainFrame& frame = f.app->Frame();
  // What the box shows is gathered in these variables and compared after it has closed, because a
  // failing check inside the lambda would only leave the lambda and not the test.
  QString seenTitle;
  QStringList seenTexts;
  bool iconShown = false;
  bool okIsDefault = false;
  // The command shows the box modally; look at it while it is open and press OK.
  QTimer::singleShot(0, [&] {
    // This runs inside the box's own event loop, since trigger() below does not return until the
    // box is closed. For the same reason the variables captured by reference are still alive.
    QWidget* box = QApplication::activeModalWidget();
    // If no box came up, the title stays empty and the first comparison after trigger() fails.
    if (box == nullptr) return;
    seenTitle = box->windowTitle();
    for (QLabel* label : box->findChildren<QLabel*>()) {
      // A label that shows only a picture has an empty text and is left out, so the expected list
      // holds the version line alone.
      if (!label->text().isEmpty()) seenTexts << label->text();
      if (!label->pixmap().isNull()) iconShown = true;
    }
    const QList<QPushButton*> buttons = box->findChildren<QPushButton*>();
    // The click needs exactly one button, labelled OK. If the box gains a second one, nothing is
    // pressed and trigger() goes on waiting for the box to be closed, so this condition must
    // change with it.
    if (buttons.size() == 1 && buttons.front()->text() == QStringLiteral("OK")) {
      // The default state is read before the click, because the click ends the box.
      okIsDefault = buttons.front()->isDefault();
      QTest::mouseClick(buttons.front(), Qt::LeftButton);
    }
  });
  frame.Action(kAppAbout)->trigger();
  QCOMPARE(seenTitle, QStringLiteral("About KARVEN"));
  QCOMPARE(seenTexts, QStringList{"KARVEN Version 1.0"});
  QVERIFY(iconShown);
  QVERIFY(okIsDefault);
  QVERIFY(QApplication::activeModalWidget() == nullptr);
}

void tst_MainFrame::helpOpensTheGuideAndShiftF1EntersWhatsThis() {
  AppFixture f;
  CMainFrame& frame = f.app->Frame();
  QVERIFY(QTest::qWaitForWindowExposed(&frame));
  frame.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&frame));
  QTest::keyClick(&frame, Qt::Key_F1);
  HelpWindow* help = f.app->Help();
  QVERIFY(help != nullptr);
  QVERIFY(help->isVisible());
  QCOMPARE(help->windowTitle(), QStringLiteral("KARVEN Help"));
  // The title is read from the loaded page and not from the window, so it shows that the guide
  // itself was found and loaded.
  QCOMPARE(help->Browser()->documentTitle(), QStringLiteral("KARVEN user guide"));
  QVERIFY(help->Browser()->toPlainText().contains(QStringLiteral("(x0,x1)=")));
  // The Help Topics command shows the same window.
  help->close();
  frame.Action(kHelpFinder)->trigger();
  // The pointer must be the same as before: closing the help window only hides it, and the command
  // shows that window again and does not build another.
  QCOMPARE(f.app->Help(), help);
  QVERIFY(help->isVisible());

  // The help window may have taken the focus when it was shown, so the main window is made active
  // again before Shift+F1 is sent to it.
  frame.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&frame));
  QTest::keyClick(&frame, Qt::Key_F1, Qt::ShiftModifier);
  QVERIFY(QWhatsThis::inWhatsThisMode());
  // What's This mode belongs to the whole application and would catch the next mouse click, so it
  // is left as soon as it has been seen.
  QWhatsThis::leaveWhatsThisMode();
  QVERIFY(!frame.Action(kPowellMethod)->whatsThis().isEmpty());
  QVERIFY(!frame.View()->whatsThis().isEmpty());
}

// The macro supplies main() with a QApplication, which the widgets need. The .moc include after it
// is required because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(tst_MainFrame)
#include "tst_mainframe.moc"
