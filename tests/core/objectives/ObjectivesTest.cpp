#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "base/MessagePump.h"
#include "objectives/ProblemFunctions.h"
#include "objectives/UCMConvolutionObjective.h"
#include "objectives/UCMObjective.h"
#include "support/TestSupport.h"
#include "workbench/Workbench.h"

namespace karven {
namespace {

// Records, at every pump, how many evaluations the evaluator had made, and can
// press the stop button from inside the pump.
struct ProbePump : MessagePump {
  Workbench* workbench = nullptr;
  std::vector<long long> countsAtPump;
  bool pressStop = false;
  int PumpMessages() override {
    countsAtPump.push_back(workbench->evaluator.evaluationCount);
    if (pressStop) workbench->monitor.stopRequested = 1;
    return 0;
  }
};

// Leaves non-zero numbers in the stack below the caller, where the next call's
// temporaries will lie, so that a temporary read before it is written shows.
[[gnu::noinline]] void ScribbleStack() {
  volatile double junk[512];
  for (int i = 0; i < 512; ++i) junk[i] = 1e3 + i;
  static_cast<void>(junk[511]);
}

void Assign(FunctionSlot& slot, const char* text) {
  ASSERT_TRUE(slot.AssignText(text)) << text;
  slot.active = 1;
}

// Two variables, one equality, two inequalities, the selected objective in
// slot 2, and multicriteria slots 1 and 3 active (slots 0 and 2 inactive).
class ProblemFunctionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Problem& p = wb->problem;
    p.variableCount = 2;
    p.equalityCount = 1;
    p.constraintCount = 3;
    p.selectedObjective = 2;
    Assign(p.objectives[2], "(x0,x1)=x0*x0+x1");
    p.objectives[2].active = 0;
    Assign(p.objectives[1], "(x0,x1)=x0+10*x1");
    Assign(p.objectives[3], "(x0,x1)=x0*x1");
    Assign(p.equalities[0], "(x0,x1)=x0-x1");
    Assign(p.inequalities[0], "(x0,x1)=x0-5");
    Assign(p.inequalities[1], "(x0,x1)=x1*x1-1");
    p.objectiveCount = 2;
    p.convolutionMultipliers = {0.5, 2.0};
    pump.workbench = wb.get();
    wb->monitor.SetPump(&pump);
    wb->monitor.SetProgress(&progress);
    wb->monitor.BeginRun();
  }

  std::unique_ptr<Workbench> wb = std::make_unique<Workbench>();
  ProbePump pump;
  test::RecordingProgress progress;
  const double x[2] = {3.0, 2.0};
};

TEST_F(ProblemFunctionsTest, EachFunctionPumpsOnceBeforeItEvaluates) {
  double out[4] = {};
  SelectedObjectiveValue(*wb, x);
  wb->monitor.BeginRun();
  ConvolutionValue(*wb, x);
  wb->monitor.BeginRun();
  ProblemVector(*wb, x, out);
  wb->monitor.BeginRun();
  ConvolutionProblemVector(*wb, x, out);
  // One pump per call, each seen before that call's evaluation.
  EXPECT_EQ(pump.countsAtPump, (std::vector<long long>{0, 1, 2, 3}));
  EXPECT_EQ(wb->evaluator.evaluationCount, 4);
}

TEST_F(ProblemFunctionsTest, ValuesAndVectorLayout) {
  EXPECT_DOUBLE_EQ(SelectedObjectiveValue(*wb, x), 11.0);
  // 0.5 * f(slot 1) + 2.0 * f(slot 3): multiplier k weights the k-th active slot.
  EXPECT_DOUBLE_EQ(ConvolutionValue(*wb, x), 0.5 * 23.0 + 2.0 * 6.0);

  double out[4] = {-1, -1, -1, -1};
  ProblemVector(*wb, x, out);
  EXPECT_DOUBLE_EQ(out[0], 1.0);
  EXPECT_DOUBLE_EQ(out[1], -2.0);
  EXPECT_DOUBLE_EQ(out[2], 3.0);
  EXPECT_DOUBLE_EQ(out[3], 11.0);

  double conv[5] = {-1, -1, -1, -1, -7};
  ConvolutionProblemVector(*wb, x, conv);
  EXPECT_DOUBLE_EQ(conv[0], 1.0);
  EXPECT_DOUBLE_EQ(conv[1], -2.0);
  EXPECT_DOUBLE_EQ(conv[2], 3.0);
  EXPECT_DOUBLE_EQ(conv[3], 23.5);
  EXPECT_DOUBLE_EQ(conv[4], -7.0) << "writes m + 1 values only";
}

TEST_F(ProblemFunctionsTest, ConvolutionWithoutObjectivesOrMultipliersIsZero) {
  wb->problem.convolutionMultipliers = {};
  EXPECT_EQ(ConvolutionValue(*wb, x), 0.0);
  wb->problem.convolutionMultipliers = {0.5, 2.0};
  wb->problem.objectiveCount = 0;
  EXPECT_EQ(ConvolutionValue(*wb, x), 0.0);
  double out[4] = {};
  ConvolutionProblemVector(*wb, x, out);
  EXPECT_EQ(out[3], 0.0);
  EXPECT_DOUBLE_EQ(out[0], 1.0);
}

TEST_F(ProblemFunctionsTest, TermsOfMissingActiveSlotsContributeZero) {
  // q = 4 but only slots 1 and 3 are active: the multipliers of the third and
  // fourth terms meet no value and must not pick up stale numbers.
  wb->problem.objectiveCount = 4;
  wb->problem.convolutionMultipliers = {0.5, 2.0, 1e6, -1e6};
  for (int round = 0; round < 2; ++round) {
    ScribbleStack();
    EXPECT_DOUBLE_EQ(ConvolutionValue(*wb, x), 23.5);
    double out[4] = {};
    ScribbleStack();
    ConvolutionProblemVector(*wb, x, out);
    EXPECT_DOUBLE_EQ(out[3], 23.5);
  }
}

TEST_F(ProblemFunctionsTest, UCMObjectiveCountsAndReportsEveryEvaluation) {
  UCMObjective objective(*wb);
  const double y[2] = {0.5, -1.0};
  EXPECT_DOUBLE_EQ(objective.Evaluate(x), 11.0);
  EXPECT_DOUBLE_EQ(objective.Evaluate(y), -0.75);
  EXPECT_EQ(objective.evaluationCount, 2);
  EXPECT_EQ(objective.status, 0);
  wb->monitor.EndRun();
  ASSERT_GE(progress.refreshes, 1);
  EXPECT_EQ(progress.shownValues.front(), "11.000000");
  EXPECT_EQ(progress.shownCounts.front(), "    1");
  EXPECT_EQ(progress.value, "-0.750000");
  EXPECT_EQ(progress.count, "    2");
}

TEST_F(ProblemFunctionsTest, UCMConvolutionObjectiveNeitherCountsNorReports) {
  UCMConvolutionObjective objective(*wb);
  EXPECT_DOUBLE_EQ(objective.Evaluate(x), 23.5);
  wb->monitor.EndRun();
  EXPECT_EQ(progress.refreshes, 0);
  EXPECT_TRUE(progress.value.empty());
  EXPECT_EQ(objective.status, 0);
}

// The status rule of both unconstrained objectives, one row per situation.
TEST_F(ProblemFunctionsTest, StatusRuleStopFirstThenEvaluationError) {
  struct Case {
    const char* what;
    bool emptySlot;   // the evaluated slot has no function
    bool stopBefore;  // stop flag already set
    bool stopInPump;  // stop button pressed during the pump
    int statusBefore;
    int expected;
  };
  const Case cases[] = {
      {"all well", false, false, false, 0, 0},
      {"evaluation error", true, false, false, 0, 2},
      {"stop flag", false, true, false, 0, 1},
      {"stop pressed during the pump of this evaluation", false, false, true, 0, 1},
      {"stop wins over an error", true, true, false, 0, 1},
      {"stop after an earlier error", false, true, false, 2, 1},
      {"a status once set stays", false, false, false, 1, 1},
  };
  for (const Case& c : cases) {
    for (int convolution = 0; convolution < 2; ++convolution) {
      SCOPED_TRACE(std::string(c.what) + (convolution ? " (convolution)" : ""));
      auto fresh = std::make_unique<Workbench>();
      Problem& p = fresh->problem;
      p.variableCount = 2;
      p.objectiveCount = 1;
      p.convolutionMultipliers[0] = 1.0;
      if (!c.emptySlot) Assign(p.objectives[0], "(x0,x1)=x0+x1");
      p.objectives[0].active = 1;
      ProbePump probe;
      probe.workbench = fresh.get();
      probe.pressStop = c.stopInPump;
      fresh->monitor.SetPump(&probe);
      fresh->monitor.BeginRun();
      fresh->monitor.stopRequested = c.stopBefore ? 1 : 0;
      std::unique_ptr<Objective> objective;
      if (convolution) {
        objective = std::make_unique<UCMConvolutionObjective>(*fresh);
      } else {
        objective = std::make_unique<UCMObjective>(*fresh);
      }
      objective->status = c.statusBefore;
      const double value = objective->Evaluate(x);
      EXPECT_EQ(objective->status, c.expected);
      EXPECT_DOUBLE_EQ(value, c.emptySlot ? 0.0 : 5.0);
    }
  }
}

}  // namespace
}  // namespace karven
