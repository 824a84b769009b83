#pragma once

#include <QImage>
#include <QTimer>
#include <memory>
#include <string>

#include "base/RunPath.h"
#include "display/PlotPanel.h"
#include "forms/LandscapeScale.h"

class QLabel;
class QPainter;
class QRectF;

namespace karven {
class LandscapeGrid;
class RunTrace;
class TraceReader;
class Workbench;
}  // namespace karven

namespace karven::gui {

class FileChooser;
class Prompter;

// The landscape of the problem, a second view of the document beside the
// summary: the value the runs minimise (the selected objective, or the
// convolution for a multicriteria problem) over two chosen variables, the
// others at the current point, as a colour map with contour lines and a
// colour bar; the nodes where an inequality does not hold are hatched, the
// lines where an equality holds drawn, the grid's margin outside the box
// dimmed, the box framed and the current point marked; over it the path of
// the last run (RunPath: its records, the starts of its auxiliary problems,
// its samples and local searches), which the view reads as an observer of the
// workbench's runs. A problem of one variable shows its curve, the path on it.
//
// The map is computed by the core's LandscapeGrid a slice of about 10 ms at a
// time from the event loop, so that the window stays live while it fills; it
// waits while a run is in progress or a dialog is open, and while the view is
// hidden. Refresh (after every change of the problem and every run) starts it
// again. The picture saves as PNG or SVG from the context menu.
class LandscapeView : public PlotPanel {
  Q_OBJECT

 public:
  static constexpr int kNodes = 200;  // nodes along each axis
  // One slice of computing: the event loop runs at least this often.
  static constexpr int kSliceMs = 10;
  // How long a waiting map lets pass before it looks again whether the run or
  // the dialog has ended.
  static constexpr int kWaitMs = 100;
  // Nodes computed between two readings of the clock: from one, doubled
  // while they take less than a millisecond, up to this many.
  static constexpr int kMaxNodesPerReading = 256;
  enum ScaleMode { kAutomaticScale = -1, kLinearScale = 0, kLogarithmicScale = 1 };

  LandscapeView(Workbench& workbench, FileChooser& chooser, Prompter& prompter,
                QWidget* parent = nullptr);
  ~LandscapeView() override;

  // A new map of the problem as it stands, computed while the view is shown.
  void Refresh();
  // The path of the last run (empty before the first).
  const RunPath& Path() const { return path_; }
  // Forgets the path (a new problem), or takes it from a trace.
  void ClearPath();
  void SetPath(const RunTrace& trace);
  // The same from a trace read as a stream; false with *message on a fault in
  // the trace, the path then empty.
  bool SetPath(TraceReader& reader, std::string* message);
  // Computes the rest of the map at once (for pictures made without a window).
  void ComputeNow();
  bool IsComputing() const;
  // The map (null when the problem has no variables).
  const LandscapeGrid* Grid() const { return grid_.get(); }
  LandscapeScale Scale() const;

  // The variables of the horizontal and the vertical axis (-1 for a curve).
  void SetVariables(int x, int y);
  int XVariable() const { return x_; }
  int YVariable() const { return y_; }
  void SetScaleMode(ScaleMode mode);
  ScaleMode GetScaleMode() const { return scaleMode_; }

  void Paint(QPainter& painter, const QRectF& area) const override;
  QString Title() const override;
  // The colour bar's title is the function (Title) and this, the scale of
  // its colours.
  static QString ScaleText(bool logarithmic);
  // The values at which the variables not drawn are held ("Held at: x2 = 1"),
  // empty when every variable is drawn.
  QString HeldText() const;
  // The plotting area of a picture of the map (or the curve) in the font: the
  // frame that everything of the map is drawn within.
  QRectF MapArea(const QRectF& picture, const QFont& font) const;
  QLabel* StatusLabel() const { return status_; }

 signals:
  // The map has been computed whole.
  void mapComplete();

 protected:
  void showEvent(QShowEvent* event) override;
  void AddMenuEntries(QMenu& menu) override;

 private:
  void Step();
  bool Waiting() const;
  void UpdateStatus();
  const QImage& MapImage() const;
  void PaintMap(QPainter& painter, const QRectF& area) const;
  void PaintCurve(QPainter& painter, const QRectF& area) const;
  // The path's points through place (a point's variables to the picture).
  template <typename Place>
  void PaintPath(QPainter& painter, const Place& place) const;
  // What the marks of the path and the current point are, in a corner of area.
  void PaintLegend(QPainter& painter, const QRectF& area) const;
  // The line under the picture with the values of the variables not drawn.
  void PaintHeldLine(QPainter& painter, const QRectF& picture) const;

  Workbench& workbench_;
  std::unique_ptr<LandscapeGrid> grid_;
  RunPath path_;
  int x_ = 0;
  int y_ = 1;
  ScaleMode scaleMode_ = kAutomaticScale;
  QTimer timer_;
  QLabel* status_ = nullptr;
  // The colour image of the map, made again when more nodes are computed or
  // the scale changes.
  mutable QImage image_;
  mutable int imageNodes_ = -1;
  mutable int imageScale_ = -2;
};

}  // namespace karven::gui
