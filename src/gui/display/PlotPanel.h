#pragma once

#include <QSize>
#include <QWidget>

class QMenu;
class QPainter;
class QRectF;

namespace karven::gui {

class AxisChoice;
class FileChooser;
class Prompter;

// A result picture in a window: the choice of its axes above a canvas that
// the derived picture paints, whose context menu saves the picture as PNG or
// SVG (and offers what the picture adds).
class PlotPanel : public QWidget {
  Q_OBJECT

 public:
  PlotPanel(const QString& axisPrefix, const QSize& canvasHint, FileChooser& chooser,
            Prompter& prompter, QWidget* parent);

  // Draws the picture into area of painter (a window, an image, an SVG).
  virtual void Paint(QPainter& painter, const QRectF& area) const = 0;
  // The picture's title (the SVG document's too).
  virtual QString Title() const = 0;

  AxisChoice* Choice() const { return choice_; }
  QWidget* Canvas() const { return canvas_; }

 protected:
  // Entries of the context menu after the save actions.
  virtual void AddMenuEntries(QMenu& menu) { (void)menu; }

 private:
  void ShowContextMenu(const QPoint& at);

  FileChooser& chooser_;
  Prompter& prompter_;
  AxisChoice* choice_ = nullptr;
  QWidget* canvas_ = nullptr;
};

}  // namespace karven::gui
