#include "app/HelpWindow.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "app/CKARVENApp.h"
#include "platform/AppTitle.h"

namespace karven::gui {

HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("HelpWindow"));
  setWindowTitle(tr("%1 Help").arg(AppTitle()));
  setWindowIcon(CKARVENApp::ApplicationIcon());
  browser_ = new QTextBrowser(this);
  browser_->setOpenExternalLinks(false);
  browser_->setSource(QUrl(GuideUrl()));

  auto* back = new QPushButton(tr("&Back"), this);
  auto* contents = new QPushButton(tr("&Contents"), this);
  auto* close = new QPushButton(tr("Close"), this);
  connect(back, &QPushButton::clicked, browser_, &QTextBrowser::backward);
  connect(browser_, &QTextBrowser::backwardAvailable, back, &QPushButton::setEnabled);
  back->setEnabled(false);
  connect(contents, &QPushButton::clicked, browser_, &QTextBrowser::home);
  connect(close, &QPushButton::clicked, this, &QWidget::close);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(back);
  buttons->addWidget(contents);
  buttons->addStretch(1);
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(buttons);
  layout->addWidget(browser_, 1);
  resize(PreferredSize());
}

void HelpWindow::keyPressEvent(QKeyEvent* event) {
  // Escape closes the guide, as it closes a dialog; the browser passes the
  // keys it does not use on to its window.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

QSize HelpWindow::PreferredSize() const {
  // 720 x 560 pixels, or about a hundred characters of the guide's text wide
  // and forty lines high when its font needs more.
  const QFontMetrics metrics(browser_->font());
  return QSize(720, 560).expandedTo(
      QSize(100 * metrics.averageCharWidth(), 40 * metrics.lineSpacing()));
}

void HelpWindow::PlaceOn(const QRect& available) {
  // The window manager adds a title bar and borders around the window (at
  // most about three lines above and half a line on the other sides): room
  // is kept for them, so that the whole window, frame included, is on the
  // screen. A top-level window's position is that of its frame.
  const int line = QFontMetrics(font()).height();
  const QSize frame(line, 4 * line);
  const QSize size =
      PreferredSize().boundedTo(available.size() - frame).expandedTo(minimumSizeHint());
  resize(size);
  move(available.x() + (available.width() - size.width() - frame.width()) / 2,
       available.y() + (available.height() - size.height() - frame.height()) / 2);
}

}  // namespace karven::gui
