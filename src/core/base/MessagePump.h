#pragma once

namespace karven {

// Seam: lets the window system run its pending events during a run (the GUI),
// or polls for Ctrl+C (the terminal). Returns 1 when a stop or quit was seen.
class MessagePump {
 public:
  virtual ~MessagePump() = default;
  virtual int PumpMessages() = 0;
};

}  // namespace karven
