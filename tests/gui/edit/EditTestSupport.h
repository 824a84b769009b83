#pragma once

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>

namespace karven::gui::test {

inline const QString kWatcherName = QStringLiteral("modalWatcher");

// Runs action on the next modal dialog of type T once its exec() shows it. When
// none appears in time the modal dialog that is open (if any) is rejected, so
// that a test fails on its checks instead of hanging, and *missed is set.
template <typename T>
void WhenModal(std::function<void(T*)> action, bool* missed = nullptr, int timeoutMs = 5000) {
  auto* timer = new QTimer(qApp);
  timer->setObjectName(kWatcherName);
  auto clock = std::make_shared<QElapsedTimer>();
  clock->start();
  QObject::connect(timer, &QTimer::timeout, [timer, action, clock, missed, timeoutMs] {
    QWidget* modal = QApplication::activeModalWidget();
    if (T* dialog = qobject_cast<T*>(modal); dialog != nullptr && dialog->isVisible()) {
      timer->stop();
      timer->deleteLater();
      action(dialog);
      return;
    }
    if (clock->elapsed() > timeoutMs) {
      timer->stop();
      timer->deleteLater();
      if (missed != nullptr) *missed = true;
      if (auto* open = qobject_cast<QDialog*>(modal)) open->reject();
    }
  });
  timer->start(5);
}

// Watchers still waiting for their dialog; a test's cleanup expects none.
inline int PendingWatchers() {
  int pending = 0;
  for (QTimer* timer : qApp->findChildren<QTimer*>(kWatcherName))
    if (timer->isActive()) ++pending;
  return pending;
}

// Stops every waiting watcher, so that none acts on a later test's dialogs.
inline void CancelWatchers() {
  for (QTimer* timer : qApp->findChildren<QTimer*>(kWatcherName)) {
    timer->stop();
    timer->deleteLater();
  }
}

}  // namespace karven::gui::test
