/*
 * Joins an axis choice and a canvas into one widget and routes both the canvas's painting and the
 * save actions to the derived class's Paint, so that screen and file show the same picture.
 */
#include "display/PlotPanel.h"

#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>

#include "display/AxisChoice.h"
#include "display/PlotCanvas.h"
#include "display/PlotExport.h"

namespace karven::gui {

PlotPanel::PlotPanel(const QString& axisPrefix, const QSize& canvasHint, FileChooser& chooser,
                     Prompter& prompter, QWidget* parent)
    : QWidget(parent), chooser_(chooser), prompter_(prompter) {
  choice_ = new AxisChoice(axisPrefix, this);
  // The function calls the virtual Paint only when the canvas paints, by which time the derived
  // object must be fully constructed.
  canvas_ = new PlotCanvas([this](QPainter& painter, const QRectF& area) { Paint(painter, area); },
                           [this](const QPoint& at) { ShowContextMenu(at); }, canvasHint, this);
  canvas_->setObjectName(QStringLiteral("plotCanvas"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(4, 4, 4, 4);
  column->addWidget(choice_);
  column->addWidget(canvas_, 1);
}

void PlotPanel::ShowContextMenu(const QPoint& at) {
  QMenu menu(this);
  // Size and title are taken as the menu opens, so a saved picture matches the canvas's size.
  PlotExport::AddSaveActions(
      menu, this, chooser_, prompter_, canvas_->size(),
      [this](QPainter& painter, const QRectF& area) { Paint(painter, area); }, Title());
  AddMenuEntries(menu);
  menu.exec(at);
}

}  // namespace karven::gui
