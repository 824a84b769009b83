#pragma once

#include <QChartView>
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <vector>

#include "forms/ConvergenceSeries.h"

class QChart;

namespace karven::gui {

// The convergence of several runs overlaid: for each run the best value so far
// against the number of evaluations, a falling staircase in a colour of its
// own, named in the legend. The evaluations are on a logarithmic axis, so that
// a run of fifty evaluations and one of ten thousand both show their course;
// the values are on a logarithmic axis when that is wanted and every value
// drawn is above 0, on a linear one otherwise.
class ConvergenceChart : public QChartView {
  Q_OBJECT

 public:
  struct Curve {
    QString name;
    std::vector<ConvergenceSeries::Point> best;  // (evaluation, new best) at each improvement
    long long lastNumber = 0;                    // the run's last evaluation
  };

  explicit ConvergenceChart(QWidget* parent = nullptr);

  // Draws these curves in place of the ones before (a curve without points is
  // named in the legend but draws nothing).
  void SetCurves(const QList<Curve>& curves);
  void SetLogarithmicWanted(bool wanted);
  bool IsLogarithmic() const { return logarithmic_; }
  // Whether the values drawn allow a logarithmic value axis.
  bool LogarithmicPossible() const { return allPositive_; }

  QStringList CurveNames() const;
  // The staircase drawn for curve i.
  QList<QPointF> CurvePoints(int i) const;

  // The staircase of a run's improvements, level until the next one and on to
  // its last evaluation.
  static QList<QPointF> Staircase(const Curve& curve);

 private:
  void Rebuild();

  QList<Curve> curves_;
  QList<QList<QPointF>> drawn_;
  bool logarithmicWanted_ = false;
  bool logarithmic_ = false;
  bool allPositive_ = true;
};

}  // namespace karven::gui
