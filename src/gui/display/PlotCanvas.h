#pragma once

#include <QWidget>
#include <functional>

class QPainter;
class QRectF;

namespace karven::gui {

// The drawing area of a result picture: paints itself with the picture's
// painting function on white, and opens the picture's context menu.
class PlotCanvas : public QWidget {
 public:
  using Paint = std::function<void(QPainter&, const QRectF&)>;
  using Menu = std::function<void(const QPoint& globalPosition)>;

  PlotCanvas(Paint paint, Menu menu, const QSize& hint, QWidget* parent);

  QSize sizeHint() const override { return hint_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  Paint paint_;
  Menu menu_;
  QSize hint_;
};

}  // namespace karven::gui
