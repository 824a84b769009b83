#include "display/ConvergencePlot.h"

#include <QChart>
#include <QCoreApplication>
#include <QGraphicsLayout>
#include <QLegend>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QPainter>
#include <QPen>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <limits>

#include "base/RunTrace.h"
#include "forms/AxisTicks.h"
#include "forms/ConvergenceSeries.h"
#include "platform/ChartAxes.h"

namespace karven::gui {

namespace {
// The faint colour of the current values and the strong one of the best.
const QColor kCurrentColour(110, 140, 190, 120);
const QColor kBestColour(20, 60, 150);
constexpr double kLinearMargin = 0.05;  // of the span of the values, on each side
constexpr int kMostDecadeLabels = 6;    // a logarithmic axis labels at most so many powers
constexpr int kEvaluationTicks = 5;     // intervals of the evaluations' axis, about
constexpr int kValueTicks = 4;          // and of a linear value axis
// At most a twentieth of a run's time goes to its plot.
constexpr qint64 kWorkShare = 20;
// A linear axis draws values up to this size as they are, larger ones divided
// by a power of ten: the span of the axis and its margins stays a finite number.
constexpr double kLargestDrawn = 1e300;

}  // namespace

ConvergencePlot::ConvergencePlot(QWidget* parent) : QChartView(parent) {
  setObjectName(QStringLiteral("convergencePlot"));
  setRenderHint(QPainter::Antialiasing);
  setFrameShape(QFrame::NoFrame);
  // The whole view is drawn at every change: a chart made anew, an axis that
  // moves, leave no lines of the one before behind.
  setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
  BuildChart(logarithmicWanted_ && allPositive_);
}

void ConvergencePlot::BuildChart(bool logarithmic) {
  auto* chart = new QChart;
  chart->setAnimationOptions(QChart::NoAnimation);
  chart->setMargins(QMargins(2, 2, 2, 2));
  chart->setBackgroundRoundness(0);
  chart->layout()->setContentsMargins(0, 0, 0, 0);
  chart->legend()->setAlignment(Qt::AlignTop);

  currentLine_ = new QLineSeries(chart);
  currentLine_->setName(tr("Current value"));
  currentLine_->setPen(QPen(kCurrentColour, 1.0));
  bestLine_ = new QLineSeries(chart);
  bestLine_->setName(tr("Best value"));
  bestLine_->setPen(QPen(kBestColour, 2.0));
  chart->addSeries(currentLine_);
  chart->addSeries(bestLine_);

  evaluations_ = new QValueAxis;
  evaluations_->setTitleText(tr("Evaluations"));
  QAbstractAxis* value = nullptr;
  if (logarithmic) {
    log_ = new QLogValueAxis;
    linear_ = nullptr;
    value = log_;
  } else {
    linear_ = new QValueAxis;
    log_ = nullptr;
    value = linear_;
  }
  value->setTitleText(ValueTitle());
  chart->addAxis(evaluations_, Qt::AlignBottom);
  chart->addAxis(value, Qt::AlignLeft);
  for (QLineSeries* line : {currentLine_, bestLine_}) {
    line->attachAxis(evaluations_);
    line->attachAxis(value);
  }
  currentLine_->replace(current_);
  bestLine_->replace(steps_);

  // setChart gives up the chart shown before, the view's own first one
  // included, without deleting it.
  QChart* old = this->chart();
  chart_ = chart;
  setChart(chart_);
  delete old;
  logarithmic_ = logarithmic;
  FitRanges(true);
}

void ConvergencePlot::SetLogarithmicWanted(bool wanted) {
  logarithmicWanted_ = wanted;
  if ((logarithmicWanted_ && allPositive_) != logarithmic_) BuildChart(!logarithmic_);
}

void ConvergencePlot::ShowPaced(const ConvergenceSeries& series) {
  if (&series == shownSeries_ && sinceShown_.isValid() &&
      sinceShown_.nsecsElapsed() < kWorkShare * workNanoseconds_)
    return;
  Show(series);
}

void ConvergencePlot::paintEvent(QPaintEvent* event) {
  QElapsedTimer clock;
  clock.start();
  QChartView::paintEvent(event);
  workNanoseconds_ += clock.nsecsElapsed();
}

void ConvergencePlot::Show(const ConvergenceSeries& series) {
  if (&series == shownSeries_ && series.LastNumber() == shownNumber_) return;
  QElapsedTimer clock;
  clock.start();
  const bool fresh = &series != shownSeries_ || series.LastNumber() < shownNumber_;
  shownSeries_ = &series;
  shownNumber_ = series.LastNumber();

  // Values beyond what a linear axis can span (its length must be a finite
  // number) are drawn divided by a power of ten, which the axis' title tells.
  const bool any = !series.Empty();
  const double largest =
      any ? std::max(std::fabs(series.MinValue()), std::fabs(series.MaxValue())) : 0.0;
  const bool linear = !(logarithmicWanted_ && series.AllPositive());
  const int scalePower =
      linear && largest > kLargestDrawn ? static_cast<int>(std::ceil(std::log10(largest))) : 0;
  const double scale = std::pow(10.0, -scalePower);
  // The best value falls in steps: level until the next improvement.
  const std::vector<ConvergenceSeries::Point>& best = series.Best();
  steps_.clear();
  steps_.reserve(static_cast<qsizetype>(best.size()) * 2 + 1);
  for (std::size_t i = 0; i < best.size(); ++i) {
    if (i > 0) steps_.append(QPointF(best[i].number, best[i - 1].value * scale));
    steps_.append(QPointF(best[i].number, best[i].value * scale));
  }
  if (!best.empty() && static_cast<double>(series.LastNumber()) > best.back().number)
    steps_.append(QPointF(static_cast<double>(series.LastNumber()), best.back().value * scale));
  current_.clear();
  current_.reserve(static_cast<qsizetype>(series.Current().size()));
  for (const ConvergenceSeries::Point& point : series.Current()) {
    current_.append(QPointF(point.number, point.value * scale));
  }

  lastNumber_ = static_cast<double>(series.LastNumber());
  // The axis holds every value taken, the ones thinned out of the drawing too.
  minValue_ = any ? series.MinValue() * scale : 0.0;
  maxValue_ = any ? series.MaxValue() * scale : 0.0;
  allPositive_ = series.AllPositive();
  if (scalePower != scalePower_) {
    scalePower_ = scalePower;
    (linear_ != nullptr ? static_cast<QAbstractAxis*>(linear_) : log_)->setTitleText(ValueTitle());
  }
  if ((logarithmicWanted_ && allPositive_) != logarithmic_) {
    BuildChart(!logarithmic_);
  } else {
    bestLine_->replace(steps_);
    currentLine_->replace(current_);
    FitRanges(fresh);
  }
  workNanoseconds_ = clock.nsecsElapsed();
  sinceShown_.start();
}

// A change of an axis' range lays the whole chart out again, which costs
// more than drawing it: the ranges change only when the values leave them (or
// shrink to much less), ending at a round tick of AxisTicks: whole steps of
// the evaluations and of a linear axis, whole decades of a logarithmic one,
// labelled at no more than six powers.
void ConvergencePlot::FitRanges(bool force) {
  const double evaluations =
      AxisTicks::Linear(0.0, std::max(lastNumber_, 1.0), kEvaluationTicks).FittedHigh();
  if (force || evaluations != evaluations_->max())
    ChartAxes::FitLinear(evaluations_, 0.0, evaluations, kEvaluationTicks);
  if (log_ != nullptr) {
    const double low = minValue_ > 0.0 ? minValue_ : 1.0;
    const double high = maxValue_ > 0.0 ? maxValue_ : 1.0;
    ChartAxes::FitLogarithmic(log_, low, std::max(low, high), kMostDecadeLabels);
    return;
  }
  double span = maxValue_ - minValue_;
  if (!(span > 0.0)) span = std::max(std::fabs(maxValue_), 1.0);
  // Values that are never negative keep 0 as the lowest line.
  const double low = minValue_ >= 0.0 ? std::max(0.0, minValue_ - kLinearMargin * span)
                                      : minValue_ - kLinearMargin * span;
  const double high = maxValue_ + kLinearMargin * span;
  const bool inside = linear_->min() <= minValue_ && maxValue_ <= linear_->max();
  const bool tooWide = linear_->max() - linear_->min() > 2.0 * (high - low);
  if (force || !inside || tooWide) ChartAxes::FitLinear(linear_, low, high, kValueTicks);
}

QPointF ConvergencePlot::EvaluationRange() const {
  return QPointF(evaluations_->min(), evaluations_->max());
}

QPointF ConvergencePlot::ValueRange() const {
  return log_ != nullptr ? QPointF(log_->min(), log_->max())
                         : QPointF(linear_->min(), linear_->max());
}

QString ConvergencePlot::ValueTitle() const {
  return scalePower_ == 0 ? tr("Value") : tr("Value (× 1e%1)").arg(scalePower_);
}

PlotExport::Painter ConvergencePlot::Painter() {
  return [this](QPainter& painter, const QRectF& target) {
    // The chart lays itself out in posted events.
    QCoreApplication::sendPostedEvents();
    scene()->render(&painter, target, QRectF(chart_->pos(), chart_->size()));
  };
}

bool SaveConvergencePicture(const RunTrace& trace, const QString& path, QSize size,
                            QString* message, double dpi) {
  ConvergenceSeries series;
  series.TakeTrace(trace);
  return SaveConvergencePicture(series, path, size, message, dpi);
}

bool SaveConvergencePicture(const ConvergenceSeries& series, const QString& path, QSize size,
                            QString* message, double dpi) {
  ConvergencePlot plot;
  plot.Show(series);
  // Never shown: the chart takes the picture's size itself.
  plot.resize(size);
  plot.chart()->resize(QSizeF(size));
  return PlotExport::Save(path, size, plot.Painter(), QObject::tr("Convergence of the run"),
                          message, dpi);
}

}  // namespace karven::gui
