#pragma once

#include <string>

#include "base/Notifier.h"
#include "base/ProgressDisplay.h"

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

// The stop button of the terminal: Ctrl+C (SIGINT), and the SIGTERM and SIGHUP
// that `kill`, `timeout`, a batch scheduler at its time limit or a closed
// terminal send, for the lifetime of the guard. The first of them raises the
// run monitor's stop flag itself (when a monitor is given), which the run's
// objective reads after every evaluation (and, when stderr is a terminal, says
// so there at once); the command then ends as a stopped run does, writing
// every output whole and releasing its locks. A second one ends the program at
// once, killed by that signal. Outside a guard the three keep their usual
// action, which ends the program at once: nothing is at stake there yet. No
// message pump is installed: a pump costs the run a clock reading at every
// evaluation, and the terminal has nothing else to pump.
class InterruptGuard {
 public:
  explicit InterruptGuard(RunMonitor* monitor = nullptr);
  ~InterruptGuard();
  InterruptGuard(const InterruptGuard&) = delete;
  InterruptGuard& operator=(const InterruptGuard&) = delete;
  // A stop signal came since the guard was installed.
  static bool Interrupted();
  // The signal that came: "Ctrl+C", "SIGTERM" or "SIGHUP"; "" for none.
  static const char* SignalName();

  // A wait that holds nothing yet (for another command's lock): a stop signal
  // during it ends the program at once, as it would before the guard.
  class Wait {
   public:
    Wait();
    ~Wait();
    Wait(const Wait&) = delete;
    Wait& operator=(const Wait&) = delete;
  };
};

// " (SIGTERM)", the signal that stopped the command, for its last line; "" for none.
std::string SignalNote();

// Messages as "karven-cli: caption: text" lines on stderr.
class StderrNotifier : public Notifier {
 public:
  void Notify(const std::string& caption, const std::string& text, Icon icon) override;
};

bool StderrIsTerminal();

}  // namespace karven::cli
