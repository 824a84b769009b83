#include "app/EventPump.h"

#include <QCoreApplication>
#include <QEvent>

#include "run/RunMonitor.h"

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

int EventPump::PumpMessages() {
  if (monitor_.stopRequested != 0) return 1;
  quitSeen_ = false;
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  return (monitor_.stopRequested != 0 || quitSeen_) ? 1 : 0;
}

bool EventPump::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Quit && watched == QCoreApplication::instance() &&
      monitor_.busy != 0) {
    quitSeen_ = true;
    ++quitsTaken_;
    return true;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace karven::gui
