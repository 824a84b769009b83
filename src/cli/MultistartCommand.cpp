// karven-cli multistart: one run of a method from each of K start points drawn
// in the box, the table of every run and the best of them.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "CliSupport.h"
#include "Commands.h"
#include "Options.h"
#include "ProblemIO.h"
#include "RunSetup.h"
#include "StudyOutput.h"
#include "Terminal.h"
#include "base/NumberText.h"
#include "run/MethodComparison.h"
#include "run/RunCommands.h"
#include "run/Study.h"
#include "workbench/Workbench.h"

namespace karven::cli {

namespace {

// Runs one method from many start points and reports each run and the best. Options are split
// between the run setup, the study options and --starts, and checked before the problem is loaded.
// The drawn starts become a list of runs, which Study::Run works through, handing each result to a
// callback that writes its JSON line and keeps its report as a one-run comparison row. The table
// and the ranking are then made from those rows, with row k read beside run k.
constexpr int kMaxStarts = 100000;

// A NaN shows as "-", so a run without a number still fills its column.
std::string Cell(const char* format, double value) {
  return std::isnan(value) ? "-" : FormatDouble(format, value);
}

}  // namespace

int MultistartCommand(std::vector<std::string> argv) {
  static const std::vector<OptionRule> rules =
      StudyOptions::With(RunSetup::OptionRules({{"--starts", true}}));
  const ParsedArgs args = ParseArgs(argv, rules, "multistart");
  if (args.help) return PrintRunHelp(kMultistartHelp);
  const std::string file = SingleOperand(args, "FILE");
  RunSetup setup;
  StudyOptions study;
  // Zero means "not given": the loop accepts only 1 ... kMaxStarts, so the check after it can tell
  // a missing option. If --starts is repeated, the last one counts.
  int starts = 0;
  for (const GivenOption& option : args.options) {
    if (setup.TakeOption(option) || study.TakeOption(option)) continue;
    // --starts
    if (!ParseInt(option.value, &starts) || starts < 1 || starts > kMaxStarts)
      UsageError("--starts: '" + option.value + "' is not a number of starts 1 ... " +
                 std::to_string(kMaxStarts));
  }
  setup.CheckOptions();
  if (starts == 0) UsageError("--starts is required");
  if (setup.haveStart || !setup.startFile.empty())
    UsageError("multistart draws its start points; --start and --start-file do not apply");
  // "-" is exempt because it sends the JSON lines to standard output, not to a file.
  if (!study.jsonl.empty() && study.jsonl != "-") RefuseSameFile(study.jsonl, file, "--jsonl");

  auto workbench = std::make_unique<Workbench>();
  LoadProblem(*workbench, file, setup.trustLibraries, true);
  setup.Apply(*workbench);
  study.Check(*workbench);
  const Problem& problem = workbench->problem;

  // The starts are drawn from the base seed, run k takes StudySeed(base, k).
  const std::uint32_t base = setup.haveSeed ? setup.seed : FreshSeed();
  std::vector<StudyRun> runs;
  for (std::vector<double>& start : DrawStarts(problem, starts, base)) {
    StudyRun& run = runs.emplace_back();
    run.runMethod = setup.method;
    run.start = std::move(start);
    // The run is already in the list here, so size() - 1 is its own index: the first run gets
    // StudySeed(base, 0).
    run.seed = StudySeed(base, runs.size() - 1);
  }
  InterruptGuard interrupts(&workbench->monitor);
  std::unique_ptr<TerminalProgress> progress;
  // Progress is shown only on a terminal and with a single job; otherwise the pointer stays null
  // and no afterRun hook is set.
  if (StderrIsTerminal() && StudyJobs(study.jobs) <= 1)
    progress = std::make_unique<TerminalProgress>();
  Study::Options options;
  options.jobs = study.jobs;
  options.lipschitz = setup.Lipschitz();
  options.progress = progress.get();
  options.stopRequested = [] { return InterruptGuard::Interrupted(); };
  if (progress)
    options.afterRun = [&](std::size_t, Workbench&, StudyResult&) { progress->Clear(); };
  JsonlOutput jsonl(study.jsonl);
  // The runs as rows of one comparison row, so that the best is the one the
  // comparison's ranking puts first.
  std::vector<ComparisonRow> rows;
  // Carries the message out of the callback, so that the error is raised only after Study::Run has
  // returned.
  std::string refusal;
  // Rows are appended, while the table pairs rows[k] with runs[k], so results must arrive in the
  // order k = 0, 1, 2 and so on.
  Study::Run(*workbench, runs, options, [&](std::size_t k, StudyResult& result) {
    if (result.refusal != RunCommands::kRunDone) {
      refusal = result.report.message;
      return false;
    }
    // This must come before the report is moved into the row below.
    jsonl.Write(k, setup.entry != nullptr ? setup.entry->name : result.report.MethodName(), {},
                runs[k].start, result.report);
    ComparisonRow& row = rows.emplace_back();
    row.method = setup.entry;
    ComparisonRun& run = row.runs.emplace_back();
    run.report = std::move(result.report);
    run.seed = runs[k].seed;
    run.violation = run.report.violation;
    return true;
  });
  if (!refusal.empty()) InputError(file + ": " + refusal);
  jsonl.Close();

  // The table gives way to standard error when the JSON lines take standard output.
  FILE* const out = study.jsonl == "-" ? stderr : stdout;
  std::vector<std::vector<std::string>> cells = {
      {"RUN", "STATUS", "VALUE", "V", "FEASIBLE", "EVALUATIONS", "SEED", "START"}};
  for (std::size_t k = 0; k < rows.size(); ++k) {
    const ComparisonRun& run = rows[k].runs.front();
    cells.push_back({std::to_string(k), run.report.StatusText(), Cell("%.10g", run.report.value),
                     Cell("%.3g", run.violation), run.report.feasible ? "yes" : "no",
                     std::to_string(run.report.evaluations), std::to_string(run.seed),
                     WeightsText(runs[k].start)});
  }
  std::fputs(Columns(cells).c_str(), out);
  if (!rows.empty()) {
    // The ranking yields indices into rows, which are also the run numbers of the table.
    const int best = RankRows(rows).front();
    const RunReport& report = rows[best].runs.front().report;
    std::fprintf(out, "best: run %d, value %s%s at %s\n", best,
                 FormatDouble("%.10g", report.value).c_str(),
                 report.feasible ? "" : " (infeasible)", WeightsText(report.point).c_str());
  }
  // An early stop still prints the finished runs and returns kExitOk; only this note tells it
  // apart.
  if (rows.size() < runs.size())
    std::fprintf(stderr, "karven-cli multistart: stopped after %zu of %zu run(s)%s\n", rows.size(),
                 runs.size(), SignalNote().c_str());
  return kExitOk;
}

}  // namespace karven::cli
