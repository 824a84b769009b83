// karven-cli methods: every method with its kind and constraints.
// karven-cli compare: several methods on one problem from one start point.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "CliSupport.h"
#include "Commands.h"
#include "Json.h"
#include "Options.h"
#include "ProblemIO.h"
#include "RunSetup.h"
#include "SetIO.h"
#include "StudyOutput.h"
#include "Terminal.h"
#include "TraceIO.h"
#include "base/FileLock.h"
#include "base/NumberText.h"
#include "base/SafeFile.h"
#include "base/TraceWriter.h"
#include "run/MethodCatalogue.h"
#include "run/MethodComparison.h"
#include "workbench/Workbench.h"

namespace karven::cli {

namespace {

// Prints the catalogue of methods as a table or JSON, and runs several methods on one problem from
// one start point. For a comparison, control goes from the options through the checks on clashing
// outputs to loading the problem, and only then to the runs, so a bad command line is refused
// before any work is done. The runs yield one list of rows, which the JSON, the CSV, the table and
// the JSON lines all read without changing it. JSON and JSON lines keep the order of the rows; the
// CSV and the table go through the ranking. Traces are written while the runs go, through
// callbacks that share a map, a mutex and a flag.
constexpr OptionRule kMethodsOptions[] = {{"--json", false}, {"--papers", false}};

// Gives the bare words JSON uses for its literals; the CSV columns use the same ones.
std::string Bool(bool value) { return value ? "true" : "false"; }

// A CSV field: quoted when it holds a comma, a quote or a line break.
std::string CsvField(const std::string& text) {
  // Text without these characters passes unchanged. Otherwise the field is wrapped in quotes and
  // each inner quote doubled: a "b", c becomes "a ""b"", c".
  if (text.find_first_of(",\"\n\r") == std::string::npos) return text;
  std::string quoted = "\"";
  for (const char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

// A table cell for a number: NaN, meaning there is no value to show, becomes a dash, while
// infinities still go through FormatDouble.
std::string Format(const char* format, double value) {
  return std::isnan(value) ? "-" : FormatDouble(format, value);
}

}  // namespace

// Collects the flags first, then prints in one of three forms: JSON, the plain table, or the table
// with papers. JSON is tested first, so --json together with --papers gives the JSON, which
// carries the paper of each method anyway.
int MethodsCommand(std::vector<std::string> argv) {
  const ParsedArgs args = ParseArgs(argv, kMethodsOptions, "methods");
  if (args.help) return PrintHelp(kMethodsHelp);
  if (!args.operands.empty()) UsageError("methods takes no operand");
  bool json = false, papers = false;
  // The conditional picks which of the two flags is set. Anything other than --json counts as
  // --papers, which holds as long as kMethodsOptions lists just these two.
  for (const GivenOption& option : args.options) (option.name == "--json" ? json : papers) = true;
  if (json) {
    std::string text = "[";
    bool first = true;
    for (const MethodEntry& entry : MethodCatalogue()) {
      // The separator goes before each entry, so no comma follows the last one and each method
      // stands on its own line.
      text += first ? "\n" : ",\n";
      first = false;
      text += "{\"method\":" + JsonString(entry.name);
      text += ",\"title\":" + JsonString(std::string(entry.title));
      text += ",\"kind\":" + JsonString(std::string(MethodKindText(entry.facts.kind)));
      text += ",\"inequalities\":" + Bool(entry.facts.inequalities);
      text += ",\"equalities\":" + Bool(entry.facts.equalities);
      text += ",\"randomised\":" + Bool(entry.facts.randomised);
      text += ",\"description\":" + JsonString(std::string(entry.facts.description));
      text += ",\"paper\":" + JsonString(std::string(entry.facts.citation)) + "}";
    }
    std::printf("%s\n]\n", text.c_str());
    return kExitOk;
  }
  std::vector<std::vector<std::string>> rows = {{"METHOD", "KIND", "CONSTRAINTS", "DESCRIPTION"}};
  for (const MethodEntry& entry : MethodCatalogue())
    rows.push_back({entry.name, std::string(MethodKindText(entry.facts.kind)),
                    std::string(ConstraintsText(entry)), std::string(entry.facts.description)});
  // The whole table is laid out at once, so the columns line up the same way whether or not papers
  // are put between the lines.
  const std::string table = Columns(rows);
  if (!papers) {
    std::fputs(table.c_str(), stdout);
    return kExitOk;
  }
  // Each method's line, then its paper indented below it.
  std::size_t at = table.find('\n') + 1;
  // The header line goes out alone, since no paper belongs to it; at then stands on the first
  // method's line.
  std::fwrite(table.data(), 1, at, stdout);
  for (const MethodEntry& entry : MethodCatalogue()) {
    // Walks the finished table one line per catalogue entry. This relies on the rows having been
    // added in the same catalogue order, on no cell holding a line break, and on each row ending
    // in one.
    const std::size_t end = table.find('\n', at) + 1;
    std::fwrite(table.data() + at, 1, end - at, stdout);
    std::printf("    %s\n", std::string(entry.facts.citation).c_str());
    at = end;
  }
  return kExitOk;
}

namespace {

// The JSON keeps the rows in the order they ran (as the traces are numbered)
// and gives each its rank.
std::string ComparisonJson(const std::string& file, const std::vector<double>& start,
                           const std::vector<ComparisonRow>& rows, int seeds, bool stopped,
                           long long estimateEvaluations) {
  // Has one entry per row, at the same index as in rows. An entry that is not positive means the
  // row has no rank and is written as null below.
  const std::vector<int> ranks = RowRanks(rows);
  std::string text = "{\"problem\":" + JsonString(file);
  text += ",\"start\":" + JsonArray(start);
  text += ",\"seeds\":" + std::to_string(seeds);
  // The Lipschitz estimate made once before every run (--lipschitz auto).
  text += ",\"estimateEvaluations\":" + std::to_string(estimateEvaluations);
  text += ",\"stopped\":" + Bool(stopped);
  text += ",\"methods\":[";
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const ComparisonRow& row = rows[r];
    text += r == 0 ? "\n" : ",\n";
    text += "{\"method\":" + JsonString(row.method->name);
    text += ",\"kind\":" + JsonString(std::string(MethodKindText(row.method->facts.kind)));
    // A method that ran has null here; a refused one has its reason, an empty runs array and no
    // summary.
    text += ",\"refused\":" + (row.refusal.empty() ? "null" : JsonString(row.refusal));
    text += ",\"randomised\":" + Bool(row.randomised);
    text += ",\"rank\":" + (ranks[r] > 0 ? std::to_string(ranks[r]) : std::string("null"));
    text += ",\"boxOnly\":" + Bool(row.boxOnly);
    text += ",\"runs\":[";
    for (std::size_t k = 0; k < row.runs.size(); ++k) {
      const ComparisonRun& run = row.runs[k];
      const RunReport& report = run.report;
      if (k > 0) text += ",";
      text += "{\"seed\":" + std::to_string(run.seed);
      text += ",\"status\":" + std::to_string(report.status);
      text += ",\"statusText\":" + JsonString(report.StatusText());
      text += ",\"stopped\":" + Bool(report.stopped);
      text += ",\"budget\":" + JsonBudget(report);
      text += ",\"value\":" + JsonNumber(report.value);
      // Taken from the comparison's own record of the run, not from the report's field of the same
      // name, unlike the values around it.
      text += ",\"violation\":" + JsonNumber(run.violation);
      text += ",\"feasible\":" + Bool(report.feasible);
      text += ",\"evaluations\":" + std::to_string(report.evaluations);
      // A Lipschitz estimate the run made first (--lipschitz auto), counted apart.
      text += ",\"estimateEvaluations\":" + std::to_string(report.estimateEvaluations);
      text += ",\"gradients\":" +
              (report.gradients.empty() ? std::string("null") : JsonString(report.gradients));
      text += ",\"seconds\":" + JsonNumber(report.seconds);
      text += ",\"point\":" + JsonArray(report.point) + "}";
    }
    text += "]";
    // Summarise is asked only of a row with runs, so a reader of the JSON must expect the summary
    // key to be absent for a refused method.
    if (!row.runs.empty()) {
      const ComparisonRow::Summary s = row.Summarise();
      text += ",\"summary\":{\"status\":" + std::to_string(s.status);
      text += ",\"statusText\":" + JsonString(s.statusText);
      text += ",\"value\":" + JsonNumber(s.value);
      text += ",\"valueMin\":" + JsonNumber(s.valueMin);
      text += ",\"valueMax\":" + JsonNumber(s.valueMax);
      text += ",\"violation\":" + JsonNumber(s.violation);
      text += ",\"feasible\":" + Bool(s.feasible);
      text += ",\"feasibleRuns\":" + std::to_string(s.feasibleRuns);
      text += ",\"evaluations\":" + std::to_string(s.evaluations);
      text += ",\"seconds\":" + JsonNumber(s.seconds) + "}";
    }
    text += "}";
  }
  return text + "\n]}\n";
}

// The table and the CSV list the rows by rank: feasible ones first.
std::string ComparisonCsv(const std::vector<ComparisonRow>& rows) {
  std::string text =
      "method,status,statusText,value,valueMin,valueMax,violation,evaluations,seconds,runs,"
      "feasible,boxOnly\n";
  // RankRows gives indices into rows, so the rows themselves stay in the order they ran.
  for (const int r : RankRows(rows)) {
    const ComparisonRow& row = rows[r];
    text += CsvField(row.method->name) + ",";
    if (row.runs.empty()) {
      // Keeps the twelve columns of the header: status is empty, the refusal takes the place of
      // statusText, the six fields from value to seconds are empty, runs is 0, feasible is empty
      // and boxOnly is still given. A new column has to be added here as well as below.
      text += "," + CsvField("refused: " + row.refusal) + ",,,,,,,0,," + Bool(row.boxOnly) + "\n";
      continue;
    }
    const ComparisonRow::Summary s = row.Summarise();
    text += std::to_string(s.status) + "," + CsvField(s.statusText) + ",";
    // CSV has no null, so a value that is not finite leaves its field empty; the comma is written
    // either way to keep the columns in place.
    for (double value : {s.value, s.valueMin, s.valueMax, s.violation})
      text += (std::isfinite(value) ? FormatExact(value) : "") + ",";
    text += std::to_string(s.evaluations) + "," + FormatExact(s.seconds) + "," +
            std::to_string(row.runs.size()) + "," + Bool(s.feasible) + "," + Bool(row.boxOnly) +
            "\n";
  }
  return text;
}

// Builds the cells and the lines below the table in one pass over the ranked rows, so refusals and
// notes come in the same order as the rows they explain.
std::string ComparisonTable(const std::vector<ComparisonRow>& rows) {
  std::vector<std::vector<std::string>> cells = {
      {"METHOD", "STATUS", "VALUE", "V", "FEASIBLE", "EVALUATIONS", "SECONDS", "RUNS", "SPREAD"}};
  // Why a method was refused, and which methods did not see the
  // constraints, follow the table, one line each.
  std::string refusals, notes;
  for (const int r : RankRows(rows)) {
    const ComparisonRow& row = rows[r];
    if (row.runs.empty()) {
      cells.push_back({row.method->name, "refused (below)", "-", "-", "-", "-", "-", "0", "-"});
      refusals += row.method->name + " refused: " + row.refusal + "\n";
      continue;
    }
    const ComparisonRow::Summary s = row.Summarise();
    std::string feasible = s.feasible ? "yes" : "no";
    // With several runs the count of feasible ones is added to the summary's verdict: 3 of 5 gives
    // "(3/5)" after the yes or no.
    if (row.runs.size() > 1)
      feasible +=
          " (" + std::to_string(s.feasibleRuns) + "/" + std::to_string(row.runs.size()) + ")";
    // The last cell is the spread of the values over the seeds: a least value of 1.25 and a
    // greatest of 1.5 give 0.25. A single run has no spread and shows a dash, as does a difference
    // of two equal infinities, which is NaN.
    cells.push_back({row.method->name, s.statusText, Format("%.10g", s.value),
                     Format("%.3g", s.violation), feasible, std::to_string(s.evaluations),
                     FormatDouble("%.3g", s.seconds), std::to_string(row.runs.size()),
                     row.runs.size() > 1 ? Format("%.3g", s.valueMax - s.valueMin) : "-"});
    // Refused rows have already left the loop, so this note appears only for methods that really
    // ran.
    if (row.boxOnly)
      notes += row.method->name + " takes the box only: it ran without seeing the constraints\n";
  }
  return Columns(cells) + refusals + notes;
}

// The trace of run `run` (from 1) of row `row` (from 0) of `rows`:
// "<row + 1>-<method>-<run>.csv", the row with as many digits as the last one,
// the method's ':' as '-' ("2-nlopt-LN_COBYLA-1.csv").
std::string ComparisonTraceName(const std::string& folder, std::size_t row, std::size_t rows,
                                const std::string& method, int run) {
  std::string name = method;
  // Two names that become equal by this change still give different files, because the row number
  // comes first.
  for (char& c : name)
    if (c == ':') c = '-';
  // Padding makes a listing sorted by name follow the order of the rows: with 12 rows the width is
  // 2, so row index 2 gives "03-" and sorts before "10-".
  const int width = static_cast<int>(std::to_string(rows).size());
  char number[32];
  std::snprintf(number, sizeof number, "%0*zu-", width, row + 1);
  return (std::filesystem::path(folder) / (number + name + "-" + std::to_string(run) + ".csv"))
      .string();
}

}  // namespace

// Works in four stages: read the options, refuse clashes between files, load the problem and run
// the methods, then write the outputs. The order of the last stage matters, because a failure
// there should cost as few of the other results as possible.
int CompareCommand(std::vector<std::string> argv) {
  static const std::vector<OptionRule> rules =
      StudyOptions::With(RunSetup::OptionRules({{"--methods", true},
                                                {"--seeds", true},
                                                {"--json", false},
                                                {"--csv", true},
                                                {"--pareto", true},
                                                {"--trace-dir", true}},
                                               false));
  const ParsedArgs args = ParseArgs(argv, rules, "compare");
  if (args.help) return PrintRunHelp(kCompareHelp);
  const std::string file = SingleOperand(args, "FILE");
  RunSetup setup;
  StudyOptions study;
  std::vector<const MethodEntry*> methods;
  bool haveMethods = false, json = false;
  int seeds = 1;
  std::string csvFile, paretoFile, traceFolder;
  for (const GivenOption& option : args.options) {
    // The shared option groups are asked first; what neither takes is one of this command's own
    // options, handled below.
    if (setup.TakeOption(option) || study.TakeOption(option)) continue;
    if (option.name == "--methods") {
      std::string error;
      if (!MethodComparison::ParseMethods(option.value, &methods, &error))
        UsageError("--methods: " + error + " (see karven-cli methods)");
      haveMethods = true;
    } else if (option.name == "--seeds") {
      // The parse is tested first, so the range check never looks at a number that was not read.
      if (!ParseInt(option.value, &seeds) || seeds < 1 || seeds > 1000)
        UsageError("--seeds: '" + option.value + "' is not a number of runs 1 ... 1000");
    } else if (option.name == "--json") {
      json = true;
    } else if (option.name == "--csv") {
      csvFile = RequireFileName(option);
    } else if (option.name == "--trace-dir") {
      traceFolder = RequireFileName(option);
      RefuseStandardFolder(option.name, traceFolder);
    } else {
      // Reached by elimination: of the options listed in rules, --pareto is the one left. A new
      // option needs its own branch above, or its value would be taken as the set file.
      paretoFile = RequireFileName(option);
    }
  }
  setup.CheckOptions(false);
  if (!haveMethods) UsageError("--methods is required");
  // Standard output can carry one machine-readable document, so each pair of outputs that could
  // both go there is refused, here and for --jsonl further down.
  if (json && csvFile == "-") UsageError("--json and --csv - would both write to standard output");
  if (json && IsStandardStream(paretoFile))
    UsageError("--json and --pareto - would both write to standard output");
  // Standard input can be read through once, so the problem and the start point cannot both come
  // from it.
  RefuseTwoStandardInputs({{"FILE", file}, {"--start-file", setup.startFile}});
  if (!csvFile.empty() && csvFile != "-") RefuseSameFile(csvFile, file, "--csv");
  if (!paretoFile.empty()) RefuseSameFile(paretoFile, file, "--pareto");
  if (!paretoFile.empty() && !csvFile.empty())
    RefuseSameOutput("--csv", csvFile, "--pareto", paretoFile);
  if (!study.jsonl.empty() && study.jsonl != "-") {
    RefuseSameFile(study.jsonl, file, "--jsonl");
    if (!csvFile.empty() && csvFile != "-")
      RefuseSameOutput("--csv", csvFile, "--jsonl", study.jsonl);
    if (!paretoFile.empty()) RefuseSameOutput("--pareto", paretoFile, "--jsonl", study.jsonl);
  }
  if (study.jsonl == "-" && (json || csvFile == "-" || IsStandardStream(paretoFile)))
    UsageError("--jsonl - and another output would both write to standard output");
  if (!traceFolder.empty()) {
    PrepareTraceFolder(traceFolder);
    // Computes the name of each trace the comparison could write, 3 methods with 5 seeds giving
    // 15, and checks it against the other files. The names must come from the same function, with
    // the same row and run numbers, as those opened during the runs.
    for (std::size_t r = 0; r < methods.size(); ++r) {
      for (int k = 1; k <= seeds; ++k) {
        const std::string trace =
            ComparisonTraceName(traceFolder, r, methods.size(), methods[r]->name, k);
        RefuseSameFile(trace, file, "--trace-dir");
        if (!csvFile.empty() && csvFile != "-")
          RefuseSameOutput("--csv", csvFile, "--trace-dir", trace);
        if (!paretoFile.empty()) RefuseSameOutput("--pareto", paretoFile, "--trace-dir", trace);
      }
    }
  }

  auto workbench = std::make_unique<Workbench>();
  LoadProblem(*workbench, file, setup.trustLibraries, true);
  setup.Apply(*workbench);
  study.Check(*workbench);
  Problem& problem = workbench->problem;
  const bool multi = problem.problemType == kMultiCriteria;
  // Ctrl+C, SIGTERM and SIGHUP stop the running method and the comparison and
  // let every output be written whole, from the lock of the set file on.
  InterruptGuard interrupts(&workbench->monitor);
  FileLock setLock;
  // The set is opened before the runs, with one point per planned run as the number to expect. The
  // lock is declared outside this block so that it lives until the set has been written at the
  // end.
  if (!paretoFile.empty()) {
    if (!multi)
      std::fprintf(stderr,
                   "karven-cli compare: warning: single-objective runs add no point to %s\n",
                   paretoFile.c_str());
    else
      OpenSetForAppend(*workbench, paretoFile, static_cast<long long>(methods.size()) * seeds,
                       setLock);
  }
  // Copied before the runs, so the outputs report the point the comparison was given. Only the
  // first variableCount entries of currentPoint belong to the problem.
  const std::vector<double> start(problem.currentPoint.begin(),
                                  problem.currentPoint.begin() + problem.variableCount);

  MethodComparison::Options options;
  options.seeds = seeds;
  options.seeded = setup.haveSeed;
  options.seed = setup.seed;
  // False for a single objective even when a set file was named, so after the warning above the
  // runs go on and no set is written.
  options.keepParetoPoints = !paretoFile.empty() && multi;
  options.jobs = study.jobs;
  // Each run's trace written while it goes. The first that cannot be written
  // ends the tracing (a full disk would refuse the next ones too); a run that
  // never started (a refused method) leaves no file. With several jobs the
  // runs' writers are made and finished on the jobs' threads.
  std::mutex traceMutex;
  // Atomic because the callbacks may read and clear it on the jobs' threads without holding the
  // mutex.
  std::atomic<bool> tracing = !traceFolder.empty();
  // Owns the writers of the runs under way. The key is the plain observer pointer, since that is
  // what runEnded gets back to find its writer.
  std::map<RunObserver*, std::unique_ptr<TraceWriter>> writers;
  std::string traceFailure;
  if (tracing) {
    // Captures the locals by reference, so they must outlive the comparison's Run. The index k
    // counts from 0 while file names count from 1, hence the k + 1 below; a null result leaves the
    // run without a trace.
    options.observeRun = [&](std::size_t row, int k) -> RunObserver* {
      if (!tracing) return nullptr;
      auto writer = std::make_unique<TraceWriter>();
      writer->Open(
          ComparisonTraceName(traceFolder, row, methods.size(), methods[row]->name, k + 1));
      // Taken before the writer is moved into the map; the move hands over ownership and leaves
      // the object at the same address.
      RunObserver* const observer = writer.get();
      std::lock_guard<std::mutex> lock(traceMutex);
      writers.emplace(observer, std::move(writer));
      return observer;
    };
    options.runEnded = [&](std::size_t, int, RunObserver* observer) {
      std::unique_ptr<TraceWriter> writer;
      {
        // The mutex covers just the map. The writer is taken out under it and finished after it is
        // released, so one run's file writing does not hold up the others.
        std::lock_guard<std::mutex> lock(traceMutex);
        auto found = writers.find(observer);
        writer = std::move(found->second);
        writers.erase(found);
      }
      std::string message;
      // A writer that never started is dropped without Finish, so a refused method does not count
      // as a failed trace.
      if (writer->Started() && !writer->Finish(&message)) {
        tracing = false;
        std::lock_guard<std::mutex> lock(traceMutex);
        // Runs already under way on other threads may fail too; the first message is kept and
        // reported at the end.
        if (traceFailure.empty()) traceFailure = message + " The runs after it have no trace.";
      }
    };
  }
  // Stays null when stderr is no terminal or several jobs run; the comparison is then given a null
  // pointer.
  std::unique_ptr<TerminalProgress> progress;
  if (StderrIsTerminal() && StudyJobs(study.jobs) <= 1)
    progress = std::make_unique<TerminalProgress>();
  std::vector<ComparisonRow> rows;
  bool stopped = false;
  if (InterruptGuard::Interrupted()) {
    // Before the first run, whose protocol would clear the stop.
    stopped = true;
  } else {
    MethodComparison comparison(*workbench, progress.get());
    // The callback answers false once a signal has arrived, which keeps the comparison from going
    // on to further methods; whether it was cut short comes back in stopped.
    rows = comparison.Run(
        methods, options, [](const ComparisonRow&) { return !InterruptGuard::Interrupted(); },
        &stopped);
  }
  if (progress) progress->Clear();

  // The runs' lines in the order of the rows, every run that ended.
  JsonlOutput jsonl(study.jsonl);
  // Counts on across the rows: if the first method has 3 runs, the second one's first run gets 3.
  // Refused methods have no runs and use up no number.
  std::size_t line = 0;
  for (const ComparisonRow& row : rows)
    for (const ComparisonRun& run : row.runs)
      jsonl.Write(line++, row.method->name, {}, start, run.report);
  jsonl.Close();

  // --csv - replaces the table, while --csv with a file name is written in addition to the table
  // or the JSON.
  if (json)
    std::fputs(ComparisonJson(file, start, rows, seeds, stopped, setup.estimateEvaluations).c_str(),
               stdout);
  else if (csvFile != "-")
    // With the set on standard output, the table goes to stderr.
    std::fputs(ComparisonTable(rows).c_str(), IsStandardStream(paretoFile) ? stderr : stdout);
  if (!csvFile.empty()) {
    const std::string csv = ComparisonCsv(rows);
    std::string reason;
    if (csvFile == "-")
      std::fputs(csv.c_str(), stdout);
    else if (!SafeFile::Write(csvFile, csv, &reason))
      InputError(csvFile + ": " + reason);
  }
  if (stopped)
    std::fprintf(
        stderr, "karven-cli compare: stopped after %s%s; the methods after it did not run\n",
        rows.empty() ? "no method" : rows.back().method->name.c_str(), SignalNote().c_str());
  // Also reached after a stop, so the points gathered until then are kept.
  if (options.keepParetoPoints) WriteSet(workbench->paretoSet, paretoFile);
  // Last, so that a trace that cannot be written loses none of the files above.
  if (!traceFailure.empty()) InputError(traceFailure);
  // A comparison that was stopped or in which methods were refused still counts as success;
  // scripts have to look at the output to tell.
  return kExitOk;
}

}  // namespace karven::cli
