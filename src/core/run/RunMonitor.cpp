/*
 * Paces two separate streams, message pumping and progress display, each with its own time stamp
 * and a due flag that forces the next call through. A report is held until a refresh formats it,
 * so BeginRun must come before the reports and EndRun after them, or the last value may stay
 * unshown.
 */
#include "run/RunMonitor.h"

#include <cstdio>

#include "run/MessagePump.h"
#include "run/ProgressDisplay.h"

namespace karven {

void RunMonitor::BeginRun() {
  pumpDue_ = true;
  refreshDue_ = true;
  progressPending_ = false;
}

void RunMonitor::EndRun() {
  FlushProgress();
  // Gets the pump past the 10 ms test, after the flush so that it runs with the final texts set.
  pumpDue_ = true;
  PumpMessages();
}

int RunMonitor::PumpNow() {
  lastPump_ = Clock::now();
  pumpDue_ = false;
  return pump_ != nullptr ? pump_->PumpMessages() : 0;
}

int RunMonitor::PumpMessages() {
  if (pump_ == nullptr) return 0;
  if (!pumpDue_ && Clock::now() - lastPump_ < kPumpInterval) return 0;
  return PumpNow();
}

void RunMonitor::ReportProgress(double value, int count) {
  latestValue_ = value;
  latestCount_ = count;
  progressPending_ = true;
  if (progress_ == nullptr) return;
  if (!refreshDue_ && Clock::now() - lastRefresh_ < kPumpInterval) return;
  FlushProgress();
}

void RunMonitor::FlushProgress() {
  if (progress_ == nullptr || !progressPending_) return;
  char value[64];
  char count[32];
  std::snprintf(value, sizeof value, "%9lf", latestValue_);
  std::snprintf(count, sizeof count, "%5i", latestCount_);
  progress_->SetValueText(value);
  progress_->SetCountText(count);
  progress_->Refresh();
  lastRefresh_ = Clock::now();
  refreshDue_ = false;
  progressPending_ = false;
}

}  // namespace karven
