#pragma once

#include <vector>

#include "display/PlotPanel.h"

class QPainter;
class QRectF;

namespace karven {
class ParetoSet;
class Problem;
}  // namespace karven

namespace karven::gui {

class FileChooser;
class Prompter;

// The Pareto front beside the Pareto table: every point of the set by the
// values of two chosen objectives, the points that "Select" would keep (the
// feasible points no feasible point beats, read from the values the points
// hold) highlighted and joined in the order of the horizontal objective, the
// infeasible points crossed. It reads the set when Refresh is called (after
// every button of the table and every store of its cells); its context menu
// saves the picture as PNG or SVG.
class ParetoFrontPlot : public PlotPanel {
  Q_OBJECT

 public:
  ParetoFrontPlot(const ParetoSet& set, const Problem& problem, FileChooser& chooser,
                  Prompter& prompter, QWidget* parent = nullptr);

  // Reads the set again: its objectives, its points and its front.
  void Refresh();
  // The objectives of the horizontal and the vertical axis (kept apart; an
  // objective outside the set falls back to 0 and 1).
  void SetObjectives(int x, int y);
  int XObjective() const { return x_; }
  int YObjective() const { return y_; }
  // The points on the front, by their place in the set, in set order.
  const std::vector<int>& Front() const { return front_; }

  void Paint(QPainter& painter, const QRectF& area) const override;
  QString Title() const override;

  QSize sizeHint() const override { return {400, 330}; }
  // The least height beside a short table.
  QSize minimumSizeHint() const override { return {300, 230}; }

 private:
  struct Dot {
    double x = 0.0;
    double y = 0.0;
    bool feasible = false;
    bool front = false;
  };

  const ParetoSet& set_;
  const Problem& problem_;
  int x_ = 0;
  int y_ = 1;
  int objectives_ = 0;
  std::vector<int> front_;
  std::vector<Dot> dots_;
};

}  // namespace karven::gui
