// The gradients of the methods that take them, through the run protocol:
// exact ones where every function has them, differences where one has none
// or the settings ask for them; and Ipopt's runs: a constrained problem
// solved, a stop, a refusal, the Pareto point.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "base/RunObserver.h"
#include "base/RunTrace.h"
#include "bm/RandomSource.h"
#include "forms/FunctionCalculator.h"
#include "ipopt/IpoptMethod.h"
#include "nlopt/NloptAlgorithms.h"
#include "run/MethodCatalogue.h"
#include "run/RunCommands.h"
#include "support/TempFolder.h"
#include "support/TestSupport.h"
#include "support/TwoBowls.h"
#include "workbench/Workbench.h"

namespace karven {
namespace {

constexpr double kSolved = 1e-8;  // Rosenbrock's value at the end of a solved run

std::unique_ptr<Workbench> Rosenbrock() {
  auto wb = std::make_unique<Workbench>();
  wb->New();
  Problem& p = wb->problem;
  p.variableCount = 2;
  p.accuracy = 1e-6;
  EXPECT_TRUE(p.objectives[0].AssignText("(x0,x1)=100*sqr(x1-x0*x0)+sqr(1-x0)"));
  for (int i = 0; i < 2; ++i) {
    p.lowerBounds[i] = -3;
    p.upperBounds[i] = 3;
  }
  p.currentPoint[0] = -1.2;
  p.currentPoint[1] = 1;
  return wb;
}

RunReport RunMethod(Workbench& wb, const std::string& name, const char* gradients) {
  const MethodEntry* entry = FindMethod(name);
  EXPECT_NE(entry, nullptr) << name;
  const karven::RunMethod method = SelectMethod(*entry, wb.settings);
  EXPECT_EQ(wb.settings.SetFromText("gradients", gradients, nullptr), MethodSettings::kSetOk);
  LcgRandomSource random(3);
  RunCommands commands(wb, nullptr, &random);
  RunReport report;
  EXPECT_EQ(commands.Run(method, &report), RunCommands::kRunDone) << report.message;
  return report;
}

TEST(GradientRun, ExactGradientsSolveWithFewerEvaluationsAndAreCountedAsOne) {
  for (const char* name : {"nlopt:LD_SLSQP", "nlopt:LD_LBFGS", "ipopt"}) {
    SCOPED_TRACE(name);
    auto exactBench = Rosenbrock();
    RunTrace trace;
    exactBench->monitor.AddObserver(&trace);
    const RunReport exact = RunMethod(*exactBench, name, "exact");
    exactBench->monitor.RemoveObserver(&trace);
    // The trace has one row for each evaluation, those with gradients among them.
    EXPECT_EQ(static_cast<long long>(trace.Size()), exact.evaluations);
    auto differencesBench = Rosenbrock();
    const RunReport differences = RunMethod(*differencesBench, name, "differences");
    EXPECT_LT(exact.value, kSolved) << exact.StatusText();
    EXPECT_LT(differences.value, kSolved) << differences.StatusText();
    EXPECT_EQ(exact.gradients, "exact");
    EXPECT_EQ(differences.gradients, "differences");
    // Every evaluation with a gradient is one of the run's evaluations; a
    // run of differences has none.
    EXPECT_GT(exact.gradientEvaluations, 0);
    EXPECT_LT(exact.gradientEvaluations, exact.evaluations);
    EXPECT_EQ(differences.gradientEvaluations, 0);
    EXPECT_LE(2 * exact.evaluations, differences.evaluations);
  }
}

TEST(GradientRun, AFunctionWithoutAGradientLeavesDifferencesAndMethodsWithoutNone) {
  auto wb = Rosenbrock();
  std::string message;
  ASSERT_TRUE(wb->problem.objectives[0].AttachLibrary(test::TestLibrary("rosenbrock"), &message))
      << message;
  ASSERT_FALSE(wb->problem.objectives[0].HasGradient());
  const RunReport report = RunMethod(*wb, "nlopt:LD_LBFGS", "exact");
  EXPECT_EQ(report.gradients, "differences");
  EXPECT_EQ(report.gradientEvaluations, 0);
  EXPECT_LT(report.value, 1e-6);
  // A method without gradients reports none; the conjugate gradients take
  // differences of their own, whatever the setting.
  auto text = Rosenbrock();
  EXPECT_EQ(RunMethod(*text, "nlopt:LN_BOBYQA", "exact").gradients, "");
  EXPECT_EQ(RunMethod(*text, "cg", "exact").gradients, "differences");
  EXPECT_EQ(RunMethod(*text, "cg", "exact").gradientEvaluations, 0);
}

TEST(GradientRun, WhereADerivativeIsNotDefinedTheRunTakesDifferencesThere) {
  // |x0 - 1| as sqrt(sqr(x0 - 1)): its derivative is not defined at x0 = 1,
  // where the run starts.
  auto wb = Rosenbrock();
  ASSERT_TRUE(wb->problem.objectives[0].AssignText("(x0,x1)=sqrt(sqr(x0-1))+sqr(x1-2)"));
  wb->problem.currentPoint[0] = 1;
  wb->problem.currentPoint[1] = 0;
  const RunReport report = RunMethod(*wb, "nlopt:LD_SLSQP", "exact");
  EXPECT_EQ(report.gradients, "exact");
  // The start's evaluation with its gradient did not count as one that held.
  EXPECT_LT(report.gradientEvaluations, report.evaluations - 2);
  EXPECT_NEAR(report.point[1], 2, 1e-4);
}

// Ipopt on the circle and the line: min (x0-2)^2 + (x1-1)^2 subject to
// x0 - 2 x1 + 1 = 0 and x0^2/4 + x1^2 - 1 <= 0: 9 - 2.875 sqrt(7) at
// (0.822876, 0.911438).
std::unique_ptr<Workbench> CircleAndLine() {
  auto wb = std::make_unique<Workbench>();
  wb->New();
  Problem& p = wb->problem;
  p.variableCount = 2;
  p.accuracy = 1e-7;
  EXPECT_TRUE(p.objectives[0].AssignText("(x0,x1)=sqr(x0-2)+sqr(x1-1)"));
  EXPECT_TRUE(p.equalities[0].AssignText("(x0,x1)=x0-2*x1+1"));
  EXPECT_TRUE(p.inequalities[0].AssignText("(x0,x1)=x0*x0/4+x1*x1-1"));
  p.equalities[0].active = p.inequalities[0].active = 1;
  p.equalityCount = 1;
  p.constraintCount = 2;
  for (int i = 0; i < 2; ++i) {
    p.lowerBounds[i] = -3;
    p.upperBounds[i] = 3;
    p.currentPoint[i] = 2;
  }
  return wb;
}

TEST(IpoptRun, SolvesAConstrainedProblemThroughTheProtocol) {
  for (const char* gradients : {"exact", "differences"}) {
    SCOPED_TRACE(gradients);
    auto wb = CircleAndLine();
    const RunReport report = RunMethod(*wb, "ipopt", gradients);
    EXPECT_EQ(report.method, karven::RunMethod::kIpopt);
    EXPECT_EQ(report.MethodName(), "ipopt");
    EXPECT_EQ(report.title, "Ipopt");
    EXPECT_EQ(report.status, IpoptMethod::kSolveSucceeded);
    EXPECT_EQ(report.StatusText(),
              "Solve_Succeeded: the optimality conditions hold within the tolerances");
    EXPECT_NEAR(report.value, 1.393465, 1e-5);
    EXPECT_NEAR(report.point[0], 0.822876, 1e-5);
    EXPECT_NEAR(report.point[1], 0.911438, 1e-5);
    EXPECT_TRUE(report.feasible);
    EXPECT_LE(report.violation, 1e-7);
    EXPECT_GT(report.iterations, 0);
    EXPECT_TRUE(report.multipliers.empty());
    ASSERT_EQ(report.resultVector.size(), 3u);
    EXPECT_EQ(report.resultVector[2], report.value);
    EXPECT_EQ(report.message, FunctionCalculator::ValueText(report.value));
    EXPECT_EQ(wb->monitor.busy, 0);
  }
}

// Sets the stop flag at the run's evaluation number after, as a stop button
// pressed during it.
struct StopAt : RunObserver {
  Workbench* workbench = nullptr;
  long long after = 0;
  void Evaluated(const EvaluationRecord& record) override {
    if (record.number == after) workbench->monitor.stopRequested = 1;
  }
};

TEST(IpoptRun, AStopEndsTheRunWithinTheIterationAtItsBestPoint) {
  for (const char* gradients : {"exact", "differences"}) {
    SCOPED_TRACE(gradients);
    auto wb = Rosenbrock();
    StopAt stop;
    stop.workbench = wb.get();
    stop.after = 6;
    wb->monitor.AddObserver(&stop);
    const RunReport report = RunMethod(*wb, "ipopt", gradients);
    wb->monitor.RemoveObserver(&stop);
    EXPECT_TRUE(report.stopped);
    EXPECT_EQ(report.status, IpoptMethod::kUserRequestedStop);
    EXPECT_EQ(report.StatusText(), "User_Requested_Stop: stopped by the user");
    EXPECT_EQ(report.detail, "the stop was requested");
    // Nothing is evaluated after the stopping evaluation but the protocol's two.
    EXPECT_EQ(report.evaluations, stop.after + 2);
    // The end point is the best evaluated: no worse than the start's 24.2.
    EXPECT_LE(report.value, 24.2);
  }
}

TEST(IpoptRun, MoreEqualitiesThanFreeVariablesAreRefusedBeforeEvaluating) {
  auto wb = CircleAndLine();
  Problem& p = wb->problem;
  ASSERT_TRUE(p.equalities[1].AssignText("(x0,x1)=x0-x1"));
  p.equalities[1].active = 1;
  p.equalityCount = 2;
  p.constraintCount = 3;
  p.lowerBounds[1] = p.upperBounds[1] = 0.5;  // x1 fixed
  ASSERT_NE(SelectMethod(*FindMethod("ipopt"), wb->settings), karven::RunMethod::kNlopt);
  RunCommands commands(*wb, nullptr);
  RunReport report;
  EXPECT_EQ(commands.Run(karven::RunMethod::kIpopt, &report), RunCommands::kMethodRefused);
  EXPECT_EQ(report.message,
            "Ipopt needs at least as many free variables as equalities; the problem has 2 "
            "equalities and 1 free variable.");
  EXPECT_EQ(wb->evaluator.evaluationCount, 0);
  EXPECT_EQ(p.currentPoint[0], 2.0);
}

TEST(IpoptRun, AMulticriteriaRunAddsItsParetoPointWithTheConvolutionsGradient) {
  auto wb = std::make_unique<Workbench>();
  wb->New();
  wb->paretoSet.Clear();
  MakeTwoBowls(wb->problem, 1e-7);
  const RunReport report = RunMethod(*wb, "ipopt", "exact");
  EXPECT_EQ(report.gradients, "exact");
  EXPECT_GT(report.gradientEvaluations, 0);
  // (x0-1)^2 + 3 (x0+1)^2 + 4 x1^2 is least at x0 = -0.5 on x1 = 0.25.
  EXPECT_NEAR(report.point[0], -0.5, 1e-5);
  EXPECT_NEAR(report.point[1], 0.25, 1e-5);
  EXPECT_NEAR(report.resultVector[1], 3.25, 1e-5);
  EXPECT_NEAR(report.value, 0.3125, 1e-5);  // the selected objective f1
  EXPECT_TRUE(report.paretoPointAdded);
  ASSERT_EQ(wb->paretoSet.GetPointCount(), 1);
  EXPECT_EQ(wb->paretoSet.GetVariable(0, 0), report.point[0]);
}

// Ipopt reads an options file ipopt.opt from the working folder unless told
// not to; a run of the workbench is the same wherever it is started.
class IpoptOptionsFile : public test::TempFolder {};

TEST_F(IpoptOptionsFile, AnIpoptOptInTheWorkingFolderChangesNothing) {
  auto elsewhere = Rosenbrock();
  const RunReport plain = RunMethod(*elsewhere, "ipopt", "exact");
  WriteFile(Path("ipopt.opt"), "max_iter 1\ntol 0.5\n");
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  auto here = Rosenbrock();
  const RunReport report = RunMethod(*here, "ipopt", "exact");
  std::filesystem::current_path(before);
  EXPECT_EQ(report.status, IpoptMethod::kSolveSucceeded) << report.StatusText();
  EXPECT_EQ(report.evaluations, plain.evaluations);
  EXPECT_EQ(report.point, plain.point);
}

TEST(IpoptRun, TheAccuracyGivesItsTolerances) {
  MethodSettings settings;
  IpoptMethod::Tolerances t = IpoptMethod::TolerancesFor(settings, 1e-4);
  EXPECT_EQ(t.tol, 1e-4);
  EXPECT_EQ(t.dualInfeasibility, 1e-4);
  EXPECT_EQ(t.constraintViolation, 1e-4);
  EXPECT_EQ(t.complementarity, 1e-4);
  EXPECT_DOUBLE_EQ(t.acceptable, 1e-2);
  settings.ipoptTolerance = -1;  // Ipopt's own
  t = IpoptMethod::TolerancesFor(settings, 1e-4);
  EXPECT_EQ(t.tol, 1e-8);
  EXPECT_EQ(t.dualInfeasibility, 1.0);
  settings.ipoptTolerance = 1e-9;
  EXPECT_EQ(IpoptMethod::TolerancesFor(settings, 1e-4).tol, 1e-9);
}

}  // namespace
}  // namespace karven
