#pragma once

#include <QObject>

#include "base/MessagePump.h"

namespace karven {
class RunMonitor;
}

namespace karven::gui {

// The run's message pump on the window system: processes the pending Qt events
// so that the progress window, repainting and the menus stay live during a run
// on the user-interface thread. The run monitor paces the calls.
//
// Once a stop has been requested the run winds down, and the pump keeps the
// windows painting (expose, update, timers, posted events) but takes the user's
// input (mouse buttons, keys and their shortcuts, wheel) away without delivering
// it: nothing meant for the stopped run, its buttons or the menus acts while it
// ends. It returns
// 1. A quit request (QEvent::Quit) that arrives while a run is in progress is
// consumed and not delivered: the pump returns 1 and the run goes on; the
// program can be left once the run has ended.
class EventPump : public QObject, public MessagePump {
  Q_OBJECT

 public:
  explicit EventPump(RunMonitor& monitor, QObject* parent = nullptr);
  ~EventPump() override;

  int PumpMessages() override;
  // Number of quit requests taken while runs were in progress.
  int QuitsTaken() const { return quitsTaken_; }
  // Number of input events taken away while stopped runs ended.
  int InputsDropped() const { return inputsDropped_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  RunMonitor& monitor_;
  bool quitSeen_ = false;
  bool pumping_ = false;  // inside PumpMessages
  int quitsTaken_ = 0;
  int inputsDropped_ = 0;
};

}  // namespace karven::gui
