// Takes screenshots of the real windows (main window, progress window during a
// run and while it stops, About box, "Function" messages, the status bar, help,
// the table of a small set, the current solution, the "Error message" box, the
// Lipschitz constants, the convergence plot of the progress window, the
// landscape, the Pareto table with its front, the More methods submenu and
// settings, a comparison of methods, a front of nsga2 in the Pareto table, the
// population methods' settings) for a look under a real X server, best
// with a window manager running on it:
//   xvfb-run -s "-screen 0 1024x768x24" karven_gui_screens OUT_DIR
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableWidget>
#include <QTimer>
#include <cstdio>
#include <memory>

#include "app/CKARVENApp.h"
#include "app/CKARVENDoc.h"
#include "app/CKARVENView.h"
#include "app/CMainFrame.h"
#include "app/CommandIds.h"
#include "app/SimpleIll.h"
#include "bm/RandomSource.h"
#include "dialogs/CompareMethods.h"
#include "dialogs/LipschitzDialog.h"
#include "dialogs/SettingsDialog.h"
#include "display/OptimTab.h"
#include "display/ParTab.h"
#include "platform/FileChooser.h"
#include "platform/Prompter.h"
#include "workbench/Workbench.h"

using namespace karven;
using namespace karven::gui;

namespace {

QString outDir;

void Shot(const QString& name) {
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  const QPixmap pixmap = QGuiApplication::primaryScreen()->grabWindow(0);
  const QString path = QDir(outDir).filePath(name + QStringLiteral(".png"));
  std::printf("%s %s\n", qPrintable(path), pixmap.save(path) ? "written" : "FAILED");
}

void Settle(int ms) {
  QTimer timer;
  timer.setSingleShot(true);
  QEventLoop loop;
  QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
  timer.start(ms);
  loop.exec();
}

// The name of the next message box's photograph.
QString boxShot = QStringLiteral("4-function-message");

// Shows the run's message box for real, photographs it, and closes it (a
// question is answered No).
struct ShowingPrompter : Prompter {
  QMessageBox::StandardButton Ask(QWidget* parent, const QString& caption, const QString& text,
                                  QMessageBox::StandardButtons buttons,
                                  QMessageBox::Icon icon) override {
    QMessageBox box(icon, caption, text, buttons, parent);
    return Show(box);
  }
  void InformWithNote(QWidget* parent, const QString& caption, const QString& text,
                      const QString& note, QMessageBox::Icon icon) override {
    QMessageBox box(icon, caption, text, QMessageBox::Ok, parent);
    box.setInformativeText(note);
    Show(box);
  }
  QMessageBox::StandardButton Show(QMessageBox& box) {
    MessageBoxPrompter::FitCaption(box);
    box.show();
    Settle(300);
    Shot(boxShot);
    return box.standardButtons().testFlag(QMessageBox::No) ? QMessageBox::No : QMessageBox::Ok;
  }
};

}  // namespace

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  outDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
  ShowingPrompter prompter;
  DialogFileChooser chooser;
  CKARVENApp app(&prompter, &chooser, QDir(outDir).filePath(QStringLiteral("KARVEN.ini")));
  if (app.InitInstance({QStringLiteral("karven")}) != CKARVENApp::kEnterEventLoop) return 1;
  CMainFrame& frame = app.Frame();
  frame.move(20, 20);
  Problem& problem = app.GetWorkbench().problem;
  problem.objectives[0].AssignText("(x0,x1,x2)=sqr(x0-1)+sqr(x1+2)+sqr(x2)");
  problem.equalityCount = 1;
  problem.constraintCount = 2;
  problem.equalities[0].AssignText("(x0,x1,x2)=x0+x1+x2");
  problem.equalities[0].active = 1;
  problem.inequalities[0].AssignText("(x0,x1,x2)=sqr(x0)-4");
  problem.inequalities[0].active = 1;
  frame.View()->UpdateSummary();
  Settle(500);
  Shot(QStringLiteral("1-main-window"));

  QMenu* file = frame.FileMenu();
  file->popup(frame.mapToGlobal(QPoint(0, frame.menuBar()->height())));
  Settle(300);
  Shot(QStringLiteral("0-file-menu"));
  file->hide();

  std::unique_ptr<QDialog> about(app.CreateAboutDialog(&frame));
  about->show();
  Settle(300);
  Shot(QStringLiteral("2-about-box"));
  about->close();

  // A slow run (a library function that takes a millisecond per call), looked
  // at after 70 ms and stopped with Cancel.
  problem.equalityCount = 0;
  problem.constraintCount = 0;
  problem.objectives[0].AttachLibrary(KARVEN_GUI_TEST_LIB);
  problem.currentPoint.fill(5.0);
  QTimer::singleShot(70, [&] {
    Shot(QStringLiteral("3-progress-window"));
    if (SimpleIll* window = app.Doc().ProgressWindow()) window->CancelButton()->click();
  });
  app.Doc().RunMethodCommand(RunMethod::kPowell);

  // "Triple sheme" on a function of 50 ms a call, stopped with Cancel after
  // 600 ms and photographed while it stops; then its message and the status
  // bar that tells how it ended.
  qputenv("KARVEN_SLOWFUNC_MS", "50");
  problem.currentPoint.fill(5.0);
  QTimer::singleShot(600, [&] {
    SimpleIll* window = app.Doc().ProgressWindow();
    if (window == nullptr) return;
    window->CancelButton()->click();
    QTimer::singleShot(60, [] { Shot(QStringLiteral("3b-progress-window-stopping")); });
  });
  boxShot = QStringLiteral("4b-function-message-stopped");
  app.Doc().RunMethodCommand(RunMethod::kCovering);
  qunsetenv("KARVEN_SLOWFUNC_MS");
  Settle(300);
  Shot(QStringLiteral("6-status-bar-after-a-stop"));

  // A final evaluation that fails (ln at a negative x0): the note below the
  // value. Then an empty objective: the question before the run.
  problem.objectives[0].AssignText("(x0,x1,x2)=ln(x0)");
  problem.currentPoint.fill(-1.0);
  boxShot = QStringLiteral("4c-function-message-with-note");
  app.Doc().RunMethodCommand(RunMethod::kDirectSearch);
  problem.objectives[0].Empty();
  boxShot = QStringLiteral("4d-question-before-a-run");
  app.Doc().RunMethodCommand(RunMethod::kDirectSearch);

  app.OnHelp();
  Settle(500);
  Shot(QStringLiteral("5-help-window"));
  app.CloseHelp();

  // The table of a small set (n + m + q = 4, the least width) and the
  // current solution with constraints, long values and their multipliers.
  ParetoSet& set = app.GetWorkbench().paretoSet;
  while (set.GetPointCount() > 0) set.RemovePoint(0);
  set.SetVariableCount(2);
  set.SetConstraintCount(1);
  set.SetEqualityCount(0);
  set.SetObjectiveCount(1);
  const double point[2] = {-1234.5678, 0.5};
  set.AppendPoint(point, 2);
  set.AppendPoint(point, 2);
  {
    ParTab table(app.GetWorkbench(), prompter, chooser, &frame);
    table.show();
    Settle(500);
    Shot(QStringLiteral("7-small-set-table"));
  }
  problem.objectives[0].AssignText("(x0,x1,x2)=sqr(x0-1)+sqr(x1+2)+sqr(x2)");
  problem.equalityCount = 1;
  problem.constraintCount = 2;
  problem.currentPoint[0] = -2.19726562509237e-05;
  problem.currentPoint[1] = 123456.789012345;
  problem.currentPoint[2] = -1.0 / 3.0;
  problem.resultVector[0] = -1.0 / 3.0 * 1e-100;
  problem.resultVector[1] = 0.25;
  problem.constraintMultipliers[0] = -0.7071067811865476;
  problem.constraintMultipliers[1] = 2.19726562509237e-05;
  problem.currentValue = -4.0 / 3.0;
  {
    OptimTab optimum(problem, set, prompter, chooser, &frame);
    optimum.show();
    optimum.ScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
    Settle(500);
    Shot(QStringLiteral("8-current-solution"));
  }
  {
    // The caption of the interpreter's box over a short text.
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Error message"),
                    QStringLiteral("Divide by zero"), QMessageBox::Ok, &frame);
    MessageBoxPrompter::FitCaption(box);
    box.show();
    Settle(300);
    Shot(QStringLiteral("9-error-message"));
  }
  {
    LipschitzDialog constants(problem, {}, prompter, &frame);
    constants.show();
    constants.EstimateButton()->click();
    Settle(500);
    Shot(QStringLiteral("10-lipschitz-constants"));
  }

  // The convergence plot of a Powell run of some 60000 evaluations (Rosenbrock's
  // valley in four of a hundred variables), photographed from inside the run
  // at 180 ms, with the window's menu open, with the plot hidden, and in a
  // linear scale. The run waits meanwhile.
  problem.variableCount = 100;
  for (int i = 0; i < 100; ++i) {
    problem.lowerBounds[i] = -12.0;
    problem.upperBounds[i] = 12.0;
    problem.currentPoint[i] = -3.0;
  }
  problem.equalityCount = 0;
  problem.constraintCount = 0;
  problem.accuracy = 1e-9;
  app.GetWorkbench().settings.ucmMaxIterations = 10000;
  problem.objectives[0].AssignText(
      "(x0,x1,x2,x3)=100*sqr(x1-sqr(x0))+sqr(1-x0)+100*sqr(x2-sqr(x1))+sqr(1-x1)+100*sqr(x3-sqr("
      "x2))");
  // The random steps of the benchmark's run of the same valley.
  LcgRandomSource random(20261220);
  app.Doc().SetRandomSource(&random);
  QTimer::singleShot(180, [&] {
    SimpleIll* window = app.Doc().ProgressWindow();
    if (window == nullptr) return;
    window->move(60, 60);
    Settle(300);
    Shot(QStringLiteral("10b-progress-window-plot"));
    std::unique_ptr<QMenu> menu(window->CreateContextMenu());
    menu->popup(window->mapToGlobal(QPoint(60, window->height() / 2)));
    Settle(300);
    Shot(QStringLiteral("10c-progress-window-menu"));
    menu->hide();
    window->SetPlotShown(false);
    Settle(300);
    Shot(QStringLiteral("10d-progress-window-plot-hidden"));
    window->SetPlotShown(true);
    window->SetLogarithmicScale(false);
    Settle(300);
    Shot(QStringLiteral("10e-progress-window-plot-linear"));
    window->SetLogarithmicScale(true);
  });
  boxShot = QStringLiteral("10f-function-message-after-the-plot");
  app.Doc().RunMethodCommand(RunMethod::kPowell);
  app.Doc().SetRandomSource(nullptr);

  // The landscape beside the summary: Rosenbrock's valley under a disc of
  // radius 1.5 and on the line x1 = x0 - 0.5, after a run of direct search.
  problem.variableCount = 2;
  problem.objectives[0].AssignText("(x0,x1)=100*sqr(x1-sqr(x0))+sqr(1-x0)");
  problem.equalityCount = 0;
  problem.constraintCount = 1;
  problem.inequalities[0].AssignText("(x0,x1)=sqr(x0)+sqr(x1)-2.25");
  for (int j = 0; j < 2; ++j) {
    problem.lowerBounds[j] = -2.0;
    problem.upperBounds[j] = 2.0;
  }
  problem.currentPoint[0] = -1.2;
  problem.currentPoint[1] = 1.0;
  app.Doc().summaryChanged();
  frame.Action(kViewLandscape)->trigger();
  boxShot = QStringLiteral("11a-function-message-before-the-landscape");
  app.Doc().RunMethodCommand(RunMethod::kDirectSearch);
  Settle(1500);
  Shot(QStringLiteral("11-landscape"));
  problem.equalityCount = 1;
  problem.constraintCount = 2;
  problem.equalities[0].AssignText("(x0,x1)=x1-x0+0.5");
  app.Doc().summaryChanged();
  Settle(1500);
  Shot(QStringLiteral("11b-landscape-with-an-equality"));
  frame.Action(kViewLandscape)->trigger();

  // The Pareto table with its front: a sweep's points of two objectives, a
  // dominated one and an infeasible one.
  problem.problemType = kMultiCriteria;
  problem.objectiveCount = 2;
  problem.equalityCount = 0;
  problem.constraintCount = 1;
  problem.objectives[0].AssignText("(x0,x1)=sqr(x0)+sqr(x1)");
  problem.objectives[0].active = 1;
  problem.objectives[1].AssignText("(x0,x1)=sqr(x0-1)+sqr(x1-1)");
  problem.objectives[1].active = 1;
  problem.inequalities[0].AssignText("(x0,x1)=x0-1.5");
  problem.inequalities[0].active = 1;
  set.Clear();
  set.Resize(2, 2, 1, 0);
  for (int k = 0; k <= 8; ++k) {
    const double t = k / 8.0;
    const double x[2] = {t, t};
    set.AppendPoint(x, 2);
  }
  const double dominated[2] = {1.2, 0.3};
  const double infeasible[2] = {1.8, 1.7};
  set.AppendPoint(dominated, 2);
  set.AppendPoint(infeasible, 2);
  {
    ParTab table(app.GetWorkbench(), prompter, chooser, &frame);
    table.show();
    table.Button(ParTab::kRecount)->click();
    Settle(500);
    Shot(QStringLiteral("12-pareto-table-with-its-front"));
  }
  {
    // Solve > More methods > Local, open as the mouse opens it.
    QMenu* solve = nullptr;
    for (QAction* action : frame.menuBar()->actions())
      if (action->text() == QStringLiteral("&Solve")) solve = action->menu();
    frame.menuBar()->setActiveAction(solve->menuAction());
    Settle(300);
    QAction* more = nullptr;
    for (QAction* action : solve->actions())
      if (action->text() == QStringLiteral("More methods")) more = action;
    solve->setActiveAction(more);
    Settle(400);
    more->menu()->setActiveAction(more->menu()->actions().first());
    Settle(400);
    Shot(QStringLiteral("13-more-methods-menu"));
    solve->close();
    frame.menuBar()->setActiveAction(nullptr);
    Settle(200);
  }
  {
    SettingsDialog settings(MethodSettings::Group::Nlopt, app.GetWorkbench().settings, prompter,
                            &frame);
    settings.show();
    Settle(500);
    Shot(QStringLiteral("14-more-methods-settings"));
  }
  {
    // A comparison on Rosenbrock's function in two variables, sorted by value.
    problem.problemType = kSingleObjective;
    problem.variableCount = 2;
    problem.equalityCount = 0;
    problem.constraintCount = 0;
    problem.objectives[0].AssignText("(x0,x1)=100*sqr(x1-sqr(x0))+sqr(1-x0)");
    problem.lowerBounds.fill(-2.0);
    problem.upperBounds.fill(2.0);
    problem.currentPoint[0] = -1.2;
    problem.currentPoint[1] = 1.0;
    QTimer::singleShot(300, [&] {
      auto* dialog = qobject_cast<CompareMethods*>(QApplication::activeModalWidget());
      if (dialog == nullptr) return;
      for (const char* name :
           {"powell", "cg", "direct", "penalty", "nlopt:LN_COBYLA", "nlopt:LN_BOBYQA",
            "nlopt:LN_SBPLX", "nlopt:LN_NELDERMEAD", "nlopt:LD_LBFGS", "nlopt:LD_SLSQP",
            "nlopt:GN_DIRECT_L", "nlopt:GN_CRS2_LM"})
        dialog->SetChosen(name, true);
      dialog->RunComparison();
      dialog->Table()->sortItems(CompareMethods::kValue);
      dialog->Table()->selectRow(0);
      Settle(500);
      Shot(QStringLiteral("15-compare-methods"));
      dialog->reject();
    });
    app.Doc().OnCompareMethods();
  }
  {
    // nsga2 on f0 = x0, f1 = g (1 - (x0/g)^2), g = 1 + 9 x1: the whole front
    // f1 = 1 - f0^2, which is not convex, in the Pareto table's panel.
    problem.problemType = kMultiCriteria;
    problem.objectiveCount = 2;
    problem.objectives[0].AssignText("(x0,x1)=x0");
    problem.objectives[1].AssignText("(x0,x1)=(1+9*x1)*(1-sqr(x0/(1+9*x1)))");
    problem.objectives[0].active = problem.objectives[1].active = 1;
    problem.convolutionMultipliers[0] = problem.convolutionMultipliers[1] = 1;
    problem.lowerBounds.fill(0.0);
    problem.upperBounds.fill(1.0);
    problem.currentPoint.fill(0.5);
    problem.accuracy = 1e-4;
    set.Clear();
    frame.View()->UpdateSummary();
    MethodSettings& methods = app.GetWorkbench().settings;
    methods.pagmoPopulation = 60;
    methods.pagmoGenerations = 200;
    LcgRandomSource fronts(3);
    app.Doc().SetRandomSource(&fronts);
    boxShot = QStringLiteral("16a-nsga2-function-message");
    app.Doc().RunPagmoCommand("nsga2");
    ParTab table(app.GetWorkbench(), prompter, chooser, &frame);
    table.resize(900, 520);
    table.show();
    Settle(500);
    Shot(QStringLiteral("16-nsga2-front-in-the-pareto-table"));
  }
  {
    SettingsDialog settings(MethodSettings::Group::Population, app.GetWorkbench().settings,
                            prompter, &frame);
    settings.show();
    Settle(500);
    Shot(QStringLiteral("17-population-methods-settings"));
  }
  return 0;
}
