#include "platform/ChartAxes.h"

#include <QLogValueAxis>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

#include "forms/AxisTicks.h"

namespace karven::gui::ChartAxes {

namespace {
// A label format that writes every tick a step apart exactly: as many
// decimals as the step's last digit needs, or %g for very large or small ones.
QString LabelFormat(double step) {
  if (!(step > 0.0) || step < 1e-4 || step >= 1e6) return QStringLiteral("%g");
  int decimals = 0;
  while (decimals < 6) {
    const double units = step * std::pow(10.0, decimals);
    if (std::fabs(units - std::round(units)) < 1e-6 * units) break;
    ++decimals;
  }
  return QStringLiteral("%.%1f").arg(decimals);
}
}  // namespace

void FitLinear(QValueAxis* axis, double low, double high, int count) {
  if (!(high > low)) {
    const double centre = std::isfinite(low) ? low : 0.0;
    const double half = std::max(1.0, std::fabs(centre) * 1e-6);
    low = centre - half;
    high = centre + half;
  }
  const AxisTicks ticks = AxisTicks::Linear(low, high, count);
  if (ticks.Major().empty()) {
    axis->setRange(low, high);
    axis->setTickCount(2);
    axis->setLabelFormat(QStringLiteral("%g"));
    return;
  }
  const double intervals = std::round((ticks.FittedHigh() - ticks.FittedLow()) / ticks.Step());
  axis->setTickType(QValueAxis::TicksFixed);
  axis->setRange(ticks.FittedLow(), ticks.FittedHigh());
  axis->setTickCount(static_cast<int>(intervals) + 1);
  axis->setMinorTickCount(ticks.MinorIntervals() - 1);
  axis->setLabelFormat(LabelFormat(ticks.Step()));
}

void FitLogarithmic(QLogValueAxis* axis, double low, double high, int count) {
  const AxisTicks ticks = AxisTicks::Logarithmic(low, std::max(low, high), count);
  if (ticks.Step() <= 0.0) return;
  const int every = static_cast<int>(ticks.Step());
  // A hair wider than the powers, so that rounding never leaves the end
  // lines without their labels; the ends of the doubles stay as they are.
  const double hair = 1e-9;
  const double fittedHigh = ticks.FittedHigh();
  const double top =
      std::isfinite(fittedHigh * (1.0 + hair)) ? fittedHigh * (1.0 + hair) : fittedHigh;
  const double bottom =
      ticks.FittedLow() * (1.0 - hair) > 0.0 ? ticks.FittedLow() * (1.0 - hair) : ticks.FittedLow();
  const double base = std::pow(10.0, every);
  axis->setLabelFormat(QStringLiteral("%g"));
  // Qt's automatic minor ticks are base - 2 of them between two labels: the
  // eight of a decade, none between labels more than a decade apart.
  axis->setMinorTickCount(every > 1 ? 0 : -1);
  if (bottom != axis->min() || top != axis->max() || base != axis->base()) {
    axis->setBase(base);
    axis->setRange(bottom, top);
  }
}

}  // namespace karven::gui::ChartAxes
