// The Solve commands through the window: the run protocol with the progress
// window, the "Function" message, stopping from the progress window, the
// commands refused while busy, and the pump.
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTimer>
#include <QtTest>
#include <csignal>
#include <cstdio>

#include "GuiTestSupport.h"
#include "app/CKARVENDoc.h"
#include "app/CMainFrame.h"
#include "app/CommandIds.h"
#include "app/EventPump.h"
#include "app/SimpleIll.h"
#include "bm/RandomSource.h"
#include "display/EditCell.h"
#include "display/ParTab.h"
#include "global/CoveringMethod.h"
#include "problem/LibraryPolicy.h"
#include "problem/ProblemFile.h"
#include "run/RunCommands.h"
#include "workbench/Workbench.h"

using namespace karven;
using namespace karven::gui;
using namespace karven::gui::test;

namespace {

double Bowl(const double* x) {
  return (x[0] - 1) * (x[0] - 1) + (x[1] + 2) * (x[1] + 2) + x[2] * x[2];
}

// The problem of a New with the bowl as objective (text or slow library),
// started from (5, 5, 5).
void SetUpBowl(AppFixture& f, bool slow) {
  Problem& problem = f.app->GetWorkbench().problem;
  if (slow) {
    QVERIFY(problem.objectives[0].AttachLibrary(SlowLibrary().toStdString()));
  } else {
    QVERIFY(problem.objectives[0].AssignText(kBowlText));
  }
  problem.currentPoint[0] = problem.currentPoint[1] = problem.currentPoint[2] = 5.0;
}

QByteArray ReadBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs fn once, from inside the run, when the run has shown some progress.
void DuringRun(AppFixture& f, std::function<void(SimpleIll&)> fn) {
  auto* timer = new QTimer(f.app.get());
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, timer, [&f, timer, fn] {
    SimpleIll* window = f.app->Doc().ProgressWindow();
    if (window == nullptr || window->CountField().trimmed().toInt() < 20) return;
    timer->stop();
    timer->deleteLater();
    fn(*window);
  });
  timer->start();
}

// Counts the paint events of the objects that match, for as long as it lives.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(std::function<bool(QObject*)> match) : match_(std::move(match)) {
    qApp->installEventFilter(this);
  }
  ~PaintCounter() override { qApp->removeEventFilter(this); }
  int count = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && match_(watched)) ++count;
    return false;
  }

 private:
  std::function<bool(QObject*)> match_;
};

}  // namespace

class tst_RunCommands : public QObject {
  Q_OBJECT

 private slots:
  void solveCommandEndsWithTheFunctionMessage_data();
  void solveCommandEndsWithTheFunctionMessage();
  void everyCommandRunsItsMethodOnAnExample_data();
  void everyCommandRunsItsMethodOnAnExample();
  void progressWindowShowsItsTextsOnlyWhenRefreshed();
  void progressWindowButtonsStopAndSayTheRunIsStopping_data();
  void progressWindowButtonsStopAndSayTheRunIsStopping();
  void progressWindowDuringARunAndCancelStopsIt();
  void multicriteriaRunShowsTheConvolutionOnlyForConstrainedMethods_data();
  void multicriteriaRunShowsTheConvolutionOnlyForConstrainedMethods();
  void threeRunsAfterStartingWithAFileKeepThreeWholePoints();
  void statusBarSaysHowEachRunEnded_data();
  void statusBarSaysHowEachRunEnded();
  void statusBarTipCountsALipschitzEstimateApart();
  void statusBarMarksAnInfeasibleEndAndTheTooltipItsSeed();
  void pointlessRunsAreAskedAboutFirst_data();
  void pointlessRunsAreAskedAboutFirst();
  void closingDuringARunAsksAndStaysOpen();
  void quitDuringARunIsTakenAndTheRunGoesOn();
  void pumpAfterAStopPaintsButTakesNoInput();
  void stoppedCoveringRunEndsAtOnceAndPaintsWhileItStops();
  void damagedProblemTypeIsRefusedWithAMessage();
  void sigtermStopsTheRunThenClosesWithoutQuestions();
  void sigtermLeavesAnOpenDialogAsCancelAndSavesNothing();
  void sigtermDuringTheQuestionOfExitClosesWithoutSaving();
};

void tst_RunCommands::solveCommandEndsWithTheFunctionMessage_data() {
  QTest::addColumn<int>("command");
  QTest::newRow("Powell") << int(kPowellMethod);
  QTest::newRow("Conjugate gradients") << int(kConjugateGradients);
  QTest::newRow("Direct search") << int(kDirectSearch);
  QTest::newRow("Penalty") << int(kPenaltyFunctions);
  QTest::newRow("Lagrange") << int(kLagrangeFunctions);
}

void tst_RunCommands::solveCommandEndsWithTheFunctionMessage() {
  QFETCH(int, command);
  AppFixture f;
  SetUpBowl(f, false);
  QSignalSpy finished(&f.app->Doc(), &CKARVENDoc::runFinished);
  f.app->Frame().Action(command)->trigger();

  QCOMPARE(finished.count(), 1);
  QCOMPARE(f.prompter.boxes.size(), 1);
  const RecordingPrompter::Box& box = f.prompter.boxes.front();
  QCOMPARE(box.caption, QStringLiteral("Function"));
  QVERIFY(box.parent == nullptr);  // a message without owner window
  QCOMPARE(box.buttons, QMessageBox::Ok);
  const Problem& problem = f.app->GetWorkbench().problem;
  QCOMPARE(box.text, FunctionValueText(problem.currentValue));
  QVERIFY(
      QRegularExpression(QStringLiteral("^Function value = .{12}$")).match(box.text).hasMatch());
  // The bowl's minimum 0 at (1, -2, 0), reached to the accuracy.
  QVERIFY2(problem.currentValue < 1e-3, qPrintable(box.text));
  QCOMPARE(problem.currentValue, Bowl(problem.currentPoint.data()));
  // The progress window is gone and the commands are back.
  QVERIFY(f.app->Doc().ProgressWindow() == nullptr);
  QVERIFY(f.app->Frame().findChildren<SimpleIll*>().isEmpty());
  QVERIFY(f.app->Frame().Action(kFileNew)->isEnabled());
  QCOMPARE(f.app->GetWorkbench().monitor.busy, 0);
}

void tst_RunCommands::everyCommandRunsItsMethodOnAnExample_data() {
  QTest::addColumn<QString>("example");
  QTest::addColumn<int>("command");
  QTest::addColumn<int>("method");
  const QList<QPair<int, RunMethod>> commands = {
      {kPowellMethod, RunMethod::kPowell},
      {kConjugateGradients, RunMethod::kConjugateGradients},
      {kDirectSearch, RunMethod::kDirectSearch},
      {kPenaltyFunctions, RunMethod::kPenalty},
      {kLagrangeFunctions, RunMethod::kLagrange},
      {kCluster, RunMethod::kCluster},
      {kTripleScheme, RunMethod::kCovering},
  };
  for (const auto& [command, method] : commands) {
    QTest::newRow(qPrintable(QStringLiteral("constrained / %1").arg(command)))
        << "constrained.karven" << command << int(method);
  }
  QTest::newRow("multicriteria / direct search")
      << "two-objectives.karven" << int(kDirectSearch) << int(RunMethod::kDirectSearch);
  QTest::newRow("multicriteria / penalty")
      << "two-objectives.karven" << int(kPenaltyFunctions) << int(RunMethod::kPenalty);
}

// The command, opened from the File menu and run through the window, ends with
// the same message and the same evaluations as the core's run of its method on
// the same file with the same random steps.
void tst_RunCommands::everyCommandRunsItsMethodOnAnExample() {
  QFETCH(QString, example);
  QFETCH(int, command);
  QFETCH(int, method);
  constexpr std::uint32_t kSeed = 4242;
  const QString path = QStringLiteral(KARVEN_EXAMPLES_DIR) + QLatin1Char('/') + example;

  AppFixture f;
  f.chooser.openNames << path;
  f.app->Frame().Action(kFileOpen)->trigger();
  QCOMPARE(f.app->Frame().windowTitle(), example + QStringLiteral(" - KARVEN"));
  LcgRandomSource random(kSeed);
  f.app->Doc().SetRandomSource(&random);
  const int pointsBefore = f.app->GetWorkbench().paretoSet.GetPointCount();
  QSignalSpy finished(&f.app->Doc(), &CKARVENDoc::runFinished);
  f.app->Frame().Action(command)->trigger();
  QCOMPARE(finished.count(), 1);
  const RunReport report = finished.at(0).at(0).value<RunReport>();

  auto core = std::make_unique<Workbench>();
  FixedLibraryPolicy policy(false);
  QVERIFY(LoadProblemFile(path.toStdString(), core->problem, policy).ok());
  LcgRandomSource coreRandom(kSeed);
  RunReport expected;
  QCOMPARE(RunCommands(*core, nullptr, &coreRandom).Run(RunMethod(method), &expected),
           int(RunCommands::kRunDone));

  QCOMPARE(report.method, RunMethod(method));
  QCOMPARE(f.prompter.Texts(), QStringList{QString::fromStdString(expected.message)});
  QCOMPARE(report.evaluations, expected.evaluations);
  const bool multi = core->problem.problemType == kMultiCriteria;
  QCOMPARE(f.app->GetWorkbench().paretoSet.GetPointCount(), pointsBefore + (multi ? 1 : 0));
}

void tst_RunCommands::progressWindowShowsItsTextsOnlyWhenRefreshed() {
  RunMonitor monitor;
  SimpleIll window(monitor);
  window.show();
  QCOMPARE(window.ValueField(), QString());
  QCOMPARE(window.CountField(), QString());
  window.SetValueText(" 1.500000");
  window.SetCountText("    7");
  QCOMPARE(window.ValueField(), QString());  // kept, not yet shown
  window.Refresh();
  QCOMPARE(window.ValueField(), QStringLiteral(" 1.500000"));
  QCOMPARE(window.CountField(), QStringLiteral("    7"));
}

void tst_RunCommands::progressWindowButtonsStopAndSayTheRunIsStopping_data() {
  QTest::addColumn<int>("way");
  QTest::newRow("OK") << 0;
  QTest::newRow("Cancel") << 1;
  QTest::newRow("Esc") << 2;
  QTest::newRow("close box") << 3;
}

// Each way of stopping keeps the window on the screen at its size, with its
// buttons disabled and the state beside them saying that the run is stopping.
void tst_RunCommands::progressWindowButtonsStopAndSayTheRunIsStopping() {
  QFETCH(int, way);
  RunMonitor monitor;
  SimpleIll window(monitor);
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  const QSize size = window.size();
  QCOMPARE(window.StateText(), QStringLiteral("Running"));
  switch (way) {
    case 0:
      QTest::mouseClick(window.OkButton(), Qt::LeftButton);
      break;
    case 1:
      QTest::mouseClick(window.CancelButton(), Qt::LeftButton);
      break;
    case 2:
      QTest::keyClick(&window, Qt::Key_Escape);
      break;
    default:
      QVERIFY(!window.close());
      break;
  }
  QCOMPARE(monitor.stopRequested, 1);
  QVERIFY(window.isVisible());
  QVERIFY(window.IsStopping());
  QCOMPARE(window.StateText(), QStringLiteral("Stopping the run..."));
  QVERIFY(!window.OkButton()->isEnabled());
  QVERIFY(!window.CancelButton()->isEnabled());
  QApplication::processEvents();
  QCOMPARE(window.size(), size);
  QCOMPARE(window.windowTitle(), QStringLiteral("Process"));
}

void tst_RunCommands::progressWindowDuringARunAndCancelStopsIt() {
  AppFixture f;
  SetUpBowl(f, true);
  // The same run to its end first, for the number of evaluations it needs.
  QSignalSpy finished(&f.app->Doc(), &CKARVENDoc::runFinished);
  f.app->Frame().Action(kPowellMethod)->trigger();
  QCOMPARE(finished.count(), 1);
  const double fullValue = f.app->GetWorkbench().problem.currentValue;
  const long long fullEvaluations = finished.at(0).at(0).value<RunReport>().evaluations;
  f.prompter.boxes.clear();

  CMainFrame& frame = f.app->Frame();
  QVERIFY(f.app->Doc().DoSave(f.Path(QStringLiteral("run.kvn"))));  // a recent file
  QCOMPARE(frame.RecentFileActions().size(), 1);
  f.app->GetWorkbench().problem.currentPoint.fill(5.0);
  bool checked = false;
  DuringRun(f, [&](SimpleIll& window) {
    checked = true;
    QCOMPARE(window.windowTitle(), QStringLiteral("Process"));
    QVERIFY(window.isVisible());
    QVERIFY(!window.isModal());
    QStringList labels;
    for (QLabel* label : window.findChildren<QLabel*>()) {
      if (label->objectName() != QStringLiteral("stateLabel")) labels << label->text();
    }
    QCOMPARE(labels, (QStringList{"Function value ", "Iterations number"}));
    QCOMPARE(window.StateText(), QStringLiteral("Running"));
    QVERIFY(window.OkButton()->isDefault());
    QCOMPARE(window.CancelButton()->text(), QStringLiteral("Cancel"));
    // "%9lf" and "%5i" of the latest evaluation.
    QVERIFY(QRegularExpression(QStringLiteral("^ *-?\\d+\\.\\d{6}$"))
                .match(window.ValueField())
                .hasMatch());
    QVERIFY(
        QRegularExpression(QStringLiteral("^ {0,4}\\d+$")).match(window.CountField()).hasMatch());
    // Everything that changes what the run uses is disabled; Save and Print stay.
    for (int id : {kFileNew, kFileOpen, kPowellMethod, kDirectSearch, kPenaltyFunctions, kCluster,
                   kTripleScheme}) {
      QVERIFY2(!frame.Action(id)->isEnabled(), qPrintable(QString::number(id)));
    }
    QVERIFY(!frame.RecentFileActions().front()->isEnabled());
    QVERIFY(frame.Action(kFileSave)->isEnabled());
    QVERIFY(frame.Action(kFilePrint)->isEnabled());
    // A second run command in the middle of a run does nothing.
    frame.Action(kDirectSearch)->trigger();
    QCOMPARE(finished.count(), 1);

    QTest::mouseClick(window.CancelButton(), Qt::LeftButton);
    QVERIFY(window.isVisible());
    QCOMPARE(window.StateText(), QStringLiteral("Stopping the run..."));
    QCOMPARE(f.app->GetWorkbench().monitor.stopRequested, 1);
  });
  frame.Action(kPowellMethod)->trigger();

  QVERIFY(checked);
  QCOMPARE(finished.count(), 2);
  const RunReport report = finished.at(1).at(0).value<RunReport>();
  qInfo("stopped after %lld of %lld evaluations", report.evaluations, fullEvaluations);
  QVERIFY(report.stopped);
  QVERIFY2(report.evaluations < fullEvaluations,
           qPrintable(QStringLiteral("%1 of %2").arg(report.evaluations).arg(fullEvaluations)));
  const Problem& problem = f.app->GetWorkbench().problem;
  // The message reports the point the method left, not the minimum.
  QCOMPARE(f.prompter.Texts(), QStringList{FunctionValueText(problem.currentValue)});
  QCOMPARE(problem.currentValue, Bowl(problem.currentPoint.data()));
  QVERIFY(problem.currentValue > fullValue);
  QVERIFY(f.app->Doc().ProgressWindow() == nullptr);
  QVERIFY(frame.Action(kFileNew)->isEnabled());
  QVERIFY(frame.RecentFileActions().front()->isEnabled());
}

void tst_RunCommands::multicriteriaRunShowsTheConvolutionOnlyForConstrainedMethods_data() {
  QTest::addColumn<int>("command");
  QTest::addColumn<bool>("shown");
  QTest::newRow("Powell: fields stay empty") << int(kPowellMethod) << false;
  QTest::newRow("penalty: value and count") << int(kPenaltyFunctions) << true;
}

// A multicriteria run of an unconstrained method minimises the convolution
// without counting or showing it; the constrained methods show it.
void tst_RunCommands::multicriteriaRunShowsTheConvolutionOnlyForConstrainedMethods() {
  QFETCH(int, command);
  QFETCH(bool, shown);
  AppFixture f;
  Problem& problem = f.app->GetWorkbench().problem;
  problem.problemType = kMultiCriteria;
  problem.objectiveCount = 2;
  for (int k : {0, 1}) {
    QVERIFY(problem.objectives[k].AttachLibrary(SlowLibrary().toStdString()));
    problem.objectives[k].active = 1;
    problem.convolutionMultipliers[k] = 1.0;
  }
  problem.currentPoint.fill(5.0);
  QString value = QStringLiteral("not looked at");
  QString count;
  // Some 60 evaluations of a millisecond each into the run, and then (on a
  // loaded machine) until the window has shown a first value or the run has
  // gone on for two seconds.
  QTimer poll;
  QElapsedTimer clock;
  clock.start();
  QObject::connect(&poll, &QTimer::timeout, f.app.get(), [&] {
    SimpleIll* window = f.app->Doc().ProgressWindow();
    if (window == nullptr || clock.elapsed() < 60) return;
    if (shown && window->CountField().trimmed().isEmpty() && clock.elapsed() < 2000) return;
    value = window->ValueField();
    count = window->CountField();
    poll.stop();
    window->CancelButton()->click();
  });
  poll.start(10);
  const int pointsBefore = f.app->GetWorkbench().paretoSet.GetPointCount();
  f.app->Frame().Action(command)->trigger();
  QVERIFY(value != QStringLiteral("not looked at"));
  if (shown) {
    // F = 2 * bowl at a point of the box: a positive value, a count above 0.
    QVERIFY2(value.trimmed().toDouble() > 0.0, qPrintable(value));
    QVERIFY2(count.trimmed().toInt() > 0, qPrintable(count));
  } else {
    QCOMPARE(value, QString());
    QCOMPARE(count, QString());
  }
  QCOMPARE(f.app->GetWorkbench().paretoSet.GetPointCount(), pointsBefore + 1);
  QCOMPARE(f.prompter.boxes.size(), 1);
  QCOMPARE(f.prompter.boxes.front().caption, QStringLiteral("Function"));
}

// Started with a file, the program has made no new document: the Pareto set
// takes the problem's sizes, and three runs under three weightings leave three
// points whose variables are the runs' end points; "Recount" in File > "Set"
// gives their objective values.
void tst_RunCommands::threeRunsAfterStartingWithAFileKeepThreeWholePoints() {
  AppFixture f({QStringLiteral(KARVEN_EXAMPLES_DIR "/two-objectives.karven")});
  Workbench& wb = f.app->GetWorkbench();
  const ParetoSet& set = wb.paretoSet;
  QCOMPARE(set.GetPointCount(), 0);
  QCOMPARE(set.GetVariableCount(), 2);
  QCOMPARE(set.GetObjectiveCount(), 2);
  QCOMPARE(set.GetConstraintCount(), 0);

  struct Weighting {
    int command;
    double w0, w1;
  };
  const Weighting runs[] = {
      {kDirectSearch, 1.0, 0.0}, {kPenaltyFunctions, 0.5, 0.5}, {kLagrangeFunctions, 0.0, 1.0}};
  QSignalSpy finished(&f.app->Doc(), &CKARVENDoc::runFinished);
  for (const Weighting& run : runs) {
    wb.problem.convolutionMultipliers[0] = run.w0;
    wb.problem.convolutionMultipliers[1] = run.w1;
    f.app->Frame().Action(run.command)->trigger();
  }
  QCOMPARE(finished.count(), 3);
  QCOMPARE(set.GetPointCount(), 3);
  QCOMPARE(set.GetVariableCount(), 2);
  std::vector<std::vector<double>> ends;
  for (int p = 0; p < 3; ++p) {
    const RunReport report = finished.at(p).at(0).value<RunReport>();
    QVERIFY(report.paretoPointAdded);
    ends.push_back(report.point);
    QCOMPARE(set.GetVariable(0, p), report.point[0]);
    QCOMPARE(set.GetVariable(1, p), report.point[1]);
  }
  // The three weightings reach three different compromises: (0, 0), the
  // middle (0.5, 0.5) and (1, 1).
  QVERIFY(std::abs(ends[0][0]) < 0.05 && std::abs(ends[2][0] - 1.0) < 0.05);
  QVERIFY(std::abs(ends[1][0] - 0.5) < 0.05);

  bool seen = false;
  QTimer::singleShot(0, [&] {
    auto* table = qobject_cast<ParTab*>(QApplication::activeModalWidget());
    QVERIFY(table != nullptr);
    seen = true;
    QTest::mouseClick(table->Button(ParTab::kRecount), Qt::LeftButton);
    QCOMPARE(table->Cell(0, 0)->text(), QStringLiteral("x0"));
    QCOMPARE(table->Cell(3, 0)->text(), QStringLiteral("f1"));
    for (int p = 0; p < 3; ++p) {
      const double x0 = ends[p][0], x1 = ends[p][1];
      const double f0 = x0 * x0 + x1 * x1;
      const double f1 = (x0 - 1) * (x0 - 1) + (x1 - 1) * (x1 - 1);
      const double expected[] = {x0, x1, f0, f1};
      for (int col = 0; col < 4; ++col) {
        QCOMPARE(table->Cell(col, p + 1)->text(), QString::asprintf("%6.4lf", expected[col]));
      }
    }
    QTest::mouseClick(table->Button(ParTab::kOk), Qt::LeftButton);
  });
  f.app->Frame().Action(kSet)->trigger();
  QVERIFY(seen);
}

void tst_RunCommands::statusBarSaysHowEachRunEnded_data() {
  QTest::addColumn<int>("command");
  QTest::addColumn<QString>("objective");
  QTest::addColumn<double>("start");
  QTest::addColumn<int>("status");
  QTest::addColumn<QString>("statusText");
  QTest::addColumn<QString>("note");
  QTest::newRow("converged") << int(kPowellMethod) << kBowlText << 5.0 << 0
                             << "converged or reached the iteration limit" << QString();
  QTest::newRow("box limit") << int(kTripleScheme) << kBowlText << 5.0 << 3
                             << "the number of boxes reached \"Maximum iterations number\""
                             << QString();
  // ln fails at the start, where the method ends: so does the final evaluation.
  QTest::newRow("evaluation failed")
      << int(kDirectSearch) << "(x0,x1,x2)=ln(x0)" << -1.0 << 2 << "a function evaluation failed"
      << "The function value could not be computed at the end point: the evaluation of a "
         "function text failed there.";
}

// The texts are the run protocol's; the tooltip adds the evaluations of a
// Lipschitz estimate made at the start of the run, which are not the run's.
void tst_RunCommands::statusBarTipCountsALipschitzEstimateApart() {
  AppFixture f;
  RunReport report;
  report.method = RunMethod::kCovering;
  report.title = "Triple sheme";
  report.statusText = "the whole box was covered";
  report.evaluations = 120;
  report.estimateEvaluations = 1500;
  emit f.app->Doc().runFinished(report);
  CMainFrame& frame = f.app->Frame();
  QCOMPARE(frame.RunOutcomePane()->text(),
           QStringLiteral("Triple sheme, 120 evaluations: the whole box was covered"));
  QCOMPARE(frame.RunOutcomePane()->toolTip(),
           QStringLiteral("Triple sheme, 120 evaluations: the whole box was covered\n"
                          "Lipschitz estimate before the run: 1500 evaluations\n"
                          "Seed 0"));
}

// After every run the status bar names the method, its status text and the
// number of evaluations; the "Function" message keeps its text and, when the
// final evaluation failed, carries a note below it.
void tst_RunCommands::statusBarSaysHowEachRunEnded() {
  QFETCH(int, command);
  QFETCH(QString, objective);
  QFETCH(double, start);
  QFETCH(int, status);
  QFETCH(QString, statusText);
  QFETCH(QString, note);
  AppFixture f;
  Workbench& wb = f.app->GetWorkbench();
  QVERIFY(wb.problem.objectives[0].AssignText(objective.toStdString()));
  wb.problem.currentPoint.fill(start);
  wb.settings.globalMaxIterations = 5;
  CMainFrame& frame = f.app->Frame();
  QVERIFY(frame.RunOutcomePane()->text().isEmpty());
  QApplication::processEvents();
  const int narrowest = frame.statusBar()->minimumSizeHint().width();
  QSignalSpy finished(&f.app->Doc(), &CKARVENDoc::runFinished);
  frame.Action(command)->trigger();

  QCOMPARE(finished.count(), 1);
  const RunReport report = finished.at(0).at(0).value<RunReport>();
  QCOMPARE(report.status, status);
  const QString name = frame.Action(command)->text().remove(QLatin1Char('&'));
  const QString expected =
      QStringLiteral("%1, %2 evaluations: %3").arg(name).arg(report.evaluations).arg(statusText);
  QCOMPARE(frame.RunOutcomePane()->text(), expected);
  // The tooltip holds the text whole, then the seed that repeats the run.
  QCOMPARE(frame.RunOutcomePane()->toolTip(),
           expected + QStringLiteral("\nSeed %1").arg(report.seed));
  QVERIFY(frame.RunOutcomePane()->isVisibleTo(&frame));
  // A long outcome is cut short in a narrow window; it never widens it.
  QApplication::processEvents();  // the status bar lays itself out again
  QCOMPARE(frame.statusBar()->minimumSizeHint().width(), narrowest);
  QCOMPARE(f.prompter.boxes.size(), 1);
  QCOMPARE(f.prompter.boxes[0].text, FunctionValueText(wb.problem.currentValue));
  QCOMPARE(f.prompter.boxes[0].note, note);
  // The idle text of the message pane stays as it was.
  QCOMPARE(frame.MessagePane()->text(), CMainFrame::IdleText());
}

// Powell's method ignores the constraints of the example: its end point is
// marked infeasible beside its count, and the tooltip gives V, the accuracy
// and the seed; a run of that seed repeats it.
void tst_RunCommands::statusBarMarksAnInfeasibleEndAndTheTooltipItsSeed() {
  AppFixture f;
  QVERIFY(f.app->Doc().OpenDocumentFile(QStringLiteral(KARVEN_EXAMPLES_DIR "/constrained.karven")));
  Workbench& wb = f.app->GetWorkbench();
  wb.problem.currentPoint.fill(0.0);
  CMainFrame& frame = f.app->Frame();
  QSignalSpy finished(&f.app->Doc(), &CKARVENDoc::runFinished);
  frame.Action(kPowellMethod)->trigger();
  QCOMPARE(finished.count(), 1);
  const RunReport report = finished.at(0).at(0).value<RunReport>();
  QVERIFY(!report.feasible);
  QVERIFY(report.violation > wb.problem.accuracy);
  const QString v = QString::number(report.violation, 'g', 6);
  const QString text = QStringLiteral("Powell method, %1 evaluations, infeasible (V = %2): %3")
                           .arg(report.evaluations)
                           .arg(v, QString::fromStdString(report.StatusText()));
  QCOMPARE(frame.RunOutcomePane()->text(), text);
  QCOMPARE(frame.RunOutcomePane()->toolTip(),
           text + QStringLiteral("\nViolation V = %1: infeasible (accuracy %2)\nSeed %3")
                      .arg(v, QString::number(wb.problem.accuracy, 'g', 6))
                      .arg(report.seed));
  // The seed repeats the run.
  wb.problem.currentPoint.fill(0.0);
  LcgRandomSource same(report.seed);
  f.app->Doc().SetRandomSource(&same);
  frame.Action(kPowellMethod)->trigger();
  f.app->Doc().SetRandomSource(nullptr);
  QCOMPARE(finished.count(), 2);
  const RunReport again = finished.at(1).at(0).value<RunReport>();
  QCOMPARE(again.point, report.point);
  QCOMPARE(again.seed, report.seed);
}

void tst_RunCommands::pointlessRunsAreAskedAboutFirst_data() {
  QTest::addColumn<bool>("multi");
  QTest::addColumn<bool>("runAnyway");
  QTest::addColumn<QString>("warning");
  QTest::addColumn<QString>("note");
  const QString empty = QStringLiteral("The objective function is empty");
  const QString zero = QStringLiteral("All convolution multipliers are 0");
  const QString undefined = QStringLiteral("a function slot has no function");
  QTest::newRow("empty objective, not run") << false << false << empty << QString();
  QTest::newRow("empty objective, run anyway") << false << true << empty << undefined;
  QTest::newRow("weights all 0, not run") << true << false << zero << QString();
  QTest::newRow("weights all 0, run anyway") << true << true << zero << QString();
}

// A run whose objective slot is empty ends at its first evaluation; one whose
// multipliers are all 0 minimises a constant. Both are asked about first, and
// run only when the user says so.
void tst_RunCommands::pointlessRunsAreAskedAboutFirst() {
  QFETCH(bool, multi);
  QFETCH(bool, runAnyway);
  QFETCH(QString, warning);
  QFETCH(QString, note);
  AppFixture f;  // after New the objective is empty
  Workbench& wb = f.app->GetWorkbench();
  Problem& problem = wb.problem;
  if (multi) {
    problem.problemType = kMultiCriteria;
    problem.objectiveCount = 2;
    for (int k : {0, 1}) {
      QVERIFY(problem.objectives[k].AssignText(kBowlText));
      problem.objectives[k].active = 1;
      problem.convolutionMultipliers[k] = 0.0;
    }
  }
  problem.currentPoint.fill(3.0);
  const int pointsBefore = wb.paretoSet.GetPointCount();
  f.prompter.answers = {runAnyway ? QMessageBox::Yes : QMessageBox::No};
  QSignalSpy finished(&f.app->Doc(), &CKARVENDoc::runFinished);
  f.app->Frame().Action(kDirectSearch)->trigger();

  QVERIFY(!f.prompter.boxes.isEmpty());
  const RecordingPrompter::Box& question = f.prompter.boxes[0];
  QCOMPARE(question.caption, QStringLiteral("KARVEN"));
  QVERIFY2(question.text.startsWith(warning), qPrintable(question.text));
  QVERIFY(question.text.endsWith(QStringLiteral("Run anyway?")));
  QCOMPARE(question.buttons, QMessageBox::Yes | QMessageBox::No);
  QCOMPARE(question.icon, QMessageBox::Warning);
  if (!runAnyway) {
    QCOMPARE(f.prompter.boxes.size(), 1);
    QCOMPARE(finished.count(), 0);
    QCOMPARE(wb.evaluator.evaluationCount, 0);
    QCOMPARE(problem.currentPoint[0], 3.0);
    QCOMPARE(wb.paretoSet.GetPointCount(), pointsBefore);
    QVERIFY(f.app->Frame().RunOutcomePane()->text().isEmpty());
    return;
  }
  QCOMPARE(finished.count(), 1);
  QCOMPARE(f.prompter.boxes.size(), 2);
  QCOMPARE(f.prompter.boxes[1].caption, QStringLiteral("Function"));
  QCOMPARE(f.prompter.boxes[1].text, FunctionValueText(problem.currentValue));
  const QString shownNote = f.prompter.boxes[1].note;
  if (note.isEmpty())
    QCOMPARE(shownNote, QString());
  else
    QVERIFY2(shownNote.contains(note), qPrintable(shownNote));
  // A constant convolution leaves the run at its start; an empty objective
  // ends it at its first evaluation.
  QCOMPARE(problem.currentPoint[0], 3.0);
  QCOMPARE(wb.paretoSet.GetPointCount(), pointsBefore + (multi ? 1 : 0));
}

void tst_RunCommands::closingDuringARunAsksAndStaysOpen() {
  AppFixture f;
  SetUpBowl(f, true);
  CMainFrame& frame = f.app->Frame();
  bool closed = true;
  bool visibleAfterClose = false;
  DuringRun(f, [&](SimpleIll& window) {
    f.app->Doc().SetModifiedFlag(true);
    f.prompter.answers = {QMessageBox::No};
    closed = frame.close();
    visibleAfterClose = frame.isVisible();
    QTest::mouseClick(window.OkButton(), Qt::LeftButton);
  });
  frame.Action(kPowellMethod)->trigger();
  QVERIFY(!closed);
  QVERIFY(visibleAfterClose);
  QCOMPARE(f.prompter.boxes.size(), 2);
  QCOMPARE(f.prompter.boxes[0].text, QStringLiteral("Save changes to Untitled?"));
  QCOMPARE(f.prompter.boxes[1].caption, QStringLiteral("Function"));

  // Once the run has ended the window closes (after the same question).
  f.prompter.answers = {QMessageBox::No};
  QVERIFY(frame.close());
  QCOMPARE(f.prompter.boxes.size(), 3);
}

void tst_RunCommands::quitDuringARunIsTakenAndTheRunGoesOn() {
  AppFixture f;
  SetUpBowl(f, true);
  QSignalSpy finished(&f.app->Doc(), &CKARVENDoc::runFinished);
  DuringRun(f, [](SimpleIll&) { QCoreApplication::postEvent(qApp, new QEvent(QEvent::Quit)); });
  f.app->Frame().Action(kPowellMethod)->trigger();
  QCOMPARE(f.app->Pump().QuitsTaken(), 1);
  QCOMPARE(finished.count(), 1);
  const RunReport report = finished.at(0).at(0).value<RunReport>();
  QVERIFY(!report.stopped);
  QVERIFY(report.value < 1e-3);  // ran to the minimum
}

// After a stop the pump still delivers what paints and what was posted, but
// takes the user's input away: a click on a button does nothing, also a click
// that came after the stopping click in the same pump.
void tst_RunCommands::pumpAfterAStopPaintsButTakesNoInput() {
  AppFixture f;
  RunMonitor& monitor = f.app->GetWorkbench().monitor;
  QWidget window;
  auto* button = new QPushButton(QStringLiteral("Press"), &window);
  auto* stop = new QPushButton(QStringLiteral("Stop"), &window);
  stop->move(0, button->sizeHint().height() + 10);
  int clicks = 0;
  QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
  QObject::connect(stop, &QPushButton::clicked, [&] { monitor.stopRequested = 1; });
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  QApplication::processEvents();
  PaintCounter paints([button](QObject* object) { return object == button; });
  // A press and a release as the window system delivers them, queued.
  const auto click = [](QPushButton* target) {
    const QPointF centre = QRectF(target->rect()).center();
    const QPointF global = target->mapToGlobal(centre);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      QCoreApplication::postEvent(
          target, new QMouseEvent(type, centre, global, Qt::LeftButton,
                                  type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                  Qt::NoModifier));
    }
  };
  bool delivered = false;
  const auto clickAndRepaint = [&] {
    click(button);
    QMetaObject::invokeMethod(
        &window, [&] { delivered = true; }, Qt::QueuedConnection);
    button->update();
  };

  monitor.stopRequested = 1;
  clickAndRepaint();
  QCOMPARE(f.app->Pump().PumpMessages(), 1);
  QCOMPARE(clicks, 0);
  QCOMPARE(f.app->Pump().InputsDropped(), 2);
  QVERIFY(delivered);
  QVERIFY(paints.count > 0);

  // Without a stop the same click reaches the button.
  monitor.stopRequested = 0;
  delivered = false;
  clickAndRepaint();
  QCOMPARE(f.app->Pump().PumpMessages(), 0);
  QCOMPARE(clicks, 1);
  QVERIFY(delivered);

  // The stopping click is delivered; the one queued behind it is not.
  click(stop);
  click(button);
  QCOMPARE(f.app->Pump().PumpMessages(), 1);
  QCOMPARE(monitor.stopRequested, 1);
  QCOMPARE(clicks, 1);
  QCOMPARE(f.app->Pump().InputsDropped(), 4);

  // A key that arrives while a stopped run ends fires no shortcut (as Alt+S
  // would open the Solve menu); before the stop it does.
  auto* command = new QAction(&window);
  command->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
  command->setShortcutContext(Qt::ApplicationShortcut);
  window.addAction(command);
  int fired = 0;
  QObject::connect(command, &QAction::triggered, [&] { ++fired; });
  const auto keyDuringPump = [&] {
    QMetaObject::invokeMethod(
        &window, [&] { QTest::keyClick(&window, Qt::Key_K, Qt::ControlModifier); },
        Qt::QueuedConnection);
    f.app->Pump().PumpMessages();
  };
  keyDuringPump();
  QCOMPARE(fired, 0);
  monitor.stopRequested = 0;
  keyDuringPump();
  QCOMPARE(fired, 1);
}

// A covering run ("Triple sheme") on a function of 20 ms a call would examine
// 1000 boxes; stopped from its progress window it ends within a few
// evaluations, and while it ends the window goes on painting, its state saying
// that the run is stopping.
void tst_RunCommands::stoppedCoveringRunEndsAtOnceAndPaintsWhileItStops() {
  AppFixture f;
  SetUpBowl(f, true);
  qputenv("KARVEN_SLOWFUNC_MS", "20");
  const auto restore = qScopeGuard([] { qunsetenv("KARVEN_SLOWFUNC_MS"); });
  Workbench& wb = f.app->GetWorkbench();
  QCOMPARE(wb.settings.globalMaxIterations, 1000);

  QString paintedState;
  PaintCounter paints([&](QObject* object) {
    SimpleIll* window = f.app->Doc().ProgressWindow();
    auto* widget = qobject_cast<QWidget*>(object);
    if (window == nullptr || widget == nullptr || wb.monitor.stopRequested == 0) return false;
    if (widget->window() != window) return false;
    if (widget->objectName() == QStringLiteral("stateLabel"))
      paintedState = qobject_cast<QLabel*>(widget)->text();
    return true;
  });
  long long atStop = -1;
  DuringRun(f, [&](SimpleIll& window) {
    atStop = wb.evaluator.evaluationCount;
    QTest::mouseClick(window.CancelButton(), Qt::LeftButton);
  });
  QSignalSpy finished(&f.app->Doc(), &CKARVENDoc::runFinished);
  f.app->Frame().Action(kTripleScheme)->trigger();

  QCOMPARE(finished.count(), 1);
  const RunReport report = finished.at(0).at(0).value<RunReport>();
  qInfo("stopped after %lld evaluations, ended after %lld", atStop, report.evaluations);
  QVERIFY(atStop >= 20);
  QVERIFY(report.stopped);
  QCOMPARE(report.status, int(CoveringMethod::kStopped));
  // The box that saw the stop, a local search it started, and the final
  // evaluations of the run.
  QVERIFY2(report.evaluations <= atStop + 8,
           qPrintable(QStringLiteral("%1 after %2").arg(report.evaluations).arg(atStop)));
  QVERIFY(paints.count > 0);
  QCOMPARE(paintedState, QStringLiteral("Stopping the run..."));
  QCOMPARE(
      f.app->Frame().RunOutcomePane()->text(),
      QStringLiteral("Triple sheme, %1 evaluations: stopped by the user").arg(report.evaluations));
  const Problem& problem = wb.problem;
  QCOMPARE(f.prompter.Texts(), QStringList{FunctionValueText(problem.currentValue)});
  QCOMPARE(problem.currentValue, Bowl(problem.currentPoint.data()));
  QVERIFY(f.app->Doc().ProgressWindow() == nullptr);
}

void tst_RunCommands::damagedProblemTypeIsRefusedWithAMessage() {
  AppFixture f;
  SetUpBowl(f, false);
  f.app->GetWorkbench().problem.problemType = 7;
  const double before = f.app->GetWorkbench().problem.currentPoint[0];
  f.app->Frame().Action(kPowellMethod)->trigger();
  QCOMPARE(f.prompter.boxes.size(), 1);
  QCOMPARE(f.prompter.boxes.front().caption, QStringLiteral("KARVEN"));
  QVERIFY(f.prompter.boxes.front().text.contains(QStringLiteral("problem type")));
  QCOMPARE(f.app->GetWorkbench().problem.currentPoint[0], before);
  QVERIFY(f.app->Frame().Action(kPowellMethod)->isEnabled());
}

// SIGTERM (a logout, `kill`) during a run: the run stops within a few
// evaluations, no message waits for an answer, and the window closes as File >
// Exit does but without the question about the modified problem, which is not
// saved.
void tst_RunCommands::sigtermStopsTheRunThenClosesWithoutQuestions() {
  AppFixture f;
  SetUpBowl(f, true);
  CKARVENDoc& doc = f.app->Doc();
  const QString file = f.Path(QStringLiteral("bowl.karven"));
  QVERIFY(doc.DoSave(file));
  const QByteArray saved = ReadBytes(file);
  doc.SetModifiedFlag(true);
  f.app->GetWorkbench().problem.currentPoint[0] = 4.0;
  long long evaluationsAtSignal = 0;
  DuringRun(f, [&](SimpleIll&) {
    evaluationsAtSignal = f.app->GetWorkbench().evaluator.evaluationCount;
    std::raise(SIGTERM);  // a real signal to this process, as `kill` sends it
  });
  const RunReport report = doc.RunMethodCommand(RunMethod::kPowell);
  QVERIFY(report.stopped);
  // Taken at the next pump (about 10 ms, 10 evaluations of 1 ms), then the
  // method winds down.
  QVERIFY2(report.evaluations < evaluationsAtSignal + 40,
           qPrintable(QStringLiteral("%1 %2").arg(report.evaluations).arg(evaluationsAtSignal)));
  QTRY_VERIFY(!f.app->Frame().isVisible());
  QVERIFY2(f.prompter.boxes.isEmpty(), qPrintable(f.prompter.boxes.value(0).text));
  QVERIFY(doc.IsModified());  // nothing was saved
  QCOMPARE(ReadBytes(file), saved);
}

void tst_RunCommands::sigtermLeavesAnOpenDialogAsCancelAndSavesNothing() {
  AppFixture f;
  const QString file = f.Path(QStringLiteral("p.karven"));
  QVERIFY(f.app->Doc().DoSave(file));
  const QByteArray saved = ReadBytes(file);
  f.app->Doc().SetModifiedFlag(true);
  CMainFrame& frame = f.app->Frame();
  bool dialogWasOpen = false;
  QTimer::singleShot(0, [&] {
    dialogWasOpen = qobject_cast<ParTab*>(QApplication::activeModalWidget()) != nullptr;
    std::raise(SIGTERM);
  });
  // The Pareto table's own event loop takes the signal, is left as Cancel
  // leaves it, and the window closes.
  frame.Action(kSet)->trigger();
  QVERIFY(dialogWasOpen);
  QVERIFY(QApplication::activeModalWidget() == nullptr);
  QTRY_VERIFY(!frame.isVisible());
  QVERIFY(f.prompter.boxes.isEmpty());
  QCOMPARE(ReadBytes(file), saved);
  // A second window program of the same process starts afresh, its own handler
  // installed: the next signal is again a request to close.
  f.Start();
  QVERIFY(f.app->Frame().isVisible());
  std::raise(SIGTERM);
  QTRY_VERIFY(!f.app->Frame().isVisible());
}

// The signal comes while File > Exit asks about the modified problem: the
// question is left as Cancel leaves it, and the window closes all the same.
void tst_RunCommands::sigtermDuringTheQuestionOfExitClosesWithoutSaving() {
  AppFixture f;
  const QString file = f.Path(QStringLiteral("q.karven"));
  QVERIFY(f.app->Doc().DoSave(file));
  const QByteArray saved = ReadBytes(file);
  f.app->Doc().SetModifiedFlag(true);
  f.prompter.answers = {QMessageBox::Cancel};
  f.prompter.onAsk = [](const RecordingPrompter::Box&) {
    std::raise(SIGTERM);
    QApplication::processEvents();  // the box's own event loop takes it
  };
  CMainFrame& frame = f.app->Frame();
  QVERIFY(!frame.close());
  f.prompter.onAsk = nullptr;
  QTRY_VERIFY(!frame.isVisible());
  QCOMPARE(f.prompter.boxes.size(), 1);
  QCOMPARE(f.prompter.boxes[0].text, QStringLiteral("Save changes to %1?").arg(file));
  QCOMPARE(ReadBytes(file), saved);
}

QTEST_MAIN(tst_RunCommands)
#include "tst_runcommands.moc"
