#pragma once

#include <QRect>

class QWidget;

namespace karven::gui {

// Dialog units of the editing dialogs' templates, turned into pixels of the
// dialog's font: a horizontal unit is a quarter of the average character width,
// a vertical unit an eighth of the character height.
class DialogUnits {
 public:
  explicit DialogUnits(const QWidget& dialog);

  QRect Rect(int x, int y, int width, int height) const;
  QSize Size(int width, int height) const;
  // Puts widget at the rectangle given in dialog units.
  void Place(QWidget* widget, int x, int y, int width, int height) const;

 private:
  double unitX_;
  double unitY_;
};

}  // namespace karven::gui
