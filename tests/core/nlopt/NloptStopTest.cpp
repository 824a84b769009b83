// NLopt's runs through the run protocol, as the command line and the window
// program make them, on a problem without a feasible point: min x0 with
// 2 - x0 <= 0 on [-1, 0.5] from 0, the least violation at 0.5.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>

#include "bm/RandomSource.h"
#include "nlopt/NloptAlgorithms.h"
#include "run/RunCommands.h"
#include "workbench/Workbench.h"

namespace karven {
namespace {

std::unique_ptr<Workbench> NoFeasiblePoint(const char* local) {
  auto wb = std::make_unique<Workbench>();
  wb->New();
  Problem& p = wb->problem;
  p.variableCount = 1;
  p.constraintCount = 1;
  p.equalityCount = 0;
  p.accuracy = 0.05;
  EXPECT_TRUE(p.objectives[0].AssignText("(x0)=x0"));
  EXPECT_TRUE(p.inequalities[0].AssignText("(x0)=2-x0"));
  p.inequalities[0].active = 1;
  p.lowerBounds[0] = -1.0;
  p.upperBounds[0] = 0.5;
  p.currentPoint[0] = 0.0;
  EXPECT_TRUE(SelectNloptAlgorithm(wb->settings, "LN_AUGLAG"));
  EXPECT_EQ(wb->settings.SetFromText("nloptLocalAlgorithm", local, nullptr),
            MethodSettings::kSetOk);
  wb->settings.nloptMaxEvaluations = 100000000;
  return wb;
}

// AUGLAG around LD_LBFGS loops inside NLopt there, LBFGS returning again and
// again without calling a function, so that no evaluation reads the stop
// flag. A stop pressed from another thread (as a signal handler presses it)
// still ends the run within a second, at the point of least violation. The
// time budget only keeps a run that misses the stop from hanging the test.
TEST(NloptStop, AStopReachesALoopThatCallsNoFunction) {
  auto wb = NoFeasiblePoint("LD_LBFGS");
  using Clock = std::chrono::steady_clock;
  Clock::time_point pressedAt;
  std::thread button([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    pressedAt = Clock::now();
    std::atomic_ref<int>(wb->monitor.stopRequested).store(1, std::memory_order_relaxed);
  });
  LcgRandomSource random(11);
  RunCommands commands(*wb, nullptr, &random);
  RunReport report;
  const int done = commands.Run(RunMethod::kNlopt, &report);
  const auto ended = Clock::now();
  button.join();
  ASSERT_EQ(done, RunCommands::kRunDone) << report.message;
  EXPECT_TRUE(report.stopped);
  EXPECT_EQ(report.budget, "");
  EXPECT_LT(ended - pressedAt, std::chrono::seconds(1));
  ASSERT_EQ(report.point.size(), 1u);
  EXPECT_EQ(report.point[0], 0.5);
}

// AUGLAG around LD_MMA proposes a point that is not a number there; its
// values are no numbers either. The run still ends at the best point evaluated.
TEST(NloptStop, APointThatIsNotANumberIsNeverTheEndPoint) {
  auto wb = NoFeasiblePoint("LD_MMA");
  LcgRandomSource random(11);
  RunCommands commands(*wb, nullptr, &random);
  RunReport report;
  ASSERT_EQ(commands.Run(RunMethod::kNlopt, &report), RunCommands::kRunDone) << report.message;
  ASSERT_EQ(report.point.size(), 1u);
  EXPECT_EQ(report.point[0], 0.5);
  EXPECT_EQ(report.value, 0.5);
  // It ends because NLopt asks for its point again and again, which its text
  // says, not a function without a value or a stop.
  EXPECT_EQ(report.StatusText(),
            "FORCED_STOP: NLopt asked for the same point 1000000 times in a row; the run ended "
            "there");
}

}  // namespace
}  // namespace karven
