#include "run/RunCommands.h"

#include <algorithm>
#include <chrono>
#include <memory>

#include "bm/ConjugateGradients.h"
#include "bm/DirectSearch.h"
#include "bm/PowellMethod.h"
#include "bm/RandomSource.h"
#include "forms/FunctionCalculator.h"
#include "nlopt/NloptAlgorithms.h"
#include "nlopt/NloptMethod.h"
#include "nlp/NLPConvolutionObjective.h"
#include "nlp/NLPObjective.h"
#include "objectives/ProblemFunctions.h"
#include "objectives/UCMConvolutionObjective.h"
#include "objectives/UCMObjective.h"
#include "run/ConstrainedRun.h"
#include "workbench/Workbench.h"

namespace karven {

namespace {

std::unique_ptr<DirectSearch> MakeUnconstrained(RunMethod method, const MethodSettings& settings,
                                                RandomSource& random) {
  switch (method) {
    case RunMethod::kPowell:
      return std::make_unique<PowellMethod>(settings, random);
    case RunMethod::kConjugateGradients:
      return std::make_unique<ConjugateGradients>(settings);
    default:
      return std::make_unique<DirectSearch>(settings);
  }
}

}  // namespace

RunCommands::RunCommands(Workbench& workbench, ProgressDisplay* progress, RandomSource* random)
    : workbench_(workbench), progress_(progress), random_(random) {}

RunCommands::~RunCommands() = default;

RandomSource& RunCommands::Random() {
  if (random_ != nullptr) return *random_;
  if (!ownRandom_) ownRandom_ = std::make_unique<LcgRandomSource>();
  return *ownRandom_;
}

const char* RunCommands::RefusalText(int status) {
  switch (status) {
    case kRunDone:
      return "";
    case kBadProblemType:
      return "The problem type is neither 0 (single objective) nor 1 (multicriteria).";
    case kBadSizes:
      return "The problem sizes are outside the model: 1 <= variables <= 100, "
             "0 <= equalities <= constraints <= 100, 0 <= objectives <= 10, selected objective 0 "
             "... 9.";
    case kRunBusy:
      return "A run is already in progress.";
    case kMethodRefused:
      return "The method cannot take the problem.";
  }
  return "The run was refused.";
}

int RunCommands::Run(RunMethod method, RunReport* report) {
  RunReport local;
  RunReport& out = report != nullptr ? *report : local;
  out = RunReport{};
  out.method = method;
  if (method == RunMethod::kNlopt) {
    const NloptAlgorithm* algorithm = SelectedNloptAlgorithm(workbench_.settings);
    if (algorithm != nullptr) out.algorithm = algorithm->name;
  }

  Problem& problem = workbench_.problem;
  int refusal = kRunDone;
  // Both come only from a damaged file; the objective of the run depends on
  // the type and every store is sized by the counts.
  if (problem.problemType != kSingleObjective && problem.problemType != kMultiCriteria)
    refusal = kBadProblemType;
  else if (problem.variableCount < 1 || problem.variableCount > kMaxVariables ||
           problem.equalityCount < 0 || problem.equalityCount > problem.constraintCount ||
           problem.constraintCount > kMaxConstraints || problem.objectiveCount < 0 ||
           problem.objectiveCount > kObjectiveSlots || problem.selectedObjective < 0 ||
           problem.selectedObjective >= kObjectiveSlots)
    refusal = kBadSizes;
  else if (workbench_.monitor.busy != 0)
    refusal = kRunBusy;
  if (refusal != kRunDone) {
    out.message = RefusalText(refusal);
    return refusal;
  }
  if (std::string why = MethodRefusal(method); !why.empty()) {
    out.message = std::move(why);
    return kMethodRefused;
  }

  const auto started = std::chrono::steady_clock::now();
  workbench_.evaluator.ResetCount();
  finalEvaluationStatus_ = 0;
  methodDetail_.clear();
  ProgressDisplay* previousProgress = workbench_.monitor.Progress();
  workbench_.monitor.SetProgress(progress_);
  workbench_.monitor.SetBudget(workbench_.settings.budgetEvaluations,
                               workbench_.settings.budgetSeconds);
  workbench_.monitor.BeginRun();
  workbench_.monitor.traceMark = RunMonitor::TraceMark{};
  workbench_.monitor.NotifyRunStarted(problem.variableCount);

  out.status = IsUnconstrainedMethod(method) ? RunUnconstrained(method) : RunConstrained(method);
  // Every end of a multicriteria run adds its end point, variables only; the
  // point's other values read 0 until it is recounted.
  if (problem.problemType == kMultiCriteria)
    out.paretoPointAdded =
        workbench_.paretoSet.AppendPoint(problem.currentPoint.data(), problem.variableCount);

  // The progress display shows the last evaluation, then is let go.
  workbench_.monitor.EndRun();
  workbench_.monitor.SetProgress(previousProgress);
  workbench_.monitor.traceMark = RunMonitor::TraceMark{};
  workbench_.monitor.NotifyRunEnded();

  const int n = problem.variableCount;
  const int m = problem.constraintCount;
  out.stopped = workbench_.monitor.stopRequested != 0;
  out.value = problem.currentValue;
  out.point.assign(problem.currentPoint.begin(), problem.currentPoint.begin() + n);
  if (!IsUnconstrainedMethod(method))
    out.resultVector.assign(problem.resultVector.begin(), problem.resultVector.begin() + m + 1);
  // NLopt gives no multipliers; those of an earlier run stay in the problem.
  if (!IsUnconstrainedMethod(method) && method != RunMethod::kNlopt)
    out.multipliers.assign(problem.constraintMultipliers.begin(),
                           problem.constraintMultipliers.begin() + m);
  out.detail = methodDetail_;
  ReportBudget(method, &out);
  out.evaluations = workbench_.evaluator.evaluationCount;
  out.finalEvaluationStatus = finalEvaluationStatus_;
  // The message of every run, whatever its status: the calculator's text.
  out.message = FunctionCalculator::ValueText(problem.currentValue);
  out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  return kRunDone;
}

void RunCommands::ReportBudget(RunMethod method, RunReport* report) const {
  const MethodSettings& settings = workbench_.settings;
  RunMonitor::Budget reached = workbench_.monitor.BudgetReached();
  // NLopt is given the budget as its maxeval and maxtime as well, and may
  // reach it first.
  if (reached == RunMonitor::Budget::kNone && method == RunMethod::kNlopt) {
    if (report->status == NloptMethod::kMaxTimeReached && settings.budgetSeconds > 0.0)
      reached = RunMonitor::Budget::kTime;
    if (report->status == NloptMethod::kMaxEvalReached && settings.budgetEvaluations > 0 &&
        settings.budgetEvaluations < settings.nloptMaxEvaluations)
      reached = RunMonitor::Budget::kEvaluations;
  }
  switch (reached) {
    case RunMonitor::Budget::kNone:
      return;
    case RunMonitor::Budget::kEvaluations:
      report->budget = "evaluations";
      report->budgetText =
          "budget of " + std::to_string(settings.budgetEvaluations) + " evaluations reached";
      break;
    case RunMonitor::Budget::kTime:
      report->budget = "time";
      report->budgetText = "time budget reached";
      break;
  }
  // The monitor set the stop flag, not the user: a study goes on after it.
  report->stopped = false;
}

std::string RunCommands::MethodRefusal(RunMethod method) const {
  if (method != RunMethod::kNlopt) return "";
  const Problem& problem = workbench_.problem;
  return NloptMethod::Refusal(workbench_.settings, problem.variableCount, problem.constraintCount,
                              problem.equalityCount, problem.lowerBounds.data(),
                              problem.upperBounds.data());
}

int RunCommands::RunUnconstrained(RunMethod method) {
  Problem& problem = workbench_.problem;
  RunMonitor& monitor = workbench_.monitor;
  std::unique_ptr<DirectSearch> solver = MakeUnconstrained(method, workbench_.settings, Random());
  monitor.stopRequested = 0;
  monitor.busy = 1;
  solver->iterationLimit = workbench_.settings.ucmMaxIterations;

  std::unique_ptr<Objective> objective;
  if (problem.problemType == kSingleObjective)
    objective = std::make_unique<UCMObjective>(workbench_);
  else
    objective = std::make_unique<UCMConvolutionObjective>(workbench_);
  solver->objective = objective.get();

  double result = 0.0;
  const int status =
      solver->Run(problem.variableCount, problem.currentPoint.data(), problem.lowerBounds.data(),
                  problem.upperBounds.data(), problem.accuracy, result);
  solver->Release();
  monitor.busy = 0;

  // The run objective at the end point replaces the method's own result: the
  // selected objective (counted and shown) or the convolution.
  monitor.traceMark = RunMonitor::TraceMark{-1, RunPhase::kFinal};
  problem.currentValue = objective->Evaluate(problem.currentPoint.data());
  finalEvaluationStatus_ = workbench_.evaluator.status;
  return status;
}

int RunCommands::RunConstrained(RunMethod method) {
  Problem& problem = workbench_.problem;
  RunMonitor& monitor = workbench_.monitor;
  const int m = problem.constraintCount;
  ConstrainedArguments arguments;
  arguments.n = problem.variableCount;
  arguments.m = m;
  arguments.a = problem.equalityCount;
  arguments.x = problem.currentPoint.data();
  arguments.lower = problem.lowerBounds.data();
  arguments.upper = problem.upperBounds.data();
  arguments.accuracy = problem.accuracy;
  arguments.constants = problem.functionConstants.data();
  arguments.multipliers = problem.constraintMultipliers.data();
  arguments.vector = problem.resultVector.data();

  std::unique_ptr<ConstrainedRun> solver = ConstrainedRun::Make(method, workbench_, Random());
  monitor.stopRequested = 0;
  monitor.busy = 1;

  std::unique_ptr<NLPObjective> objective;
  if (problem.problemType == kSingleObjective)
    objective = std::make_unique<NLPObjective>(workbench_);
  else
    objective = std::make_unique<NLPConvolutionObjective>(workbench_);
  objective->objectiveIndex = m;

  const int status = solver->Run(*objective, arguments);
  methodDetail_ = solver->Detail();
  monitor.busy = 0;

  // The selected objective at the end point, also for a multicriteria problem;
  // then the run objective's vector (constraints, then the selected objective or
  // the convolution at index m), which is counted and shown as well.
  monitor.traceMark = RunMonitor::TraceMark{-1, RunPhase::kFinal};
  problem.currentValue = SelectedObjectiveValue(workbench_, arguments.x);
  finalEvaluationStatus_ = workbench_.evaluator.status;
  objective->objectiveIndex = m;
  objective->EvaluateVector(arguments.x, arguments.vector);
  return status;
}

}  // namespace karven
