// The cost of the window during a run: a single-objective Powell run of a cheap
// text function through the main window (progress window, event pump, message)
// against the same run made by the core alone, with no display and no pump;
// and the same run through the window with its convergence plot showing
// against it with the plot hidden.
// A benchmark: it prints the ratios of the best times and checks only that both
// sides made the same run; it is not registered as a test.
#include <QAction>
#include <QElapsedTimer>
#include <QSettings>
#include <QtTest>
#include <algorithm>

#include "GuiTestSupport.h"
#include "app/CKARVENDoc.h"
#include "app/CMainFrame.h"
#include "app/CommandIds.h"
#include "bm/RandomSource.h"
#include "display/ConvergencePlot.h"
#include "run/RunCommands.h"
#include "workbench/Workbench.h"

using namespace karven;
using namespace karven::gui;
using namespace karven::gui::test;

namespace {

constexpr int kRepetitions = 9;
constexpr std::uint32_t kSeed = 20261220;

// Rosenbrock's valley in the first four of a hundred variables: cheap to
// evaluate, and a run of some 13000 evaluations, so that the measure is of
// the run and not of opening and closing its windows (about a millisecond).
const char* const kCheapText =
    "(x0,x1,x2,x3)=100*sqr(x1-sqr(x0))+sqr(1-x0)+100*sqr(x2-sqr(x1))+sqr(1-x1)+100*sqr(x3-sqr(x2))";
constexpr int kVariables = 100;

void SetUp(Workbench& wb, double accuracy = 1e-6) {
  wb.New();
  Problem& p = wb.problem;
  p.variableCount = kVariables;
  for (int i = 0; i < kVariables; ++i) {
    p.lowerBounds[i] = -12.0;
    p.upperBounds[i] = 12.0;
    p.currentPoint[i] = -3.0;
  }
  p.accuracy = accuracy;
  wb.settings.ucmMaxIterations = 10000;
  QVERIFY(p.objectives[0].AssignText(kCheapText));
}

// The same valley to 1e-9: some 63000 evaluations, half a second, so that the
// progress window stands long enough for its plot to be made and redrawn.
constexpr double kLongRunAccuracy = 1e-9;

// Counts the paint events of the convergence plot's drawing area.
class PlotPaints : public QObject {
 public:
  PlotPaints() { qApp->installEventFilter(this); }
  ~PlotPaints() override { qApp->removeEventFilter(this); }
  int count = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && watched->parent() != nullptr &&
        qobject_cast<ConvergencePlot*>(watched->parent()) != nullptr)
      ++count;
    return false;
  }
};

}  // namespace

class BenchGuiRun : public QObject {
  Q_OBJECT

 private slots:
  void powellRunThroughTheWindowAgainstTheCoreAlone();
  void powellRunWithTheConvergencePlotAgainstWithout();
};

void BenchGuiRun::powellRunThroughTheWindowAgainstTheCoreAlone() {
  AppFixture f;
  Workbench& windowBench = f.app->GetWorkbench();
  QSignalSpy finished(&f.app->Doc(), &CKARVENDoc::runFinished);
  auto core = std::make_unique<Workbench>();
  // The same random steps on both sides, so that both runs make the same
  // evaluations.
  LcgRandomSource random;
  f.app->Doc().SetRandomSource(&random);

  // The best of several runs on each side.
  double bestWindow = 1e9;
  double bestCore = 1e9;
  long long evaluations = 0;
  for (int r = 0; r < kRepetitions; ++r) {
    SetUp(windowBench);
    random.Seed(kSeed);
    QElapsedTimer clock;
    clock.start();
    f.app->Frame().Action(kPowellMethod)->trigger();
    bestWindow = std::min(bestWindow, clock.nsecsElapsed() * 1e-9);
    const RunReport report = finished.takeLast().at(0).value<RunReport>();

    SetUp(*core);
    random.Seed(kSeed);
    RunReport coreReport;
    clock.restart();
    RunCommands run(*core, nullptr, &random);
    QCOMPARE(run.Run(RunMethod::kPowell, &coreReport), int(RunCommands::kRunDone));
    bestCore = std::min(bestCore, clock.nsecsElapsed() * 1e-9);
    QCOMPARE(report.evaluations, coreReport.evaluations);
    QCOMPARE(report.value, coreReport.value);
    evaluations = report.evaluations;
  }
  const double ratio = bestWindow / bestCore;
  qInfo(
      "Powell, %d variables, %lld evaluations: through the window %.1f ms, core alone %.1f ms: "
      "ratio %.3f",
      kVariables, evaluations, bestWindow * 1e3, bestCore * 1e3, ratio);
}

void BenchGuiRun::powellRunWithTheConvergencePlotAgainstWithout() {
  AppFixture f;
  Workbench& wb = f.app->GetWorkbench();
  QSignalSpy finished(&f.app->Doc(), &CKARVENDoc::runFinished);
  LcgRandomSource random;
  f.app->Doc().SetRandomSource(&random);
  // The program's own settings file: the progress window reads its choice there.
  QSettings settings(f.IniFile(), QSettings::IniFormat);
  double best[2] = {1e9, 1e9};  // plot hidden, plot showing
  long long evaluations[2] = {0, 0};
  double values[2] = {0, 0};
  int paints[2] = {0, 0};
  for (int r = 0; r < kRepetitions; ++r) {
    for (int shown = 0; shown < 2; ++shown) {
      settings.setValue(QStringLiteral("ProgressWindow/ConvergencePlot"), shown == 1);
      settings.sync();
      SetUp(wb, kLongRunAccuracy);
      random.Seed(kSeed);
      PlotPaints painted;
      QElapsedTimer clock;
      clock.start();
      f.app->Frame().Action(kPowellMethod)->trigger();
      best[shown] = std::min(best[shown], clock.nsecsElapsed() * 1e-9);
      paints[shown] += painted.count;
      const RunReport report = finished.takeLast().at(0).value<RunReport>();
      evaluations[shown] = report.evaluations;
      values[shown] = report.value;
    }
  }
  QCOMPARE(evaluations[1], evaluations[0]);
  QCOMPARE(values[1], values[0]);
  // The plot was drawn during the runs that show it, and only then.
  QCOMPARE(paints[0], 0);
  QVERIFY(paints[1] >= kRepetitions);
  qInfo(
      "Powell, %d variables, %lld evaluations through the window: plot showing %.1f ms (%d "
      "paints of it), plot hidden %.1f ms: ratio %.3f",
      kVariables, evaluations[0], best[1] * 1e3, paints[1], best[0] * 1e3, best[1] / best[0]);
}

QTEST_MAIN(BenchGuiRun)
#include "bench_gui_run.moc"
