#pragma once

#include <QWidget>

class QTextBrowser;

namespace karven::gui {

// The user guide, shipped with the program as a resource, in a window of its
// own beside the main window. Escape closes it.
class HelpWindow : public QWidget {
  Q_OBJECT

 public:
  explicit HelpWindow(QWidget* parent = nullptr);
  QTextBrowser* Browser() const { return browser_; }
  // Sizes the window for the guide, at most what fits into available (a
  // screen's free area) with the window manager's frame, and centres it there.
  void PlaceOn(const QRect& available);

  static QString GuideUrl() { return QStringLiteral("qrc:/help/index.html"); }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QSize PreferredSize() const;

  QTextBrowser* browser_;
};

}  // namespace karven::gui
