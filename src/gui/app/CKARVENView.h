#pragma once

#include <QWidget>
#include <vector>

#include "forms/SummaryLayout.h"

class QPainter;
class QPagedPaintDevice;

namespace karven {
class Problem;
}

namespace karven::gui {

// The main view: a text summary of the problem (objectives, constraints, box and
// accuracy) laid out by the core's SummaryLayout, in screen pixels. Printing
// draws the same layout, scaled from the screen's resolution to the printer's so
// that the page reads like the window, and continued on further pages when the
// summary is taller than a page.
class CKARVENView : public QWidget {
  Q_OBJECT

 public:
  explicit CKARVENView(const Problem& problem, QWidget* parent = nullptr);

  // The items drawn at the last update (the summary of the current problem).
  const std::vector<SummaryItem>& Items() const { return items_; }

  // Lays out the summary again and repaints; called after New, Open and Edit.
  void UpdateSummary();

  // Prints the summary on a printer or PDF writer. Returns the number of pages.
  int Print(QPagedPaintDevice& device) const;

  // Factor from the screen's logical resolution to the device's.
  static double PrintScale(const QPaintDevice& device);

  // Spread of the layout for the view's font: 1 while a text line fits the
  // layout's 20 pixels, else the font's line spacing over 20, so that a large
  // font (a desktop set for reading at a distance) does not draw the lines over
  // each other. The positions spread, the texts keep their font.
  double Spread() const;

  // Draws items with the painter's font, the top of each at its y; the item
  // positions are multiplied by spread, and lineOffset (in those spread units)
  // is taken off every y.
  static void Draw(QPainter& painter, const std::vector<SummaryItem>& items, double spread = 1.0,
                   double lineOffset = 0.0);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const Problem& problem_;
  std::vector<SummaryItem> items_;
};

}  // namespace karven::gui
