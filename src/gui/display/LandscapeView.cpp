/*
 * Draws the objective over two variables as a coloured map with contour lines, or as a curve where
 * the grid is one, with the path of a run on top. Refresh builds a new grid from the workbench's
 * problem; Step then fills it in short slices, restarting a single-shot timer until the grid is
 * complete, while ComputeNow fills the rest in one go. Painting reads the nodes computed so far,
 * so a repaint between slices shows a partial map. The path comes from path_, which observes the
 * run monitor during the view's life and can also be filled from a trace. After a change of the
 * problem Refresh has to be called, since grid and title would otherwise disagree.
 */
#include "display/LandscapeView.h"

#include <QActionGroup>
#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "base/RunTrace.h"
#include "base/TraceReader.h"
#include "display/AxisChoice.h"
#include "display/PlotFrame.h"
#include "forms/LandscapeGrid.h"
#include "workbench/Workbench.h"

namespace karven::gui {

namespace {

// MapArea reserves this width beside the map and PaintMap draws the bar with it, so both must use
// the same constant.
constexpr double kBarWidth = 14.0;

// Grey for nodes that failed or have no finite value. Where a colour below has a fourth number it
// is the opacity, which lets the map show through the lines and veils.
const QColor kFailedColour(150, 150, 150);
const QColor kContourColour(20, 20, 20, 110);
const QColor kHatchColour(50, 50, 50, 120);
const QColor kInfeasibleVeil(255, 255, 255, 70);
const QColor kEqualityColour(230, 40, 160);
const QColor kOutsideVeil(255, 255, 255, 140);
const QColor kPointColour(220, 30, 30);
const QColor kPathColour(200, 20, 20);
const QColor kLocalColour(255, 140, 0);
const QColor kSampleColour(30, 30, 30);

// The node's coordinates in the picture.
QPointF NodeToArea(const QRectF& area, const LandscapeGrid& grid, double column, double row) {
  // Fractions of a node are allowed: of 11 columns over a width of 100, column 2.5 lies 25 from
  // the left. A single column or row would divide by zero, so it goes to the left or bottom edge.
  // Row 0 is at the bottom, because painter coordinates grow downwards.
  const double cx = grid.Columns() > 1 ? column / (grid.Columns() - 1) : 0.0;
  const double cy = grid.Rows() > 1 ? row / (grid.Rows() - 1) : 0.0;
  return QPointF(area.left() + cx * area.width(), area.bottom() - cy * area.height());
}

// Box, path and current point are mapped with the range given here, and the axes are labelled with
// it; another range for one of them would shift it against the labels.
PlotFrame::Range AxisRange(const LandscapeGrid::Axis& axis) {
  return PlotFrame::Range{axis.low, axis.high}.Widened();
}

// Variables are numbered from 0, as they index a point's coordinates, so the first is x0.
QString VariableName(int variable) { return QStringLiteral("x%1").arg(variable); }

// Diagonal lines over the rectangles (within the area), for the hatching of
// what is infeasible. The lines are cut to the rectangles here rather than by
// a clip, which an SVG picture does not keep: they never run over the axes.
void Hatch(QPainter& painter, const std::vector<QRectF>& rects, const QRectF& area) {
  QPainterPath region;
  QVector<QLineF> lines;
  // The lines x + y = c, every step apart, as across the whole area.
  constexpr double kStep = 8.0;
  // The lines are counted from the area's corner, not from each rectangle's, so that the hatching
  // runs on unbroken from one rectangle to the next.
  const double origin = area.left() + area.top();
  for (const QRectF& rect : rects) {
    const QRectF r = rect.intersected(area);
    if (r.isEmpty()) continue;
    // The path fills by the odd-even rule, under which overlapping rectangles would cancel each
    // other; the callers' rectangles meet at their edges at most.
    region.addRect(r);
    // Starts at the first line at or after the rectangle's top left corner: with origin 0 and left
    // + top = 20, ceil(20 / 8) * 8 gives c = 24.
    for (double c = origin + std::ceil((r.left() + r.top() - origin) / kStep) * kStep;
         c <= r.right() + r.bottom(); c += kStep) {
      // On x + y = c, a y between top and bottom means an x between c - bottom and c - top. For a
      // square from 0 to 10 and c = 16 that leaves x from 6 to 10, the line from (6, 10) to (10,
      // 6).
      const double x0 = std::max(r.left(), c - r.bottom());
      const double x1 = std::min(r.right(), c - r.top());
      // A line that only touches a corner has no length and is left out.
      if (x1 > x0) lines.append(QLineF(QPointF(x0, c - x0), QPointF(x1, c - x1)));
    }
  }
  if (region.isEmpty()) return;
  painter.save();
  painter.fillPath(region, kInfeasibleVeil);
  painter.setPen(QPen(kHatchColour, 1));
  painter.drawLines(lines);
  painter.restore();
}

// The map's image over the area, each pixel's centre on its node, so that
// the image reaches half a node beyond the area. A raster picture clips it;
// for others (SVG keeps no clip) the image is resampled to the area's own
// pixels first.
void DrawMapImage(QPainter& painter, const QRectF& area, const QImage& image) {
  // The n columns of nodes have n - 1 gaps across the area. With 11 columns over a width of 100 a
  // pixel is 10 wide and halfW is 5, so the image reaches over 110, which is 11 whole pixels. The
  // max keeps an image of one column from dividing by zero.
  const double halfW = area.width() / (2.0 * std::max(1, image.width() - 1));
  const double halfH = area.height() / (2.0 * std::max(1, image.height() - 1));
  const QRectF reach = area.adjusted(-halfW, -halfH, halfW, halfH);
  const QPaintEngine* engine = painter.paintEngine();
  if (engine != nullptr && engine->type() == QPaintEngine::Raster) {
    painter.drawImage(reach, image);
    return;
  }
  // The image is scaled to the whole reach and the area is then cut out of it: for an area 100
  // wide and halfW 5, it is scaled to 110 and columns 5 to 104 are kept. Each size is at least 1,
  // so that a tiny area still gives an image.
  const QSize size(std::max(1, static_cast<int>(std::lround(reach.width()))),
                   std::max(1, static_cast<int>(std::lround(reach.height()))));
  const QImage scaled = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  const QRect inside(static_cast<int>(std::lround(halfW)), static_cast<int>(std::lround(halfH)),
                     std::max(1, static_cast<int>(std::lround(area.width()))),
                     std::max(1, static_cast<int>(std::lround(area.height()))));
  painter.drawImage(area, scaled.copy(inside));
}

// The current point: a ring with a cross, seen on every colour.
void DrawPointMarker(QPainter& painter, const QPointF& at) {
  painter.save();
  painter.setBrush(Qt::NoBrush);
  // The wider white ring goes first and stays visible as a rim on both sides of the coloured one.
  painter.setPen(QPen(Qt::white, 3.5));
  painter.drawEllipse(at, 5.5, 5.5);
  painter.setPen(QPen(kPointColour, 2));
  painter.drawEllipse(at, 5.5, 5.5);
  // The arms run from 3 to 9 out of the centre, crossing the ring at 5.5 and leaving the point
  // itself uncovered.
  painter.drawLine(at + QPointF(-9, 0), at + QPointF(-3, 0));
  painter.drawLine(at + QPointF(3, 0), at + QPointF(9, 0));
  painter.drawLine(at + QPointF(0, -9), at + QPointF(0, -3));
  painter.drawLine(at + QPointF(0, 3), at + QPointF(0, 9));
  painter.restore();
}

void DrawCentredNote(QPainter& painter, const QRectF& area, const QString& text) {
  painter.save();
  painter.setPen(QColor(60, 60, 60));
  painter.drawText(area, Qt::AlignCenter | Qt::TextWordWrap, text);
  painter.restore();
}

}  // namespace

// Sets up the status label, the choice of variables and the timer before the closing Refresh,
// which uses all three. The timer is single-shot, so computing goes on only as long as Step starts
// it again. The monitor is handed the address of path_, which the destructor has to take back.
LandscapeView::LandscapeView(Workbench& workbench, FileChooser& chooser, Prompter& prompter,
                             QWidget* parent)
    : PlotPanel(QStringLiteral("x"), QSize(520, 400), chooser, prompter, parent),
      workbench_(workbench) {
  setObjectName(QStringLiteral("LandscapeView"));
  setWhatsThis(
      tr("The landscape: the objective (for several objectives their convolution) over two "
         "variables, the others at the current point, with contour lines; hatched where an "
         "inequality does not hold, with the lines where an equality holds, dimmed outside "
         "the box; the ring marks the current point. Its context menu saves the picture."));

  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("landscapeStatus"));
  Choice()->Row()->addWidget(status_);
  connect(Choice(), &AxisChoice::chosen, this, &LandscapeView::SetVariables);

  timer_.setSingleShot(true);
  connect(&timer_, &QTimer::timeout, this, &LandscapeView::Step);
  workbench_.monitor.AddObserver(&path_);
  Refresh();
}

// The monitor must not keep the address of path_ once the view is gone.
LandscapeView::~LandscapeView() { workbench_.monitor.RemoveObserver(&path_); }

void LandscapeView::ClearPath() {
  path_.Clear();
  Canvas()->update();
}

// Replaces the path by that of a recorded run. The tolerance is set before the replay, because the
// path reads its constrained points with it.
void LandscapeView::SetPath(const RunTrace& trace) {
  path_.SetFeasibilityTolerance(workbench_.problem.accuracy);
  trace.Replay(path_);
  Canvas()->update();
}

// As above, but the trace is read through the reader, which can fail. A path read in part is then
// cleared rather than shown, and the caller gets false, with the message left to the reader.
bool LandscapeView::SetPath(TraceReader& reader, std::string* message) {
  path_.SetFeasibilityTolerance(workbench_.problem.accuracy);
  const bool read = reader.Pass(path_, message);
  if (!read) path_.Clear();
  Canvas()->update();
  return read;
}

// Starts the landscape afresh from the problem as it is now; whatever nodes were computed are
// dropped with the old grid. With no variables, or more than kMaxVariables, there is no grid, and
// the other methods have to check for that.
void LandscapeView::Refresh() {
  const Problem& problem = workbench_.problem;
  // The next run's path reads its constrained points with this accuracy; a
  // path of another number of variables is not of this problem.
  path_.SetFeasibilityTolerance(problem.accuracy);
  if (path_.VariableCount() != problem.variableCount) path_.Clear();
  if (problem.variableCount < 1 || problem.variableCount > kMaxVariables) {
    grid_.reset();
  } else {
    grid_ = std::make_unique<LandscapeGrid>(workbench_.problem, x_, y_, kNodes, kNodes);
    // The wanted variables are read back from the grid, so that x_ and y_ name the ones really
    // shown. A curve leaves y_ as it was.
    x_ = grid_->X().variable;
    if (!grid_->IsCurve()) y_ = grid_->Y().variable;
  }
  // Forces MapImage to draw again: the new grid may reach the same number of nodes as the old one,
  // and the count alone would not tell them apart.
  imageNodes_ = -1;
  Choice()->Show(grid_ ? grid_->VariableCount() : 0, x_, y_, !grid_ || grid_->IsCurve());
  UpdateStatus();
  Canvas()->update();
  // A hidden view computes nothing; showEvent starts the work when it appears.
  if (grid_ && isVisible()) timer_.start(0);
}

// Choosing the same pair again keeps the computed map instead of starting over. Without a grid the
// call always goes through to Refresh.
void LandscapeView::SetVariables(int x, int y) {
  if (x == x_ && y == y_ && grid_) return;
  x_ = x;
  y_ = y;
  Refresh();
}

// The values of the nodes stay valid under another scale, so only the image is marked as out of
// date and nothing is computed again.
void LandscapeView::SetScaleMode(ScaleMode mode) {
  scaleMode_ = mode;
  imageNodes_ = -1;
  Canvas()->update();
}

// Made anew from the grid at each call, so it can follow the values as they come in; callers that
// need it more than once keep a copy.
LandscapeScale LandscapeView::Scale() const {
  return grid_ ? LandscapeScale::ForGrid(*grid_, scaleMode_) : LandscapeScale();
}

bool LandscapeView::IsComputing() const { return grid_ && !grid_->Complete(); }

// Finishes the map before returning, without the checks for visibility or a running evaluation
// that Step makes. The pending timer is stopped first, as nothing is left for it to do. A map that
// is already complete emits no signal again.
void LandscapeView::ComputeNow() {
  if (!IsComputing()) return;
  timer_.stop();
  while (grid_->Compute(1 << 20) > 0) {
  }
  imageNodes_ = -1;
  UpdateStatus();
  Canvas()->update();
  emit mapComplete();
}

// Tells Step to hold off. An active modal widget counts unless it is a message box.
bool LandscapeView::Waiting() const {
  // A run evaluates the problem itself; a dialog may be changing it. A message
  // box changes nothing.
  if (workbench_.monitor.busy != 0) return true;
  QWidget* modal = QApplication::activeModalWidget();
  return modal != nullptr && qobject_cast<QMessageBox*>(modal) == nullptr;
}

// Computes one slice of the map and arranges for the next. When the view is hidden it returns
// without starting the timer, and the work rests until showEvent.
void LandscapeView::Step() {
  if (!IsComputing() || !isVisible()) return;
  if (Waiting()) {
    // Nothing announces the end of the waiting, so the timer asks again after kWaitMs.
    timer_.start(kWaitMs);
    return;
  }
  // The clock is read after one node, then after more while they are quick,
  // so that a slow function (a library's) keeps the slice short as well.
  constexpr qint64 kQuickNanoseconds = 1000000;
  QElapsedTimer clock;
  clock.start();
  int stride = 1;
  qint64 before = 0;
  // Each round computes up to stride nodes; a result of 0 ends the slice because the grid has
  // nothing left.
  while (grid_->Compute(stride) > 0) {
    const qint64 now = clock.nsecsElapsed();
    if (now >= qint64{kSliceMs} * 1000000) break;
    // The stride goes 1, 2, 4 and so on up to kMaxNodesPerReading, growing only after a round that
    // took less than 1 ms. It is never lowered within a slice, and the next slice starts at 1
    // again.
    if (now - before < kQuickNanoseconds) stride = std::min(2 * stride, kMaxNodesPerReading);
    before = now;
  }
  UpdateStatus();
  Canvas()->update();
  // A timer of 0 ms returns to the event loop between slices, so that input and repaints are
  // handled before the work goes on.
  if (grid_->Complete())
    emit mapComplete();
  else
    timer_.start(0);
}

// Takes up a map that was left unfinished, or not begun, while the view was hidden.
void LandscapeView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (IsComputing()) timer_.start(0);
}

// The division rounds down: 150 of 400 nodes show as 37 %. An unfinished map therefore never reads
// 100 %, and a finished one shows no text.
void LandscapeView::UpdateStatus() {
  if (!grid_) {
    status_->clear();
    return;
  }
  const int total = grid_->Columns() * grid_->Rows();
  status_->setText(grid_->Complete()
                       ? QString()
                       : tr("Computing the map: %1 %").arg(100 * grid_->ComputedNodes() / total));
}

void LandscapeView::AddMenuEntries(QMenu& menu) {
  menu.addSeparator();
  // The group belongs to the menu and goes with it; being exclusive by default, it keeps one scale
  // checked at a time.
  auto* group = new QActionGroup(&menu);
  const struct {
    QString text;
    ScaleMode mode;
  } modes[] = {{tr("Automatic scale"), kAutomaticScale},
               {tr("Linear scale"), kLinearScale},
               {tr("Logarithmic scale"), kLogarithmicScale}};
  for (const auto& entry : modes) {
    QAction* action = menu.addAction(entry.text);
    action->setCheckable(true);
    action->setChecked(scaleMode_ == entry.mode);
    group->addAction(action);
    // Copied for the lambda, which runs after the loop's entry and the array are gone.
    const ScaleMode mode = entry.mode;
    connect(action, &QAction::triggered, this, [this, mode] { SetScaleMode(mode); });
  }
}

QString LandscapeView::Title() const {
  const Problem& problem = workbench_.problem;
  if (problem.problemType == kMultiCriteria) return tr("Convolution of the objectives");
  // Keeps the index within the objective slots whatever the problem holds.
  const int k = std::clamp(problem.selectedObjective, 0, kObjectiveSlots - 1);
  const std::string_view text = problem.objectives[k].Text();
  // The length is passed along because a string_view need not end in a zero.
  return text.empty() ? tr("empty")
                      : QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Gives the map with one pixel for each node, cached in image_ until the number of computed nodes
// or the scale mode changes. Other changes have to set imageNodes_ to -1. It needs a grid, and the
// reference it returns shows the newer image after a later redraw.
const QImage& LandscapeView::MapImage() const {
  const int nodes = grid_->ComputedNodes();
  if (imageNodes_ == nodes && imageScale_ == scaleMode_) return image_;
  // The scale may have moved with the new values, so all the computed nodes are coloured again,
  // not just those added.
  const LandscapeScale scale = Scale();
  const int columns = grid_->Columns();
  const int rows = grid_->Rows();
  image_ = QImage(columns, rows, QImage::Format_ARGB32);
  // A new QImage holds undefined pixels; pending nodes are skipped below and have to stay
  // transparent.
  image_.fill(Qt::transparent);
  for (int r = 0; r < rows; ++r) {
    // Image rows run downwards, the grid's rows upwards.
    auto* line = reinterpret_cast<QRgb*>(image_.scanLine(rows - 1 - r));
    for (int c = 0; c < columns; ++c) {
      const LandscapeGrid::NodeState state = grid_->State(c, r);
      if (state == LandscapeGrid::kPending) continue;
      const double value = grid_->Value(c, r);
      // Infeasible nodes with a finite value get their colour from the ramp like the others; the
      // hatching is laid over them later.
      line[c] = state == LandscapeGrid::kFailed || !std::isfinite(value)
                    ? kFailedColour.rgba()
                    : PlotFrame::RampColour(scale.Position(value)).rgba();
    }
  }
  imageNodes_ = nodes;
  imageScale_ = scaleMode_;
  return image_;
}

// Chooses between note, curve and map. PaintCurve and PaintMap use the grid unchecked and rely on
// this test.
void LandscapeView::Paint(QPainter& painter, const QRectF& area) const {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  if (!grid_) {
    DrawCentredNote(painter, area, tr("The problem has no variables."));
  } else if (grid_->IsCurve()) {
    PaintCurve(painter, area);
  } else {
    PaintMap(painter, area);
  }
  painter.restore();
}

// Paints in layers, from the bottom up: image, hatching, contours, equality lines, box, path and
// current point, all clipped to the area. Legend, axes and colour bar follow without the clip. The
// order matters, as each layer covers those before it.
void LandscapeView::PaintMap(QPainter& painter, const QRectF& picture) const {
  const LandscapeGrid& grid = *grid_;
  const QFontMetricsF metrics(painter.font());
  PaintHeldLine(painter, picture);
  const QRectF area = MapArea(picture, painter.font());
  const PlotFrame::Range xRange = AxisRange(grid.X());
  const PlotFrame::Range yRange = AxisRange(grid.Y());
  const LandscapeScale scale = Scale();

  painter.save();
  painter.setClipRect(area);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  DrawMapImage(painter, area, MapImage());

  // Where a constraint does not hold: the runs of such nodes of every row.
  std::vector<QRectF> infeasible;
  for (int r = 0; r < grid.Rows(); ++r) {
    for (int c = 0; c < grid.Columns();) {
      if (grid.State(c, r) != LandscapeGrid::kInfeasible) {
        ++c;
        continue;
      }
      // Merges neighbouring infeasible nodes into one rectangle reaching half a node beyond them:
      // for columns 3 to 5, first is 3 and c ends at 6, so it spans 2.5 to 5.5. At the border it
      // passes the area's edge, and Hatch cuts it there.
      const int first = c;
      while (c < grid.Columns() && grid.State(c, r) == LandscapeGrid::kInfeasible) ++c;
      const QPointF a = NodeToArea(area, grid, first - 0.5, r + 0.5);
      const QPointF b = NodeToArea(area, grid, c - 0.5, r - 0.5);
      infeasible.push_back(QRectF(a, b).normalized());
    }
  }
  Hatch(painter, infeasible, area);

  // Contour lines at the levels of the colour bar.
  if (scale.Valid()) {
    // Segments come in node coordinates, with fractions between nodes, and NodeToArea places them
    // on the image.
    painter.setPen(QPen(kContourColour, 1));
    for (double level : scale.Levels()) {
      QVector<QLineF> lines;
      for (const LandscapeGrid::Segment& s : grid.ContourSegments(level))
        lines.append(
            QLineF(NodeToArea(area, grid, s.x0, s.y0), NodeToArea(area, grid, s.x1, s.y1)));
      painter.drawLines(lines);
    }
  }

  // The equalities hold on their zero lines.
  for (int j = 0; j < grid.EqualityLines(); ++j) {
    QVector<QLineF> lines;
    for (const LandscapeGrid::Segment& s : grid.ContourSegments(0.0, j))
      lines.append(QLineF(NodeToArea(area, grid, s.x0, s.y0), NodeToArea(area, grid, s.x1, s.y1)));
    // A white line below the coloured one sets it off from the map.
    painter.setPen(QPen(Qt::white, 4));
    painter.drawLines(lines);
    painter.setPen(QPen(kEqualityColour, 2));
    painter.drawLines(lines);
  }

  // The box: the margin outside it dimmed, the box framed.
  const QRectF box(QPointF(PlotFrame::MapX(area, xRange, grid.X().lower),
                           PlotFrame::MapY(area, yRange, grid.Y().upper)),
                   QPointF(PlotFrame::MapX(area, xRange, grid.X().upper),
                           PlotFrame::MapY(area, yRange, grid.Y().lower)));
  QPainterPath outside;
  outside.addRect(area);
  outside.addRect(box);
  // With the odd-even rule the box, covered by both rectangles, stays clear, and only the margin,
  // covered by one, is dimmed.
  outside.setFillRule(Qt::OddEvenFill);
  painter.fillPath(outside, kOutsideVeil);
  painter.setPen(QPen(QColor(20, 20, 20), 1.5));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(box);

  const int xv = grid.X().variable;
  const int yv = grid.Y().variable;
  // On the map every point has a place, so the function always returns true; the coordinates of
  // variables not shown are ignored.
  PaintPath(painter, [&](const double* x, QPointF* at) {
    *at = QPointF(PlotFrame::MapX(area, xRange, x[xv]), PlotFrame::MapY(area, yRange, x[yv]));
    return true;
  });
  const double* base = grid.BasePoint();
  DrawPointMarker(painter, QPointF(PlotFrame::MapX(area, xRange, base[xv]),
                                   PlotFrame::MapY(area, yRange, base[yv])));
  // Ends the clip, which would otherwise cut off the axis labels and the colour bar outside the
  // area.
  painter.restore();

  PaintLegend(painter, area);
  // Said only of a complete map, since values may still come while it is being computed.
  if (!scale.Valid() && grid.Complete())
    DrawCentredNote(painter, area, tr("No point of the map has a value."));
  PlotFrame::DrawAxes(painter, area, xRange, yRange, VariableName(grid.X().variable),
                      VariableName(grid.Y().variable), Title());

  // The colour bar, with the values of its ticks.
  if (!scale.Valid()) return;
  const QRectF bar(area.right() + metrics.height(), area.top(), kBarWidth, area.height());
  QLinearGradient gradient(bar.bottomLeft(), bar.topLeft());
  // Eleven stops from the bottom up follow the colour ramp that MapImage uses, so a colour on the
  // bar means the same value as on the map.
  for (int k = 0; k <= 10; ++k) gradient.setColorAt(k / 10.0, PlotFrame::RampColour(k / 10.0));
  painter.save();
  painter.fillRect(bar, gradient);
  painter.setPen(QPen(QColor(40, 40, 40), 1));
  painter.drawRect(bar);
  // Ticks at round values, about one for every three lines of the bar.
  const int barTicks = std::max(2, static_cast<int>(bar.height() / (metrics.height() * 3)));
  const std::vector<double> ticks = scale.Ticks(barTicks);
  // The distance between ticks, for TickText; a single tick has none and gives 0.
  const double step = ticks.size() > 1 ? ticks[1] - ticks[0] : 0.0;
  double widest = 0.0;
  for (double v : ticks) {
    const double y = bar.bottom() - scale.Position(v) * bar.height();
    painter.drawLine(QPointF(bar.right(), y), QPointF(bar.right() + 4, y));
    const QString text =
        scale.Logarithmic() ? QString::number(v, 'g', 4) : PlotFrame::TickText(v, step);
    // The widest label decides how far right the title has to stand so as not to run into the
    // labels.
    widest = std::max(widest, metrics.horizontalAdvance(text));
    painter.drawText(QPointF(bar.right() + 6, y + metrics.ascent() / 2 - 1), text);
  }
  // The bar's title, upwards beside its labels: the function and the scale.
  painter.translate(bar.right() + 10 + widest + metrics.ascent(), bar.bottom());
  // After the turn the text's x direction points up, so drawing at the origin starts at the foot
  // of the bar.
  painter.rotate(-90);
  // A long function is shortened, never the scale.
  const QString scaleText = ScaleText(scale.Logarithmic());
  // The function gets what the scale's text leaves: with a bar of 300 and a scale text of 90, at
  // most 210.
  const QString function = metrics.elidedText(Title(), Qt::ElideRight,
                                              bar.height() - metrics.horizontalAdvance(scaleText));
  painter.drawText(QPointF(0, 0), function + scaleText);
  painter.restore();
}

QString LandscapeView::ScaleText(bool logarithmic) {
  return logarithmic ? tr(", logarithmic scale") : tr(", linear scale");
}

// Draws samples and legs for both map and curve. The place function turns a point of the problem
// into a position in the picture, or returns false when it has none; such a point is left out and
// the line joins its neighbours.
template <typename Place>
void LandscapeView::PaintPath(QPainter& painter, const Place& place) const {
  // A path with another number of variables must not be drawn, because place indexes its points
  // with the grid's variables.
  if (path_.Empty() || path_.VariableCount() != grid_->VariableCount()) return;
  painter.save();
  QPointF at;
  // The samples: small dots, dark in a light ring.
  painter.setPen(QPen(QColor(255, 255, 255, 200), 0.8));
  painter.setBrush(kSampleColour);
  for (std::size_t i = 0; i < path_.SampleCount(); ++i)
    if (place(path_.SampleAt(i), &at)) painter.drawEllipse(at, 1.8, 1.8);
  // The legs: a line on a white one, a dot at every point, a square at the
  // start of the run's own leg.
  for (const RunPath::Leg& leg : path_.Legs()) {
    QPolygonF line;
    for (std::size_t i = 0; i < leg.Size(); ++i)
      if (place(path_.PointOf(leg, i), &at)) line.append(at);
    // No point of the leg had a place; line.front() below needs at least one.
    if (line.isEmpty()) continue;
    const QColor colour = leg.localSearch ? kLocalColour : kPathColour;
    painter.setBrush(Qt::NoBrush);
    painter.setPen(
        QPen(QColor(255, 255, 255, 210), 3.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPolyline(line);
    painter.setPen(QPen(colour, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPolyline(line);
    painter.setPen(QPen(Qt::white, 0.8));
    painter.setBrush(colour);
    for (const QPointF& p : line) painter.drawEllipse(p, 2.4, 2.4);
    if (!leg.localSearch) painter.drawRect(QRectF(line.front() - QPointF(4, 4), QSizeF(8, 8)));
  }
  painter.restore();
}

// The part of the picture left for the plot itself, after one line of text at the bottom for the
// held variables, if any, and room on the right for the colour bar. A curve has no bar.
QRectF LandscapeView::MapArea(const QRectF& picture, const QFont& font) const {
  const QFontMetricsF metrics(font);
  const QRectF rest = HeldText().isEmpty() ? picture : picture.adjusted(0, 0, 0, -metrics.height());
  if (grid_ && grid_->IsCurve()) return PlotFrame::PlotArea(rest, font, 0.0);
  // Bar, a long tick label, and three line heights for the gap before the bar and the upright
  // title: with a label of 60 and lines of 15 that makes 14 + 60 + 45 = 119.
  const double barRoom =
      kBarWidth + metrics.horizontalAdvance(QStringLiteral("-0.000e+00")) + metrics.height() * 3;
  return PlotFrame::PlotArea(rest, font, barRoom);
}

// Lists the variables not on an axis with their values at the base point, as in "Held at: x2 =
// 0.5, x3 = 1". It is empty when there are none, and MapArea then reserves no line.
QString LandscapeView::HeldText() const {
  if (!grid_) return QString();
  QStringList held;
  for (int v = 0; v < grid_->VariableCount(); ++v) {
    if (v == grid_->X().variable || v == grid_->Y().variable) continue;
    held << QStringLiteral("%1 = %2").arg(VariableName(v)).arg(grid_->BasePoint()[v], 0, 'g', 6);
  }
  return held.isEmpty() ? QString() : tr("Held at: %1").arg(held.join(QStringLiteral(", ")));
}

void LandscapeView::PaintHeldLine(QPainter& painter, const QRectF& picture) const {
  const QString text = HeldText();
  if (text.isEmpty()) return;
  const QFontMetricsF metrics(painter.font());
  painter.save();
  painter.setPen(QColor(40, 40, 40));
  // Stands in the line MapArea keeps free at the bottom; a text too long for the picture is
  // shortened at its end.
  painter.drawText(
      QPointF(picture.left() + metrics.height(), picture.bottom() - metrics.descent() - 1),
      metrics.elidedText(text, Qt::ElideRight, picture.width() - metrics.height()));
  painter.restore();
}

// Lists only marks that the picture can contain, so the entries depend on the path, the
// constraints and the kind of plot.
void LandscapeView::PaintLegend(QPainter& painter, const QRectF& area) const {
  bool own = false;
  bool local = false;
  // The same condition as in PaintPath; if they differed, the legend would name a path that is not
  // drawn, or miss one that is.
  const bool path = !path_.Empty() && path_.VariableCount() == grid_->VariableCount();
  if (path)
    for (const RunPath::Leg& leg : path_.Legs()) (leg.localSearch ? local : own) = true;
  // The marks as PaintPath and Paint draw them.
  const auto dot = [](const QColor& colour, double radius, bool line) {
    // Captured by value: the returned function is called from DrawLegend, when the parameters of
    // dot no longer exist.
    return [colour, radius, line](QPainter& p, const QPointF& at) {
      if (line) {
        p.setPen(QPen(colour, 1.6));
        p.drawLine(at - QPointF(7, 0), at + QPointF(7, 0));
      }
      p.setPen(QPen(Qt::white, 0.8));
      p.setBrush(colour);
      p.drawEllipse(at, radius, radius);
    };
  };
  std::vector<PlotFrame::LegendEntry> entries;
  if (own) entries.push_back({dot(kPathColour, 2.4, true), tr("path of the last run")});
  if (local) entries.push_back({dot(kLocalColour, 2.4, true), tr("local searches")});
  if (path && path_.SampleCount() > 0)
    entries.push_back({dot(kSampleColour, 1.8, false), tr("samples")});
  entries.push_back(
      {[](QPainter& p, const QPointF& at) { DrawPointMarker(p, at); }, tr("current point")});
  // Centred on the origin, so that translated(at) puts it around the entry's mark.
  const QRectF swatch(-7, -5, 14, 10);
  entries.push_back({[swatch, dashed = grid_->IsCurve()](QPainter& p, const QPointF& at) {
                       p.setPen(
                           QPen(QColor(20, 20, 20), 1.5, dashed ? Qt::DashLine : Qt::SolidLine));
                       p.setBrush(Qt::NoBrush);
                       p.drawRect(swatch.translated(at));
                     },
                     tr("box")});
  bool infeasible = false;
  // Nodes are counted row by row: with 41 columns, node 100 is column 18 of row 2. The search ends
  // at the first infeasible node.
  for (int i = 0; i < grid_->ComputedNodes() && !infeasible; ++i)
    infeasible =
        grid_->State(i % grid_->Columns(), i / grid_->Columns()) == LandscapeGrid::kInfeasible;
  if (infeasible)
    entries.push_back({[swatch](QPainter& p, const QPointF& at) {
                         const QRectF r = swatch.translated(at);
                         // A grey ground stands in for the map's colours, so that the pale veil
                         // and the hatching can be seen.
                         p.fillRect(r, QColor(120, 120, 120));
                         Hatch(p, {r}, QRectF(r.left(), r.top(), r.width(), r.height()));
                       },
                       tr("inequality violated")});
  if (grid_->EqualityLines() > 0)
    entries.push_back({[](QPainter& p, const QPointF& at) {
                         p.setPen(QPen(Qt::white, 4));
                         p.drawLine(at - QPointF(7, 0), at + QPointF(7, 0));
                         p.setPen(QPen(kEqualityColour, 2));
                         p.drawLine(at - QPointF(7, 0), at + QPointF(7, 0));
                       },
                       tr("equality holds")});
  // Room for the point's ring between the lines.
  constexpr double kMarkHeight = 20.0;
  PlotFrame::DrawLegend(painter, area, false, entries, kMarkHeight);
}

// Paints the objective over a single variable, with constraints as vertical bands and lines
// because there is no second axis for them. As on the map, what belongs inside the area is drawn
// under a clip, and legend, note and axes after it.
void LandscapeView::PaintCurve(QPainter& painter, const QRectF& picture) const {
  const LandscapeGrid& grid = *grid_;
  PaintHeldLine(painter, picture);
  const QRectF area = MapArea(picture, painter.font());
  const PlotFrame::Range xRange = AxisRange(grid.X());
  double low = 0.0;
  double high = 1.0;
  const bool valued = grid.Range(&low, &high);
  // A margin of a twentieth keeps the curve's extremes off the frame: values from 2 to 12 give an
  // axis from 1.5 to 12.5 before widening.
  const double pad = (high - low) * 0.05;
  const PlotFrame::Range yRange = PlotFrame::Range{low - pad, high + pad}.Widened();

  painter.save();
  painter.setClipRect(area);
  // Where a constraint does not hold, and outside the box: bands of the nodes.
  std::vector<QRectF> infeasible;
  for (int c = 0; c < grid.Columns(); ++c) {
    if (grid.State(c, 0) != LandscapeGrid::kInfeasible) continue;
    // Each node's band is one node spacing wide, so neighbouring bands meet; those of the end
    // nodes are cut to the area by Hatch.
    const double left = NodeToArea(area, grid, c - 0.5, 0).x();
    const double right = NodeToArea(area, grid, c + 0.5, 0).x();
    infeasible.push_back(QRectF(QPointF(left, area.top()), QPointF(right, area.bottom())));
  }
  Hatch(painter, infeasible, area);
  const double boxLeft = PlotFrame::MapX(area, xRange, grid.X().lower);
  const double boxRight = PlotFrame::MapX(area, xRange, grid.X().upper);
  painter.fillRect(QRectF(QPointF(area.left(), area.top()), QPointF(boxLeft, area.bottom())),
                   QColor(0, 0, 0, 25));
  painter.fillRect(QRectF(QPointF(boxRight, area.top()), QPointF(area.right(), area.bottom())),
                   QColor(0, 0, 0, 25));
  painter.setPen(QPen(QColor(20, 20, 20), 1.5, Qt::DashLine));
  painter.drawLine(QPointF(boxLeft, area.top()), QPointF(boxLeft, area.bottom()));
  painter.drawLine(QPointF(boxRight, area.top()), QPointF(boxRight, area.bottom()));

  // The equalities hold where their values change sign.
  painter.setPen(QPen(kEqualityColour, 2));
  for (int j = 0; j < grid.EqualityLines(); ++j) {
    // Compares each computed node with the next, so the last pair ends at the last computed node.
    for (int c = 0; c + 1 < grid.ComputedNodes(); ++c) {
      const double h0 = grid.EqualityValue(j, c, 0);
      const double h1 = grid.EqualityValue(j, c + 1, 0);
      // Passes over pairs without a change of sign, unless the first value is exactly 0, and pairs
      // whose difference is not finite.
      if (!(h0 == 0.0 || (h0 < 0.0) != (h1 < 0.0)) || !std::isfinite(h0 - h1)) continue;
      // The crossing by linear interpolation: h0 = -1 and h1 = 3 give t = -1 / -4 = 0.25, a
      // quarter of the way to the next node. Equal values get here only when both are 0, where the
      // division would be 0 / 0.
      const double t = h0 == h1 ? 0.0 : h0 / (h0 - h1);
      const double px = NodeToArea(area, grid, c + t, 0).x();
      painter.drawLine(QPointF(px, area.top()), QPointF(px, area.bottom()));
    }
  }

  // The curve, broken where a node has no value.
  painter.setPen(QPen(PlotFrame::RampColour(0.25), 2));
  QPolygonF piece;
  // Draws the piece gathered so far and starts a new one; a lone node between two gaps makes no
  // line.
  const auto flush = [&] {
    if (piece.size() > 1) painter.drawPolyline(piece);
    piece.clear();
  };
  for (int c = 0; c < grid.ComputedNodes(); ++c) {
    const double v = grid.Value(c, 0);
    if (grid.State(c, 0) == LandscapeGrid::kFailed || !std::isfinite(v)) {
      flush();
      continue;
    }
    piece.append(
        QPointF(PlotFrame::MapX(area, xRange, grid.X().At(c)), PlotFrame::MapY(area, yRange, v)));
  }
  flush();

  // The path on the curve, at each point's value of the curve.
  PaintPath(painter, [&](const double* point, QPointF* at) {
    double value = 0.0;
    // A point where the curve has no value has no height to stand at, so PaintPath leaves it out.
    if (!grid.CurveValueAt(point[0], &value)) return false;
    *at = QPointF(PlotFrame::MapX(area, xRange, point[0]), PlotFrame::MapY(area, yRange, value));
    return true;
  });
  const double x = grid.BasePoint()[grid.X().variable];
  double v = 0.0;
  // Without a value at the current point the marker goes to the bottom edge, where it still shows
  // the point's x.
  const double y = grid.CurveValueAt(x, &v) ? PlotFrame::MapY(area, yRange, v) : area.bottom();
  DrawPointMarker(painter, QPointF(PlotFrame::MapX(area, xRange, x), y));
  painter.restore();

  PaintLegend(painter, area);
  if (!valued && grid.Complete())
    DrawCentredNote(painter, area, tr("No point of the curve has a value."));
  PlotFrame::DrawAxes(painter, area, xRange, yRange, VariableName(grid.X().variable),
                      grid.IsConvolution() ? tr("F") : tr("f"), Title());
}

}  // namespace karven::gui
