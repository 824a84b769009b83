/*
 * Paces the window system's events and the progress display during a run, enforces its budget and
 * passes its evaluations to observers. BeginRun makes the next pump and refresh due at once; after
 * that PumpMessages flushes pending progress and pumps only when Tick finds the interval over, and
 * EndRun forces a last round. Separate strided clocks for pump and budget keep clock readings
 * rare.
 */
#include "base/RunMonitor.h"

#include <algorithm>
#include <cstdio>

#include "base/MessagePump.h"
#include "base/NumberText.h"
#include "base/ProgressDisplay.h"

namespace karven {

void RunMonitor::StridedClock::Start(Clock::time_point now) {
  last = now;
  stride = 1;
  calls = 0;
}

// Rescales the stride from the pace since the last reading: with stride 10 and 0.1 ms elapsed, 10
// * 0.001 / 0.0001 gives 100 as the next stride. The 1e-9 floor prevents a division by zero when
// two readings coincide.
bool RunMonitor::StridedClock::Read(Clock::time_point* now) {
  if (++calls < stride) return false;
  calls = 0;
  *now = Clock::now();
  // Aim the next reading about kClockInterval ahead at the present pace.
  const double elapsed = std::max(std::chrono::duration<double>(*now - last).count(), 1e-9);
  const double target = std::chrono::duration<double>(kClockInterval).count();
  const double next = static_cast<double>(stride) * target / elapsed;
  stride = std::clamp(static_cast<long>(next), 1L, kMaxStride);
  last = *now;
  return true;
}

void RunMonitor::SetBudget(long long evaluations, double seconds) {
  budgetEvaluations_ = std::max(evaluations, 0LL);
  budgetSeconds_ = seconds > 0.0 ? seconds : 0.0;
  budgeted_ = budgetEvaluations_ > 0 || budgetSeconds_ > 0.0;
  budgetReached_ = Budget::kNone;
  budgetStart_ = Clock::now();
  budgetClock_.Start(budgetStart_);
}

void RunMonitor::SpendBudget(long long evaluations) {
  // A stop already requested returns first, so a user's stop is not recorded as the budget's.
  if (busy == 0 || stopRequested != 0) return;
  if (budgetEvaluations_ > 0 && evaluations >= budgetEvaluations_) {
    budgetReached_ = Budget::kEvaluations;
    stopRequested = 1;
    return;
  }
  Clock::time_point now;
  // Time is tested only on calls that read the clock, so a run can pass its limit by the calls
  // left in the stride.
  if (budgetSeconds_ > 0.0 && budgetClock_.Read(&now) &&
      std::chrono::duration<double>(now - budgetStart_).count() >= budgetSeconds_) {
    budgetReached_ = Budget::kTime;
    stopRequested = 1;
  }
}

void RunMonitor::BeginRun() {
  pumpDue_ = true;
  refreshDue_ = true;
  progressPending_ = false;
  pumpClock_.Start(Clock::now());
}

void RunMonitor::EndRun() {
  FlushProgress();
  pumpDue_ = true;
  PumpMessages();
}

int RunMonitor::PumpNow() {
  lastPump_ = Clock::now();
  pumpDue_ = false;
  return pump_ != nullptr ? pump_->PumpMessages() : 0;
}

bool RunMonitor::Tick() {
  Clock::time_point now;
  if (!pumpClock_.Read(&now)) return false;
  return now - lastPump_ >= kPumpInterval;
}

int RunMonitor::PumpMessages() {
  if (pump_ == nullptr && progress_ == nullptr) return 0;
  if (!pumpDue_ && !Tick()) return 0;
  FlushProgress();
  return PumpNow();
}

void RunMonitor::ReportProgress(double value, int count) {
  latestValue_ = value;
  latestCount_ = count;
  progressPending_ = true;
  if (refreshDue_) FlushProgress();
}

void RunMonitor::FlushProgress() {
  if (progress_ == nullptr || !progressPending_) return;
  char count[32];
  std::snprintf(count, sizeof count, "%5i", latestCount_);
  progress_->SetValueText(FormatDouble("%9lf", latestValue_));
  progress_->SetCountText(count);
  progress_->Refresh();
  refreshDue_ = false;
  progressPending_ = false;
}

void RunMonitor::AddObserver(RunObserver* observer) {
  if (observer == nullptr) return;
  if (std::find(observers_.begin(), observers_.end(), observer) == observers_.end())
    observers_.push_back(observer);
}

void RunMonitor::RemoveObserver(RunObserver* observer) {
  observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

void RunMonitor::NotifyRunStarted(int variableCount) {
  // The loop walks the vector itself, so an observer must not add or remove observers from inside
  // its callback.
  for (RunObserver* observer : observers_) observer->RunStarted(variableCount);
}

void RunMonitor::NotifyEvaluated(const EvaluationRecord& record) {
  for (RunObserver* observer : observers_) observer->Evaluated(record);
}

void RunMonitor::NotifyRunEnded() {
  for (RunObserver* observer : observers_) observer->RunEnded();
}

}  // namespace karven
