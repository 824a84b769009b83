#pragma once

#include <QList>
#include <QRect>
#include <QString>

class QFontMetrics;
class QLineEdit;
class QPushButton;
class QWidget;

namespace karven::gui {

// Dialog units of the dialogs' templates, turned into pixels of the dialog's
// font: a horizontal unit is a quarter of the average character width, a
// vertical unit an eighth of the character height.
//
// A template's sizes were chosen for the fonts of another desktop; with the
// fonts of this one a caption or a value may need more room. The measures
// below say how much a button or a field needs to show its text whole, in its
// own font and style, and OpenColumn makes that room in a dialog placed by
// hand: the geometry laid out in dialog units is the least a dialog gets, never more than
// it needs is taken away.
class DialogUnits {
 public:
  explicit DialogUnits(const QWidget& dialog);

  QRect Rect(int x, int y, int width, int height) const;
  QSize Size(int width, int height) const;
  // Puts widget at the rectangle given in dialog units.
  void Place(QWidget* widget, int x, int y, int width, int height) const;

  // The width a push button needs to show text (its own caption when text is
  // null) whole, and the height for one line of it.
  static int ButtonWidth(const QPushButton& button, const QString& text = QString());
  static int ButtonHeight(const QPushButton& button);
  // The width an edit field needs to show text whole (with room for the
  // cursor after it), and the height for one line.
  static int FieldWidth(const QLineEdit& field, const QString& text);
  static int FieldHeight(const QLineEdit& field);
  // What the widest of the buttons lacks to show its caption, 0 when all fit.
  static int ButtonsLack(const QList<QPushButton*>& buttons);
  // What the narrowest of the fields lacks to show text whole, 0 when all fit.
  static int FieldsLack(const QList<QLineEdit*>& fields, const QString& text);

  // The longest text of a number of that many significant digits, written
  // with the widest digit of the font: a field that shows it shows every
  // such number whole.
  static QString LongestNumberText(const QFontMetrics& metrics, int significantDigits);
  // The digit of the font with the largest advance.
  static QChar WidestDigit(const QFontMetrics& metrics);

  // Makes room of extra pixels at x in a dialog placed by hand: every direct
  // child that begins at or right of x moves right by extra, and the
  // dialog's fixed width grows by extra.
  static void OpenColumn(QWidget& dialog, int x, int extra);

 private:
  double unitX_;
  double unitY_;
};

}  // namespace karven::gui
