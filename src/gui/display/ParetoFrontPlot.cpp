/*
 * Draws a set of points by two of their objective values and joins those on the front with a line.
 * Refresh copies what the picture needs out of the set, and Paint works from those copies alone,
 * so a change of the set shows only after another Refresh. A choice of axes arrives through
 * SetObjectives, which stores the pair and leaves it to Refresh to correct it and ask for a
 * repaint. The base panel uses the same Paint for the canvas and for saved pictures.
 */
#include "display/ParetoFrontPlot.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <limits>

#include "display/AxisChoice.h"
#include "display/PlotFrame.h"
#include "multi/ParetoSet.h"
#include "problem/Problem.h"

namespace karven::gui {

namespace {

const QColor kFrontColour(214, 64, 24);
const QColor kOtherColour(120, 120, 120);

QString ObjectiveName(int k) { return QStringLiteral("f%1").arg(k); }

void DrawCross(QPainter& painter, const QPointF& at, double r) {
  painter.drawLine(at + QPointF(-r, -r), at + QPointF(r, r));
  painter.drawLine(at + QPointF(-r, r), at + QPointF(r, -r));
}

}  // namespace

// Both set and problem are kept by reference and read again at each Refresh, so they must outlive
// the panel. The closing Refresh fills the dots before the first paint.
ParetoFrontPlot::ParetoFrontPlot(const ParetoSet& set, const Problem& problem, FileChooser& chooser,
                                 Prompter& prompter, QWidget* parent)
    : PlotPanel(QStringLiteral("f"), QSize(380, 280), chooser, prompter, parent),
      set_(set),
      problem_(problem) {
  setObjectName(QStringLiteral("ParetoFrontPlot"));
  setWhatsThis(
      tr("The points of the set by two of their objective values. The points that \"Select\" "
         "keeps (feasible, and beaten in every objective by no feasible point) are highlighted "
         "and joined; infeasible points are crossed. The context menu saves the picture."));
  connect(Choice(), &AxisChoice::chosen, this, &ParetoFrontPlot::SetObjectives);
  Refresh();
}

// The pair is stored unchecked; Refresh brings it into range and keeps the two apart.
void ParetoFrontPlot::SetObjectives(int x, int y) {
  x_ = x;
  y_ = y;
  Refresh();
}

void ParetoFrontPlot::Refresh() {
  objectives_ = std::max(set_.GetObjectiveCount(), 0);
  // The horizontal axis is settled first because the fallback of the vertical one depends on it:
  // with three objectives, a request for 2 and 2 becomes 2 and 0, and 0 and 0 becomes 0 and 1.
  // With fewer than two objectives y_ can stay out of range, which is harmless only because no
  // dots are read and Paint stops early.
  if (x_ < 0 || x_ >= objectives_) x_ = 0;
  if (y_ < 0 || y_ >= objectives_ || y_ == x_) y_ = x_ == 0 ? 1 : 0;
  front_ = set_.FrontPoints(problem_);
  dots_.clear();
  if (objectives_ >= 2) {
    // Flags by point index turn the front's list into a direct lookup for the loop below. The
    // indices in front_ must therefore lie below the point count.
    std::vector<bool> onFront(static_cast<std::size_t>(set_.GetPointCount()), false);
    for (int p : front_) onFront[static_cast<std::size_t>(p)] = true;
    for (int p = 0; p < set_.GetPointCount(); ++p) {
      dots_.push_back(Dot{set_.GetObjective(x_, p), set_.GetObjective(y_, p),
                          set_.IsFeasible(p, problem_), onFront[static_cast<std::size_t>(p)]});
    }
  }
  Choice()->Show(objectives_, x_, y_, false);
  Canvas()->update();
}

// The point count is read from the set at the call, while the front's size dates from the last
// Refresh.
QString ParetoFrontPlot::Title() const {
  return tr("%1 points, %2 on the front").arg(set_.GetPointCount()).arg(front_.size());
}

void ParetoFrontPlot::Paint(QPainter& painter, const QRectF& picture) const {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  const QRectF area = PlotFrame::PlotArea(picture, painter, 0.0);
  if (objectives_ < 2) {
    painter.setPen(QColor(60, 60, 60));
    painter.drawText(picture, Qt::AlignCenter | Qt::TextWordWrap,
                     tr("The front needs points of two objectives or more."));
    painter.restore();
    return;
  }
  // The ranges of the values that can be placed, widened a little.
  double xLow = std::numeric_limits<double>::infinity(), xHigh = -xLow;
  // The ranges start inverted, so the first finite dot sets both ends. If there is none, low stays
  // above high, which is how the empty case is recognised below.
  double yLow = xLow, yHigh = -xLow;
  for (const Dot& d : dots_) {
    // One coordinate that is not finite leaves out the whole dot, since it has no place in the
    // picture and would spoil the range.
    if (!std::isfinite(d.x) || !std::isfinite(d.y)) continue;
    xLow = std::min(xLow, d.x);
    xHigh = std::max(xHigh, d.x);
    yLow = std::min(yLow, d.y);
    yHigh = std::max(yHigh, d.y);
  }
  // With nothing to place, the axes are still drawn, from 0 to 1.
  if (xLow > xHigh) {
    xLow = yLow = 0.0;
    xHigh = yHigh = 1.0;
  }
  // Values from 0 to 10 get an axis from -0.6 to 10.6. If all values are equal the padding is 0,
  // and Widened supplies the width that the mapping divides by.
  const double xPad = (xHigh - xLow) * 0.06;
  const double yPad = (yHigh - yLow) * 0.06;
  const PlotFrame::Range x = PlotFrame::Range{xLow - xPad, xHigh + xPad}.Widened();
  const PlotFrame::Range y = PlotFrame::Range{yLow - yPad, yHigh + yPad}.Widened();
  const auto place = [&](const Dot& d) {
    return QPointF(PlotFrame::MapX(area, x, d.x), PlotFrame::MapY(area, y, d.y));
  };

  painter.save();
  // The clip reaches 6 pixels past the frame so that marks centred on its edge are not cut.
  painter.setClipRect(area.adjusted(-6, -6, 6, 6));
  // The other points first, the front over them.
  for (const Dot& d : dots_) {
    if (d.front || !std::isfinite(d.x) || !std::isfinite(d.y)) continue;
    if (d.feasible) {
      painter.setPen(QPen(kOtherColour, 1));
      painter.setBrush(QColor(190, 190, 190));
      painter.drawEllipse(place(d), 3.0, 3.0);
    } else {
      painter.setPen(QPen(kOtherColour, 1.3));
      DrawCross(painter, place(d), 3.0);
    }
  }
  std::vector<Dot> front;
  for (const Dot& d : dots_)
    if (d.front && std::isfinite(d.x) && std::isfinite(d.y)) front.push_back(d);
  // Among points of equal x the larger y comes first, so (1, 3), (2, 1), (1, 5) are joined as (1,
  // 5), (1, 3), (2, 1). Leaving out values that are not finite beforehand keeps the ordering
  // consistent, which std::sort requires.
  std::sort(front.begin(), front.end(),
            [](const Dot& a, const Dot& b) { return a.x < b.x || (a.x == b.x && a.y > b.y); });
  QPolygonF line;
  for (const Dot& d : front) line.append(place(d));
  painter.setPen(QPen(kFrontColour, 1.6));
  painter.setBrush(Qt::NoBrush);
  painter.drawPolyline(line);
  painter.setPen(QPen(Qt::white, 1));
  painter.setBrush(kFrontColour);
  for (const QPointF& at : line) painter.drawEllipse(at, 4.2, 4.2);
  // Drops the clip, because the tick labels, axis names and title lie outside the area.
  painter.restore();

  PlotFrame::DrawAxes(painter, area, x, y, ObjectiveName(x_), ObjectiveName(y_), Title());

  // The legend of the kinds of points the picture shows.
  bool others = false;
  bool infeasible = false;
  for (const Dot& d : dots_) {
    others = others || (!d.front && d.feasible);
    infeasible = infeasible || !d.feasible;
  }
  std::vector<PlotFrame::LegendEntry> entries;
  if (!front.empty())
    entries.push_back({[](QPainter& p, const QPointF& at) {
                         // The legend marks repeat the pens, brushes and radii used for the points
                         // above; change both together.
                         p.setPen(QPen(Qt::white, 1));
                         p.setBrush(kFrontColour);
                         p.drawEllipse(at, 4.2, 4.2);
                       },
                       tr("front")});
  if (others)
    entries.push_back({[](QPainter& p, const QPointF& at) {
                         p.setPen(QPen(kOtherColour, 1));
                         p.setBrush(QColor(190, 190, 190));
                         p.drawEllipse(at, 3.0, 3.0);
                       },
                       tr("other points")});
  if (infeasible)
    entries.push_back({[](QPainter& p, const QPointF& at) {
                         p.setPen(QPen(kOtherColour, 1.3));
                         DrawCross(p, at, 3.0);
                       },
                       tr("infeasible")});
  PlotFrame::DrawLegend(painter, area, true, entries);
  painter.restore();
}

}  // namespace karven::gui
