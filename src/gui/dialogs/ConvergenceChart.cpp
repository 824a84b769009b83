/*
 * Turns lists of improvements into step curves and draws them in a chart that is built anew on
 * each change. SetCurves and SetLogarithmicWanted store what they are given and call Rebuild, as
 * does the constructor, so an empty chart is there from the start. Rebuild fills drawn_ with one
 * Staircase per curve, in the order of curves_, takes the axes' ranges and both logarithm flags
 * from it, and swaps the new chart in.
 */
#include "dialogs/ConvergenceChart.h"

#include <QChart>
#include <QLegend>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QPainter>
#include <QPen>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

#include "platform/ChartAxes.h"

namespace karven::gui {

namespace {
constexpr double kLinearMargin = 0.05;  // of the span of the values, on each side
constexpr int kMostDecadeLabels = 6;    // a logarithmic axis labels at most so many powers
constexpr int kValueTicks = 4;          // intervals of a linear axis, about

// Colours that tell a dozen curves apart; beyond them the colours come again
// with dashes.
const QColor kColours[] = {{31, 119, 180},  {255, 127, 14}, {44, 160, 44},   {214, 39, 40},
                           {148, 103, 189}, {140, 86, 75},  {227, 119, 194}, {127, 127, 127},
                           {188, 189, 34},  {23, 190, 207}, {0, 0, 0},       {255, 187, 120}};
constexpr int kColourCount = sizeof kColours / sizeof kColours[0];

}  // namespace

ConvergenceChart::ConvergenceChart(QWidget* parent) : QChartView(parent) {
  setObjectName(QStringLiteral("convergenceChart"));
  setRenderHint(QPainter::Antialiasing);
  setMinimumSize(320, 220);
  Rebuild();
}

// Each improvement after the first adds two points at its evaluation, the old value and then the
// new, which makes the vertical drop. Best values (1, 5), (4, 3) with lastNumber 10 give (1, 5),
// (4, 5), (4, 3), (10, 3).
QList<QPointF> ConvergenceChart::Staircase(const Curve& curve) {
  QList<QPointF> steps;
  const std::vector<ConvergenceSeries::Point>& best = curve.best;
  for (std::size_t i = 0; i < best.size(); ++i) {
    if (i > 0) steps.append(QPointF(best[i].number, best[i - 1].value));
    steps.append(QPointF(best[i].number, best[i].value));
  }
  if (!best.empty() && static_cast<double>(curve.lastNumber) > best.back().number)
    steps.append(QPointF(static_cast<double>(curve.lastNumber), best.back().value));
  return steps;
}

void ConvergenceChart::SetCurves(const QList<Curve>& curves) {
  curves_ = curves;
  Rebuild();
}

void ConvergenceChart::SetLogarithmicWanted(bool wanted) {
  // The wish is kept even while the values rule it out, so a later SetCurves with positive values
  // can still bring the logarithmic axis.
  if (wanted == logarithmicWanted_) return;
  logarithmicWanted_ = wanted;
  Rebuild();
}

QStringList ConvergenceChart::CurveNames() const {
  QStringList names;
  for (const Curve& curve : curves_) names << curve.name;
  return names;
}

QList<QPointF> ConvergenceChart::CurvePoints(int i) const {
  return i >= 0 && i < drawn_.size() ? drawn_[i] : QList<QPointF>();
}

// A new chart for every change: the curves are few and change once per run.
void ConvergenceChart::Rebuild() {
  drawn_.clear();
  bool any = false;
  double low = 0.0, high = 0.0, last = 1.0;
  for (const Curve& curve : curves_) {
    drawn_.append(Staircase(curve));
    for (const QPointF& point : drawn_.back()) {
      low = any ? std::min(low, point.y()) : point.y();
      high = any ? std::max(high, point.y()) : point.y();
      last = std::max(last, point.x());
      any = true;
    }
  }
  allPositive_ = !any || low > 0.0;
  logarithmic_ = logarithmicWanted_ && allPositive_ && any;

  auto* chart = new QChart;
  chart->setAnimationOptions(QChart::NoAnimation);
  chart->setMargins(QMargins(2, 2, 2, 2));
  chart->setBackgroundRoundness(0);
  chart->legend()->setAlignment(Qt::AlignRight);

  auto* evaluations = new QLogValueAxis;
  evaluations->setTitleText(tr("Evaluations"));
  ChartAxes::FitLogarithmic(evaluations, 1.0, std::max(last, 10.0), kMostDecadeLabels);
  chart->addAxis(evaluations, Qt::AlignBottom);
  QAbstractAxis* values = nullptr;
  if (logarithmic_) {
    auto* axis = new QLogValueAxis;
    ChartAxes::FitLogarithmic(axis, low, high, kMostDecadeLabels);
    values = axis;
  } else {
    auto* axis = new QValueAxis;
    double span = high - low;
    // Equal values leave no span, so their size stands in for it: all at 7 asks for 6.65 to 7.35,
    // all at 0 for -0.05 to 0.05.
    if (!(span > 0.0)) span = std::max(std::fabs(high), 1.0);
    ChartAxes::FitLinear(axis, low - kLinearMargin * span, high + kLinearMargin * span,
                         kValueTicks);
    values = axis;
  }
  values->setTitleText(tr("Best value"));
  chart->addAxis(values, Qt::AlignLeft);

  for (int i = 0; i < curves_.size(); ++i) {
    auto* line = new QLineSeries(chart);
    line->setName(curves_[i].name);
    // Points at evaluation 0 have no place on the logarithmic axis.
    QList<QPointF> shown;
    // Only the line loses these points; drawn_, and with it CurvePoints and the value range, keeps
    // them.
    for (const QPointF& point : drawn_[i])
      if (point.x() >= 1.0) shown.append(point);
    line->replace(shown);
    chart->addSeries(line);
    // An axis can be attached only once the series and the axis belong to the same chart.
    line->attachAxis(evaluations);
    line->attachAxis(values);
    QPen pen(kColours[i % kColourCount], 2.0);
    if (i >= kColourCount) pen.setStyle(Qt::DashLine);
    line->setPen(pen);
  }

  // setChart releases the previous chart without deleting it, so it is deleted here, along with
  // its series and axes.
  QChart* old = this->chart();
  setChart(chart);
  delete old;
}

}  // namespace karven::gui
