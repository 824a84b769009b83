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

// The stop button of the terminal: Ctrl+C, for the lifetime of the guard. The
// first SIGINT raises the run monitor's stop flag itself, which the run's
// objective reads after every evaluation (and, when stderr is a terminal, says
// so there at once); a second SIGINT ends the program at once. No message pump is installed: a pump
// costs the run a clock reading at every evaluation, and the terminal has nothing else to pump.
class InterruptGuard {
 public:
  explicit InterruptGuard(RunMonitor& monitor);
  ~InterruptGuard();
  InterruptGuard(const InterruptGuard&) = delete;
  InterruptGuard& operator=(const InterruptGuard&) = delete;
  // A Ctrl+C came since the guard was installed.
  static bool Interrupted();
};

// Messages as "karven-cli: caption: text" lines on stderr.
class StderrNotifier : public Notifier {
 public:
  void Notify(const std::string& caption, const std::string& text, Icon icon) override;
};

bool StderrIsTerminal();

}  // namespace karven::cli
