#pragma once

#include <QChartView>
#include <QElapsedTimer>
#include <QList>
#include <QPointF>
#include <QSize>

#include "display/PlotExport.h"

class QChart;
class QLineSeries;
class QLogValueAxis;
class QValueAxis;

namespace karven {
class ConvergenceSeries;
class RunTrace;
}  // namespace karven

namespace karven::gui {

// The convergence plot of a run: the best value so far against the number of
// evaluations as a falling staircase, and the current value, faint, behind it.
// The value axis is logarithmic when that is wanted and every value is above
// 0, linear otherwise; a linear axis of values beyond 1e300 shows them divided
// by a power of ten, which its title names. It draws what a ConvergenceSeries has gathered; the
// progress window refreshes it with its fields, and the window program draws
// it from a trace file without a display.
class ConvergencePlot : public QChartView {
  Q_OBJECT

 public:
  explicit ConvergencePlot(QWidget* parent = nullptr);

  // Takes the series' points (when they changed since the last call).
  void Show(const ConvergenceSeries& series);
  // The same at a refresh during a run: passed over while the plot's own
  // work (taking the points and painting them) would take more than a twentieth
  // of the time since it was last done, so that a plot of a fast run costs the
  // run little. The first call of a series is never passed over.
  void ShowPaced(const ConvergenceSeries& series);
  void SetLogarithmicWanted(bool wanted);
  bool LogarithmicWanted() const { return logarithmicWanted_; }
  // Whether the value axis is logarithmic now.
  bool IsLogarithmic() const { return logarithmic_; }
  // Whether the values drawn allow a logarithmic axis.
  bool LogarithmicPossible() const { return allPositive_; }

  // The points drawn: the staircase of the best value, the current values.
  QList<QPointF> BestPoints() const { return steps_; }
  QList<QPointF> CurrentPoints() const { return current_; }
  // The ranges of the axes, (min, max).
  QPointF EvaluationRange() const;
  QPointF ValueRange() const;

  // Draws the plot as it is now into a picture's rectangle.
  PlotExport::Painter Painter();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // A new chart whenever the value axis changes its kind: an axis taken out of
  // a chart leaves its drawing behind.
  void BuildChart(bool logarithmic);
  void FitRanges(bool force);
  // "Value", or with the power of ten the values are drawn divided by.
  QString ValueTitle() const;

  QChart* chart_ = nullptr;
  QLineSeries* bestLine_ = nullptr;
  QLineSeries* currentLine_ = nullptr;
  QValueAxis* evaluations_ = nullptr;
  QValueAxis* linear_ = nullptr;  // the value axis when linear, else null
  QLogValueAxis* log_ = nullptr;  // the value axis when logarithmic, else null
  QList<QPointF> steps_;
  QList<QPointF> current_;
  bool logarithmicWanted_ = true;
  bool logarithmic_ = false;
  bool allPositive_ = true;
  long long shownNumber_ = -1;
  const ConvergenceSeries* shownSeries_ = nullptr;
  double lastNumber_ = 0.0;
  double minValue_ = 0.0;
  double maxValue_ = 0.0;
  int scalePower_ = 0;  // the values are drawn divided by 10^scalePower_
  QElapsedTimer sinceShown_;
  qint64 workNanoseconds_ = 0;  // of the last Show and the paint after it
};

// Draws the convergence of a recorded run as a picture of size pixels at path
// (.png or .svg); on failure *message says why.
bool SaveConvergencePicture(const RunTrace& trace, const QString& path, QSize size,
                            QString* message, double dpi = PlotExport::kScreenDpi);
// The same for the series of a run, as gathered from its trace.
bool SaveConvergencePicture(const ConvergenceSeries& series, const QString& path, QSize size,
                            QString* message, double dpi = PlotExport::kScreenDpi);

}  // namespace karven::gui
