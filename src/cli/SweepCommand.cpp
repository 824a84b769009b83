// karven-cli sweep: one run per weight vector of a multicriteria problem, every
// end point into one set, then a recount of the set.
#include <cstdio>
#include <filesystem>
#include <memory>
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
#include "run/ParetoActions.h"
#include "base/FileLock.h"
#include "base/RunTrace.h"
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
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%g", w[k]);
    text += buffer;
  }
  return text;
}

}  // namespace

int SweepCommand(std::vector<std::string> argv) {
  static const std::vector<OptionSpec> specs = RunSetup::OptionSpecs(
      {{"--weights", true}, {"--grid", true}, {"--out", true}, {"--part", true}, {"--trace-dir", true}});
  const ParsedArgs args = ParseArgs(argv, specs, "sweep");
  if (args.help) return PrintRunHelp(kSweepHelp);
  const std::string file = SingleOperand(args, "FILE");
  RunSetup setup;
  std::string weightsText, out, traceFolder;
  int steps = 0;
  bool haveGrid = false, haveWeights = false;
  int partIndex = 0, partCount = 1;
  for (const GivenOption& given : args.options) {
    if (setup.TakeOption(given)) continue;
    const std::string& option = given.name;
    const std::string& text = given.value;
    if (option == "--weights") {
      weightsText = text;
      haveWeights = true;
    } else if (option == "--grid") {
      if (!ParseInt(text, &steps) || steps < 1)
        UsageError(option + ": '" + text + "' is not a whole number of divisions >= 1");
      haveGrid = true;
    } else if (option == "--out") {
      out = RequireFileName(given);
    } else if (option == "--trace-dir") {
      if (text.empty()) UsageError(option + " needs a folder name");
      traceFolder = text;
    } else {  // --part
      const size_t slash = text.find('/');
      if (slash == std::string::npos || !ParseInt(text.substr(0, slash), &partIndex) ||
          !ParseInt(text.substr(slash + 1), &partCount) || partCount < 1 || partIndex < 0 ||
          partIndex >= partCount)
        UsageError(option + ": expected K/N with 0 <= K < N, got '" + text + "'");
    }
  }
  setup.CheckOptions();
  if (haveGrid == haveWeights) UsageError("give either --weights or --grid");
  if (out.empty()) out = std::filesystem::path(file).replace_extension(".set").string();
  RefuseSameFile(out, file, "--out");

  auto workbench = std::make_unique<Workbench>();
  LoadProblem(*workbench, file, setup.trustLibraries, true);
  Problem& problem = workbench->problem;
  if (problem.problemType != kMultiCriteria)
    InputError(file + ": a sweep needs a multicriteria problem (define --type multi)");
  const int q = problem.objectiveCount;
  if (q < 1 || q > kObjectiveSlots)
    InputError(file + ": a sweep needs 1 ... 10 objectives, the problem has " + std::to_string(q));
  setup.Apply(*workbench);

  std::vector<Weights> all;
  if (haveGrid) {
    // A set holds 1000 points; a grid far beyond what its parts could hold is
    // refused before anything is enumerated.
    constexpr long long kGridLimit = 1000000;
    if (GridSize(q, steps, kGridLimit) < 0)
      InputError("--grid " + std::to_string(steps) + ": more than " + std::to_string(kGridLimit) +
                 " weight vectors for " + std::to_string(q) + " objectives");
    all = GridWeights(q, steps);
  } else {
    for (const std::string& vector : SplitString(weightsText, ';')) {
      Weights w = ParseDoubleList("--weights", vector);
      if (static_cast<int>(w.size()) != q)
        InputError("--weights: '" + vector + "' has " + std::to_string(w.size()) +
                   " weights, the problem has " + std::to_string(q) + " objectives");
      all.push_back(std::move(w));
    }
  }

  // The runs of this part: weight vectors partIndex, partIndex + partCount, ...
  const long long total = static_cast<long long>(all.size());
  const long long runsOfPart =
      partIndex < total ? (total - partIndex + partCount - 1) / partCount : 0;
  if (!traceFolder.empty()) {
    PrepareTraceFolder(traceFolder);
    for (long long i = partIndex; i < total; i += partCount) {
      const std::string traceFile = TraceFileName(traceFolder, i, total);
      RefuseSameFile(traceFile, file, "--trace-dir");
      RefuseSameOutput("--out", out, "--trace-dir", traceFile);
    }
  }
  FileLock setLock;  // held from the read of the set file to its write
  OpenSetForAppend(*workbench, out, runsOfPart, setLock);
  std::vector<double> start(problem.currentPoint.begin(), problem.currentPoint.end());

  std::unique_ptr<TerminalProgress> progress;
  if (StderrIsTerminal()) progress = std::make_unique<TerminalProgress>();
  int runs = 0;
  bool stopped = false;
  // One trace per run; a trace that cannot be written is said and the sweep
  // goes on, so that the set still receives every point.
  RunTrace trace;
  int traceFailures = 0;
  if (!traceFolder.empty()) workbench->monitor.AddObserver(&trace);
  {
    // Ctrl+C stays the stop button until the set is written: a press after the
    // last run lets the recount finish and the points be saved.
    InterruptGuard interrupts(workbench->monitor);
    for (size_t i = static_cast<size_t>(partIndex); i < all.size();
         i += static_cast<size_t>(partCount)) {
      // A Ctrl+C between two runs ends the sweep as well.
      if (InterruptGuard::Interrupted()) {
        stopped = true;
        break;
      }
      const Weights& w = all[i];
      for (int k = 0; k < q; ++k) problem.convolutionMultipliers[k] = w[k];
      if (setup.lipschitzAuto) setup.ApplyLipschitz(*workbench, false);  // of this convolution
      std::copy(start.begin(), start.end(), problem.currentPoint.begin());
      // Each run has its own seed, derived from the weight vector's place in
      // the whole sweep, so that the parts of a shared sweep repeat its runs.
      std::unique_ptr<RandomSource> random =
          setup.haveSeed
              ? std::make_unique<LcgRandomSource>(setup.seed + static_cast<std::uint32_t>(i))
              : setup.MakeRandom();
      RunCommands commands(*workbench, progress.get(), random.get());
      RunReport report;
      const int refusal = commands.Run(setup.method, &report);
      if (progress) progress->Clear();
      if (refusal != RunCommands::kRunDone) InputError(file + ": " + report.message);
      if (!report.paretoPointAdded)
        std::fprintf(stderr,
                     "karven-cli sweep: warning: the set is full; point of weights %s "
                     "not added\n",
                     WeightsText(w).c_str());
      std::printf("%s  %s\n", WeightsText(w).c_str(), report.message.c_str());
      std::fflush(stdout);
      std::string traceMessage;
      if (!traceFolder.empty() &&
          !trace.Save(TraceFileName(traceFolder, static_cast<long long>(i), total), &traceMessage)) {
        std::fprintf(stderr, "karven-cli sweep: weights %s: %s\n", WeightsText(w).c_str(),
                     traceMessage.c_str());
        ++traceFailures;
      }
      const std::string failure = FinalEvaluationFailure(*workbench, setup.method);
      if (!failure.empty())
        std::fprintf(stderr,
                     "karven-cli sweep: weights %s: the final evaluation at the end point "
                     "failed: %s\n",
                     WeightsText(w).c_str(), Printable(failure).c_str());
      ++runs;
      if (report.stopped) {
        stopped = true;
        break;
      }
    }

    std::string message;
    int failed = 0;
    if (ParetoActions::Recount(*workbench, &message, &failed) != ParetoActions::kOk)
      InputError(message);
    if (failed > 0)
      std::fprintf(stderr, "karven-cli sweep: warning: %d point(s) could not be evaluated\n",
                   failed);
    WriteSet(workbench->paretoSet, out);
    stopped = stopped || InterruptGuard::Interrupted();
  }
  workbench->monitor.RemoveObserver(&trace);
  if (stopped)
    std::fprintf(stderr, "karven-cli sweep: stopped after %d run(s); their points are saved\n",
                 runs);
  if (traceFailures > 0)
    InputError(std::to_string(traceFailures) + " trace file(s) could not be written");
  return kExitOk;
}

}  // namespace karven::cli
