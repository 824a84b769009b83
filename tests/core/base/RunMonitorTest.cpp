/*
 * Drives a RunMonitor through whole runs and checks what reaches a counting pump and a recording
 * progress display. Evaluations are imitated by PumpMessages followed by ReportProgress, between
 * BeginRun and EndRun.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "base/RunMonitor.h"
#include "support/TestSupport.h"

namespace karven {
namespace {

TEST(RunMonitor, PumpAndRefreshGoThroughAtTheStartOfARunThenArePaced) {
  RunMonitor monitor;
  test::CountingPump pump;
  test::RecordingProgress progress;
  monitor.SetPump(&pump);
  monitor.SetProgress(&progress);
  monitor.BeginRun();
  for (int i = 1; i <= 1000; ++i) {
    monitor.PumpMessages();
    monitor.ReportProgress(0.5 * i, i);
  }
  EXPECT_GE(pump.calls, 1);
  // Only bounds are checked, since how many of the 1000 calls get through depends on the speed of
  // the loop.
  EXPECT_LT(pump.calls, 1000);
  ASSERT_GE(progress.refreshes, 1);
  EXPECT_EQ(progress.shownCounts.front(), "    1");
  EXPECT_EQ(progress.shownValues.front(), " 0.500000");
  monitor.EndRun();
  // The end of a run shows the latest evaluation.
  EXPECT_EQ(progress.count, " 1000");
  EXPECT_EQ(progress.value, "500.000000");
}

TEST(RunMonitor, SlowEvaluationsArePumpedEveryTime) {
  RunMonitor monitor;
  test::CountingPump pump;
  test::RecordingProgress progress;
  monitor.SetPump(&pump);
  monitor.SetProgress(&progress);
  monitor.BeginRun();
  constexpr int kEvaluations = 5;
  for (int i = 1; i <= kEvaluations; ++i) {
    monitor.PumpMessages();
    // Sleeping longer than the pump interval makes the next PumpMessages due, so pacing holds none
    // back.
    std::this_thread::sleep_for(RunMonitor::kPumpInterval + std::chrono::milliseconds(2));
    monitor.ReportProgress(i, i);
  }
  EXPECT_EQ(pump.calls, kEvaluations);
  // Each pump shows the evaluation before it: counts 1 ... 4, then the end shows 5.
  monitor.EndRun();
  EXPECT_EQ(progress.count, "    5");
  // The first pump has no report to show yet: four refreshes come from the later pumps, the fifth
  // from EndRun.
  EXPECT_EQ(progress.refreshes, kEvaluations);
}

TEST(RunMonitor, NoProgressIsShownBeforeTheFirstReport) {
  RunMonitor monitor;
  test::RecordingProgress progress;
  monitor.SetProgress(&progress);
  monitor.BeginRun();
  monitor.EndRun();
  // EndRun must not refresh either when nothing was reported.
  EXPECT_EQ(progress.refreshes, 0);
  EXPECT_TRUE(progress.value.empty());
}

}  // namespace
}  // namespace karven
