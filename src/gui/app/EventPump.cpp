#include "app/EventPump.h"

#include <QCoreApplication>
#include <QEvent>

#include "base/RunMonitor.h"

namespace karven::gui {

EventPump::EventPump(RunMonitor& monitor, QObject* parent) : QObject(parent), monitor_(monitor) {
  if (QCoreApplication::instance() != nullptr) {
    QCoreApplication::instance()->installEventFilter(this);
  }
}

EventPump::~EventPump() {
  if (QCoreApplication::instance() != nullptr) {
    QCoreApplication::instance()->removeEventFilter(this);
  }
}

namespace {

// What a user does to a window: buttons, keys, the wheel, touch and pen, and the
// context menu they open. Hovering is left alone; it only changes what is drawn.
bool IsUserAction(const QEvent& event) {
  switch (event.type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
    case QEvent::HoverLeave:
    case QEvent::Enter:
      return false;
    default:
      return event.isInputEvent();
  }
}

}  // namespace

int EventPump::PumpMessages() {
  quitSeen_ = false;
  pumping_ = true;
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  pumping_ = false;
  return (monitor_.stopRequested != 0 || quitSeen_) ? 1 : 0;
}

bool EventPump::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Quit && watched == QCoreApplication::instance() &&
      monitor_.busy != 0) {
    quitSeen_ = true;
    ++quitsTaken_;
    return true;
  }
  // Taken event by event: what the user did after the click that stopped the
  // run is dropped even when the same pump delivered that click.
  if (pumping_ && monitor_.stopRequested != 0) {
    // A key is first offered to the shortcuts (the menu bar's Alt+letter, the
    // commands' keys): claiming it here fires none of them, and the key itself
    // is dropped next.
    if (event->type() == QEvent::ShortcutOverride) event->accept();
    if (event->type() == QEvent::Shortcut || IsUserAction(*event)) {
      ++inputsDropped_;
      return true;
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace karven::gui
