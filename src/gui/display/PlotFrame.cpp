/*
 * Provides the shared geometry and decoration of the plots: the plotting area inside a picture,
 * the mapping of values to positions, axes, legend and colour ramp. A caller typically makes its
 * ranges usable with Widened, gets the area from PlotArea, and passes the same area and ranges to
 * DrawAxes and to MapX and MapY, so that data and ticks line up. The margins of PlotArea are
 * measured in the font that DrawAxes later writes with, so both must use the same one. Nothing is
 * kept between calls.
 */
#include "display/PlotFrame.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>

#include "forms/AxisTicks.h"

namespace karven::gui {

// Returns a range whose span is finite and above zero, as MapX and MapY divide by it. An equal
// pair 5, 5 becomes 4 to 6; at 1e9 the half width grows to 1000, so that it stays visible beside
// the value. If only high is finite it becomes the centre, and with neither the range is -1 to 1.
// A reversed pair is centred on low.
PlotFrame::Range PlotFrame::Range::Widened() const {
  if (std::isfinite(low) && std::isfinite(high) && high > low && std::isfinite(high - low))
    return *this;
  const double centre = std::isfinite(low) ? low : (std::isfinite(high) ? high : 0.0);
  const double half = std::max(1.0, std::fabs(centre) * 1e-6);
  return Range{centre - half, centre + half};
}

QRectF PlotFrame::PlotArea(const QRectF& picture, const QPainter& painter, double rightMargin) {
  return PlotArea(picture, painter.font(), rightMargin);
}

QRectF PlotFrame::PlotArea(const QRectF& picture, const QFont& font, double rightMargin) {
  const QFontMetricsF metrics(font);
  const double line = metrics.height();
  // Room for a long tick label plus the tick gaps. The bottom margin holds the tick, a line of
  // labels and the axis name, the top one the title. With a line height of 16, a picture 230 high
  // keeps 230 - 28.8 - 41.6 = 159.6 for the plot.
  const double left = metrics.horizontalAdvance(QStringLiteral("-0.0000e+00")) + line * 1.5;
  const double bottom = line * 2.6;
  const double top = line * 1.8;
  const double right = std::max(line, rightMargin);
  QRectF area = picture.adjusted(left, top, -right, -bottom);
  // A very small picture could leave a negative size; the area then keeps 10 units and may reach
  // beyond the picture.
  if (area.width() < 10) area.setWidth(10);
  if (area.height() < 10) area.setHeight(10);
  return area;
}

std::vector<double> PlotFrame::Ticks(double low, double high, int count) {
  return AxisTicks::Linear(low, high, count).Major();
}

QString PlotFrame::TickText(double value, double step) {
  return QString::fromStdString(AxisTicks::Label(value, step));
}

// With the area's left at 100, a width of 200 and a range of 0 to 10, the value 2.5 lands at 150.
// Values outside the range land outside the area; nothing is clamped.
double PlotFrame::MapX(const QRectF& area, const Range& x, double value) {
  return area.left() + (value - x.low) / (x.high - x.low) * area.width();
}

double PlotFrame::MapY(const QRectF& area, const Range& y, double value) {
  // Measured up from the bottom because the painter's y grows downwards: with the bottom at 300
  // and a height of 200, 2.5 of 0 to 10 lands at 250.
  return area.bottom() - (value - y.low) / (y.high - y.low) * area.height();
}

void PlotFrame::DrawAxes(QPainter& painter, const QRectF& area, const Range& x, const Range& y,
                         const QString& xName, const QString& yName, const QString& title) {
  const QFontMetricsF metrics(painter.font());
  const double line = metrics.height();
  const double tick = line * 0.3;
  painter.save();
  painter.setPen(QPen(QColor(40, 40, 40), 1));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(area);

  // Asks for about one tick per 60 units of width, at least two, so that labels do not crowd: a
  // width of 330 asks for 5. The vertical axis below allows 45 units per tick.
  const AxisTicks xTicks = AxisTicks::Linear(x.low, x.high, std::max(2, int(area.width() / 60)));
  for (double v : xTicks.Minor()) {
    const double px = MapX(area, x, v);
    painter.drawLine(QPointF(px, area.bottom()), QPointF(px, area.bottom() + tick / 2));
  }
  for (double v : xTicks.Major()) {
    const double px = MapX(area, x, v);
    painter.drawLine(QPointF(px, area.bottom()), QPointF(px, area.bottom() + tick));
    const QString text = QString::fromStdString(xTicks.Label(v));
    const double w = metrics.horizontalAdvance(text);
    painter.drawText(QPointF(px - w / 2, area.bottom() + tick + metrics.ascent()), text);
  }
  const AxisTicks yTicks = AxisTicks::Linear(y.low, y.high, std::max(2, int(area.height() / 45)));
  for (double v : yTicks.Minor()) {
    const double py = MapY(area, y, v);
    painter.drawLine(QPointF(area.left() - tick / 2, py), QPointF(area.left(), py));
  }
  double widest = 0.0;
  for (double v : yTicks.Major()) {
    const double py = MapY(area, y, v);
    painter.drawLine(QPointF(area.left() - tick, py), QPointF(area.left(), py));
    const QString text = QString::fromStdString(yTicks.Label(v));
    const double w = metrics.horizontalAdvance(text);
    // The axis name is placed left of the widest label, so it can be drawn only after this loop.
    widest = std::max(widest, w);
    painter.drawText(QPointF(area.left() - tick * 2 - w, py + metrics.ascent() / 2 - 1), text);
  }
  // The axis names: under the horizontal ticks, and left of the vertical ones.
  painter.drawText(QPointF(area.center().x() - metrics.horizontalAdvance(xName) / 2,
                           area.bottom() + tick + line + metrics.ascent()),
                   xName);
  painter.drawText(QPointF(area.left() - tick * 3 - widest - metrics.horizontalAdvance(yName),
                           area.top() + metrics.ascent()),
                   yName);
  if (!title.isEmpty()) {
    const QString shown =
        metrics.elidedText(title, Qt::ElideRight, area.width() + area.left() * 0.8);
    painter.drawText(QPointF(area.left(), area.top() - line * 0.5), shown);
  }
  painter.restore();
}

void PlotFrame::DrawLegend(QPainter& painter, const QRectF& area, bool right,
                           const std::vector<LegendEntry>& entries, double markHeight) {
  if (entries.empty()) return;
  const QFontMetricsF metrics(painter.font());
  const double line = std::max(metrics.height(), markHeight);
  double width = 0.0;
  for (const LegendEntry& e : entries) width = std::max(width, metrics.horizontalAdvance(e.text));
  // Each row has the mark centred at 0.75 lines and its text from 1.6 lines, which leaves 0.6
  // lines on the right. Three entries with a line of 16 and a widest text of 80 need 115.2 x 54.
  const QSizeF size(width + line * 2.2, line * static_cast<double>(entries.size()) + 6);
  // A legend that does not fit inside the area is left out rather than
  // spread over the axes and the colour bar of a small picture.
  if (size.width() > area.width() - 12 || size.height() > area.height() - 12) return;
  const QPointF corner = right ? QPointF(area.right() - 6 - size.width(), area.top() + 6)
                               : QPointF(area.left() + 6, area.top() + 6);
  const QRectF box(corner, size);
  painter.save();
  painter.setPen(QPen(QColor(160, 160, 160), 1));
  painter.setBrush(QColor(255, 255, 255, 215));
  painter.drawRect(box);
  double y = box.top() + 3 + line / 2;
  for (const LegendEntry& e : entries) {
    painter.save();
    // The mark may change pen, brush or transform; the inner save and restore keep that from the
    // text and the next rows. Each entry must hold a function, as calling an empty one throws.
    e.mark(painter, QPointF(box.left() + line * 0.75, y));
    painter.restore();
    painter.setPen(QColor(40, 40, 40));
    painter.drawText(QPointF(box.left() + line * 1.6, y + metrics.ascent() / 2 - 1), e.text);
    y += line;
  }
  painter.restore();
}

QColor PlotFrame::RampColour(double position) {
  // Stops of a perceptually even ramp (after matplotlib's viridis).
  static constexpr std::array<std::array<int, 3>, 6> kStops = {{
      {68, 1, 84},
      {65, 68, 135},
      {42, 120, 142},
      {34, 168, 132},
      {122, 209, 81},
      {253, 231, 37},
  }};
  // Positions beyond 0 to 1 take the end colours, but NaN and both infinities take the first stop.
  const double t = std::isfinite(position) ? std::clamp(position, 0.0, 1.0) : 0.0;
  const double place = t * (kStops.size() - 1);
  // Capped at the last but one stop so that i + 1 exists: position 1 gives place 5, i = 4 and f =
  // 1, the last stop exactly. Position 0.5 gives place 2.5, halfway between stops 2 and 3, which
  // is (38, 144, 137).
  const std::size_t i = std::min(static_cast<std::size_t>(place), kStops.size() - 2);
  const double f = place - i;
  const auto mix = [&](int k) {
    return static_cast<int>(std::lround(kStops[i][k] * (1 - f) + kStops[i + 1][k] * f));
  };
  return QColor(mix(0), mix(1), mix(2));
}

}  // namespace karven::gui
