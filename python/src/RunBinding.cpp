// karven._solve and karven._sweep: runs by the run protocol of the core, as
// the command line's solve and sweep make them.
#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "Bindings.h"
#include "Conversions.h"
#include "ParetoHandle.h"
#include "ProblemHandle.h"
#include "StopSignals.h"
#include "base/RunTrace.h"
#include "bm/RandomSource.h"
#include "multi/ParetoSet.h"
#include "objectives/LipschitzEstimate.h"
#include "problem/ProblemFile.h"
#include "run/MethodCatalogue.h"
#include "run/MethodComparison.h"
#include "run/ParetoActions.h"
#include "run/RunCommands.h"
#include "run/RunNotes.h"
#include "run/Study.h"

namespace karven::python {

namespace {

// The method of a name as the command line spells it: one of the seven or
// "nlopt:NAME".
const MethodEntry& MethodOf(const std::string& name) {
  const MethodEntry* entry = FindMethod(name);
  if (entry == nullptr)
    RaiseValueError("unknown method '" + name +
                    "' (powell, cg, direct, penalty, lagrange, cluster, covering, "
                    "nlopt:NAME; see karven.methods())");
  return *entry;
}

// A setting's value as the settings record reads it from a dialog's field.
std::string SettingText(const std::string& name, const py::handle& value) {
  if (py::isinstance<py::str>(value)) return value.cast<std::string>();
  // The repr of a Python float is the shortest text that reads back as the same double, so 0.1
  // goes on as "0.1" and loses no digits.
  if (PyFloat_Check(value.ptr())) return py::repr(value).cast<std::string>();
  // The index protocol lets in integer types other than int, such as numpy's. A bool also answers
  // to it, being a kind of int, and is excluded by name so that True does not become 1.
  if (PyIndex_Check(value.ptr()) != 0 && !PyBool_Check(value.ptr()))
    return py::str(py::int_(py::reinterpret_borrow<py::object>(value))).cast<std::string>();
  throw py::type_error("settings " + name + ": a setting is a number or its text, not " +
                       py::repr(value).cast<std::string>());
}

// The defaults with the given fields, each validated as --set validates it;
// the method's algorithm (NLopt's) wins over a setting of it, as on the
// command line.
MethodSettings SettingsOf(const py::object& given, const MethodEntry& method) {
  MethodSettings settings;
  if (given.is_none()) {
    SelectMethod(method, settings);
    return settings;
  }
  if (!py::isinstance<py::dict>(given))
    throw py::type_error("settings: a dict of setting names and values");
  for (const auto& [key, value] : py::reinterpret_borrow<py::dict>(given)) {
    const std::string name = py::str(key).cast<std::string>();
    const std::string text = SettingText(name, value);
    std::string prompt;
    if (settings.SetFromText(name, text, &prompt) != MethodSettings::kSetOk)
      RaiseValueError("settings " + name + "=" + text + ": " + prompt);
  }
  SelectMethod(method, settings);
  return settings;
}

std::vector<double> StartOf(const py::object& start, int n) {
  // Without a start the run begins at the origin, n zeros.
  if (start.is_none()) return std::vector<double>(static_cast<std::size_t>(n), 0.0);
  return ToValues(start, n, true, "start");
}

std::optional<std::uint32_t> SeedOf(const py::object& seed) {
  if (seed.is_none()) return std::nullopt;
  if (PyIndex_Check(seed.ptr()) == 0 || PyBool_Check(seed.ptr()))
    throw py::type_error("seed: an integer 0 ... 4294967295");
  const py::object value = py::int_(seed);
  int overflow = 0;
  const long long number = PyLong_AsLongLongAndOverflow(value.ptr(), &overflow);
  if (overflow != 0 || number < 0 ||
      number > static_cast<long long>(std::numeric_limits<std::uint32_t>::max()))
    RaiseValueError("seed: " + py::repr(value).cast<std::string>() +
                    " is not an integer 0 ... 4294967295");
  return static_cast<std::uint32_t>(number);
}

// The Lipschitz constants of a run: None keeps the problem's, "auto"
// estimates them, a dict {i: L} sets entries (the estimate first, as
// --lipschitz auto with I=L does).
LipschitzRequest LipschitzOf(const py::object& value, const Problem& problem) {
  LipschitzRequest request;
  if (value.is_none()) return request;
  if (py::isinstance<py::str>(value)) {
    if (value.cast<std::string>() != "auto")
      RaiseValueError("lipschitz: 'auto' or a dict {index: constant}");
    request.automatic = true;
    return request;
  }
  if (!py::isinstance<py::dict>(value))
    throw py::type_error("lipschitz: 'auto' or a dict {index: constant}");
  const int m = problem.constraintCount;
  for (const auto& [key, constant] : py::reinterpret_borrow<py::dict>(value)) {
    const int index = key.cast<int>();
    const double c = constant.cast<double>();
    if (index < 0 || index > m)
      RaiseValueError("lipschitz " + std::to_string(index) + ": the problem has constants 0 ... " +
                      std::to_string(m));
    if (!(c >= 0.0))
      RaiseValueError("lipschitz " + std::to_string(index) + ": a Lipschitz constant is 0 or more");
    request.given.emplace_back(index, c);
  }
  return request;
}

// A set that will take the end points of `runs` runs of the problem: an empty
// one takes the problem's sizes; one of other sizes or without room for every
// point is refused before anything runs.
void PrepareSet(ParetoSet& set, const Problem& problem, long long runs) {
  const std::string refusal = PrepareSetForRuns(set, problem, runs);
  if (refusal.empty()) return;
  // A sweep recounts the whole set at its end, which would cut or pad the
  // points already there: only a convert asked for resizes a set.
  std::string hint;
  if (set.GetPointCount() > 0 && refusal.rfind("the set holds", 0) != 0)
    hint = set.GetVariableCount() != problem.variableCount
               ? " (convert it first)"
               : " Call convert(problem) first to resize it on purpose.";
  RaiseValueError(refusal + hint);
}

// The monitor's pump for the time of a run or a study.
class PumpOn {
 public:
  PumpOn(RunMonitor& monitor, MessagePump& pump) : monitor_(monitor) { monitor_.SetPump(&pump); }
  ~PumpOn() { monitor_.SetPump(nullptr); }
  PumpOn(const PumpOn&) = delete;
  PumpOn& operator=(const PumpOn&) = delete;

 private:
  RunMonitor& monitor_;
};

// One run by the run protocol with Python's signal handlers on the pump,
// traced into trace when one is given. A problem without Python functions runs
// without the GIL.
RunReport RunOnce(ProblemHandle& handle, RunMethod method, RandomSource& random, RunTrace* trace,
                  const LipschitzRequest* estimate = nullptr) {
  Workbench& workbench = handle.workbench();
  const bool releaseGil = !handle.HoldsPythonFunctions();
  SignalPump pump(handle.calls(), releaseGil);
  const PumpOn pumped(workbench.monitor, pump);
  struct TraceGuard {
    RunMonitor& monitor;
    RunTrace* trace;
    ~TraceGuard() {
      if (trace != nullptr) monitor.RemoveObserver(trace);
    }
  } guard{workbench.monitor, trace};
  if (trace != nullptr) workbench.monitor.AddObserver(trace);
  RunReport report;
  int refusal = RunCommands::kRunDone;
  {
    std::optional<py::gil_scoped_release> release;
    if (releaseGil) release.emplace();
    RunCommands commands(workbench, nullptr, &random);
    if (estimate != nullptr) {
      commands.EstimateLipschitzFirst(
          [given = estimate->given](const LipschitzEstimate&, Problem& problem) {
            LipschitzRequest{false, given}.ApplyGiven(problem);
          });
    }
    refusal = commands.Run(method, &report);
  }
  if (refusal != RunCommands::kRunDone) RaiseValueError(report.message);
  return report;
}

// The seed of a run: the one given, else a fresh one.
std::uint32_t SeedFor(const std::optional<std::uint32_t>& seed) {
  return seed ? *seed : FreshSeed();
}

// The trace's columns: the Python layer makes them one structured array.
py::dict TraceColumns(const RunTrace& trace) {
  // All columns have one entry per trace row, in the same order, so index i means the same
  // evaluation in each of them.
  const std::size_t rows = trace.Size();
  const int n = trace.VariableCount();
  py::array_t<long long> number(static_cast<py::ssize_t>(rows));
  py::array_t<double> x({static_cast<py::ssize_t>(rows), static_cast<py::ssize_t>(n)});
  py::array_t<double> value(static_cast<py::ssize_t>(rows));
  py::array_t<double> violation(static_cast<py::ssize_t>(rows));
  py::array_t<int> auxiliary(static_cast<py::ssize_t>(rows));
  py::array_t<int> status(static_cast<py::ssize_t>(rows));
  py::list phase;
  // The unchecked view spares a bounds check per coordinate; it relies on the array having been
  // made with exactly rows by n entries above.
  auto points = x.mutable_unchecked<2>();
  for (std::size_t i = 0; i < rows; ++i) {
    const RunTrace::Row& row = trace.RowAt(i);
    const auto r = static_cast<py::ssize_t>(i);
    number.mutable_at(r) = row.number;
    for (int j = 0; j < n; ++j) points(r, j) = trace.PointAt(i)[j];
    value.mutable_at(r) = row.value;
    // NaN marks a row without a violation value, so that it cannot be taken for a violation of 0.
    violation.mutable_at(r) = row.hasViolation ? row.violation : std::nan("");
    auxiliary.mutable_at(r) = row.auxiliaryProblem;
    status.mutable_at(r) = row.status;
    phase.append(RunPhaseName(row.phase));
  }
  py::dict columns;
  columns["evaluation"] = number;
  columns["x"] = x;
  columns["value"] = value;
  columns["violation"] = violation;
  columns["auxiliary"] = auxiliary;
  columns["phase"] = phase;
  columns["status"] = status;
  return columns;
}

py::dict ResultOf(const RunReport& report, const Problem& problem, const RunTrace* trace) {
  py::dict result;
  result["method"] = report.MethodName();
  result["status"] = report.status;
  result["status_text"] = report.StatusText();
  result["value"] = report.value;
  result["x"] = ToArray(report.point);
  result["result_vector"] = ToArray(report.resultVector);
  result["multipliers"] = ToArray(report.multipliers);
  result["evaluations"] = report.evaluations;
  result["seconds"] = report.seconds;
  result["stopped"] = report.stopped;
  result["message"] = report.message;
  result["final_evaluation_status"] = report.finalEvaluationStatus;
  result["note"] = report.note;
  result["detail"] = report.detail;
  result["clamped_points"] = report.clampedPoints;
  result["estimate_evaluations"] = report.estimateEvaluations;
  result["estimate_x"] = report.estimatePoint.empty() ? py::object(py::none())
                                                      : py::object(ToArray(report.estimatePoint));
  result["estimate_value"] = report.estimatePoint.empty()
                                 ? py::object(py::none())
                                 : py::object(py::float_(report.estimateValue));
  result["seed"] = report.seed;
  result["violation"] = report.violation;
  result["feasible"] = report.feasible;
  result["iterations"] =
      report.iterations >= 0 ? py::object(py::int_(report.iterations)) : py::object(py::none());
  result["limit_reached"] = report.limitReached;
  result["budget"] = report.budget;
  result["gradients"] = report.gradients;
  result["gradient_evaluations"] = report.gradientEvaluations;
  result["front_size"] = report.frontSize;
  result["front_hypervolume"] = report.frontHypervolume;
  result["front_reference"] = ToArray(report.frontReference);
  result["trace"] = trace != nullptr ? py::object(TraceColumns(*trace)) : py::object(py::none());
  return result;
}

// After the operation: what a Python function raised, or a second Ctrl+C.
void RaiseAfterRun(ProblemHandle& handle) {
  // An exception from a Python function comes before the interrupts: if both happened, the
  // function's exception is what the caller sees.
  handle.RaisePending();
  // One Ctrl+C has done its work by stopping the run, and the result is still returned. From the
  // second on the caller gets a KeyboardInterrupt and no result.
  if (handle.calls().interrupts >= 2) {
    PyErr_SetNone(PyExc_KeyboardInterrupt);
    throw py::error_already_set();
  }
}

py::dict Solve(ProblemHandle& handle, const std::string& methodName, const py::object& start,
               const py::object& settings, const py::object& seed, bool traced,
               ParetoHandle* pareto, const py::object& lipschitz) {
  handle.CheckIdle();
  Problem& problem = handle.problem();
  // Everything is checked before anything changes.
  const MethodEntry& entry = MethodOf(methodName);
  const RunMethod method = entry.method;
  const std::vector<double> startPoint = StartOf(start, problem.variableCount);
  const MethodSettings runSettings = SettingsOf(settings, entry);
  const std::optional<std::uint32_t> runSeed = SeedOf(seed);
  const LipschitzRequest constants = LipschitzOf(lipschitz, problem);
  if (pareto != nullptr) {
    if (problem.problemType != kMultiCriteria)
      Warn(gRunWarning, "a single-objective run adds no point to the set");
    PrepareSet(pareto->set, problem, 1);
  }
  for (const std::string& warning : RunWarnings(problem)) Warn(gRunWarning, warning);

  RunReport report;
  RunTrace trace;
  bool ran = false;
  {
    StopSignals signals;  // SIGTERM and SIGHUP stop the run as Ctrl+C does
    ProblemHandle::Operation operation(handle);
    Workbench& workbench = handle.workbench();
    workbench.settings = runSettings;
    // "auto": the run starts with the estimate, counted and traced apart from
    // its own evaluations; the constants given are applied after it.
    LipschitzRequest before = constants;
    before.automatic = false;
    before.Apply(problem);
    // A Ctrl+C, a stop signal or an exception before the run: it does not start.
    StopSignals::Poll(handle.calls());
    ran = !handle.calls().pending && handle.calls().interrupts == 0;
    if (ran) {
      std::copy(startPoint.begin(), startPoint.end(), problem.currentPoint.begin());
      LcgRandomSource random(SeedFor(runSeed));
      SetLoan loan(workbench.paretoSet, pareto != nullptr ? &pareto->set : nullptr);
      report = RunOnce(handle, method, random, traced ? &trace : nullptr,
                       constants.automatic ? &constants : nullptr);
    }
  }
  if (!ran) handle.RaiseAfterEvaluations();
  RaiseAfterRun(handle);
  return ResultOf(report, problem, traced ? &trace : nullptr);
}

// What a study's runs keep beside their results: their traces.
struct StudyTraces {
  RunTrace trace;
};

// The runs of a study by the study module, with Python's signal handlers on the
// pump: on jobs > 1 each job runs on its own copy of the problem without the
// GIL (a problem with Python functions runs on one job, under the GIL, as any
// run of it does). Each run that ended becomes a Result, in run order. True
// when the study was stopped.
bool RunStudy(ProblemHandle& handle, std::span<const StudyRun> runs, int jobs,
              const LipschitzRequest& constants, bool traced, py::list& results) {
  Workbench& workbench = handle.workbench();
  CallState& calls = handle.calls();
  const bool releaseGil = !handle.HoldsPythonFunctions();
  SignalPump pump(calls, releaseGil);
  const PumpOn pumped(workbench.monitor, pump);
  Study::Options options;
  options.jobs = jobs;
  options.lipschitz = constants;
  // A Ctrl+C or a stop signal between two runs ends the study as well.
  options.stopRequested = [&] {
    std::optional<py::gil_scoped_acquire> gil;
    if (releaseGil) gil.emplace();
    StopSignals::Poll(calls);
    return calls.interrupts > 0 || calls.pending.has_value();
  };
  if (traced) {
    options.beforeRun = [](std::size_t, Workbench& job, StudyResult& result) {
      auto traces = std::make_shared<StudyTraces>();
      job.monitor.AddObserver(&traces->trace);
      result.attachment = traces;
    };
    options.afterRun = [](std::size_t, Workbench& job, StudyResult& result) {
      job.monitor.RemoveObserver(&static_cast<StudyTraces*>(result.attachment.get())->trace);
    };
  }
  std::string refusal;
  bool stopped = false;
  std::size_t made = 0;
  {
    std::optional<py::gil_scoped_release> release;
    if (releaseGil) release.emplace();
    made = Study::Run(workbench, runs, options, [&](std::size_t, StudyResult& result) {
      std::optional<py::gil_scoped_acquire> gil;
      if (releaseGil) gil.emplace();
      if (result.refusal != RunCommands::kRunDone) {
        refusal = result.report.message;
        return false;
      }
      auto* traces = static_cast<StudyTraces*>(result.attachment.get());
      results.append(
          ResultOf(result.report, workbench.problem, traces != nullptr ? &traces->trace : nullptr));
      if (result.report.stopped) stopped = true;
      return true;
    });
  }
  if (!refusal.empty()) RaiseValueError(refusal);
  return stopped || made < runs.size();
}

// Several jobs are refused for a problem whose library func is not declared
// reentrant; a problem of Python functions runs on one job.
int JobsOf(const Workbench& workbench, int jobs, bool threadsForLibraries) {
  if (jobs < 0) RaiseValueError("jobs: a number of jobs, 0 for every core");
  if (StudyJobs(jobs) <= 1 || !CallbackSlotName(workbench.problem).empty()) return 1;
  const std::string refusal = Study::ParallelRefusal(workbench, threadsForLibraries);
  if (!refusal.empty())
    RaiseValueError("jobs=" + std::to_string(jobs) + ": " + refusal +
                    " (threads_for_libraries=True when it is reentrant)");
  return jobs;
}

py::dict Sweep(ProblemHandle& handle, const std::string& methodName, const py::object& weights,
               const py::object& start, const py::object& settings, const py::object& seed,
               bool traced, ParetoHandle& into, const py::object& lipschitz, int jobs,
               bool threadsForLibraries, int partIndex, int partCount) {
  handle.CheckIdle();
  Problem& problem = handle.problem();
  const MethodEntry& entry = MethodOf(methodName);
  if (problem.problemType != kMultiCriteria)
    RaiseValueError("a sweep needs a multicriteria problem (type 'multi')");
  const int q = problem.objectiveCount;
  if (q < 1 || q > kObjectiveSlots)
    RaiseValueError("a sweep needs 1 ... 10 objectives, the problem has " + std::to_string(q));
  std::vector<std::vector<double>> all;
  for (const py::handle& w : weights)
    all.push_back(ToValues(w, q, true, "weights " + std::to_string(all.size())));
  const std::vector<double> startPoint = StartOf(start, problem.variableCount);
  const MethodSettings runSettings = SettingsOf(settings, entry);
  const std::optional<std::uint32_t> runSeed = SeedOf(seed);
  const LipschitzRequest constants = LipschitzOf(lipschitz, problem);
  const int runJobs = JobsOf(handle.workbench(), jobs, threadsForLibraries);
  if (partCount < 1 || partIndex < 0 || partIndex >= partCount)
    RaiseValueError("part: (K, N) with 0 <= K < N, not (" + std::to_string(partIndex) + ", " +
                    std::to_string(partCount) + ")");
  // The part K of N makes the runs K, K + N, K + 2N, ... of the whole sweep.
  const std::vector<std::size_t> partRuns = StudyPart{partIndex, partCount}.Runs(all.size());
  PrepareSet(into.set, problem, static_cast<long long>(partRuns.size()));

  py::list runs;
  bool stopped = false;
  int failed = 0;
  std::string refusal;
  {
    StopSignals signals;  // SIGTERM and SIGHUP stop the sweep as Ctrl+C does
    ProblemHandle::Operation operation(handle);
    Workbench& workbench = handle.workbench();
    CallState& calls = handle.calls();
    workbench.settings = runSettings;
    SetLoan loan(workbench.paretoSet, &into.set);
    // Run i takes StudySeed(base, i), as the command line's sweep gives it.
    const std::uint32_t base = SeedFor(runSeed);
    const std::vector<StudyRun> list = SweepRuns(entry.method, all, partRuns, startPoint, base);
    stopped = RunStudy(handle, list, runJobs, constants, traced, runs);
    // Every point made so far is recounted, also after a stop.
    if (!calls.pending &&
        ParetoActions::Recount(workbench, &refusal, &failed) == ParetoActions::kOk)
      refusal.clear();
  }
  RaiseAfterRun(handle);
  if (!refusal.empty()) RaiseValueError(refusal);
  py::dict result;
  result["runs"] = runs;
  result["stopped"] = stopped;
  result["failed"] = failed;
  return result;
}

py::dict Multistart(ProblemHandle& handle, const std::string& methodName, int starts,
                    const py::object& settings, const py::object& seed, bool traced,
                    const py::object& lipschitz, int jobs, bool threadsForLibraries, int partIndex,
                    int partCount) {
  handle.CheckIdle();
  Problem& problem = handle.problem();
  const MethodEntry& entry = MethodOf(methodName);
  if (starts < 1) RaiseValueError("starts: a number of start points, 1 or more");
  if (partCount < 1 || partIndex < 0 || partIndex >= partCount)
    RaiseValueError("part: (K, N) with 0 <= K < N, not (" + std::to_string(partIndex) + ", " +
                    std::to_string(partCount) + ")");
  const MethodSettings runSettings = SettingsOf(settings, entry);
  const std::optional<std::uint32_t> runSeed = SeedOf(seed);
  const LipschitzRequest constants = LipschitzOf(lipschitz, problem);
  const int runJobs = JobsOf(handle.workbench(), jobs, threadsForLibraries);
  for (const std::string& warning : RunWarnings(problem)) Warn(gRunWarning, warning);

  py::list runs;
  py::list points;
  bool stopped = false;
  {
    StopSignals signals;
    ProblemHandle::Operation operation(handle);
    Workbench& workbench = handle.workbench();
    workbench.settings = runSettings;
    // The points of a multicriteria problem's runs go to no set.
    SetLoan loan(workbench.paretoSet, nullptr);
    // The starts are drawn from the base seed, run k takes StudySeed(base, k),
    // as karven-cli multistart draws them.
    const std::uint32_t base = SeedFor(runSeed);
    std::vector<std::vector<double>> drawn = DrawStarts(problem, starts, base);
    for (const std::vector<double>& start : drawn) points.append(ToArray(start));
    // The part K of N makes the runs K, K + N, ... from every start drawn.
    std::vector<StudyRun> list;
    for (const std::size_t k : StudyPart{partIndex, partCount}.Runs(drawn.size())) {
      StudyRun& run = list.emplace_back();
      run.runMethod = entry.method;
      run.start = drawn[k];
      run.seed = StudySeed(base, k);
    }
    stopped = RunStudy(handle, list, runJobs, constants, traced, runs);
  }
  RaiseAfterRun(handle);
  py::dict result;
  result["runs"] = runs;
  result["starts"] = points;
  result["stopped"] = stopped;
  return result;
}

py::dict Compare(ProblemHandle& handle, const std::string& methodList, const py::object& start,
                 const py::object& settings, int seeds, const py::object& seed, bool traced,
                 int jobs, bool threadsForLibraries, int partIndex, int partCount) {
  handle.CheckIdle();
  Problem& problem = handle.problem();
  std::vector<const MethodEntry*> methods;
  std::string error;
  if (!MethodComparison::ParseMethods(methodList, &methods, &error))
    RaiseValueError("methods: " + error + " (see karven.methods())");
  if (partCount < 1 || partIndex < 0 || partIndex >= partCount)
    RaiseValueError("part: (K, N) with 0 <= K < N, not (" + std::to_string(partIndex) + ", " +
                    std::to_string(partCount) + ")");
  const std::size_t methodCount = methods.size();
  const MethodEntry* const first = methods.front();  // whose settings the comparison takes
  {
    // The part K of N compares the methods K, K + N, ... of the list.
    std::vector<const MethodEntry*> part;
    for (const std::size_t k : StudyPart{partIndex, partCount}.Runs(methods.size()))
      part.push_back(methods[k]);
    methods = std::move(part);
  }
  if (seeds < 1 || seeds > 1000) RaiseValueError("seeds: a number of runs 1 ... 1000");
  const std::vector<double> startPoint = StartOf(start, problem.variableCount);
  const MethodSettings runSettings = SettingsOf(settings, *first);
  const std::optional<std::uint32_t> runSeed = SeedOf(seed);
  const int runJobs = JobsOf(handle.workbench(), jobs, threadsForLibraries);
  for (const std::string& warning : RunWarnings(problem)) Warn(gRunWarning, warning);

  std::vector<ComparisonRow> rows;
  bool stopped = false;
  {
    StopSignals signals;  // SIGTERM and SIGHUP stop the comparison as Ctrl+C does
    ProblemHandle::Operation operation(handle);
    Workbench& workbench = handle.workbench();
    CallState& calls = handle.calls();
    workbench.settings = runSettings;
    // The comparison starts every run from the start; the problem keeps its point.
    struct PointGuard {
      Problem& problem;
      const std::array<double, kMaxVariables> point;
      ~PointGuard() { problem.currentPoint = point; }
    } point{problem, problem.currentPoint};
    std::copy(startPoint.begin(), startPoint.end(), problem.currentPoint.begin());
    SetLoan loan(workbench.paretoSet, nullptr);  // the runs' points go to no set
    const bool releaseGil = !handle.HoldsPythonFunctions();
    SignalPump pump(calls, releaseGil);
    const PumpOn pumped(workbench.monitor, pump);
    MethodComparison::Options options;
    options.seeds = seeds;
    options.seeded = true;
    options.seed = SeedFor(runSeed);
    options.keepTraces = traced;
    options.jobs = runJobs;
    std::optional<py::gil_scoped_release> release;
    if (releaseGil) release.emplace();
    rows = MethodComparison(workbench, nullptr)
               .Run(
                   methods, options,
                   [&](const ComparisonRow&) {
                     // A Ctrl+C or a stop signal between two runs ends it as well.
                     std::optional<py::gil_scoped_acquire> gil;
                     if (releaseGil) gil.emplace();
                     StopSignals::Poll(calls);
                     return calls.interrupts == 0 && !calls.pending.has_value();
                   },
                   &stopped);
  }
  RaiseAfterRun(handle);
  const std::vector<int> ranks = RowRanks(rows);
  py::list found;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const ComparisonRow& row = rows[r];
    py::dict fields;
    fields["method"] = row.method->name;
    fields["refusal"] = row.refusal;
    fields["randomised"] = row.randomised;
    fields["box_only"] = row.boxOnly;
    fields["rank"] = ranks[r] > 0 ? py::object(py::int_(ranks[r])) : py::object(py::none());
    py::list runs;
    for (const ComparisonRun& run : row.runs)
      runs.append(ResultOf(run.report, problem, run.trace.get()));
    fields["runs"] = runs;
    found.append(fields);
  }
  py::dict result;
  result["rows"] = found;
  result["stopped"] = stopped;
  result["method_count"] = methodCount;
  return result;
}

// The ranks of a comparison's rows gathered from its parts, by the rule of
// the comparison's own ranking: each row a list of the (value, violation,
// feasible) of its runs; 0 for a row without runs.
std::vector<int> RanksOf(const std::vector<std::vector<std::tuple<double, double, bool>>>& rows) {
  std::vector<ComparisonRow> comparison(rows.size());
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (const auto& [value, violation, feasible] : rows[r]) {
      ComparisonRun& run = comparison[r].runs.emplace_back();
      run.report.value = value;
      run.report.violation = violation;
      run.report.feasible = feasible;
      run.violation = violation;
    }
  }
  return RowRanks(comparison);
}

py::array_t<double> GridWeightsOf(int q, int steps) {
  if (q < 1 || q > kObjectiveSlots || steps < 1)
    RaiseValueError("grid_weights: 1 ... 10 objectives and steps >= 1 divisions");
  const long long count = GridSize(q, steps, ParetoSet::kCapacity);
  if (count < 0)
    RaiseValueError("grid_weights: more than " + std::to_string(ParetoSet::kCapacity) +
                    " weight vectors; a set holds at most " + std::to_string(ParetoSet::kCapacity) +
                    " points");
  const std::vector<Weights> grid = GridWeights(q, steps);
  py::array_t<double> array({static_cast<py::ssize_t>(grid.size()), static_cast<py::ssize_t>(q)});
  auto cells = array.mutable_unchecked<2>();
  for (std::size_t i = 0; i < grid.size(); ++i)
    for (int k = 0; k < q; ++k) cells(static_cast<py::ssize_t>(i), k) = grid[i][k];
  return array;
}

py::list SettingFields() {
  const MethodSettings defaults;
  py::list fields;
  for (const MethodSettings::Field& field : MethodSettings::Fields()) {
    py::dict entry;
    entry["name"] = std::string(field.name);
    entry["group"] = std::string(MethodSettings::GroupCaption(field.group));
    entry["box"] = std::string(field.box);
    entry["label"] = std::string(field.label);
    const bool isDouble = field.type == MethodSettings::Type::Double;
    entry["type"] = isDouble ? "float" : "int";
    // FieldValue's result is cast for an integer field, so that Python gets 5 and not 5.0, in line
    // with the type named above.
    if (isDouble)
      entry["default"] = defaults.FieldValue(field);
    else
      entry["default"] = static_cast<long long>(defaults.FieldValue(field));
    // The limits mean something only for a ranged field; the others give None for both instead of
    // unused numbers.
    entry["min"] = field.ranged ? py::object(py::int_(field.min)) : py::object(py::none());
    entry["max"] = field.ranged ? py::object(py::int_(field.max)) : py::object(py::none());
    py::list choices;
    for (std::string_view choice : field.choices) choices.append(std::string(choice));
    entry["choices"] = choices;
    fields.append(entry);
  }
  return fields;
}

py::dict MethodInfo(const std::string& name) {
  // An unknown name raises the same ValueError as in a run.
  const MethodEntry& entry = MethodOf(name);
  py::dict info;
  info["name"] = entry.name;
  info["title"] = std::string(entry.title);
  info["kind"] = std::string(MethodKindText(entry.facts.kind));
  info["constraints"] = std::string(ConstraintsText(entry));
  info["inequalities"] = entry.facts.inequalities;
  info["equalities"] = entry.facts.equalities;
  info["randomised"] = entry.facts.randomised;
  info["description"] = std::string(entry.facts.description);
  info["citation"] = std::string(entry.facts.citation);
  return info;
}

py::list MethodNames() {
  py::list names;
  for (const MethodEntry& entry : MethodCatalogue()) names.append(entry.name);
  return names;
}

}  // namespace

void BindRun(py::module_& m) {
  m.def("_solve", &Solve, py::arg("problem"), py::arg("method"), py::arg("start"),
        py::arg("settings"), py::arg("seed"), py::arg("trace"), py::arg("pareto"),
        py::arg("lipschitz"));
  m.def("_sweep", &Sweep, py::arg("problem"), py::arg("method"), py::arg("weights"),
        py::arg("start"), py::arg("settings"), py::arg("seed"), py::arg("trace"), py::arg("into"),
        py::arg("lipschitz"), py::arg("jobs") = 1, py::arg("threads_for_libraries") = false,
        py::arg("part_index") = 0, py::arg("part_count") = 1);
  m.def("_multistart", &Multistart, py::arg("problem"), py::arg("method"), py::arg("starts"),
        py::arg("settings"), py::arg("seed"), py::arg("trace"), py::arg("lipschitz"),
        py::arg("jobs") = 1, py::arg("threads_for_libraries") = false, py::arg("part_index") = 0,
        py::arg("part_count") = 1);
  m.def("_grid_weights", &GridWeightsOf, py::arg("q"), py::arg("steps"));
  m.def("_compare", &Compare, py::arg("problem"), py::arg("methods"), py::arg("start"),
        py::arg("settings"), py::arg("seeds"), py::arg("seed"), py::arg("trace"),
        py::arg("jobs") = 1, py::arg("threads_for_libraries") = false, py::arg("part_index") = 0,
        py::arg("part_count") = 1);
  m.def("_rank_rows", &RanksOf, py::arg("rows"));
  m.def(
      "_prepare_set",
      [](ProblemHandle& handle, ParetoHandle& set, long long runs) {
        PrepareSet(set.set, handle.problem(), runs);
      },
      py::arg("problem"), py::arg("set"), py::arg("runs"));
  m.def("setting_fields", &SettingFields,
        "Every method setting: name, group (the settings dialog), box, label, type, default, "
        "min, max (None when any value of the type is taken) and the choices of a drop-down.");
  m.def("method_info", &MethodInfo, py::arg("method"),
        "What a method is, as karven-cli methods lists it: title, kind ('local', 'with "
        "gradients', 'global', 'population', 'several objectives'), the constraints it takes "
        "besides the box, whether it draws "
        "random numbers, a description and its paper.");
  m.def("methods", &MethodNames,
        "The names of the methods, as the command line spells them: the workbench's seven, then "
        "NLopt's algorithms as nlopt:NAME, ipopt, then pagmo2's as pagmo:NAME.");
}

}  // namespace karven::python
