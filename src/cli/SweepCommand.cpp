// karven-cli sweep: one run per weight vector of a multicriteria problem, every
// end point into one set, then a recount of the set.
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CliSupport.h"
#include "Commands.h"
#include "Options.h"
#include "ProblemIO.h"
#include "RunSetup.h"
#include "SetIO.h"
#include "StudyOutput.h"
#include "Terminal.h"
#include "TraceIO.h"
#include "base/FileLock.h"
#include "base/NumberText.h"
#include "base/TraceWriter.h"
#include "run/ParetoActions.h"
#include "run/RunCommands.h"
#include "run/Study.h"
#include "workbench/Workbench.h"

namespace karven::cli {

namespace {

// What a sweep command line asks for, read and checked before the problem is
// loaded.
struct SweepRequest {
  bool help = false;
  std::string file;
  RunSetup setup;
  // --grid: steps divisions of the simplex; else --weights.
  bool haveGrid = false;
  int steps = 0;
  std::string weightsText;  // --weights W;W;...
  std::string out;          // the set file: --out, or the problem file's name with .set
  StudyPart part;           // --part K/N: the runs K, K + N, K + 2N, ...
  std::string traceFolder;  // --trace-dir: the folder of the runs' traces; empty for none
  StudyOptions study;       // --jobs, --jsonl
};

SweepRequest ParseSweep(const std::vector<std::string>& argv) {
  static const std::vector<OptionRule> rules =
      StudyOptions::With(RunSetup::OptionRules({{"--weights", true},
                                                {"--grid", true},
                                                {"--out", true},
                                                {"--part", true},
                                                {"--trace-dir", true}}));
  const ParsedArgs args = ParseArgs(argv, rules, "sweep");
  SweepRequest request;
  request.help = args.help;
  if (request.help) return request;
  request.file = SingleOperand(args, "FILE");
  bool haveWeights = false;
  for (const GivenOption& given : args.options) {
    if (request.setup.TakeOption(given) || request.study.TakeOption(given)) continue;
    const std::string& option = given.name;
    const std::string& text = given.value;
    if (option == "--weights") {
      request.weightsText = text;
      haveWeights = true;
    } else if (option == "--grid") {
      if (!ParseInt(text, &request.steps) || request.steps < 1)
        UsageError(option + ": '" + text + "' is not a whole number of divisions >= 1");
      request.haveGrid = true;
    } else if (option == "--out") {
      request.out = RequireFileName(given);
    } else if (option == "--trace-dir") {
      if (text.empty()) UsageError(option + " needs a folder name");
      RefuseStandardFolder(option, text);
      request.traceFolder = text;
    } else {  // --part
      if (!request.part.Parse(text))
        UsageError(option + ": expected K/N with 0 <= K < N, got '" + text + "'");
    }
  }
  request.setup.CheckOptions();
  if (request.haveGrid == haveWeights) UsageError("give either --weights or --grid");
  RefuseTwoStandardInputs({{"FILE", request.file}, {"--start-file", request.setup.startFile}});
  if (request.out.empty() && IsStandardStream(request.file))
    UsageError("a problem read from standard input needs --out SETFILE for its set");
  if (request.out.empty())
    request.out = std::filesystem::path(request.file).replace_extension(".set").string();
  RefuseSameFile(request.out, request.file, "--out");
  if (!request.study.jsonl.empty() && request.study.jsonl != "-") {
    RefuseSameFile(request.study.jsonl, request.file, "--jsonl");
    RefuseSameOutput("--out", request.out, "--jsonl", request.study.jsonl);
  }
  if (request.study.jsonl == "-" && IsStandardStream(request.out))
    UsageError("--jsonl - and --out - would both write to standard output");
  return request;
}

// Loads the problem, which must be multicriteria, and applies the run setup.
// Returns the number of objectives q.
int LoadSweepProblem(Workbench& workbench, const SweepRequest& request) {
  const std::string& file = request.file;
  LoadProblem(workbench, file, request.setup.trustLibraries, true);
  const Problem& problem = workbench.problem;
  if (problem.problemType != kMultiCriteria)
    InputError(file + ": a sweep needs a multicriteria problem (define --type multi)");
  const int q = problem.objectiveCount;
  if (q < 1 || q > kObjectiveSlots)
    InputError(file + ": a sweep needs 1 ... 10 objectives, the problem has " + std::to_string(q));
  request.setup.Apply(workbench);
  request.study.Check(workbench);
  return q;
}

// Every weight vector of the sweep, q weights each: the grid's or the given ones.
std::vector<Weights> SweepWeights(const SweepRequest& request, int q) {
  std::vector<Weights> all;
  if (request.haveGrid) {
    // A set holds 1000 points; a grid far beyond what its parts could hold is
    // refused before anything is enumerated.
    constexpr long long kGridLimit = 1000000;
    if (GridSize(q, request.steps, kGridLimit) < 0)
      InputError("--grid " + std::to_string(request.steps) + ": more than " +
                 std::to_string(kGridLimit) + " weight vectors for " + std::to_string(q) +
                 " objectives");
    return GridWeights(q, request.steps);
  }
  for (const std::string& vector : SplitString(request.weightsText, ';')) {
    Weights w = ParseDoubleList("--weights", vector);
    if (static_cast<int>(w.size()) != q)
      InputError("--weights: '" + vector + "' has " + std::to_string(w.size()) +
                 " weights, the problem has " + std::to_string(q) + " objectives");
    all.push_back(std::move(w));
  }
  return all;
}

struct SweepOutcome {
  int runs = 0;
  bool stopped = false;
  std::string traceFailure;  // why the tracing stopped; empty when every trace was written
};

// What a run of the sweep keeps beside its result: its trace.
struct SweepRunTrace {
  TraceWriter writer;
};

// The runs of this part, each from the problem's start point, until the last
// or a stop (of a run, or Ctrl+C between two runs); on --jobs N at once, the
// runs handed back in order.
SweepOutcome SweepPart(Workbench& workbench, const SweepRequest& request,
                       const std::vector<Weights>& all) {
  const Problem& problem = workbench.problem;
  const RunSetup& setup = request.setup;
  const std::vector<double> start(problem.currentPoint.begin(),
                                  problem.currentPoint.begin() + problem.variableCount);
  // Run i of the whole sweep takes the seed StudySeed(base, i), so that the
  // parts of a shared sweep repeat its runs.
  const std::uint32_t base = setup.haveSeed ? setup.seed : FreshSeed();
  const std::vector<std::size_t> indices = request.part.Runs(all.size());
  const std::vector<StudyRun> runs = SweepRuns(setup.method, all, indices, start, base);
  std::unique_ptr<TerminalProgress> progress;
  if (StderrIsTerminal() && StudyJobs(request.study.jobs) <= 1)
    progress = std::make_unique<TerminalProgress>();
  Study::Options options;
  options.jobs = request.study.jobs;
  options.lipschitz = setup.Lipschitz();
  options.progress = progress.get();
  options.stopRequested = [] { return InterruptGuard::Interrupted(); };
  // One trace per run, written while it goes. The first that cannot be
  // written ends the tracing (a full disk would refuse the next ones too) and
  // the sweep goes on, so that the set still receives every point.
  std::atomic<bool> tracing = !request.traceFolder.empty();
  if (tracing) {
    options.beforeRun = [&](std::size_t r, Workbench& job, StudyResult& result) {
      if (!tracing) return;
      auto trace = std::make_shared<SweepRunTrace>();
      trace->writer.Open(TraceFileName(request.traceFolder, static_cast<long long>(indices[r]),
                                       static_cast<long long>(all.size())));
      job.monitor.AddObserver(&trace->writer);
      result.attachment = trace;
    };
  }
  options.afterRun = [&](std::size_t, Workbench& job, StudyResult& result) {
    if (progress) progress->Clear();
    result.finalEvaluationFailure = FinalEvaluationFailure(job, setup.method);
    if (auto* trace = static_cast<SweepRunTrace*>(result.attachment.get())) {
      job.monitor.RemoveObserver(&trace->writer);
      std::string message;
      if (!trace->writer.Finish(&message)) {
        result.traceFailure = message;
        tracing = false;
      }
    }
  };
  JsonlOutput jsonl(request.study.jsonl);
  // With the set on standard output, the runs' lines go to stderr.
  FILE* const lines = IsStandardStream(request.out) ? stderr : stdout;
  SweepOutcome outcome;
  std::string refusal;
  bool setFull = false;  // with --jsonl, the set's first refusal is told alone
  Study::Run(workbench, runs, options, [&](std::size_t r, StudyResult& result) {
    const Weights& w = runs[r].weights;
    const RunReport& report = result.report;
    if (result.refusal != RunCommands::kRunDone) {
      refusal = report.message;
      return false;
    }
    if (!result.paretoPointAdded && !(setFull && !request.study.jsonl.empty()))
      std::fprintf(stderr,
                   "karven-cli sweep: warning: the set is full; point of weights %s "
                   "not added\n",
                   WeightsText(w).c_str());
    setFull = setFull || !result.paretoPointAdded;
    // The run's seed repeats it alone (solve --seed, with these weights); the
    // verdict on the constraints when there are any.
    std::string verdict;
    if (problem.constraintCount > 0)
      verdict = "  V = " + FormatDouble("%.6g", report.violation) +
                (report.feasible ? " feasible" : " infeasible");
    std::fprintf(lines, "%s  %s  seed %u%s\n", WeightsText(w).c_str(), report.message.c_str(),
                 static_cast<unsigned>(report.seed), verdict.c_str());
    std::fflush(lines);
    if (!result.finalEvaluationFailure.empty())
      std::fprintf(stderr,
                   "karven-cli sweep: weights %s: the final evaluation at the end point "
                   "failed: %s\n",
                   WeightsText(w).c_str(), Printable(result.finalEvaluationFailure).c_str());
    jsonl.Write(indices[r], setup.entry != nullptr ? setup.entry->name : report.MethodName(), w,
                runs[r].start, report);
    if (!result.traceFailure.empty() && outcome.traceFailure.empty())
      outcome.traceFailure = "weights " + WeightsText(w) + ": " + result.traceFailure +
                             " The runs after it have no trace.";
    ++outcome.runs;
    if (report.stopped) outcome.stopped = true;
    return true;
  });
  if (!refusal.empty()) InputError(request.file + ": " + refusal);
  if (outcome.runs < static_cast<int>(runs.size())) outcome.stopped = true;
  jsonl.Close();
  return outcome;
}

// The set's points recounted (a point that cannot be evaluated is warned
// about) and the set written to out.
void RecountAndWrite(Workbench& workbench, const std::string& out) {
  std::string message;
  int failed = 0;
  if (ParetoActions::Recount(workbench, &message, &failed) != ParetoActions::kOk)
    InputError(message);
  if (failed > 0)
    std::fprintf(stderr, "karven-cli sweep: warning: %d point(s) could not be evaluated\n", failed);
  WriteSet(workbench.paretoSet, out);
}

}  // namespace

int SweepCommand(std::vector<std::string> argv) {
  const SweepRequest request = ParseSweep(argv);
  if (request.help) return PrintRunHelp(kSweepHelp);
  auto workbench = std::make_unique<Workbench>();
  const int q = LoadSweepProblem(*workbench, request);
  const std::vector<Weights> all = SweepWeights(request, q);
  if (!request.traceFolder.empty()) {
    PrepareTraceFolder(request.traceFolder);
    const long long total = static_cast<long long>(all.size());
    for (const std::size_t i : request.part.Runs(all.size())) {
      const std::string traceFile =
          TraceFileName(request.traceFolder, static_cast<long long>(i), total);
      RefuseSameFile(traceFile, request.file, "--trace-dir");
      RefuseSameOutput("--out", request.out, "--trace-dir", traceFile);
    }
  }
  SweepOutcome outcome;
  {
    // Ctrl+C, SIGTERM and SIGHUP stay the stop button from the lock of the set
    // file until the set is written: one after the last run lets the recount
    // finish and the points be saved.
    InterruptGuard interrupts(&workbench->monitor);
    FileLock setLock;  // held from the read of the set file to its write
    // With --jsonl every run is kept in its lines; the set then takes the
    // points it has room for.
    const long long runs = static_cast<long long>(request.part.Runs(all.size()).size());
    OpenSetForAppend(*workbench, request.out, request.study.jsonl.empty() ? runs : 0, setLock);
    outcome = SweepPart(*workbench, request, all);
    RecountAndWrite(*workbench, request.out);
    outcome.stopped = outcome.stopped || InterruptGuard::Interrupted();
  }
  if (outcome.stopped)
    std::fprintf(stderr, "karven-cli sweep: stopped after %d run(s)%s; their points are saved\n",
                 outcome.runs, SignalNote().c_str());
  if (!outcome.traceFailure.empty()) InputError(outcome.traceFailure);
  return kExitOk;
}

}  // namespace karven::cli
