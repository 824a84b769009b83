#include "run/RunCommands.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "bm/ConjugateGradients.h"
#include "bm/DirectSearch.h"
#include "bm/PowellMethod.h"
#include "bm/RandomSource.h"
#include "forms/FunctionCalculator.h"
#include "global/LipschitzEstimate.h"
#include "nlopt/NloptAlgorithms.h"
#include "nlopt/NloptMethod.h"
#include "nlp/NLPConvolutionObjective.h"
#include "nlp/NLPFullObjective.h"
#include "nlp/NLPObjective.h"
#include "objectives/ProblemFunctions.h"
#include "objectives/UCMConvolutionObjective.h"
#include "objectives/UCMObjective.h"
#include "pagmo/PagmoAlgorithms.h"
#include "problem/ProblemRules.h"
#include "run/ConstrainedRun.h"
#include "run/MethodCatalogue.h"
#include "run/RunNotes.h"
#include "workbench/Workbench.h"

namespace karven {

namespace {

// Only Powell's method receives the random source; the other two are built from the settings
// alone. Any method not named here becomes a plain DirectSearch, so callers must first establish
// that the method is an unconstrained one.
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

// The unconstrained method's loop ended at its iteration limit: Powell's
// method counts up to a limit other than 0 (which sets none), the conjugate
// gradients up to the limit, the direct search's improvements past it.
bool UnconstrainedLimitReached(RunMethod method, const DirectSearch& solver) {
  switch (method) {
    case RunMethod::kPowell:
      return solver.iterationLimit != 0 && solver.iterationCounter >= solver.iterationLimit;
    case RunMethod::kConjugateGradients:
      return solver.iterationCounter >= solver.iterationLimit;
    default:
      return solver.iterationCounter > solver.iterationLimit;
  }
}

}  // namespace

RunCommands::RunCommands(Workbench& workbench, ProgressDisplay* progress, RandomSource* random)
    : workbench_(workbench), progress_(progress), random_(random) {}

// Defined here, where RandomSource is a complete type; the header only declares it, and the
// unique_ptr member needs the full type to delete it.
RunCommands::~RunCommands() = default;

RandomSource& RunCommands::Random() {
  if (random_ != nullptr) return *random_;
  if (!ownRandom_) ownRandom_ = std::make_unique<LcgRandomSource>(FreshSeed());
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
    case kBadBox:
      return "A bound of the box, or the width of a variable's box, is not a finite number.";
    case kBadAccuracy:
      return "The accuracy is not a finite number greater than 0.";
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
  if (method == RunMethod::kPagmo) {
    const PagmoAlgorithm* algorithm = SelectedPagmoAlgorithm(workbench_.settings);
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
  // A box or an accuracy no method can work with (from a file, or set by a
  // program) is refused before anything is evaluated, whatever the method.
  if (std::string why = ProblemRules::BoxRefusal(problem.variableCount, problem.lowerBounds.data(),
                                                 problem.upperBounds.data());
      !why.empty()) {
    out.message = std::move(why);
    return kBadBox;
  }
  if (std::string why = ProblemRules::AccuracyRefusal(problem.accuracy); !why.empty()) {
    out.message = std::move(why);
    return kBadAccuracy;
  }
  if (std::string why = MethodRefusal(method); !why.empty()) {
    out.message = std::move(why);
    return kMethodRefused;
  }

  const auto started = std::chrono::steady_clock::now();
  // Each run of the own generator starts from a seed of its own.
  if (random_ == nullptr) ownRandom_.reset();
  out.seed = Random().StartSeed();
  workbench_.evaluator.ResetCount();
  finalEvaluationStatus_ = 0;
  methodEvaluations_ = 0;
  stopDuringEstimate_ = false;
  methodDetail_.clear();
  methodEndText_.clear();
  clampedPoints_ = 0;
  iterations_ = -1;
  limitReached_ = false;
  hasFront_ = false;
  front_.clear();
  frontReference_.clear();
  ProgressDisplay* previousProgress = workbench_.monitor.Progress();
  workbench_.monitor.SetProgress(progress_);
  workbench_.monitor.SetBudget(workbench_.settings.budgetEvaluations,
                               workbench_.settings.budgetSeconds);
  workbench_.monitor.BeginRun();
  workbench_.monitor.traceMark = RunMonitor::TraceMark{};
  workbench_.monitor.NotifyRunStarted(problem.variableCount);
  if (estimate_) Estimate(out);

  out.status = IsUnconstrainedMethod(method) ? RunUnconstrained(method) : RunConstrained(method);
  // Every end of a multicriteria run adds its end point, variables only; the
  // point's other values read 0 until it is recounted.
  // A run of several objectives adds its front instead, with all its values.
  if (problem.problemType == kMultiCriteria && hasFront_)
    DeliverFront(out);
  else if (problem.problemType == kMultiCriteria)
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
  if (!IsUnconstrainedMethod(method) && method != RunMethod::kNlopt && method != RunMethod::kPagmo)
    out.multipliers.assign(problem.constraintMultipliers.begin(),
                           problem.constraintMultipliers.begin() + m);
  out.detail = methodDetail_;
  out.clampedPoints = clampedPoints_;
  ReportBudget(method, &out);
  out.evaluations = workbench_.evaluator.evaluationCount;
  out.finalEvaluationStatus = finalEvaluationStatus_;
  out.iterations = iterations_;
  out.limitReached = limitReached_;
  JudgeFeasibility(method, out);
  // The message of every run, whatever its status: the calculator's text.
  out.message = FunctionCalculator::ValueText(problem.currentValue);
  CompleteTexts(out);
  out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  return kRunDone;
}

void RunCommands::EstimateLipschitzFirst(AdjustConstants adjust) {
  estimate_ = true;
  adjustConstants_ = std::move(adjust);
}

void RunCommands::Estimate(RunReport& out) {
  Problem& problem = workbench_.problem;
  // A stop (Ctrl+C, the progress window) during the estimate stops it; the
  // method then starts with the flag set and ends at once.
  RunMonitor& monitor = workbench_.monitor;
  monitor.stopRequested = 0;
  const LipschitzEstimate estimate = LipschitzEstimate::Run(
      problem,
      [&monitor](int, int) {
        monitor.PumpMessages();
        return monitor.stopRequested == 0;
      },
      &monitor);
  stopDuringEstimate_ = estimate.stopped;
  estimate.ApplyTo(problem);
  if (adjustConstants_) adjustConstants_(estimate, problem);
  out.estimateEvaluations = estimate.evaluations;
  out.estimatePoint = estimate.bestPoint;
  out.estimateValue = estimate.bestValue;
}

void RunCommands::CompleteTexts(RunReport& out) const {
  const std::string name = out.MethodName();
  const MethodEntry* entry = FindMethod(name);
  out.title = entry != nullptr ? std::string(entry->title) : name;
  StatusFacts facts;
  facts.stopSeen = out.stopped;
  facts.evaluations = methodEvaluations_;
  out.statusText =
      methodEndText_.empty() ? StatusText(out.method, out.status, facts) : methodEndText_;
  // A budget that ended the run stands in for the method's own end.
  if (!out.budgetText.empty()) out.statusText = out.budgetText;
  // An end point or value that is not a number is no normal end, whatever the
  // method says of how it ended.
  const bool finite =
      std::isfinite(out.value) &&
      std::all_of(out.point.begin(), out.point.end(), [](double v) { return std::isfinite(v); });
  if (!finite)
    out.statusText =
        "not a normal end: the end point or its value is not a finite number (the "
        "method's end: " +
        out.statusText + ")";
  out.note = RunEndNote(out, workbench_.problem.problemType == kMultiCriteria);
}

void RunCommands::JudgeFeasibility(RunMethod method, RunReport& out) {
  Problem& problem = workbench_.problem;
  const int m = std::clamp(problem.constraintCount, 0, kMaxConstraints);
  const int a = std::clamp(problem.equalityCount, 0, m);
  out.violation = 0.0;
  if (m > 0) {
    // The constrained methods' final vector holds the constraints at the end
    // point, unless one of its functions failed; then, and after a box-only
    // method, the constraints alone are evaluated there (after the count).
    std::vector<double> constraints(
        out.resultVector.begin(),
        out.resultVector.begin() + std::min<std::size_t>(out.resultVector.size(), m));
    if (IsUnconstrainedMethod(method) || workbench_.evaluator.status != FunctionEvaluator::kOk) {
      constraints.assign(m, 0.0);
      workbench_.evaluator.EvaluateConstraints(problem.currentPoint.data(), constraints.data());
      if (workbench_.evaluator.status != FunctionEvaluator::kOk)
        constraints.assign(m, std::nan(""));
    }
    // A constraint without a value (NaN) leaves V without one.
    const bool valued = std::none_of(constraints.begin(), constraints.end(),
                                     [](double value) { return std::isnan(value); });
    out.violation = valued ? ConstraintViolation(constraints.data(), a, m) : std::nan("");
  }
  out.feasible = out.violation <= problem.accuracy;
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
  const Problem& problem = workbench_.problem;
  if (method == RunMethod::kPagmo)
    return PagmoMethod::Refusal(workbench_.settings, problem.variableCount, problem.constraintCount,
                                problem.equalityCount,
                                problem.problemType == kMultiCriteria ? problem.objectiveCount : 1,
                                problem.lowerBounds.data(), problem.upperBounds.data());
  if (method != RunMethod::kNlopt) return "";
  return NloptMethod::Refusal(workbench_.settings, problem.variableCount, problem.constraintCount,
                              problem.equalityCount, problem.lowerBounds.data(),
                              problem.upperBounds.data());
}

void RunCommands::DeliverFront(RunReport& out) {
  const Problem& problem = workbench_.problem;
  ParetoSet& set = workbench_.paretoSet;
  const int n = problem.variableCount;
  const int m = problem.constraintCount;
  const int a = problem.equalityCount;
  const int q = problem.objectiveCount;
  out.frontSize = static_cast<int>(front_.size());
  out.frontHypervolume = frontHypervolume_;
  out.frontReference = frontReference_;
  // The values are written where the set lays out the problem's sizes. A set
  // laid out otherwise takes the problem's layout when no value of its points
  // is lost by it (it has none, or every group grows); else it keeps its
  // layout, and the front's points hold their variables until they are
  // recounted.
  const bool same = set.GetVariableCount() == n && set.GetConstraintCount() == m &&
                    set.GetEqualityCount() == a && set.GetObjectiveCount() == q;
  const bool grows = set.GetVariableCount() <= n && set.GetEqualityCount() <= a &&
                     set.GetConstraintCount() - set.GetEqualityCount() <= m - a &&
                     set.GetObjectiveCount() <= q;
  const bool laidOut = same || ((set.GetPointCount() == 0 || grows) && set.Resize(n, q, m, a));
  if (!laidOut)
    methodDetail_ +=
        "; the Pareto set keeps a layout other than the problem's: the front's points "
        "hold their variables until they are recounted";
  for (const PagmoMethod::FrontPoint& point : front_) {
    if (!set.AppendPoint(point.x.data(), n)) break;
    ++out.frontPointsAdded;
    if (!laidOut) continue;
    const int p = set.GetPointCount() - 1;
    for (int j = 0; j < a; ++j) set.SetEquality(j, p, point.constraints[j]);
    for (int j = a; j < m; ++j) set.SetInequality(j - a, p, point.constraints[j]);
    for (int k = 0; k < q; ++k) set.SetObjective(k, p, point.objectives[k]);
  }
  out.paretoPointAdded = out.frontPointsAdded > 0;
}

int RunCommands::RunUnconstrained(RunMethod method) {
  Problem& problem = workbench_.problem;
  RunMonitor& monitor = workbench_.monitor;
  std::unique_ptr<DirectSearch> solver = MakeUnconstrained(method, workbench_.settings, Random());
  monitor.stopRequested = stopDuringEstimate_ ? 1 : 0;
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
  methodEvaluations_ = workbench_.evaluator.evaluationCount;
  iterations_ = solver->iterationCounter;
  limitReached_ = UnconstrainedLimitReached(method, *solver);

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
  monitor.stopRequested = stopDuringEstimate_ ? 1 : 0;
  monitor.busy = 1;

  std::unique_ptr<NLPObjective> objective;
  const PagmoAlgorithm* population =
      method == RunMethod::kPagmo ? SelectedPagmoAlgorithm(workbench_.settings) : nullptr;
  const bool severalObjectives = population != nullptr && TakesSeveralObjectives(*population);
  if (problem.problemType == kSingleObjective)
    objective = std::make_unique<NLPObjective>(workbench_);
  else if (severalObjectives)
    objective = std::make_unique<NLPFullObjective>(workbench_);
  else
    objective = std::make_unique<NLPConvolutionObjective>(workbench_);
  objective->objectiveIndex = m;

  const int status = solver->Run(*objective, arguments);
  if (const PagmoMethod* pagmo = solver->Population(); pagmo != nullptr && severalObjectives) {
    hasFront_ = true;
    front_ = pagmo->front;
    frontHypervolume_ = pagmo->hypervolume;
    frontReference_ = pagmo->reference;
    // The final vector holds the convolution at index m, as after every
    // other method on a multicriteria problem.
    objective = std::make_unique<NLPConvolutionObjective>(workbench_);
  }
  methodDetail_ = solver->Detail();
  methodEndText_ = solver->EndText(status);
  clampedPoints_ = solver->ClampedPoints();
  iterations_ = solver->Iterations();
  limitReached_ = solver->LimitReached(status);
  monitor.busy = 0;
  methodEvaluations_ = workbench_.evaluator.evaluationCount;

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
