#include "edit/DialogUnits.h"

#include <QFontMetricsF>
#include <QWidget>
#include <cmath>

namespace karven::gui {

DialogUnits::DialogUnits(const QWidget& dialog) {
  const QFontMetricsF metrics(dialog.font());
  // The average width of the letters, as the window system measures a dialog font.
  const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  unitX_ = metrics.horizontalAdvance(letters) / letters.size() / 4.0;
  unitY_ = metrics.height() / 8.0;
}

QRect DialogUnits::Rect(int x, int y, int width, int height) const {
  return QRect(static_cast<int>(std::lround(x * unitX_)), static_cast<int>(std::lround(y * unitY_)),
               static_cast<int>(std::lround(width * unitX_)),
               static_cast<int>(std::lround(height * unitY_)));
}

QSize DialogUnits::Size(int width, int height) const { return Rect(0, 0, width, height).size(); }

void DialogUnits::Place(QWidget* widget, int x, int y, int width, int height) const {
  widget->setGeometry(Rect(x, y, width, height));
}

}  // namespace karven::gui
