// The convergence plot of the progress window: its series after a real run,
// hiding it (the fields and buttons stay where they are, the choice is kept),
// its scale, its pictures from the window's menu, and the window program's
// export of a trace without a window.
#include <QAction>
#include <QContextMenuEvent>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QSvgRenderer>
#include <QTimer>
#include <QXmlStreamReader>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <memory>

#include "ChartTicks.h"
#include "GuiTestSupport.h"
#include "app/SimpleIll.h"
#include "base/RunTrace.h"
#include "bm/RandomSource.h"
#include "display/ConvergencePlot.h"
#include "forms/ConvergenceSeries.h"
#include "run/RunCommands.h"
#include "workbench/Workbench.h"

using namespace karven;
using namespace karven::gui;
using namespace karven::gui::test;

namespace {

// A bowl lifted to 1 at its least, (1, -2, 0): every value is above 0.
const char* const kLiftedBowl = "(x0,x1,x2)=sqr(x0-1)+sqr(x1+2)+sqr(x2)+1";

// Every variable starts at 5, where the bowl's value is 16 + 49 + 25 + 1 = 91, so a run has a long
// way down to 1. A QVERIFY that fails in here marks the test as failed but returns only from this
// helper, and the calling test goes on.
void SetUpBowl(Workbench& wb) {
  wb.New();
  QVERIFY(wb.problem.objectives[0].AssignText(kLiftedBowl));
  wb.problem.currentPoint.fill(5.0);
  wb.problem.accuracy = 1e-6;
}

// Matches the exact text among the menu's own entries and does not descend into submenus. It gives
// null when nothing matches. Several callers use the result at once, so a menu text changed in the
// window has to be changed in these tests too.
QAction* MenuAction(QMenu& menu, const QString& text) {
  for (QAction* action : menu.actions()) {
    if (action->text() == text) return action;
  }
  return nullptr;
}

// The places of the fields, their labels and the buttons in the window.
QList<QRect> FieldsAndButtons(SimpleIll& window) {
  // The order is fixed: line edits, then labels, then the two buttons. Two lists taken from
  // windows built alike can therefore be compared entry by entry, and a moved, resized, added or
  // missing widget makes them differ.
  QList<QRect> places;
  for (QLineEdit* field : window.findChildren<QLineEdit*>()) places << field->geometry();
  for (QLabel* label : window.findChildren<QLabel*>()) places << label->geometry();
  places << window.OkButton()->geometry() << window.CancelButton()->geometry();
  return places;
}

// Tests the file in two ways: the whole text must be well-formed XML with an svg element in it,
// and Qt's own SVG renderer must accept it.
bool SvgParses(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  QXmlStreamReader xml(&file);
  bool sawSvg = false;
  // The reader also reports its end after an error, so leaving this loop does not mean that the
  // document was read through. The hasError test below tells the two apart.
  while (!xml.atEnd()) {
    if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("svg"))
      sawSvg = true;
  }
  return !xml.hasError() && sawSvg && QSvgRenderer(path).isValid();
}

}  // namespace

// Qt Test runs each private slot as a test and calls a slot whose name ends in _data first, to
// fill the rows for its namesake. The class has no fields: each test builds its own monitor,
// window or plot, so none depends on what another left behind.
class tst_ConvergencePlot : public QObject {
  Q_OBJECT

 private slots:
  void seriesAfterARunIsTheRunsBestAndCurrentValues();
  void hiddenPlotLeavesTheFieldsAndButtonsAndTheChoiceIsKept();
  void scaleIsLinearWhenAValueIsNotAboveZero();
  void plotSavesAsPngAndSvgFromTheWindowsMenu();
  void rightClickOnThePlotOpensTheWindowsMenu();
  void exportDrawsATraceWithoutAWindow();
  void valuesAtTheEndsOfTheDoublesDrawWithinFiniteRanges_data();
  void valuesAtTheEndsOfTheDoublesDrawWithinFiniteRanges();
  void axesTickAtRoundNumbers_data();
  void axesTickAtRoundNumbers();
};

void tst_ConvergencePlot::seriesAfterARunIsTheRunsBestAndCurrentValues() {
  auto wb = std::make_unique<Workbench>();
  SetUpBowl(*wb);
  SimpleIll window(wb->monitor);
  window.show();
  RunTrace trace;
  // The trace listens to the same monitor as the window and so gives an independent record to
  // check the window's series against. It lives on the stack and is taken off the monitor again
  // before it goes.
  wb->monitor.AddObserver(&trace);
  LcgRandomSource random(5);
  RunReport report;
  {
    RunCommands run(*wb, &window, &random);
    QCOMPARE(run.Run(RunMethod::kPowell, &report), int(RunCommands::kRunDone));
  }
  wb->monitor.RemoveObserver(&trace);
  // Guards the comparisons below against passing on a run too short to mean anything.
  QVERIFY(report.evaluations > 20);
  QCOMPARE(static_cast<long long>(trace.Size()), report.evaluations);

  // A short run keeps every point: the current values are the trace's, the
  // best the trace's running least at each fall.
  const ConvergenceSeries& series = window.Series();
  QCOMPARE(series.LastNumber(), report.evaluations);
  QCOMPARE(static_cast<long long>(series.Current().size()), report.evaluations);
  std::vector<ConvergenceSeries::Point> falls;
  // Rebuilds the best series from the trace. Only a strictly smaller value counts as a fall, so a
  // repeated best adds no point: values 91, 40, 60, 40, 30 give falls at evaluations 1, 2 and 5.
  for (std::size_t i = 0; i < trace.Size(); ++i) {
    QCOMPARE(series.Current()[i].value, trace.RowAt(i).value);
    if (falls.empty() || trace.RowAt(i).value < falls.back().value)
      falls.push_back({static_cast<double>(trace.RowAt(i).number), trace.RowAt(i).value});
  }
  QCOMPARE(series.Best().size(), falls.size());
  for (std::size_t i = 0; i < falls.size(); ++i) {
    QCOMPARE(series.Best()[i].number, falls[i].number);
    QCOMPARE(series.Best()[i].value, falls[i].value);
  }
  QCOMPARE(series.BestValue(), report.value);  // Powell's method ends at its best point

  // Drawn: a staircase that never rises and ends at the last evaluation and
  // the run's value, on a logarithmic axis that holds every value.
  ConvergencePlot& plot = *window.Plot();
  plot.Show(series);
  const QList<QPointF> steps = plot.BestPoints();
  // A staircase needs two points for each fall. With falls to 91, 40 and 30 at evaluations 1, 2
  // and 5 of 8, the six points (1,91) (2,91) (2,40) (5,40) (5,30) (8,30) meet all the checks here.
  QCOMPARE(steps.size(), static_cast<qsizetype>(2 * falls.size()));
  for (qsizetype i = 1; i < steps.size(); ++i) {
    QVERIFY(steps[i].x() >= steps[i - 1].x());
    QVERIFY(steps[i].y() <= steps[i - 1].y());
  }
  QCOMPARE(steps.back(), QPointF(double(report.evaluations), report.value));
  QCOMPARE(plot.CurrentPoints().size(), static_cast<qsizetype>(report.evaluations));
  QVERIFY(plot.IsLogarithmic());
  const QPointF values = plot.ValueRange();
  // No value of the lifted bowl is below 1, so a lower end at or under 1 holds the whole run from
  // below. The upper end is checked against the first evaluation.
  QVERIFY(values.x() <= 1.0 && values.y() >= trace.RowAt(0).value);
  QVERIFY(plot.EvaluationRange().y() >= double(report.evaluations));
}

void tst_ConvergencePlot::hiddenPlotLeavesTheFieldsAndButtonsAndTheChoiceIsKept() {
  QTemporaryDir dir;
  // An INI file in a temporary folder keeps the test away from the user's own settings and starts
  // it with no stored choice, so the plot shown at first is the default.
  QSettings settings(dir.filePath(QStringLiteral("KARVEN.ini")), QSettings::IniFormat);
  RunMonitor monitor;
  auto window = std::make_unique<SimpleIll>(monitor);
  window->UseSettings(&settings);
  window->show();
  QVERIFY(QTest::qWaitForWindowExposed(window.get()));
  QVERIFY(window->PlotShown());
  // The plot lies below the fields and buttons.
  const int plotTop = window->findChild<QWidget*>(QStringLiteral("plotArea"))->geometry().top();
  for (const QRect& place : FieldsAndButtons(*window)) QVERIFY(place.bottom() < plotTop);
  // Taken while the plot is visible, as the reference for both later comparisons: after hiding the
  // plot, and in the second window after showing it again.
  const QList<QRect> shown = FieldsAndButtons(*window);
  const QSize shownSize = window->size();

  std::unique_ptr<QMenu> menu(window->CreateContextMenu());
  QAction* plot = MenuAction(*menu, QStringLiteral("Convergence plot"));
  QVERIFY(plot != nullptr && plot->isCheckable() && plot->isChecked());
  plot->trigger();
  // Layout changes are carried out through posted events. Without handling them here, the geometry
  // read next could still be the one from before the toggle.
  QApplication::processEvents();
  QVERIFY(!window->PlotShown());
  QCOMPARE(FieldsAndButtons(*window), shown);
  QVERIFY(window->height() < shownSize.height());
  // Alone, the fields and buttons make a window of fixed size.
  QCOMPARE(window->minimumSize(), window->maximumSize());
  // A missing key would read as false too. That the choice is really stored shows further down,
  // where a second window on the same settings starts without its plot.
  QCOMPARE(settings.value(QStringLiteral("ProgressWindow/ConvergencePlot")).toBool(), false);
  QCOMPARE(window->windowTitle(), QStringLiteral("Process"));
  QCOMPARE(window->OkButton()->text(), QStringLiteral("OK"));
  QCOMPARE(window->CancelButton()->text(), QStringLiteral("Cancel"));

  // The next run's window remembers, and its menu shows the plot again.
  menu.reset();  // before its window
  // The new window is built before the assignment destroys the old one, so for a moment both exist
  // on the same monitor.
  window = std::make_unique<SimpleIll>(monitor);
  window->UseSettings(&settings);
  window->show();
  QVERIFY(!window->PlotShown());
  menu.reset(window->CreateContextMenu());
  plot = MenuAction(*menu, QStringLiteral("Convergence plot"));
  QVERIFY(!plot->isChecked());
  // With the plot hidden there is no scale to choose, so the entry is expected to be disabled.
  QVERIFY(!MenuAction(*menu, QStringLiteral("Logarithmic scale"))->isEnabled());
  plot->trigger();
  QApplication::processEvents();
  QVERIFY(window->PlotShown());
  QCOMPARE(FieldsAndButtons(*window), shown);
  QCOMPARE(settings.value(QStringLiteral("ProgressWindow/ConvergencePlot")).toBool(), true);
  menu.reset();
}

void tst_ConvergencePlot::scaleIsLinearWhenAValueIsNotAboveZero() {
  QTemporaryDir dir;
  QSettings settings(dir.filePath(QStringLiteral("KARVEN.ini")), QSettings::IniFormat);
  RunMonitor monitor;
  SimpleIll window(monitor);
  window.UseSettings(&settings);
  monitor.NotifyRunStarted(1);
  const double x = 0.0;
  long long number = 0;
  // Stands in for a run: each call reports one evaluation with the next number, counted on from 1
  // across all calls in this test, and then has the window take it in. The record only points to
  // x, which outlives the calls.
  auto evaluate = [&](double value) {
    EvaluationRecord record;
    record.number = ++number;
    record.point = &x;
    record.variableCount = 1;
    record.value = value;
    monitor.NotifyEvaluated(record);
    window.Refresh();
  };
  for (double value : {100.0, 10.0, 0.5}) evaluate(value);
  window.Plot()->Show(window.Series());
  QVERIFY(window.Plot()->IsLogarithmic());

  // The user's choice of a linear scale is kept.
  std::unique_ptr<QMenu> menu(window.CreateContextMenu());
  QAction* logarithmic = MenuAction(*menu, QStringLiteral("Logarithmic scale"));
  QVERIFY(logarithmic->isEnabled() && logarithmic->isChecked());
  // Triggering a checkable entry flips it, here from checked to unchecked. The plot must follow at
  // once, without another Show.
  logarithmic->trigger();
  QVERIFY(!window.Plot()->IsLogarithmic());
  QCOMPARE(settings.value(QStringLiteral("ProgressWindow/LogarithmicScale")).toBool(), false);
  window.SetLogarithmicScale(true);
  QVERIFY(window.Plot()->IsLogarithmic());

  // A value of 0 or below turns the axis linear, whatever is wanted.
  evaluate(-0.25);
  window.Plot()->Show(window.Series());
  QVERIFY(!window.Plot()->IsLogarithmic());
  // The wish and the scale in use are separate states: the negative value forces a linear axis but
  // must not overwrite what the user asked for.
  QVERIFY(window.Plot()->LogarithmicWanted());
  const QPointF values = window.Plot()->ValueRange();
  QVERIFY(values.x() <= -0.25 && values.y() >= 100.0);
  menu.reset(window.CreateContextMenu());
  QVERIFY(!MenuAction(*menu, QStringLiteral("Logarithmic scale"))->isEnabled());
}

void tst_ConvergencePlot::plotSavesAsPngAndSvgFromTheWindowsMenu() {
  QTemporaryDir dir;
  RunMonitor monitor;
  SimpleIll window(monitor);
  RecordingPrompter prompter;
  ScriptedFileChooser chooser;
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  {
    // Without the file dialog there is no saving.
    std::unique_ptr<QMenu> menu(window.CreateContextMenu());
    QVERIFY(!MenuAction(*menu, QStringLiteral("Save as PNG..."))->isEnabled());
  }
  window.SetFileServices(&chooser, &prompter);
  monitor.NotifyRunStarted(1);
  const double x = 0.0;
  // The values stay above 0 and jump between three bands: 2, 2.5, 0.333, 1.25 for k = 1 to 4. From
  // k = 3 on, the best falls at each multiple of 3, so the picture has both a restless current
  // series and a falling best one.
  for (int k = 1; k <= 500; ++k) {
    EvaluationRecord record;
    record.number = k;
    record.point = &x;
    record.variableCount = 1;
    record.value = 1.0 / k + (k % 3);
    monitor.NotifyEvaluated(record);
  }
  const QString png = dir.filePath(QStringLiteral("plot.png"));
  const QString svg = dir.filePath(QStringLiteral("plot"));  // the suffix is added
  // One name for each save, used in this order: the two good ones by the first two triggers, the
  // one in a folder that does not exist by the last.
  chooser.saveNames = {png, svg, dir.filePath(QStringLiteral("no/such/folder/plot.png"))};
  std::unique_ptr<QMenu> menu(window.CreateContextMenu());
  MenuAction(*menu, QStringLiteral("Save as PNG..."))->trigger();
  MenuAction(*menu, QStringLiteral("Save as SVG..."))->trigger();
  QCOMPARE(chooser.filters, (QStringList{"PNG pictures (*.png)", "SVG pictures (*.svg)"}));
  const QImage image(png);
  QVERIFY(!image.isNull());
  QCOMPARE(image.size(), window.findChild<QWidget*>(QStringLiteral("plotArea"))->size());
  // Not blank: the picture has the strong colour of the best value in it.
  bool sawBest = false;
  // The comparison is exact, so it takes at least one pixel of the pure line colour; pixels
  // blended with the background at the line's edges do not count. The search stops at the first
  // match.
  for (int y = 0; y < image.height() && !sawBest; ++y) {
    for (int x = 0; x < image.width() && !sawBest; ++x)
      sawBest = image.pixelColor(x, y) == QColor(20, 60, 150);
  }
  QVERIFY(sawBest);
  QVERIFY(SvgParses(svg + QStringLiteral(".svg")));
  QVERIFY(prompter.boxes.isEmpty());

  // A place that cannot be written is said, and nothing is written.
  MenuAction(*menu, QStringLiteral("Save as PNG..."))->trigger();
  QCOMPARE(prompter.boxes.size(), 1);
  QVERIFY(prompter.boxes[0].text.startsWith(QStringLiteral("Cannot write")));
  QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("no/such/folder/plot.png"))));
}

void tst_ConvergencePlot::rightClickOnThePlotOpensTheWindowsMenu() {
  RunMonitor monitor;
  SimpleIll window(monitor);
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  QWidget* viewport = window.Plot()->viewport();
  QApplication::processEvents();
  QStringList seen;
  // Has to be set before the event is sent. The menu runs its own event loop inside sendEvent, and
  // this timer fires there, notes the entries and closes the menu; without the close, sendEvent
  // would not return. If no menu opens, the list stays empty and the comparison fails.
  QTimer::singleShot(0, [&seen] {
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
      for (QAction* action : menu->actions()) {
        if (!action->isSeparator()) seen << action->text();
      }
      menu->close();
    }
  });
  // A chart view is a scroll area and gets its mouse and menu events through its viewport, so the
  // event goes there, with the position in both viewport and screen coordinates.
  const QPoint at = viewport->rect().center();
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
  QApplication::sendEvent(viewport, &event);
  QCOMPARE(seen, (QStringList{"Convergence plot", "Logarithmic scale", "Save as PNG...",
                              "Save as SVG..."}));
}

void tst_ConvergencePlot::exportDrawsATraceWithoutAWindow() {
  // The trace of a constrained run, as the command line writes it.
  auto wb = std::make_unique<Workbench>();
  SetUpBowl(*wb);
  wb->problem.constraintCount = 1;
  // The expression is 14.5 at the start (5, 5, 5) and -1.5 at the bowl's minimum (1, -2, 0), so
  // its sign changes between the two.
  QVERIFY(wb->problem.inequalities[0].AssignText("(x0,x1,x2)=x0+x1+x2-0.5"));
  wb->problem.inequalities[0].active = 1;
  RunTrace trace;
  wb->monitor.AddObserver(&trace);
  LcgRandomSource random(2);
  RunCommands run(*wb, nullptr, &random);
  RunReport report;
  QCOMPARE(run.Run(RunMethod::kPenalty, &report), int(RunCommands::kRunDone));
  wb->monitor.RemoveObserver(&trace);
  QTemporaryDir dir;
  const QString traceFile = dir.filePath(QStringLiteral("run.csv"));
  std::string message;
  QVERIFY(trace.Save(traceFile.toStdString(), &message));

  // The arguments after the program's name and the exit status expected. In the cases below, 1
  // answers a command line that is refused and 2 a trace file that is missing or not acceptable.
  struct Case {
    QStringList arguments;
    int status;
  };
  const QString png = dir.filePath(QStringLiteral("c.png"));
  const QString svg = dir.filePath(QStringLiteral("c.svg"));
  const QString damaged = dir.filePath(QStringLiteral("damaged.csv"));
  {
    QFile file(damaged);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The header names seven columns and the row has only two fields.
    file.write("evaluation,x0,value,violation,auxiliary,phase,status\n1,2\n");
  }
  // 401 rows all numbered 1: refused at the second, never drawn.
  const QString repeated = dir.filePath(QStringLiteral("dup.csv"));
  {
    QFile file(repeated);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("evaluation,x0,value,violation,auxiliary,phase,status\n");
    for (int k = 0; k < 401; ++k) file.write("1,0.5,2,,,,0\n");
  }
  // Shared by the failing cases, so that one check at the end shows that none of them left a
  // picture behind.
  const QString unwritten = dir.filePath(QStringLiteral("unwritten.png"));
  const Case cases[] = {
      {{"--export-convergence", png, traceFile}, 0},
      {{"--export-convergence", svg, traceFile, "--size", "300,200"}, 0},
      {{"--export-convergence", png, traceFile, "--variables", "0,1"}, 1},
      {{"--export-convergence", dir.filePath(QStringLiteral("c.jpg")), traceFile}, 1},
      {{"--export-convergence", unwritten}, 1},
      {{"--export-convergence", unwritten, dir.filePath(QStringLiteral("none.csv"))}, 2},
      {{"--export-convergence", unwritten, damaged}, 2},
      {{"--export-convergence", unwritten, repeated}, 2},
  };
  RecordingPrompter prompter;
  ScriptedFileChooser chooser;
  for (const Case& c : cases) {
    // Each case gets a fresh application object, but the prompter is shared, so the check after
    // the loop covers the message boxes of all cases together.
    CKARVENApp app(&prompter, &chooser, dir.filePath(QStringLiteral("KARVEN.ini")));
    QCOMPARE(app.InitInstance(QStringList{QStringLiteral("karven")} + c.arguments), c.status);
    // A picture needs no window: none is shown, no message box asked.
    const QWidgetList windows = QApplication::topLevelWidgets();
    QVERIFY(
        std::none_of(windows.begin(), windows.end(), [](QWidget* w) { return w->isVisible(); }));
  }
  QVERIFY(prompter.boxes.isEmpty());
  const QImage image(png);
  QVERIFY(!image.isNull());
  QCOMPARE(image.size(), QSize(640, 480));  // the pictures' size unless --size says
  QVERIFY(SvgParses(svg));
  QCOMPARE(QSvgRenderer(svg).viewBoxF(), QRectF(0, 0, 300, 200));
  QVERIFY(!QFile::exists(unwritten));
}

void tst_ConvergencePlot::valuesAtTheEndsOfTheDoublesDrawWithinFiniteRanges_data() {
  QTest::addColumn<double>("first");
  QTest::addColumn<double>("second");
  QTest::addColumn<bool>("logarithmic");
  // The distance between these two values is 2e308, more than the largest double of about 1.8e308,
  // so a plain subtraction gives infinity.
  QTest::newRow("alternating +-1e308") << 1e308 << -1e308 << false;
  QTest::newRow("largest and least doubles")
      << 1.7976931348623157e308 << -1.7976931348623157e308 << false;
  // 1e-320 is a subnormal number, below the smallest normal double of about 2.2e-308. Together the
  // two values span some 628 decades.
  QTest::newRow("huge and tiny, logarithmic") << 1.7e308 << 1e-320 << true;
  QTest::newRow("huge and tiny, linear") << 1.7e308 << 1e-320 << false;
}

void tst_ConvergencePlot::valuesAtTheEndsOfTheDoublesDrawWithinFiniteRanges() {
  QFETCH(double, first);
  QFETCH(double, second);
  QFETCH(bool, logarithmic);
  // Qt complains of a range that is not a finite number, and then draws nothing.
  QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
  ConvergenceSeries series;
  const double x[] = {0.0};
  for (long long k = 1; k <= 50; ++k) {
    EvaluationRecord record;
    record.number = k;
    record.point = x;
    record.variableCount = 1;
    record.value = k % 2 == 1 ? first : second;
    series.Evaluated(record);
  }
  ConvergencePlot plot;
  plot.SetLogarithmicWanted(logarithmic);
  plot.resize(400, 300);
  plot.Show(series);
  QCOMPARE(plot.IsLogarithmic(), logarithmic);
  const QPointF range = plot.ValueRange();
  QVERIFY(std::isfinite(range.x()) && std::isfinite(range.y()));
  // For the rows with values of both signs, a finite width and points inside the range can hold
  // together only if the plot draws values smaller than the ones it was given.
  QVERIFY(std::isfinite(range.y() - range.x()));
  QVERIFY(range.x() < range.y());
  // Every point drawn lies within the axis, the two values apart.
  const QList<QPointF> current = plot.CurrentPoints();
  QCOMPARE(current.size(), qsizetype(50));
  for (const QPointF& p : current) QVERIFY2(p.y() >= range.x() && p.y() <= range.y(), "outside");
  QVERIFY(current[0].y() > current[1].y());

  // The picture shows the best line.
  QTemporaryDir dir;
  const QString png = dir.filePath(QStringLiteral("extreme.png"));
  QString message;
  QVERIFY2(SaveConvergencePicture(series, png, QSize(400, 300), &message), qPrintable(message));
  const QImage image(png);
  int bestPixels = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int xPixel = 0; xPixel < image.width(); ++xPixel)
      bestPixels += image.pixelColor(xPixel, y) == QColor(20, 60, 150);
  // Adding up the comparisons counts the matching pixels. The best value stays level from the
  // second evaluation on, so its line runs across nearly the whole chart and must give far more
  // than a few stray pixels.
  QVERIFY2(bestPixels > 50, qPrintable(QString::number(bestPixels)));
}

// The logarithmic rows need both ends above 0, because the test takes powers of their quotient.
// The last row has equal ends, so the axis has to make a range out of a single value.
void tst_ConvergencePlot::axesTickAtRoundNumbers_data() {
  QTest::addColumn<double>("first");
  QTest::addColumn<double>("last");
  QTest::addColumn<int>("evaluations");
  QTest::addColumn<bool>("logarithmic");
  QTest::newRow("small values, linear") << 0.0001763 << 46.58 << 37 << false;
  QTest::newRow("small values, log") << 0.0001763 << 46.58 << 37 << true;
  QTest::newRow("narrow range") << 2.5 << 5.25 << 1234 << false;
  QTest::newRow("below zero") << -17.3 << 3.9 << 7 << false;
  QTest::newRow("many decades") << 3e-11 << 2e9 << 101 << true;
  QTest::newRow("one value") << 3.0 << 3.0 << 2 << true;
}

void tst_ConvergencePlot::axesTickAtRoundNumbers() {
  QFETCH(double, first);
  QFETCH(double, last);
  QFETCH(int, evaluations);
  QFETCH(bool, logarithmic);
  ConvergenceSeries series;
  const double x[] = {0.0};
  for (long long k = 1; k <= evaluations; ++k) {
    EvaluationRecord record;
    record.number = k;
    record.point = x;
    record.variableCount = 1;
    // From last down to first, geometrically where both are above 0.
    const double t = evaluations > 1 ? double(k - 1) / (evaluations - 1) : 1.0;
    record.value = logarithmic ? last * std::pow(first / last, t) : last + (first - last) * t;
    series.Evaluated(record);
  }
  ConvergencePlot plot;
  plot.SetLogarithmicWanted(logarithmic);
  plot.resize(400, 300);
  plot.Show(series);
  QCOMPARE(plot.IsLogarithmic(), logarithmic);
  // The helper returns its findings as text, empty when there are none, so a failing row prints
  // what is wrong with the ticks.
  const QString faults = RoundChartFaults(plot.chart());
  QVERIFY2(faults.isEmpty(), qPrintable(faults));
  // The axes still hold every value.
  const QPointF values = plot.ValueRange();
  QVERIFY(values.x() <= std::min(first, last) && values.y() >= std::max(first, last));
  QVERIFY(plot.EvaluationRange().y() >= evaluations);
}

// Supplies main with a QApplication, which the widgets need. The moc output is included below
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(tst_ConvergencePlot)
#include "tst_convergenceplot.moc"
