#pragma once

#include <string>

#include "run/MessagePump.h"
#include "run/Notifier.h"
#include "run/ProgressDisplay.h"

namespace karven {
class RunMonitor;
}

namespace karven::cli {

// The run's progress as one line on stderr, rewritten in place; only used when
// stderr is a terminal. The run monitor already paces the refreshes.
class TerminalProgress : public ProgressDisplay {
 public:
  void SetValueText(const std::string& text) override { value_ = text; }
  void SetCountText(const std::string& text) override { count_ = text; }
  void Refresh() override;
  // Wipes the line, if one was written.
  void Clear();

 private:
  std::string value_, count_;
  bool shown_ = false;
};

// The stop button of the terminal: Ctrl+C. The first SIGINT only raises a flag,
// which the pump turns into the run monitor's stop request; a second SIGINT
// ends the program at once.
class InterruptPump : public MessagePump {
 public:
  explicit InterruptPump(RunMonitor& monitor) : monitor_(monitor) {}
  int PumpMessages() override;

 private:
  RunMonitor& monitor_;
};

// Installs the SIGINT handler for its lifetime and restores the previous one.
class InterruptGuard {
 public:
  InterruptGuard();
  ~InterruptGuard();
  InterruptGuard(const InterruptGuard&) = delete;
  InterruptGuard& operator=(const InterruptGuard&) = delete;
  static bool Interrupted();
};

// Messages as "karven-cli: caption: text" lines on stderr.
class StderrNotifier : public Notifier {
 public:
  void Notify(const std::string& caption, const std::string& text, Icon icon) override;
};

bool StderrIsTerminal();

}  // namespace karven::cli
