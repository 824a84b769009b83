#pragma once

#include <chrono>

namespace karven {

class MessagePump;
class ProgressDisplay;

// Keeps the user interface live during a run and lets the user stop it: the
// busy and stop flags, the pump and the progress display of the run.
//
// Pacing: the objectives call PumpMessages before every evaluation and
// ReportProgress after it. The monitor reads a steady clock each time and lets
// the pump and the display refresh through about every 10 ms, and always at the
// start (BeginRun) and end (EndRun) of a run, so a cheap function is not slowed
// by the window system. The value and count shown at a refresh are those of the
// latest evaluation. The stop flag itself is read by the objectives after every
// evaluation.
class RunMonitor {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kPumpInterval{10};

  int busy = 0;           // 1 from the start of a run until its method is released
  int stopRequested = 0;  // set by the stop buttons (or Ctrl+C), cleared when a run starts

  void SetPump(MessagePump* pump) { pump_ = pump; }
  MessagePump* Pump() const { return pump_; }
  void SetProgress(ProgressDisplay* progress) { progress_ = progress; }
  ProgressDisplay* Progress() const { return progress_; }

  // Starts the pacing of a run: the next pump and refresh go through at once.
  void BeginRun();
  // Lets the pump through at once and shows the latest progress.
  void EndRun();

  // Paced pump: calls the seam when the interval has passed since the last
  // call (or a run has just begun). Returns the seam's answer, 0 otherwise.
  int PumpMessages();
  // Unpaced pump, for callers that need it now.
  int PumpNow();

  // Records the latest value ("%9lf") and count ("%5i") and refreshes the
  // display when its interval has passed. The texts are formatted only when
  // they are shown.
  void ReportProgress(double value, int count);
  // Writes the latest progress to the display now (if any was reported).
  void FlushProgress();

 private:
  MessagePump* pump_ = nullptr;
  ProgressDisplay* progress_ = nullptr;
  Clock::time_point lastPump_{};
  Clock::time_point lastRefresh_{};
  bool pumpDue_ = true;
  bool refreshDue_ = true;
  bool progressPending_ = false;
  double latestValue_ = 0.0;
  int latestCount_ = 0;
};

}  // namespace karven
