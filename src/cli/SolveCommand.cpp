// karven-cli solve: one run by the run protocol.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CliSupport.h"
#include "Commands.h"
#include "Json.h"
#include "Options.h"
#include "ProblemIO.h"
#include "RunSetup.h"
#include "SetIO.h"
#include "Terminal.h"
#include "TraceIO.h"
#include "base/FileLock.h"
#include "base/TraceWriter.h"
#include "run/RunCommands.h"
#include "workbench/Workbench.h"

namespace karven::cli {

int SolveCommand(std::vector<std::string> argv) {
  static const std::vector<OptionRule> rules = RunSetup::OptionRules(
      {{"--json", false}, {"--pareto", true}, {"--save-point", true}, {"--trace", true}});
  const ParsedArgs args = ParseArgs(argv, rules, "solve");
  if (args.help) return PrintRunHelp(kSolveHelp);
  const std::string file = SingleOperand(args, "FILE");
  RunSetup setup;
  bool json = false;
  std::string paretoFile, savePointFile, traceFile;
  for (const GivenOption& option : args.options) {
    if (setup.TakeOption(option)) continue;
    if (option.name == "--json")
      json = true;
    else if (option.name == "--pareto")
      paretoFile = RequireFileName(option);
    else if (option.name == "--trace")
      traceFile = RequireFileName(option);
    else
      savePointFile = RequireFileName(option);
  }
  setup.CheckOptions();
  RefuseTwoStandardInputs({{"FILE", file}, {"--start-file", setup.startFile}});
  if (!savePointFile.empty()) RefuseSameFile(savePointFile, file, "--save-point");
  if (!paretoFile.empty()) RefuseSameFile(paretoFile, file, "--pareto");
  if (!traceFile.empty()) RefuseSameFile(traceFile, file, "--trace");
  if (!savePointFile.empty() && !paretoFile.empty())
    RefuseSameOutput("--save-point", savePointFile, "--pareto", paretoFile);
  if (!savePointFile.empty() && !traceFile.empty())
    RefuseSameOutput("--save-point", savePointFile, "--trace", traceFile);
  if (!paretoFile.empty() && !traceFile.empty())
    RefuseSameOutput("--pareto", paretoFile, "--trace", traceFile);
  // "-" writes an output to standard output; the report then goes to stderr.
  const bool outputToStdout = IsStandardStream(traceFile) || IsStandardStream(savePointFile) ||
                              IsStandardStream(paretoFile);
  FILE* const reportOut = outputToStdout ? stderr : stdout;

  auto workbench = std::make_unique<Workbench>();
  LoadProblem(*workbench, file, setup.trustLibraries, true);
  setup.Apply(*workbench, true);
  Problem& problem = workbench->problem;

  const bool multi = problem.problemType == kMultiCriteria;
  // Ctrl+C, SIGTERM and SIGHUP stop the run and let the outputs be written
  // whole, from the lock of the set file to the last write.
  InterruptGuard interrupts(&workbench->monitor);
  FileLock setLock;  // held from the read of the set file to its write
  if (!paretoFile.empty()) {
    if (!multi)
      std::fprintf(stderr,
                   "karven-cli solve: warning: a single-objective run adds no point to %s\n",
                   paretoFile.c_str());
    else
      OpenSetForAppend(*workbench, paretoFile, 1, setLock);
  }
  if (InterruptGuard::Interrupted()) {
    // The run has not begun, and the run protocol would clear the stop.
    std::fprintf(stderr, "karven-cli solve: %s before the run began; nothing was run or written\n",
                 InterruptGuard::SignalName());
    return kExitOk;
  }

  std::unique_ptr<RandomSource> random = setup.MakeRandom();
  std::unique_ptr<TerminalProgress> progress;
  if (StderrIsTerminal()) progress = std::make_unique<TerminalProgress>();
  RunReport report;
  int refusal = 0;
  TraceWriter trace;
  {
    std::optional<TraceGuard> traced;
    if (!traceFile.empty()) traced.emplace(workbench->monitor, trace, traceFile);
    RunCommands commands(*workbench, progress.get(), random.get());
    setup.EstimateInRun(commands);
    refusal = commands.Run(setup.method, &report);
  }
  if (progress) progress->Clear();
  if (refusal != RunCommands::kRunDone) InputError(file + ": " + report.message);

  if (json) {
    std::fprintf(reportOut, "%s\n", RunReportJson(report).c_str());
  } else {
    std::fprintf(reportOut, "%s\n", report.message.c_str());
    // The value of a failed evaluation reads 0; the JSON's status tells it,
    // the text says why.
    const std::string failure = FinalEvaluationFailure(*workbench, setup.method);
    if (!failure.empty())
      std::fprintf(stderr, "karven-cli solve: the final evaluation at the end point failed: %s\n",
                   Printable(failure).c_str());
  }
  std::fflush(reportOut);
  if (report.stopped)
    std::fprintf(stderr, "karven-cli solve: the run was stopped%s\n", SignalNote().c_str());
  if (!report.budget.empty())
    std::fprintf(stderr, "karven-cli solve: %s; the run ended there\n", report.budgetText.c_str());

  if (!savePointFile.empty()) SavePoint(*workbench, savePointFile);
  if (!paretoFile.empty() && multi) WriteSet(workbench->paretoSet, paretoFile);
  // Last, so that a trace that cannot be written loses none of the files above.
  std::string traceMessage;
  if (!traceFile.empty() && !trace.Finish(&traceMessage)) InputError(traceMessage);
  return kExitOk;
}

}  // namespace karven::cli
