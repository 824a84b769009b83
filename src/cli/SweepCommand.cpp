// karven-cli sweep: one run per weight vector of a multicriteria problem, every
// end point into one set, then a recount of the set.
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
#include "Terminal.h"
#include "TraceIO.h"
#include "base/FileLock.h"
#include "base/NumberText.h"
#include "base/TraceWriter.h"
#include "run/ParetoActions.h"
#include "run/RunCommands.h"
#include "workbench/Workbench.h"

namespace karven::cli {

namespace {

using Weights = std::vector<double>;

// Every weight vector of the simplex of q objectives with the given number of
// divisions: the compositions c of steps into q parts, w_k = c_k / steps, in
// lexicographic order of c from (steps, 0, ...) down to (0, ..., steps).
std::vector<Weights> GridWeights(int q, int steps) {
  std::vector<Weights> grid;
  std::vector<int> c(q, 0);
  // Recursive enumeration written as a loop over the remaining budget.
  auto fill = [&](auto&& self, int k, int remaining) -> void {
    if (k == q - 1) {
      c[k] = remaining;
      Weights w(q);
      for (int j = 0; j < q; ++j) w[j] = static_cast<double>(c[j]) / steps;
      grid.push_back(std::move(w));
      return;
    }
    for (int v = remaining; v >= 0; --v) {
      c[k] = v;
      self(self, k + 1, remaining - v);
    }
  };
  fill(fill, 0, steps);
  return grid;
}

// Number of weight vectors of the grid, C(steps + q - 1, q - 1), or -1 above limit.
long long GridSize(int q, int steps, long long limit) {
  long long count = 1;
  for (int k = 1; k < q; ++k) {
    count = count * (static_cast<long long>(steps) + k) /
            k;  // exact: a product of k consecutive integers over k!
    if (count > limit) return -1;
  }
  return count;
}

std::string WeightsText(const Weights& w) {
  std::string text;
  for (size_t k = 0; k < w.size(); ++k) {
    if (k > 0) text += ",";
    text += FormatDouble("%g", w[k]);
  }
  return text;
}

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
  int partIndex = 0;        // --part K/N: the runs K, K + N, K + 2N, ...
  int partCount = 1;
  std::string traceFolder;  // --trace-dir: the folder of the runs' traces; empty for none
};

SweepRequest ParseSweep(const std::vector<std::string>& argv) {
  static const std::vector<OptionRule> rules = RunSetup::OptionRules({{"--weights", true},
                                                                      {"--grid", true},
                                                                      {"--out", true},
                                                                      {"--part", true},
                                                                      {"--trace-dir", true}});
  const ParsedArgs args = ParseArgs(argv, rules, "sweep");
  SweepRequest request;
  request.help = args.help;
  if (request.help) return request;
  request.file = SingleOperand(args, "FILE");
  bool haveWeights = false;
  for (const GivenOption& given : args.options) {
    if (request.setup.TakeOption(given)) continue;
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
      const size_t slash = text.find('/');
      if (slash == std::string::npos || !ParseInt(text.substr(0, slash), &request.partIndex) ||
          !ParseInt(text.substr(slash + 1), &request.partCount) || request.partCount < 1 ||
          request.partIndex < 0 || request.partIndex >= request.partCount)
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

// The number of runs of this part: weight vectors partIndex, partIndex +
// partCount, ...
long long RunsOfPart(const SweepRequest& request, std::size_t weightVectors) {
  const long long total = static_cast<long long>(weightVectors);
  return request.partIndex < total
             ? (total - request.partIndex + request.partCount - 1) / request.partCount
             : 0;
}

struct SweepOutcome {
  int runs = 0;
  bool stopped = false;
  std::string traceFailure;  // why the tracing stopped; empty when every trace was written
};

// How a run of the sweep ended.
enum class SweepRunEnd { kFinished, kStopped, kNotBegun };

// One run of the sweep with the weights w from start, its random source
// seeded with seed.
SweepRunEnd SweepRun(Workbench& workbench, const SweepRequest& request, const Weights& w,
                     std::uint32_t seed, const std::vector<double>& start,
                     TerminalProgress* progress) {
  const RunSetup& setup = request.setup;
  Problem& problem = workbench.problem;
  for (size_t k = 0; k < w.size(); ++k) problem.convolutionMultipliers[k] = w[k];
  if (setup.lipschitzAuto) setup.ApplyLipschitz(workbench, false);  // of this convolution
  std::copy(start.begin(), start.end(), problem.currentPoint.begin());
  LcgRandomSource random(seed);
  // A stop that came during the estimate above: the run protocol would clear
  // it, so the run is not begun.
  if (InterruptGuard::Interrupted()) return SweepRunEnd::kNotBegun;
  RunCommands commands(workbench, progress, &random);
  RunReport report;
  const int refusal = commands.Run(setup.method, &report);
  if (progress) progress->Clear();
  if (refusal != RunCommands::kRunDone) InputError(request.file + ": " + report.message);
  if (!report.paretoPointAdded)
    std::fprintf(stderr,
                 "karven-cli sweep: warning: the set is full; point of weights %s "
                 "not added\n",
                 WeightsText(w).c_str());
  // The run's seed repeats it alone (solve --seed, with these weights); the
  // verdict on the constraints when there are any.
  std::string verdict;
  if (problem.constraintCount > 0)
    verdict = "  V = " + FormatDouble("%.6g", report.violation) +
              (report.feasible ? " feasible" : " infeasible");
  // With the set on standard output, the runs' lines go to stderr.
  FILE* const lines = IsStandardStream(request.out) ? stderr : stdout;
  std::fprintf(lines, "%s  %s  seed %u%s\n", WeightsText(w).c_str(), report.message.c_str(),
               static_cast<unsigned>(report.seed), verdict.c_str());
  std::fflush(lines);
  const std::string failure = FinalEvaluationFailure(workbench, setup.method);
  if (!failure.empty())
    std::fprintf(stderr,
                 "karven-cli sweep: weights %s: the final evaluation at the end point "
                 "failed: %s\n",
                 WeightsText(w).c_str(), Printable(failure).c_str());
  return report.stopped ? SweepRunEnd::kStopped : SweepRunEnd::kFinished;
}

// The runs of this part, each from the problem's start point, until the last
// or a stop (of a run, or Ctrl+C between two runs).
SweepOutcome SweepPart(Workbench& workbench, const SweepRequest& request,
                       const std::vector<Weights>& all) {
  const Problem& problem = workbench.problem;
  const std::vector<double> start(problem.currentPoint.begin(), problem.currentPoint.end());
  std::unique_ptr<TerminalProgress> progress;
  if (StderrIsTerminal()) progress = std::make_unique<TerminalProgress>();
  SweepOutcome outcome;
  // Run i of the whole sweep takes the seed StudySeed(base, i), so that the
  // parts of a shared sweep repeat its runs.
  const std::uint32_t base = request.setup.haveSeed ? request.setup.seed : FreshSeed();
  // One trace per run, written while it goes. The first that cannot be
  // written ends the tracing (a full disk would refuse the next ones too) and
  // the sweep goes on, so that the set still receives every point.
  bool tracing = !request.traceFolder.empty();
  for (size_t i = static_cast<size_t>(request.partIndex); i < all.size();
       i += static_cast<size_t>(request.partCount)) {
    if (InterruptGuard::Interrupted()) {
      outcome.stopped = true;
      break;
    }
    TraceWriter trace;
    SweepRunEnd end = SweepRunEnd::kFinished;
    {
      std::optional<TraceGuard> traced;
      if (tracing)
        traced.emplace(workbench.monitor, trace,
                       TraceFileName(request.traceFolder, static_cast<long long>(i),
                                     static_cast<long long>(all.size())));
      end = SweepRun(workbench, request, all[i], StudySeed(base, i), start, progress.get());
    }
    if (end == SweepRunEnd::kNotBegun) {
      outcome.stopped = true;
      break;
    }
    std::string message;
    if (tracing && !trace.Finish(&message)) {
      outcome.traceFailure =
          "weights " + WeightsText(all[i]) + ": " + message + " The runs after it have no trace.";
      tracing = false;
    }
    ++outcome.runs;
    if (end == SweepRunEnd::kStopped) {
      outcome.stopped = true;
      break;
    }
  }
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
    for (long long i = request.partIndex; i < total; i += request.partCount) {
      const std::string traceFile = TraceFileName(request.traceFolder, i, total);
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
    OpenSetForAppend(*workbench, request.out, RunsOfPart(request, all.size()), setLock);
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
