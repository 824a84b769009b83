#pragma once

#include <QAbstractAxis>
#include <QChart>
#include <QLogValueAxis>
#include <QString>
#include <QValueAxis>
#include <cmath>

namespace karven::gui::test {

// Empty when the chart axis' ticks lie at round numbers, else what is wrong:
// a value axis from a multiple of its step to another, the step 1, 2, 2.5 or
// 5 times a power of ten; a logarithmic axis of base 10^k from one power of
// its base to another.
inline QString RoundAxisFault(const QAbstractAxis* axis) {
  const auto whole = [](double v) { return std::fabs(v - std::round(v)) < 1e-6; };
  if (const auto* value = qobject_cast<const QValueAxis*>(axis)) {
    if (value->tickCount() < 2) return QStringLiteral("fewer than two ticks");
    const double step = (value->max() - value->min()) / (value->tickCount() - 1);
    const double mantissa = step / std::pow(10.0, std::floor(std::log10(step)));
    bool round = false;
    for (double m : {1.0, 2.0, 2.5, 5.0, 10.0}) round = round || std::fabs(mantissa - m) < 1e-6;
    if (!round) return QStringLiteral("step %1").arg(step);
    if (!whole(value->min() / step) || !whole(value->max() / step))
      return QStringLiteral("ends %1 ... %2 off the steps of %3")
          .arg(value->min())
          .arg(value->max())
          .arg(step);
    return QString();
  }
  if (const auto* log = qobject_cast<const QLogValueAxis*>(axis)) {
    const double every = std::log10(log->base());
    if (!whole(every) || every < 1.0) return QStringLiteral("base %1").arg(log->base());
    const double low = std::log10(log->min()) / every;
    const double high = std::log10(log->max()) / every;
    if (!whole(low) || !whole(high))
      return QStringLiteral("ends %1 ... %2").arg(log->min()).arg(log->max());
    return QString();
  }
  return QStringLiteral("not a value axis");
}

// The faults of every axis of the chart, one line each.
inline QString RoundChartFaults(const QChart* chart) {
  QString faults;
  for (const QAbstractAxis* axis : chart->axes()) {
    const QString fault = RoundAxisFault(axis);
    if (!fault.isEmpty()) faults += axis->titleText() + QStringLiteral(": ") + fault + '\n';
  }
  return faults;
}

}  // namespace karven::gui::test
