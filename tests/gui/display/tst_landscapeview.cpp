// The landscape view over a real workbench: its map against the interpreter,
// its pacing, its refreshes in the main window, and its pictures.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSvgRenderer>
#include <QTimer>
#include <QXmlStreamReader>
#include <QtTest>
#include <algorithm>
#include <array>
#include <memory>
#include <string>

#include "GuiTestSupport.h"
#include "PictureTexts.h"
#include "app/CKARVENDoc.h"
#include "app/CKARVENView.h"
#include "app/CMainFrame.h"
#include "app/CommandIds.h"
#include "base/RunTrace.h"
#include "display/AxisChoice.h"
#include "display/LandscapeView.h"
#include "display/PlotExport.h"
#include "eval/Interpreter.h"
#include "forms/LandscapeGrid.h"
#include "objectives/ProblemFunctions.h"
#include "workbench/Workbench.h"

using namespace karven;
using namespace karven::gui;
using namespace karven::gui::test;

namespace {

// The variable x1 enters only as an added term, so holding it at 0.25 lifts the whole map by 0.25:
// at x0 = 1 and x2 = 1 the value is 0.25. A view that ignored the held variable would be noticed.
constexpr const char* kValley = "(x0,x1,x2)=100*sqr(x2-sqr(x0))+sqr(1-x0)+x1";

// Members are destroyed in reverse order, so the view, declared last, goes before the workbench,
// prompter and chooser it was built with. Keep it last when adding members.
struct Fixture {
  std::unique_ptr<Workbench> wb = std::make_unique<Workbench>();
  RecordingPrompter prompter;
  ScriptedFileChooser chooser;
  QTemporaryDir dir;
  std::unique_ptr<LandscapeView> view;

  // New() puts the workbench into its starting state, with three variables; tests that need
  // another number set it themselves before opening the view.
  Fixture() { wb->New(); }
  LandscapeView& Open() {
    // The map is started from the problem as it stands, so tests set up functions, bounds and
    // counts before they call this. The view is shown because a hidden one does not compute.
    view = std::make_unique<LandscapeView>(*wb, chooser, prompter);
    view->resize(600, 450);
    view->show();
    return *view;
  }
  bool WaitForMap() {
    // A map that is already complete will not emit its signal again, and the spy would then wait
    // out the full 20 seconds. The result is false when the time runs out.
    if (!view->IsComputing()) return true;
    QSignalSpy done(view.get(), &LandscapeView::mapComplete);
    return done.wait(20000);
  }
  QString Path(const QString& name) const { return dir.filePath(name); }
};

void Assign(FunctionSlot& slot, const char* text) {
  // A failed QVERIFY2 leaves only this helper: the slot is then not activated, and the calling
  // test runs on but is already marked as failed.
  QVERIFY2(slot.AssignText(text), text);
  slot.active = 1;
}

double Interpret(const char* text, const std::array<double, kMaxVariables>& x, int n) {
  Interpreter interpreter;
  interpreter.SetText(text);
  // Text that does not compile gives -1, which the function compared here cannot reach: with x1
  // held at 0.25, its squares keep it at 0.25 or more.
  if (!interpreter.Compile()) return -1.0;
  for (int k = 0; k < n; ++k) interpreter.SetVariable(k, x[static_cast<std::size_t>(k)]);
  return interpreter.Evaluate();
}

}  // namespace

// The tests with Fixture drive a view standing alone on a workbench; those with AppFixture go
// through the main window, where menu commands, runs and new documents reach the view.
class tst_LandscapeView : public QObject {
  Q_OBJECT

 private slots:
  void mapValuesAreTheInterpretersAtSampledNodes();
  void convolutionMapHoldsTheRunsConvolution();
  void slowFunctionsLeaveTheWindowLiveAndRunsMakeTheMapWait();
  void choosingTheOtherAxisVariableSwapsThem();
  void oneVariableShowsACurveWithoutAVerticalChoice();
  void viewMenuShowsTheLandscapeWhichFollowsRunsAndChanges();
  void pathOfARunIsTheRowsOfItsTrace();
  void contextMenuSavesAPngAndAnSvg();
  void svgAndPngAreClippedToThePlotWithRoundTicksAndAFullLegend();
};

void tst_LandscapeView::mapValuesAreTheInterpretersAtSampledNodes() {
  Fixture f;
  Problem& p = f.wb->problem;
  Assign(p.objectives[0], kValley);
  // The point is zeroed first so that x1 is the only coordinate with a value of its own; the held
  // variable takes its value from the current point.
  p.currentPoint = {};
  p.currentPoint[1] = 0.25;  // the variable held
  p.lowerBounds[2] = -1.0;
  p.upperBounds[2] = 3.0;
  LandscapeView& view = f.Open();
  // The view opens on x0 and x1, so this call moves x2 to the vertical axis and makes x1 the
  // variable that is held. The map has to be awaited after it, not before.
  view.SetVariables(0, 2);
  QVERIFY(f.WaitForMap());
  const LandscapeGrid& grid = *view.Grid();
  QCOMPARE(grid.Columns(), LandscapeView::kNodes);
  QCOMPARE(grid.Rows(), LandscapeView::kNodes);
  QCOMPARE(grid.X().variable, 0);
  QCOMPARE(grid.Y().variable, 2);
  // The steps of 13 and 17 check a sample of nodes spread over the whole grid, which spares
  // interpreting the text anew at each one.
  for (int r = 0; r < grid.Rows(); r += 13) {
    for (int c = 0; c < grid.Columns(); c += 17) {
      const std::array<double, kMaxVariables> x = grid.NodePoint(c, r);
      QCOMPARE(x[1], 0.25);
      QCOMPARE(grid.Value(c, r), Interpret(kValley, x, 3));
    }
  }
  QVERIFY(view.StatusLabel()->text().isEmpty());
}

void tst_LandscapeView::convolutionMapHoldsTheRunsConvolution() {
  Fixture f;
  Problem& p = f.wb->problem;
  p.problemType = kMultiCriteria;
  p.objectiveCount = 2;
  Assign(p.objectives[0], "(x0,x1,x2)=sqr(x0-1)+x2");
  Assign(p.objectives[1], "(x0,x1,x2)=sqr(x1)*0.7");
  // The two multipliers differ and the objectives use different variables, so exchanged or missing
  // multipliers would change the values. The problem type and the count are set before the view
  // opens, and the view then maps the convolution unasked.
  p.convolutionMultipliers[0] = 0.3;
  p.convolutionMultipliers[1] = 0.9;
  LandscapeView& view = f.Open();
  QVERIFY(f.WaitForMap());
  const LandscapeGrid& grid = *view.Grid();
  QVERIFY(grid.IsConvolution());
  for (int r = 0; r < grid.Rows(); r += 29) {
    for (int c = 0; c < grid.Columns(); c += 31) {
      const std::array<double, kMaxVariables> x = grid.NodePoint(c, r);
      // The value a multicriteria run minimises at that point.
      QCOMPARE(grid.Value(c, r), ConvolutionValue(*f.wb, x.data()));
    }
  }
}

void tst_LandscapeView::slowFunctionsLeaveTheWindowLiveAndRunsMakeTheMapWait() {
  Fixture f;
  Problem& p = f.wb->problem;
  std::string message;
  QVERIFY(p.objectives[0].AttachLibrary(SlowLibrary().toStdString(), &message));
  p.objectives[0].active = 1;
  // The variable is set before the view opens, so that the first evaluations are slowed as well.
  qputenv("KARVEN_SLOWFUNC_MS", "1");
  LandscapeView& view = f.Open();
  int ticks = 0;
  QTimer clock;
  // The clock measures whether the event loop is served: a 20 ms timer can fire about 20 times in
  // 400 ms, and at least 10 are required. Computing the whole map in one go would hold the timer
  // back.
  connect(&clock, &QTimer::timeout, [&] { ++ticks; });
  clock.start(20);
  QTest::qWait(400);
  // About a millisecond a node: part of the map, while the event loop ran
  // about every 20 ms throughout.
  const int computed = view.Grid()->ComputedNodes();
  // At about 1 ms a node, 400 ms allow some 400 nodes. The limits of 20 and 1000 leave room for
  // slow machines and coarse timers, but rule out a stalled map and one computed without the
  // delay.
  QVERIFY2(computed > 20 && computed < 1000, qPrintable(QString::number(computed)));
  QVERIFY2(ticks >= 10, qPrintable(QString::number(ticks)));
  QVERIFY(view.StatusLabel()->text().startsWith(QStringLiteral("Computing the map: ")));

  // While a run is in progress the map waits.
  f.wb->monitor.busy = 1;
  // The first wait lets the view notice the run and finish what it had begun. Only then is the
  // count taken, and a second wait of the same length must add no node.
  QTest::qWait(3 * LandscapeView::kWaitMs);
  const int waiting = view.Grid()->ComputedNodes();
  QTest::qWait(3 * LandscapeView::kWaitMs);
  QCOMPARE(view.Grid()->ComputedNodes(), waiting);
  f.wb->monitor.busy = 0;
  // The view resumes by itself within some delay, so the condition is polled and not checked once.
  QTRY_VERIFY(view.Grid()->ComputedNodes() > waiting);
  // And while the view is hidden.
  view.hide();
  // A short pause before counting lets work already under way end; the next 100 ms must then leave
  // the count unchanged.
  QTest::qWait(50);
  const int hidden = view.Grid()->ComputedNodes();
  QTest::qWait(100);
  QCOMPARE(view.Grid()->ComputedNodes(), hidden);
  qunsetenv("KARVEN_SLOWFUNC_MS");
}

void tst_LandscapeView::choosingTheOtherAxisVariableSwapsThem() {
  Fixture f;
  Assign(f.wb->problem.objectives[0], kValley);
  LandscapeView& view = f.Open();
  QCOMPARE(view.XVariable(), 0);
  QCOMPARE(view.YVariable(), 1);
  QComboBox* horizontal = view.Choice()->Horizontal();
  QComboBox* vertical = view.Choice()->Vertical();
  QCOMPARE(horizontal->count(), 3);
  QCOMPARE(horizontal->itemText(2), QStringLiteral("x2"));
  // x1 on the horizontal axis, where the vertical one shows it: they swap.
  horizontal->setCurrentIndex(1);
  // setCurrentIndex() does not emit activated(), which QComboBox reserves for choices made by the
  // user, so the test emits it to stand for the click.
  emit horizontal->activated(1);
  QCOMPARE(view.XVariable(), 1);
  QCOMPARE(view.YVariable(), 0);
  QCOMPARE(vertical->currentText(), QStringLiteral("x0"));
  vertical->setCurrentIndex(2);
  emit vertical->activated(2);
  // The vertical axis takes x2, which no axis shows, so nothing is swapped and the horizontal one
  // keeps x1. The grid has the new axes at once, without waiting for the map's values.
  QCOMPARE(view.Grid()->Y().variable, 2);
  QCOMPARE(view.Grid()->X().variable, 1);
}

void tst_LandscapeView::oneVariableShowsACurveWithoutAVerticalChoice() {
  Fixture f;
  Problem& p = f.wb->problem;
  p.variableCount = 1;
  Assign(p.objectives[0], "(x0)=sqr(x0-3)");
  LandscapeView& view = f.Open();
  QVERIFY(f.WaitForMap());
  QVERIFY(view.Grid()->IsCurve());
  QCOMPARE(view.Grid()->Rows(), 1);
  QVERIFY(!view.Choice()->Vertical()->isVisible());
  // A child also counts as invisible while its window is hidden. The visible horizontal choice
  // shows that the vertical one was hidden on its own.
  QVERIFY(view.Choice()->Horizontal()->isVisible());
  for (int c = 0; c < view.Grid()->Columns(); c += 19) {
    // A curve is a grid with a single row, so its values are read at row 0, and the column alone
    // gives the abscissa. At x = 5, for example, the value must be 4.
    const double x = view.Grid()->X().At(c);
    QCOMPARE(view.Grid()->Value(c, 0), (x - 3) * (x - 3));
  }
}

void tst_LandscapeView::viewMenuShowsTheLandscapeWhichFollowsRunsAndChanges() {
  AppFixture f;
  CMainFrame& frame = f.app->Frame();
  frame.show();
  QVERIFY(QTest::qWaitForWindowExposed(&frame));
  LandscapeView* view = frame.Landscape();
  QVERIFY(!view->isVisible());
  QAction* command = frame.Action(kViewLandscape);
  QVERIFY(command->isEnabled() && command->isCheckable() && !command->isChecked());
  command->trigger();
  QVERIFY(view->isVisible());
  QVERIFY(frame.View()->isVisible());  // beside the summary

  Workbench& wb = f.app->GetWorkbench();
  Assign(wb.problem.objectives[0], "(x0,x1,x2)=sqr(x0-1)+sqr(x1+2)+sqr(x2)");
  // The run starts at (5, 0, 0) and the function has its minimum at (1, -2, 0), so the first
  // coordinate must move from 5 to within 0.1 of 1.
  wb.problem.currentPoint = {};
  wb.problem.currentPoint[0] = 5.0;
  // The command returns when the run has ended, so the lines below can compare the new grid with
  // the final point directly.
  f.app->Doc().RunMethodCommand(RunMethod::kDirectSearch);
  // A new map from the end of the run, which is the current point.
  const LandscapeGrid* grid = view->Grid();
  QVERIFY(grid != nullptr);
  for (int j = 0; j < 3; ++j) QCOMPARE(grid->BasePoint()[j], wb.problem.currentPoint[j]);
  QVERIFY(std::fabs(grid->BasePoint()[0] - 1.0) < 0.1);
  QTRY_VERIFY_WITH_TIMEOUT(!view->IsComputing(), 20000);

  // "&Edit" (here cancelled) and New redraw the summary, and the map follows.
  QVERIFY(WithDialog<QDialog>(frame, kEdit, [](QDialog& d) { d.reject(); }));
  // Only the addresses are compared: a refreshed map is a new grid object. The old pointer must
  // not be read from here on.
  QVERIFY(view->Grid() != grid);
  f.app->Doc().OnFileNew();
  QCOMPARE(view->Grid()->BasePoint()[0], wb.problem.currentPoint[0]);

  // The choice is kept with the window.
  const QByteArray state = frame.LandscapeState();
  // The state was taken while the landscape was visible. After the command hides it, restoring
  // that state must bring back both the view and the command's check mark.
  command->trigger();
  QVERIFY(!view->isVisible());
  frame.RestoreLandscapeState(state);
  QVERIFY(view->isVisible() && command->isChecked());
}

void tst_LandscapeView::pathOfARunIsTheRowsOfItsTrace() {
  AppFixture f;
  CMainFrame& frame = f.app->Frame();
  frame.Action(kViewLandscape)->trigger();
  LandscapeView* view = frame.Landscape();
  Workbench& wb = f.app->GetWorkbench();
  Problem& p = wb.problem;
  p.variableCount = 2;
  Assign(p.objectives[0], "(x0,x1)=100*sqr(x1-sqr(x0))+sqr(1-x0)");
  // At this start the function is 100 * (1 - 1.44)^2 + 2.2^2 = 24.2, far above its minimum of 0 at
  // (1, 1), which gives the search a path with many improvements.
  p.currentPoint[0] = -1.2;
  p.currentPoint[1] = 1.0;
  RunTrace trace;
  // The trace records the same run as the view, as an independent list to check the path against.
  // It is a local object, so it is removed from the monitor before it goes out of scope.
  wb.monitor.AddObserver(&trace);
  f.app->Doc().RunMethodCommand(RunMethod::kDirectSearch);
  wb.monitor.RemoveObserver(&trace);
  QVERIFY(trace.Size() > 20u);

  // Direct search's records, each the point of the row it names, from the
  // start to the end of the run, which is the current point.
  const RunPath& path = view->Path();
  QCOMPARE(path.Legs().size(), std::size_t{1});
  const RunPath::Leg& leg = path.Legs().front();
  QVERIFY(leg.Size() > 5);
  QCOMPARE(leg.numbers.front(), 1LL);
  double best = HUGE_VAL;
  for (std::size_t i = 0; i < leg.Size(); ++i) {
    // Row numbers in the path count from 1 and trace rows from 0, so number 1 is row 0.
    const std::size_t row = static_cast<std::size_t>(leg.numbers[i] - 1);
    for (int k = 0; k < 2; ++k) QCOMPARE(path.PointOf(leg, i)[k], trace.PointAt(row)[k]);
    // Each recorded point must be strictly better than the one before, and the infinite start lets
    // the first one pass. The final row is exempt because it closes the run and need not improve
    // on the best value.
    if (trace.RowAt(row).phase != RunPhase::kFinal) {
      QVERIFY(trace.RowAt(row).value < best);
      best = trace.RowAt(row).value;
    }
  }
  for (int k = 0; k < 2; ++k) QCOMPARE(path.PointOf(leg, leg.Size() - 1)[k], p.currentPoint[k]);

  // The picture shows it; New forgets it.
  const auto picture = [&] {
    QImage image(500, 400, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // ComputeNow() completes the map before painting. Otherwise two pictures could differ by how
    // much of the map was done and not by the path.
    view->ComputeNow();
    view->Paint(painter, QRectF(0, 0, 500, 400));
    return image;
  };
  const QImage withPath = picture();
  view->ClearPath();
  QVERIFY(picture() != withPath);
  view->SetPath(trace);
  QCOMPARE(picture(), withPath);  // the trace replayed gives the same path
  // A new document drops the path, since its points belong to the earlier problem.
  f.app->Doc().OnFileNew();
  QVERIFY(view->Path().Empty());
}

void tst_LandscapeView::contextMenuSavesAPngAndAnSvg() {
  Fixture f;
  Problem& p = f.wb->problem;
  Assign(p.objectives[0], kValley);
  p.constraintCount = 2;
  // Of the two constraints one is an equality, which leaves 2 - 1 = 1 inequality, so one slot of
  // each kind is filled.
  p.equalityCount = 1;
  Assign(p.equalities[0], "(x0,x1,x2)=x0-x1");
  Assign(p.inequalities[0], "(x0,x1,x2)=sqr(x0)+sqr(x1)-50");
  LandscapeView& view = f.Open();
  QVERIFY(f.WaitForMap());
  // Names without the suffix gain it.
  f.chooser.saveNames = {f.Path(QStringLiteral("map")), f.Path(QStringLiteral("map"))};
  for (const QString& entry :
       {QStringLiteral("Save as PNG..."), QStringLiteral("Save as SVG...")}) {
    // The menu runs its own event loop and holds up sendEvent() until it closes, so the click is
    // queued beforehand. The timer fires inside that loop, triggers the entry and closes the menu,
    // as trigger() alone would leave it open.
    QTimer::singleShot(0, [&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      QVERIFY(menu != nullptr);
      for (QAction* action : menu->actions())
        if (action->text() == entry) action->trigger();
      menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10),
                            view.Canvas()->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(view.Canvas(), &event);
  }
  QVERIFY(f.prompter.boxes.isEmpty());
  QImage png(f.Path(QStringLiteral("map.png")), "PNG");
  QVERIFY(!png.isNull());
  QCOMPARE(png.size(), view.Canvas()->size());
  // Not a blank picture: the map's colours are in it.
  QSet<QRgb> colours;
  // Every seventh pixel in both directions is enough to tell a shaded map from a plain background
  // with a few lines and letters.
  for (int y = 0; y < png.height(); y += 7)
    for (int x = 0; x < png.width(); x += 7) colours.insert(png.pixel(x, y));
  QVERIFY2(colours.size() > 50, qPrintable(QString::number(colours.size())));

  QFile svgFile(f.Path(QStringLiteral("map.svg")));
  QVERIFY(svgFile.open(QIODevice::ReadOnly));
  QXmlStreamReader xml(&svgFile);
  int elements = 0;
  // atEnd() also becomes true on an error, so the loop ends for malformed text too, and hasError()
  // has to be asked afterwards.
  while (!xml.atEnd())
    if (xml.readNext() == QXmlStreamReader::StartElement) ++elements;
  QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
  QVERIFY(elements > 20);
  QVERIFY(QSvgRenderer(f.Path(QStringLiteral("map.svg"))).isValid());

  // A file that cannot be written is told.
  f.chooser.saveNames = {f.Path(QStringLiteral("no/such/folder/map.png"))};
  QTimer::singleShot(0, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(menu != nullptr);
    menu->actions().front()->trigger();
    menu->close();
  });
  QContextMenuEvent again(QContextMenuEvent::Mouse, QPoint(10, 10),
                          view.Canvas()->mapToGlobal(QPoint(10, 10)));
  QApplication::sendEvent(view.Canvas(), &again);
  QCOMPARE(f.prompter.boxes.size(), 1);
  QVERIFY(f.prompter.boxes.front().text.startsWith(QStringLiteral("Cannot write ")));
}

void tst_LandscapeView::svgAndPngAreClippedToThePlotWithRoundTicksAndAFullLegend() {
  // A font sized in pixels lays the picture out alike in both formats.
  const QFont before = QApplication::font();
  QFont font = before;
  font.setPixelSize(12);
  QApplication::setFont(font);
  // The guard puts the application's font back on every way out, including the early return of a
  // failed check, so the font does not leak into other tests.
  const auto restore = qScopeGuard([&] { QApplication::setFont(before); });

  Fixture f;
  Problem& p = f.wb->problem;
  Assign(p.objectives[0], kValley);
  p.constraintCount = 2;
  p.equalityCount = 1;
  Assign(p.equalities[0], "(x0,x1,x2)=x0-x1");
  Assign(p.inequalities[0], "(x0,x1,x2)=sqr(x0)+sqr(x1)-50");
  LandscapeView& view = f.Open();
  QVERIFY(f.WaitForMap());
  QVERIFY2(view.HeldText().startsWith(QStringLiteral("Held at: x2 = ")),
           qPrintable(view.HeldText()));

  const QSize size(600, 450);
  // Both formats are drawn by the same function at the same size, so any difference between the
  // pictures comes from the export.
  const PlotExport::Painter paint = [&](QPainter& painter, const QRectF& target) {
    view.Paint(painter, target);
  };
  QImage png;
  QVERIFY(png.loadFromData(PlotExport::Render(PlotExport::kPng, size, paint, QString()), "PNG"));
  const QByteArray svg = PlotExport::Render(PlotExport::kSvg, size, paint, QString());
  QImage drawn(size, QImage::Format_RGB32);
  drawn.fill(Qt::white);
  {
    // The SVG is drawn into an image so that both formats go through the same pixel checks. The
    // inner block ends the painter before the image is read.
    QPainter painter(&drawn);
    QSvgRenderer renderer(svg);
    QVERIFY(renderer.isValid());
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
  }

  // Nothing of the map outside its area: no equality line's colour anywhere
  // outside, and the gap between the area and the colour bar left white.
  const QRect area = view.MapArea(QRectF(QPointF(0, 0), QSizeF(size)), font).toAlignedRect();
  // With the area's right edge at 400 and a font height of 15, the gap covers columns 403 to 412.
  // It begins a little beside the area and is narrower than the font height, to stay clear of the
  // colour bar.
  const QRect gap(area.right() + 3, area.top(), QFontMetrics(font).height() - 5, area.height());
  for (const QImage* image : {&png, &drawn}) {
    int magenta = 0;
    int inGap = 0;
    for (int y = 0; y < image->height(); ++y) {
      for (int x = 0; x < image->width(); ++x) {
        const QColor c = image->pixelColor(x, y);
        // Three pixels around the area are skipped, as smoothed lines and the frame may spill over
        // the edge. In the example above this takes in column 403, so the gap is tested from 404
        // on.
        if (area.adjusted(-3, -3, 3, 3).contains(x, y)) continue;
        if (c.red() > 180 && c.green() < 110 && c.blue() > 110) ++magenta;
        if (gap.contains(x, y) && c != QColor(Qt::white)) ++inGap;
      }
    }
    const char* which = image == &png ? "png" : "svg";
    QVERIFY2(magenta == 0, qPrintable(QStringLiteral("%1: %2").arg(which).arg(magenta)));
    QVERIFY2(inGap == 0, qPrintable(QStringLiteral("%1: %2").arg(which).arg(inGap)));
  }

  // The texts: round tick labels, the colour bar's title, the whole legend.
  const QStringList texts = SvgTexts(svg);
  int numbers = 0;
  // The helper also counts the numbers it found. Without the minimum of 10 below, a picture with
  // no tick labels at all would pass as having no unround ones.
  const QStringList unround = UnroundNumbers(texts, &numbers);
  QVERIFY2(unround.isEmpty(), qPrintable(unround.join(QLatin1Char('|'))));
  QVERIFY2(numbers >= 10, qPrintable(texts.join(QLatin1Char('|'))));
  // The colour bar's title: the function (shortened here) and its scale.
  const QString scale = LandscapeView::ScaleText(view.Scale().Logarithmic());
  // The title may be shortened in the picture, so only its first 12 characters are compared,
  // together with the scale's text at the end.
  QVERIFY(std::any_of(texts.begin(), texts.end(), [&](const QString& text) {
    return text.startsWith(view.Title().left(12)) && text.endsWith(scale);
  }));
  for (const QString& wanted :
       {QStringLiteral("current point"), QStringLiteral("box"),
        QStringLiteral("inequality violated"), QStringLiteral("equality holds"), view.HeldText()})
    QVERIFY2(texts.contains(wanted), qPrintable(wanted + " in " + texts.join(QLatin1Char('|'))));
}

QTEST_MAIN(tst_LandscapeView)
#include "tst_landscapeview.moc"
