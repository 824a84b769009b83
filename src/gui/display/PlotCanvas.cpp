/*
 * Passes painting and context menu requests to two functions given at construction, which must
 * stay callable while the widget lives.
 */
#include "display/PlotCanvas.h"

#include <QContextMenuEvent>
#include <QPainter>
#include <utility>

namespace karven::gui {

PlotCanvas::PlotCanvas(Paint paint, Menu menu, const QSize& hint, QWidget* parent)
    : QWidget(parent), paint_(std::move(paint)), menu_(std::move(menu)), hint_(hint) {
  setBackgroundRole(QPalette::Base);
  setAutoFillBackground(true);
  // A hint of 380 x 280 allows shrinking to 190 x 140.
  setMinimumSize(hint / 2);
}

void PlotCanvas::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  paint_(painter, QRectF(rect()));
}

void PlotCanvas::contextMenuEvent(QContextMenuEvent* event) { menu_(event->globalPos()); }

}  // namespace karven::gui
