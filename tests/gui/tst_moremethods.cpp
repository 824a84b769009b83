// Solve > More methods: NLopt's algorithms grouped by kind, each run through
// the run protocol with the progress window, the "Function" message, the
// status bar's outcome, the stop and the Pareto point as the seven methods;
// a refusal before anything is evaluated; Options > "More methods...".
#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextDocument>
#include <QTimer>
#include <QtTest>

#include "GuiTestSupport.h"
#include "app/CKARVENDoc.h"
#include "app/CMainFrame.h"
#include "app/CommandIds.h"
#include "app/SimpleIll.h"
#include "dialogs/SettingsDialog.h"
#include "nlopt/NloptAlgorithms.h"
#include "nlopt/NloptMethod.h"
#include "workbench/Workbench.h"

using namespace karven;
using namespace karven::gui;
using namespace karven::gui::test;

namespace {

// The command of the algorithm of that name.
int CommandOf(std::string_view name) {
  // The catalogue index is the offset from kNloptFirst, so the command ids must follow the
  // catalogue's order: the entry at index 2 has the command kNloptFirst + 2.
  for (std::size_t i = 0; i < NloptAlgorithms().size(); ++i)
    if (NloptAlgorithms()[i].name == name) return kNloptFirst + static_cast<int>(i);
  // No caller tests for -1, so a name passed in has to be spelled exactly as in the catalogue.
  return -1;
}

// Looks only at the menu's direct entries and compares the whole text, so a title with a mnemonic
// has to be given with its "&". Gives null when no entry with a submenu matches; callers verify
// that before using the result.
QMenu* SubMenu(QMenu* menu, const QString& text) {
  for (QAction* action : menu->actions())
    if (action->menu() != nullptr && action->text() == text) return action->menu();
  return nullptr;
}

// Opens the settings dialog of the command, checks its caption, types a value
// the field refuses and presses OK (the dialog stays), then a value it takes.
bool EnterAfterARefusal(CMainFrame& frame, int command, const QString& caption, const char* field,
                        const QString& refused, const QString& taken) {
  return WithDialog<SettingsDialog>(frame, command, [&](SettingsDialog& dialog) {
    QCOMPARE(dialog.windowTitle(), caption);
    dialog.Field(field)->setText(refused);
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    QVERIFY(dialog.isVisible());
    dialog.Field(field)->setText(taken);
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
  });
}

// QVERIFY returns from this helper only: after a failed load the failure is recorded, but the
// calling test goes on.
void LoadExample(AppFixture& f, const char* name) {
  QVERIFY(f.app->Doc().OpenDocumentFile(QStringLiteral(KARVEN_EXAMPLES_DIR "/") +
                                        QString::fromLatin1(name)));
}

}  // namespace

class tst_MoreMethods : public QObject {
  Q_OBJECT

 private slots:
  void submenuGroupsTheAlgorithmsByKind();
  void clickRunsTheAlgorithmAsTheSevenRun_data();
  void clickRunsTheAlgorithmAsTheSevenRun();
  void ipoptRunsFromTheMenuAndTheTooltipNamesItsGradients();
  void algorithmThatCannotTakeTheConstraintsRefusesBeforeEvaluating();
  void progressWindowStopsAnNloptRun();
  void multicriteriaRunAddsItsEndPointToTheSet();
  void optionsMoreMethodsEditsTheGroupAndTheMenuChoiceShowsThere();
  void guideDescribesEachAlgorithmAndCitesItsPaper();
  void optionsBudgetEndsTheNextRunAtItsEvaluations();
};

void tst_MoreMethods::submenuGroupsTheAlgorithmsByKind() {
  AppFixture f;
  CMainFrame& frame = f.app->Frame();
  QMenu* solve = nullptr;
  for (QAction* action : frame.menuBar()->actions())
    if (action->text() == QStringLiteral("&Solve")) solve = action->menu();
  QVERIFY(solve != nullptr);
  QMenu* more = SubMenu(solve, QStringLiteral("M&ore methods"));
  QVERIFY(more != nullptr);
  const QList<QPair<QString, MethodKind>> groups = {{"&Local", MethodKind::kLocal},
                                                    {"&With gradients", MethodKind::kGradient},
                                                    {"&Global", MethodKind::kGlobal}};
  int listed = 0;
  for (const auto& [title, kind] : groups) {
    QMenu* group = SubMenu(more, title);
    QVERIFY2(group != nullptr, qPrintable(title));
    for (QAction* action : group->actions()) {
      // Ipopt stands beside NLopt's algorithms with gradients.
      if (action->data().toInt() == kIpopt) {
        QCOMPARE(kind, MethodKind::kGradient);
        QCOMPARE(action->text(), QStringLiteral("Ipopt"));
        continue;
      }
      const NloptAlgorithm* algorithm = FindNloptAlgorithm(action->text().toStdString());
      QVERIFY2(algorithm != nullptr, qPrintable(action->text()));
      QVERIFY2(algorithm->facts.kind == kind, qPrintable(action->text()));
      QCOMPARE(action->data().toInt(), CommandOf(algorithm->name));
      QCOMPARE(action->statusTip(), QString::fromUtf8(algorithm->facts.description.data(),
                                                      algorithm->facts.description.size()));
      QVERIFY(action->whatsThis().contains(
          QString::fromUtf8(algorithm->facts.citation.data(), algorithm->facts.citation.size())));
      QVERIFY(action->isEnabled());
      ++listed;
    }
  }
  QCOMPARE(listed, static_cast<int>(NloptAlgorithms().size()));
  // Disabled while a run is busy, like the seven.
  f.app->GetWorkbench().monitor.busy = 1;
  frame.UpdateCommandUI();
  QVERIFY(!frame.Action(CommandOf("LN_BOBYQA"))->isEnabled());
  QVERIFY(!frame.Action(kMoreMethodsSettings)->isEnabled());
  QVERIFY(!frame.Action(kCompareMethods)->isEnabled());
  f.app->GetWorkbench().monitor.busy = 0;
  frame.UpdateCommandUI();
  QVERIFY(frame.Action(CommandOf("LN_BOBYQA"))->isEnabled());
}

void tst_MoreMethods::clickRunsTheAlgorithmAsTheSevenRun_data() {
  QTest::addColumn<QString>("algorithm");
  QTest::addColumn<double>("tolerance");  // of the value at the bowl's minimum 0
  QTest::newRow("local") << "LN_BOBYQA" << 1e-6;
  QTest::newRow("with gradients") << "LD_LBFGS" << 1e-6;
  // DIRECT closes in on the minimum by dividing the box, without a final local refinement, so its
  // tolerance is 10000 times wider than the others.
  QTest::newRow("global") << "GN_DIRECT_L" << 1e-2;
}

// A click on an algorithm: the progress window during the run, the "Function"
// message at the end, the status bar naming the algorithm, the evaluations and
// NLopt's ending; the algorithm becomes the settings' choice.
void tst_MoreMethods::clickRunsTheAlgorithmAsTheSevenRun() {
  QFETCH(QString, algorithm);
  QFETCH(double, tolerance);
  AppFixture f;
  Workbench& wb = f.app->GetWorkbench();
  QVERIFY(wb.problem.objectives[0].AssignText(kBowlText));
  // At (5, 5, 5) the bowl is 16 + 49 + 25 = 90, far above every tolerance, so a run that left the
  // point where it was would fail.
  wb.problem.currentPoint.fill(5.0);
  CMainFrame& frame = f.app->Frame();
  bool windowSeen = false;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (f.app->Doc().ProgressWindow() != nullptr) windowSeen = true;
  });
  // trigger() returns only when the run is over, so this zero timer can fire only from events
  // handled inside the run. windowSeen therefore also shows that the run keeps the event loop
  // served.
  watch.start(0);
  // The spy has to exist before the trigger, because the signal is emitted before trigger()
  // returns.
  QSignalSpy finished(&f.app->Doc(), &CKARVENDoc::runFinished);
  frame.Action(CommandOf(algorithm.toStdString()))->trigger();
  watch.stop();

  QCOMPARE(finished.count(), 1);
  const RunReport report = finished.at(0).at(0).value<RunReport>();
  QCOMPARE(report.method, RunMethod::kNlopt);
  QCOMPARE(QString::fromStdString(report.algorithm), algorithm);
  QVERIFY(windowSeen);
  QVERIFY(f.app->Doc().ProgressWindow() == nullptr);
  // Exactly one box: the closing message, with no warning or question before it.
  QCOMPARE(f.prompter.boxes.size(), 1);
  QCOMPARE(f.prompter.boxes[0].caption, QStringLiteral("Function"));
  QCOMPARE(f.prompter.boxes[0].text, FunctionValueText(wb.problem.currentValue));
  QVERIFY2(wb.problem.currentValue < tolerance, qPrintable(f.prompter.boxes[0].text));
  QVERIFY(report.status > 0);  // one of NLopt's successes
  // With 57 evaluations, say, the pane reads "LN_BOBYQA, 57 evaluations: " followed by the status
  // text.
  QCOMPARE(frame.RunOutcomePane()->text(), QStringLiteral("%1, %2 evaluations: %3")
                                               .arg(algorithm)
                                               .arg(report.evaluations)
                                               .arg(QString::fromStdString(report.StatusText())));
  QCOMPARE(QString::fromStdString(
               std::string(wb.settings.ChoiceText(*MethodSettings::FindField("nloptAlgorithm")))),
           algorithm);
  QVERIFY(frame.Action(kFileNew)->isEnabled());
}

// Solve > More methods > With gradients > Ipopt: a run as the seven run; the
// outcome's tooltip says which gradients it took.
void tst_MoreMethods::ipoptRunsFromTheMenuAndTheTooltipNamesItsGradients() {
  AppFixture f;
  Workbench& wb = f.app->GetWorkbench();
  QVERIFY(wb.problem.objectives[0].AssignText(kBowlText));
  CMainFrame& frame = f.app->Frame();
  QSignalSpy finished(&f.app->Doc(), &CKARVENDoc::runFinished);
  for (const int gradients : {1, 0}) {
    wb.settings.gradients = gradients;
    wb.problem.currentPoint.fill(5.0);
    frame.Action(kIpopt)->trigger();
    QCOMPARE(finished.count(), gradients == 1 ? 1 : 2);
    const RunReport report = finished.last().at(0).value<RunReport>();
    QCOMPARE(report.method, RunMethod::kIpopt);
    QVERIFY2(wb.problem.currentValue < 1e-6, qPrintable(f.prompter.boxes.last().text));
    QCOMPARE(f.prompter.boxes.last().caption, QStringLiteral("Function"));
    QCOMPARE(frame.RunOutcomePane()->text(), QStringLiteral("Ipopt, %1 evaluations: %2")
                                                 .arg(report.evaluations)
                                                 .arg(QString::fromStdString(report.StatusText())));
    const QString tip = frame.RunOutcomePane()->toolTip();
    if (gradients == 1)
      QVERIFY2(tip.contains(QStringLiteral("Gradients: exact (%1 evaluations with gradients)")
                                .arg(report.gradientEvaluations)),
               qPrintable(tip));
    else
      QVERIFY2(tip.contains(QStringLiteral("Gradients: differences")), qPrintable(tip));
  }
  QVERIFY(finished.first().at(0).value<RunReport>().gradientEvaluations > 0);
}

void tst_MoreMethods::algorithmThatCannotTakeTheConstraintsRefusesBeforeEvaluating() {
  AppFixture f;
  LoadExample(f, "constrained.karven");
  Workbench& wb = f.app->GetWorkbench();
  wb.problem.currentPoint.fill(0.5);
  // Starts the count afresh, so the 0 expected below speaks for the refused command alone.
  wb.evaluator.ResetCount();
  const auto before = wb.problem.currentPoint;
  QSignalSpy finished(&f.app->Doc(), &CKARVENDoc::runFinished);
  f.app->Frame().Action(CommandOf("LN_SBPLX"))->trigger();
  QCOMPARE(finished.count(), 0);
  QCOMPARE(wb.evaluator.evaluationCount, 0);
  QCOMPARE(wb.problem.currentPoint, before);
  QCOMPARE(f.prompter.boxes.size(), 1);
  QCOMPARE(f.prompter.boxes[0].icon, QMessageBox::Warning);
  const QString text = f.prompter.boxes[0].text;
  QVERIFY2(text.contains(QStringLiteral("LN_SBPLX")), qPrintable(text));
  QVERIFY2(text.contains(QStringLiteral("LN_COBYLA")), qPrintable(text));  // one that can
  // COBYLA takes them and runs.
  f.app->Frame().Action(CommandOf("LN_COBYLA"))->trigger();
  // The count goes from 0 to 1: the refusal added no run and did not block the next command.
  QCOMPARE(finished.count(), 1);
}

void tst_MoreMethods::progressWindowStopsAnNloptRun() {
  AppFixture f;
  Workbench& wb = f.app->GetWorkbench();
  // The slow library makes the run last long enough for the timer below to catch it in progress.
  QVERIFY(wb.problem.objectives[0].AttachLibrary(SlowLibrary().toStdString()));
  wb.problem.currentPoint.fill(5.0);
  wb.settings.nloptMaxEvaluations = 1000000;
  // NLopt ignores a tolerance that is not positive. With these off and a budget of 1000000
  // evaluations, the stop is what should end the run.
  wb.settings.nloptXTolRel = wb.settings.nloptXTolAbs = wb.settings.nloptFTolRel = -1.0;
  auto* timer = new QTimer(f.app.get());
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, timer, [&f, timer] {
    SimpleIll* window = f.app->Doc().ProgressWindow();
    // Waits until the window exists and shows at least 20 evaluations, so that the stop lands in
    // the middle of the run. A field still blank converts to 0 and keeps the timer waiting.
    if (window == nullptr || window->CountField().trimmed().toInt() < 20) return;
    // Stopped before the click, so that events handled during the click cannot enter this handler
    // again.
    timer->stop();
    QTest::mouseClick(window->CancelButton(), Qt::LeftButton);
  });
  timer->start();
  QSignalSpy finished(&f.app->Doc(), &CKARVENDoc::runFinished);
  f.app->Frame().Action(CommandOf("GN_CRS2_LM"))->trigger();
  QCOMPARE(finished.count(), 1);
  const RunReport report = finished.at(0).at(0).value<RunReport>();
  QVERIFY(report.stopped);
  QCOMPARE(report.status, int(NloptMethod::kForcedStop));
  // The click comes once 20 evaluations are shown. The limit of 1000 leaves room for a slow
  // machine, yet is only a thousandth of the budget.
  QVERIFY2(report.evaluations < 1000, qPrintable(QString::number(report.evaluations)));
  // Ended like every run: the message for the point reached.
  QCOMPARE(f.prompter.boxes.size(), 1);
  QCOMPARE(f.prompter.boxes[0].text, FunctionValueText(wb.problem.currentValue));
}

void tst_MoreMethods::multicriteriaRunAddsItsEndPointToTheSet() {
  AppFixture f;
  LoadExample(f, "two-objectives.karven");
  Workbench& wb = f.app->GetWorkbench();
  // Points are numbered from 0, so the count before the run is also the index of the point it
  // adds: with 3 points present, the new one is point 3.
  const int points = wb.paretoSet.GetPointCount();
  QSignalSpy finished(&f.app->Doc(), &CKARVENDoc::runFinished);
  f.app->Frame().Action(CommandOf("LN_NELDERMEAD"))->trigger();
  QCOMPARE(finished.count(), 1);
  QVERIFY(finished.at(0).at(0).value<RunReport>().paretoPointAdded);
  QCOMPARE(wb.paretoSet.GetPointCount(), points + 1);
  QCOMPARE(wb.paretoSet.GetVariable(0, points), wb.problem.currentPoint[0]);
  QCOMPARE(wb.paretoSet.GetVariable(1, points), wb.problem.currentPoint[1]);
}

void tst_MoreMethods::optionsMoreMethodsEditsTheGroupAndTheMenuChoiceShowsThere() {
  AppFixture f;
  Workbench& wb = f.app->GetWorkbench();
  CMainFrame& frame = f.app->Frame();
  QVERIFY(WithDialog<SettingsDialog>(frame, kMoreMethodsSettings, [](SettingsDialog& dialog) {
    QCOMPARE(dialog.windowTitle(), QStringLiteral("More methods"));
    QCOMPARE(dialog.Choice("nloptAlgorithm")->currentText(), QStringLiteral("LN_COBYLA"));
    // One above the upper limit: OK must refuse it and leave the dialog open for the correction to
    // 500.
    dialog.Field("nloptMaxEvaluations")->setText(QStringLiteral("100000001"));
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    QVERIFY(dialog.isVisible());
    dialog.Field("nloptMaxEvaluations")->setText(QStringLiteral("500"));
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
  }));
  // A single message in all means that the second OK was accepted. This check has to come before
  // the run below, which adds a message of its own.
  QCOMPARE(f.prompter.Texts(), QStringList{"Please enter an integer between 1 and 100000000."});
  QCOMPARE(wb.settings.nloptMaxEvaluations, 500);
  // A run from the menu makes its algorithm the one the dialog shows.
  QVERIFY(wb.problem.objectives[0].AssignText(kBowlText));
  // The run must change the chosen algorithm and nothing else in the group: the limit of 500 is
  // looked for again afterwards.
  frame.Action(CommandOf("LN_PRAXIS"))->trigger();
  QVERIFY(WithDialog<SettingsDialog>(frame, kMoreMethodsSettings, [](SettingsDialog& dialog) {
    QCOMPARE(dialog.Choice("nloptAlgorithm")->currentText(), QStringLiteral("LN_PRAXIS"));
    QCOMPARE(dialog.Field("nloptMaxEvaluations")->text(), QStringLiteral("500"));
    dialog.reject();
  }));
}

void tst_MoreMethods::guideDescribesEachAlgorithmAndCitesItsPaper() {
  AppFixture f;  // registers the resources
  // One line per algorithm: its name, what it does and its paper, as the
  // catalogue has them.
  QCOMPARE(FirstNotInGuide(NloptAlgorithms()), QString());
}

void tst_MoreMethods::optionsBudgetEndsTheNextRunAtItsEvaluations() {
  AppFixture f;
  Workbench& wb = f.app->GetWorkbench();
  CMainFrame& frame = f.app->Frame();
  QCOMPARE(wb.settings.budgetEvaluations, 0);
  QVERIFY(EnterAfterARefusal(frame, kBudgetSettings, QStringLiteral("Budget"), "budgetEvaluations",
                             QStringLiteral("-1"), QStringLiteral("12")));
  QCOMPARE(f.prompter.Texts(), QStringList{"Please enter an integer between 0 and 2147483647."});
  QCOMPARE(wb.settings.budgetEvaluations, 12);
  // Direct search from a far start needs far more than 12 evaluations.
  QVERIFY(wb.problem.objectives[0].AssignText(kBowlText));
  wb.problem.accuracy = 1e-9;
  frame.Action(kDirectSearch)->trigger();
  QVERIFY(wb.evaluator.evaluationCount >= 12);
  QVERIFY(wb.evaluator.evaluationCount <= 12 + 2);
  QVERIFY(frame.RunOutcomePane()->text().endsWith(
      QStringLiteral(": budget of 12 evaluations reached")));
}

// Supplies main() with the QApplication that widgets need. The moc output is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(tst_MoreMethods)
#include "tst_moremethods.moc"
