/*
 * Converts dialog units to pixels for a given font, and measures how much room buttons and line
 * edits need for a text in their own font and style. An object holds just the two scale factors;
 * the static functions work without one. A dialog places its controls, asks the Lack functions how
 * many pixels are missing, widens the controls itself and then calls OpenColumn to push the rest
 * aside.
 */
#include "edit/DialogUnits.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "base/NumberText.h"

namespace karven::gui {

namespace {

// QLineEdit keeps this many pixels between its contents rectangle and the
// text on either side, and one pixel above and below.
constexpr int kLineEditTextMargin = 2;
constexpr int kLineEditVerticalMargin = 1;
constexpr int kCursorWidth = 1;
// A probe size wide and high enough for the style's margins.
constexpr int kProbe = 1000;

// The default and auto-default flags are carried over because a style may reserve extra frame room
// for such buttons.
QStyleOptionButton ButtonOption(const QPushButton& button) {
  QStyleOptionButton option;
  option.initFrom(&button);
  option.features = QStyleOptionButton::None;
  if (button.isFlat()) option.features |= QStyleOptionButton::Flat;
  if (button.isDefault()) option.features |= QStyleOptionButton::DefaultButton;
  if (button.autoDefault()) option.features |= QStyleOptionButton::AutoDefaultButton;
  // Replaces the button's real rectangle, so the margins found do not depend on its present size.
  option.rect = QRect(0, 0, kProbe, kProbe);
  return option;
}

// The style's contents rectangle of a probe-sized line edit: what the frame
// and the style take from the field's size.
QSize LineEditFrame(const QLineEdit& field) {
  QStyleOptionFrame option;
  option.initFrom(&field);
  option.rect = QRect(0, 0, kProbe, kProbe);
  option.lineWidth = field.hasFrame()
                         ? field.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &field)
                         : 0;
  option.midLineWidth = 0;
  // A line edit describes itself to the style as sunken, and read-only where it is; the same state
  // here gets the same contents rectangle.
  option.state |= QStyle::State_Sunken;
  if (field.isReadOnly()) option.state |= QStyle::State_ReadOnly;
  option.features = QStyleOptionFrame::None;
  const QRect contents =
      field.style()->subElementRect(QStyle::SE_LineEditContents, &option, &field);
  // Margins set on the field itself come on top of the style's. With contents 996 wide and text
  // margins of 3 on each side, the width taken is 4 + 6 = 10.
  const QMargins text = field.textMargins();
  return QSize(kProbe - contents.width() + text.left() + text.right(),
               kProbe - contents.height() + text.top() + text.bottom());
}

}  // namespace

// A horizontal unit is a quarter of the average letter width, a vertical one an eighth of the font
// height: letters averaging 7 pixels and a height of 16 give 1.75 and 2. The font is read once, so
// a later change of it does not alter the units.
DialogUnits::DialogUnits(const QWidget& dialog) {
  const QFontMetricsF metrics(dialog.font());
  // The average width of the letters, as the window system measures a dialog font.
  const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  unitX_ = metrics.horizontalAdvance(letters) / letters.size() / 4.0;
  unitY_ = metrics.height() / 8.0;
}

// Position and size are rounded separately, so a right edge can be a pixel off the rounded sum. At
// 1.75 pixels a unit, x = 77 gives 135 and width 66 gives 116, ending at 251, while 143 units
// alone would give 250.
QRect DialogUnits::Rect(int x, int y, int width, int height) const {
  return QRect(static_cast<int>(std::lround(x * unitX_)), static_cast<int>(std::lround(y * unitY_)),
               static_cast<int>(std::lround(width * unitX_)),
               static_cast<int>(std::lround(height * unitY_)));
}

QSize DialogUnits::Size(int width, int height) const { return Rect(0, 0, width, height).size(); }

void DialogUnits::Place(QWidget* widget, int x, int y, int width, int height) const {
  widget->setGeometry(Rect(x, y, width, height));
}

// A null text stands for the button's own caption; an empty text that is not null is measured as
// empty. If the style leaves 988 of the 1000 probe pixels for contents, a caption of 40 needs 40 +
// 12 = 52.
int DialogUnits::ButtonWidth(const QPushButton& button, const QString& text) {
  const QStyleOptionButton option = ButtonOption(button);
  const QRect contents =
      button.style()->subElementRect(QStyle::SE_PushButtonContents, &option, &button);
  const QString caption = text.isNull() ? button.text() : text;
  // The mnemonic's "&" is not drawn.
  const int advance =
      button.fontMetrics().size(Qt::TextShowMnemonic | Qt::TextSingleLine, caption).width();
  return advance + (kProbe - contents.width());
}

int DialogUnits::ButtonHeight(const QPushButton& button) {
  const QStyleOptionButton option = ButtonOption(button);
  const QRect contents =
      button.style()->subElementRect(QStyle::SE_PushButtonContents, &option, &button);
  return button.fontMetrics().height() + (kProbe - contents.height());
}

// A text of 50 pixels in a field whose frame takes 4 needs 50 + 4 + 1 + 4 = 59: text, margins on
// both sides, cursor, frame.
int DialogUnits::FieldWidth(const QLineEdit& field, const QString& text) {
  return field.fontMetrics().horizontalAdvance(text) + 2 * kLineEditTextMargin + kCursorWidth +
         LineEditFrame(field).width();
}

int DialogUnits::FieldHeight(const QLineEdit& field) {
  return field.fontMetrics().height() + 2 * kLineEditVerticalMargin + LineEditFrame(field).height();
}

// The largest shortage in the list, so that one amount added to each button suffices for all.
// Starting from 0 means spare room never gives a negative result: shortages of -5 and 8 give 8,
// and an empty list gives 0.
int DialogUnits::ButtonsLack(const QList<QPushButton*>& buttons) {
  int lack = 0;
  for (const QPushButton* button : buttons)
    lack = std::max(lack, ButtonWidth(*button) - button->width());
  return lack;
}

int DialogUnits::FieldsLack(const QList<QLineEdit*>& fields, const QString& text) {
  int lack = 0;
  for (const QLineEdit* field : fields)
    lack = std::max(lack, FieldWidth(*field, text) - field->width());
  return lack;
}

// Only a strictly wider digit replaces the current one, so a font with equal digits yields '0'.
QChar DialogUnits::WidestDigit(const QFontMetrics& metrics) {
  char widest = '0';
  for (char digit = '1'; digit <= '9'; ++digit) {
    if (metrics.horizontalAdvance(QLatin1Char(digit)) >
        metrics.horizontalAdvance(QLatin1Char(widest)))
      widest = digit;
  }
  return QLatin1Char(widest);
}

QString DialogUnits::LongestNumberText(const QFontMetrics& metrics, int significantDigits) {
  // The namespace is needed because the member of the same name hides the free function. The digit
  // is plain ASCII, so the cast to char loses nothing.
  return QString::fromStdString(karven::LongestNumberText(
      significantDigits, static_cast<char>(WidestDigit(metrics).unicode())));
}

// Shifts the children whose left edge is at x or beyond, and widens the dialog by the same amount.
// For x = 200 and extra = 12, a child at 199 stays, one at 200 goes to 212, and a width of 500
// becomes 512. Only direct children are moved, since deeper ones travel with their parents. A
// caller may pass a shortage of 0, which changes nothing.
void DialogUnits::OpenColumn(QWidget& dialog, int x, int extra) {
  if (extra <= 0) return;
  for (QWidget* child : dialog.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
    if (child->x() >= x) child->move(child->x() + extra, child->y());
  dialog.setFixedWidth(dialog.width() + extra);
}

}  // namespace karven::gui
