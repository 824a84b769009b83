// The budget of a run: every method, the seven and NLopt's, ends as a stopped
// run does once it has made its evaluations or spent its seconds, keeping its
// point; a budget that is never reached changes nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "base/MessagePump.h"
#include "bm/RandomSource.h"
#include "nlopt/NloptAlgorithms.h"
#include "run/RunCommands.h"
#include "workbench/Workbench.h"

namespace karven {
namespace {

// A method answers a stop at its next evaluation; a line search or a
// gradient on its way may finish the few points it has begun.
constexpr long long kAnswerEvaluations = 8;
// The final evaluations of the run protocol: one, or two for a problem vector.
constexpr long long kFinalEvaluations = 2;

struct Method {
  RunMethod method;
  const char* algorithm;  // NLopt's, or ""
  const char* local;      // the local algorithm of AUGLAG and MLSL, or ""
};

// Every method; NLopt by a local, a gradient, a global algorithm and one
// around a local algorithm.
constexpr Method kMethods[] = {
    {RunMethod::kPowell, "", ""},
    {RunMethod::kConjugateGradients, "", ""},
    {RunMethod::kDirectSearch, "", ""},
    {RunMethod::kPenalty, "", ""},
    {RunMethod::kLagrange, "", ""},
    {RunMethod::kCluster, "", ""},
    {RunMethod::kCovering, "", ""},
    {RunMethod::kNlopt, "LN_COBYLA", ""},
    {RunMethod::kNlopt, "LD_SLSQP", ""},
    {RunMethod::kNlopt, "GN_ISRES", ""},
    {RunMethod::kNlopt, "LN_AUGLAG", "LN_SBPLX"},
    {RunMethod::kIpopt, "", ""},
};

std::string Name(const Method& m) {
  return m.method == RunMethod::kNlopt ? std::string("nlopt:") + m.algorithm
                                       : std::string(RunMethodName(m.method));
}

// min (x0 - 1)^2 + (x1 + 0.5)^2 + sin(3 x0) with x0 + x1 <= 0 on [-2, 2]^2
// from (1.5, 1.5); accuracy 1e-9, so that no method ends within a few dozen
// evaluations.
std::unique_ptr<Workbench> Problem2(const Method& m) {
  auto wb = std::make_unique<Workbench>();
  wb->New();
  Problem& p = wb->problem;
  p.variableCount = 2;
  p.constraintCount = 1;
  p.accuracy = 1e-9;
  // Differences, so that the gradient methods need more than the budget.
  wb->settings.gradients = 0;
  EXPECT_TRUE(p.objectives[0].AssignText("(x0,x1)=sqr(x0-1)+sqr(x1+0.5)+sin(3*x0)"));
  EXPECT_TRUE(p.inequalities[0].AssignText("(x0,x1)=x0+x1"));
  p.inequalities[0].active = 1;
  for (int j = 0; j < 2; ++j) {
    p.lowerBounds[j] = -2;
    p.upperBounds[j] = 2;
    p.currentPoint[j] = 1.5;
  }
  if (m.method == RunMethod::kNlopt) {
    EXPECT_TRUE(SelectNloptAlgorithm(wb->settings, m.algorithm));
    if (*m.local != '\0') {
      std::string prompt;
      EXPECT_EQ(wb->settings.SetFromText("nloptLocalAlgorithm", m.local, &prompt),
                MethodSettings::kSetOk);
    }
  }
  return wb;
}

RunReport RunOn(Workbench& wb, RunMethod method) {
  LcgRandomSource random(5);
  RunCommands commands(wb, nullptr, &random);
  RunReport report;
  EXPECT_EQ(commands.Run(method, &report), RunCommands::kRunDone);
  return report;
}

TEST(RunBudget, EveryMethodEndsAtItsEvaluationBudgetKeepingItsPoint) {
  constexpr int kBudget = 30;
  for (const Method& m : kMethods) {
    SCOPED_TRACE(Name(m));
    auto unbounded = Problem2(m);
    const RunReport free = RunOn(*unbounded, m.method);
    ASSERT_GT(free.evaluations, kBudget + kAnswerEvaluations + kFinalEvaluations)
        << "the run must need more than the budget";

    auto wb = Problem2(m);
    wb->settings.budgetEvaluations = kBudget;
    const RunReport report = RunOn(*wb, m.method);
    EXPECT_EQ(report.budget, "evaluations");
    EXPECT_EQ(report.StatusText(), "budget of 30 evaluations reached");
    EXPECT_FALSE(report.stopped) << "the user did not stop it";
    EXPECT_GE(report.evaluations, kBudget);
    EXPECT_LE(report.evaluations, kBudget + kAnswerEvaluations + kFinalEvaluations);
    // The point the method kept: in the box, and its value the one reported.
    ASSERT_EQ(report.point.size(), 2u);
    for (double x : report.point) {
      EXPECT_TRUE(std::isfinite(x));
      EXPECT_GE(x, -2.0);
      EXPECT_LE(x, 2.0);
    }
    const double x0 = report.point[0], x1 = report.point[1];
    EXPECT_DOUBLE_EQ(report.value,
                     (x0 - 1) * (x0 - 1) + (x1 + 0.5) * (x1 + 0.5) + std::sin(3 * x0));
    EXPECT_EQ(report.finalEvaluationStatus, 0);
    // The budget ends with its run: evaluations made on the workbench after
    // it (a method run directly, the landscape, a test's own) are not stopped.
    wb->monitor.stopRequested = 0;
    wb->monitor.busy = 1;
    wb->monitor.CheckBudget(10 * kBudget);
    wb->monitor.busy = 0;
    EXPECT_EQ(wb->monitor.stopRequested, 0);
  }
}

TEST(RunBudget, ABudgetNeverReachedChangesNothing) {
  for (const Method& m : kMethods) {
    SCOPED_TRACE(Name(m));
    auto unbounded = Problem2(m);
    const RunReport free = RunOn(*unbounded, m.method);
    auto wb = Problem2(m);
    // At or above NLopt's own maximum: below it the budget is NLopt's maxeval,
    // which AUGLAG and MLSL share out among their local searches.
    wb->settings.budgetEvaluations =
        wb->settings.nloptMaxEvaluations + static_cast<int>(free.evaluations);
    wb->settings.budgetSeconds = 3600;
    const RunReport report = RunOn(*wb, m.method);
    EXPECT_EQ(report.budget, "");
    EXPECT_EQ(report.status, free.status);
    EXPECT_EQ(report.StatusText(), free.StatusText());
    EXPECT_EQ(report.stopped, free.stopped);
    EXPECT_EQ(report.evaluations, free.evaluations);
    EXPECT_EQ(report.point, free.point);
    EXPECT_EQ(report.resultVector, free.resultVector);
    EXPECT_EQ(report.multipliers, free.multipliers);
  }
}

// min x0 with 2 - x0 <= 0 on [-1, 0.5]: no feasible point, so that no
// constrained search meets its convergence test and every limit is used up.
void MakeInfeasible(Workbench& wb) {
  Problem& p = wb.problem;
  p.variableCount = 1;
  ASSERT_TRUE(p.objectives[0].AssignText("(x0)=x0"));
  ASSERT_TRUE(p.inequalities[0].AssignText("(x0)=2-x0"));
  p.lowerBounds[0] = -1;
  p.upperBounds[0] = 0.5;
  p.currentPoint[0] = 0;
}

// Runs that would go on for a long time: the covering without a box limit
// and with steep Lipschitz constants, and on a problem without a feasible
// point the cluster method, whose short Lagrange searches by Powell's method
// each use up 100001 iterations, and NLopt's evolution strategy without
// stopping tests.
TEST(RunBudget, LongRunsEndSoonAfterTheirTimeBudget) {
  constexpr double kSeconds = 0.25;
  constexpr double kLate = 1.0;  // a run answers well within a second
  const Method longRuns[] = {{RunMethod::kCovering, "", ""},
                             {RunMethod::kCluster, "", ""},
                             {RunMethod::kNlopt, "GN_ISRES", ""}};
  for (const Method& m : longRuns) {
    SCOPED_TRACE(Name(m));
    auto wb = Problem2(m);
    if (m.method == RunMethod::kCovering)
      wb->problem.functionConstants[0] = wb->problem.functionConstants[1] = 100;
    else
      MakeInfeasible(*wb);
    wb->problem.accuracy = 1e-12;
    wb->settings.globalMaxIterations = m.method == RunMethod::kCovering ? 0 : 100000;
    wb->settings.globalLocalMethod = 0;
    wb->settings.nlpUnconstrainedMethod = 2;
    wb->settings.clusterNlpIterations = 100000;
    wb->settings.nloptMaxEvaluations = 100000000;
    wb->settings.nloptFTolRel = -1;
    wb->settings.nloptXTolRel = -1;
    wb->settings.nloptXTolAbs = -1;
    wb->settings.budgetSeconds = kSeconds;
    const RunReport report = RunOn(*wb, m.method);
    EXPECT_EQ(report.budget, "time");
    EXPECT_EQ(report.StatusText(), "time budget reached");
    EXPECT_FALSE(report.stopped);
    EXPECT_GE(report.seconds, kSeconds);
    EXPECT_LT(report.seconds, kSeconds + kLate);
    for (double x : report.point) EXPECT_TRUE(std::isfinite(x));
  }
}

TEST(RunBudget, AStopByTheUserIsNotReportedAsTheBudget) {
  // The user's stop comes first: the budget then says nothing.
  struct StopAtOnce : MessagePump {
    RunMonitor* monitor = nullptr;
    int PumpMessages() override {
      monitor->stopRequested = 1;
      return 1;
    }
  };
  auto wb = Problem2(kMethods[0]);
  wb->settings.budgetEvaluations = 1;
  StopAtOnce pump;
  pump.monitor = &wb->monitor;
  wb->monitor.SetPump(&pump);
  const RunReport report = RunOn(*wb, RunMethod::kPowell);
  EXPECT_TRUE(report.stopped);
  EXPECT_EQ(report.budget, "");
  EXPECT_EQ(report.StatusText(), StatusText(RunMethod::kPowell, report.status));
}

}  // namespace
}  // namespace karven
