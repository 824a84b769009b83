#pragma once

#include <chrono>
#include <vector>

#include "base/RunObserver.h"

namespace karven {

class MessagePump;
class ProgressDisplay;

// Keeps the user interface live during a run and lets the user stop it: the
// busy and stop flags, the pump and the progress display of the run.
//
// Pacing: the objectives call PumpMessages before every evaluation and
// ReportProgress after it. The monitor lets the pump and the display refresh
// through about every 10 ms, and always at the start (BeginRun) and end
// (EndRun) of a run, so a cheap function is not slowed by the window system.
// Even reading the clock costs as much as evaluating a cheap text function, so
// the clock is read only every stride-th call, the stride adapted after each
// reading so that readings fall about every millisecond. The value and count
// shown at a refresh are those of the latest evaluation. The stop flag itself
// is read by the objectives after every evaluation.
//
// Observers: whoever wants to see every evaluation of a run (its trace, a
// plot) adds an observer for the time of the run. The problem-facing
// functions tell the observers each counted evaluation, with the mark the
// methods keep up to date (the auxiliary problem of a penalty or Lagrange run,
// the phase of a global run); with no observer that costs one test per
// evaluation.
class RunMonitor {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kPumpInterval{10};
  static constexpr std::chrono::microseconds kClockInterval{1000};
  static constexpr long kMaxStride = 4096;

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

  // Paced pump: shows the latest progress and calls the seam when the interval
  // has passed since the last call (or a run has just begun). Returns the
  // seam's answer, 0 otherwise.
  int PumpMessages();
  // Unpaced pump, for callers that need it now.
  int PumpNow();

  // Records the latest value ("%9lf") and count ("%5i"); the first report of a
  // run is shown at once, later ones at the paced pump and at EndRun. The texts
  // are formatted only when they are shown.
  void ReportProgress(double value, int count);
  // Writes the latest progress to the display now (if any was reported).
  void FlushProgress();

  // The budget of a run: the evaluations and the seconds after which the
  // monitor sets the stop flag itself, so that the run ends as a stopped run
  // does (0 for none). The run protocol sets it before BeginRun; while busy,
  // the problem-facing functions call CheckBudget after every evaluation with
  // the run's count. With no budget that is one test per evaluation.
  enum class Budget { kNone, kEvaluations, kTime };
  void SetBudget(long long evaluations, double seconds);
  void CheckBudget(long long evaluations) {
    if (budgeted_) [[unlikely]]
      SpendBudget(evaluations);
  }
  // The budget that set the stop flag in the last run (kNone when the run
  // ended otherwise, or was stopped by the user first).
  Budget BudgetReached() const { return budgetReached_; }
  // Ends the budget's watch when its run ends (BudgetReached still tells what
  // ended it), so that evaluations after the run are never stopped by it.
  void DisarmBudget() { budgeted_ = false; }

  // The observers of the runs (not owned); an observer added twice is told once.
  void AddObserver(RunObserver* observer);
  void RemoveObserver(RunObserver* observer);
  bool Observed() const { return !observers_.empty(); }
  // Tells every observer; the run protocol calls the first and the last, the
  // problem-facing functions the middle one.
  void NotifyRunStarted(int variableCount);
  void NotifyEvaluated(const EvaluationRecord& record);
  void NotifyRunEnded();

  // Where in its run the method is, for the observers: the run protocol clears
  // the mark when a run starts, the methods set it as they go.
  struct TraceMark {
    int auxiliaryProblem = -1;
    RunPhase phase = RunPhase::kNone;
  };
  TraceMark traceMark;

 private:
  MessagePump* pump_ = nullptr;
  ProgressDisplay* progress_ = nullptr;
  std::vector<RunObserver*> observers_;
  bool Tick();  // true when the paced interval has passed
  void SpendBudget(long long evaluations);

  // Reads the clock every stride-th call only, the stride adapted after each
  // reading so that readings fall about every kClockInterval.
  struct StridedClock {
    Clock::time_point last{};
    long stride = 1;
    long calls = 0;
    void Start(Clock::time_point now);
    // True (and *now set) when this call reads the clock.
    bool Read(Clock::time_point* now);
  };
  StridedClock pumpClock_;
  StridedClock budgetClock_;
  bool budgeted_ = false;
  long long budgetEvaluations_ = 0;
  double budgetSeconds_ = 0.0;
  Clock::time_point budgetStart_{};
  Budget budgetReached_ = Budget::kNone;

  Clock::time_point lastPump_{};
  bool pumpDue_ = true;
  bool refreshDue_ = true;
  bool progressPending_ = false;
  double latestValue_ = 0.0;
  int latestCount_ = 0;
};

// Sets the trace mark for a scope and puts the previous one back at its end, so
// that a method run inside another (the local search of a global method) leaves
// the outer method's mark as it found it.
class TraceMarkScope {
 public:
  explicit TraceMarkScope(RunMonitor& monitor) : monitor_(monitor), saved_(monitor.traceMark) {}
  ~TraceMarkScope() { monitor_.traceMark = saved_; }
  TraceMarkScope(const TraceMarkScope&) = delete;
  TraceMarkScope& operator=(const TraceMarkScope&) = delete;

 private:
  RunMonitor& monitor_;
  RunMonitor::TraceMark saved_;
};

}  // namespace karven
