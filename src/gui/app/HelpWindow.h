#pragma once

#include <QWidget>

class QTextBrowser;

namespace karven::gui {

// The user guide, shipped with the program as a resource, in a window of its
// own beside the main window.
class HelpWindow : public QWidget {
  Q_OBJECT

 public:
  explicit HelpWindow(QWidget* parent = nullptr);
  QTextBrowser* Browser() const { return browser_; }

  static QString GuideUrl() { return QStringLiteral("qrc:/help/index.html"); }

 private:
  QTextBrowser* browser_;
};

}  // namespace karven::gui
