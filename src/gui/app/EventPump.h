#pragma once

#include <QObject>

#include "run/MessagePump.h"

namespace karven {
class RunMonitor;
}

namespace karven::gui {

// The run's message pump on the window system: processes the pending Qt events
// so that the progress window, repainting and the menus stay live during a run
// on the user-interface thread. The run monitor paces the calls.
//
// A stop already requested returns 1 without processing anything. A quit
// request (QEvent::Quit) that arrives while a run is in progress is consumed and
// not delivered: the pump returns 1 and the run goes on; the program can be left
// once the run has ended.
class EventPump : public QObject, public MessagePump {
  Q_OBJECT

 public:
  explicit EventPump(RunMonitor& monitor, QObject* parent = nullptr);
  ~EventPump() override;

  int PumpMessages() override;
  // Number of quit requests taken while runs were in progress.
  int QuitsTaken() const { return quitsTaken_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  RunMonitor& monitor_;
  bool quitSeen_ = false;
  int quitsTaken_ = 0;
};

}  // namespace karven::gui
