#pragma once

#include <QColor>
#include <QRectF>
#include <QString>
#include <functional>
#include <vector>

class QFont;
class QPainter;

namespace karven::gui {

// What the result pictures share: the place of the plotting area in a picture,
// the axes with their ticks and labels, the mapping of values to the area, and
// the colour ramp of the maps.
class PlotFrame {
 public:
  // The value ranges of the two axes; low < high after Widened.
  struct Range {
    double low = 0.0;
    double high = 1.0;
    // The range itself, or one around its value when it has no width (or is
    // not finite), so that a point can always be placed.
    Range Widened() const;
  };

  // The plotting area of a picture: room left of it for the vertical axis's
  // labels, below it for the horizontal axis's, above it for a title line and
  // right of it for rightMargin (a colour bar).
  static QRectF PlotArea(const QRectF& picture, const QPainter& painter, double rightMargin);
  static QRectF PlotArea(const QRectF& picture, const QFont& font, double rightMargin);

  // The major ticks of AxisTicks' linear rule inside the range, about count
  // intervals apart.
  static std::vector<double> Ticks(double low, double high, int count = 6);
  // A tick's label, a step apart from its neighbours, as AxisTicks writes it.
  static QString TickText(double value, double step);

  // Where value lies along the area: left to right, bottom to top.
  static double MapX(const QRectF& area, const Range& x, double value);
  static double MapY(const QRectF& area, const Range& y, double value);

  // The frame of the area, the ticks with their labels outside it, the axis
  // names under and left of it and the title above it.
  static void DrawAxes(QPainter& painter, const QRectF& area, const Range& x, const Range& y,
                       const QString& xName, const QString& yName, const QString& title);

  // One line of a legend: its mark, drawn centred at a point, and its text.
  struct LegendEntry {
    std::function<void(QPainter&, const QPointF&)> mark;
    QString text;
  };
  // The legend in a box inside the area's top left (or top right) corner,
  // its lines at least markHeight apart; none where the box does not fit.
  static void DrawLegend(QPainter& painter, const QRectF& area, bool right,
                         const std::vector<LegendEntry>& entries, double markHeight = 0.0);

  // The colour of a place 0 ... 1 of the maps' ramp: dark blue (low) through
  // green to yellow (high), bright enough to read lines on.
  static QColor RampColour(double position);
};

}  // namespace karven::gui
