// karven-cli pareto: the Pareto table's actions on a set file, and merging sets.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CliSupport.h"
#include "Commands.h"
#include "Options.h"
#include "ProblemIO.h"
#include "SetIO.h"
#include "Terminal.h"
#include "base/FileLock.h"
#include "multi/SetFile.h"
#include "run/ParetoActions.h"
#include "workbench/Workbench.h"

namespace karven::cli {

namespace {

constexpr OptionRule kParetoOptions[] = {
    {"--problem", true}, {"--convert", false}, {"--recount", false},         {"--select", false},
    {"--out", true},     {"--print", false},   {"--trust-libraries", false},
};
constexpr OptionRule kMergeOptions[] = {{"--out", true}};

// pareto merge SETFILE... --out SETFILE; the first operand is the word "merge".
int MergeCommand(const std::vector<std::string>& argv) {
  const ParsedArgs args = ParseArgs(argv, kMergeOptions, "pareto");
  if (args.help || args.operands.empty()) return PrintHelp(kParetoHelp);
  const std::vector<std::string> inputs(args.operands.begin() + 1, args.operands.end());
  std::string out;
  for (const GivenOption& option : args.options) out = RequireFileName(option);
  if (out.empty()) UsageError("merge needs --out SETFILE");
  if (inputs.empty()) UsageError("merge needs at least one SETFILE");
  std::vector<std::pair<std::string, std::string>> named;
  for (const std::string& input : inputs) named.emplace_back("SETFILE", input);
  RefuseTwoStandardInputs(named);
  // The output may be one of the inputs: it stays locked from the reads to the
  // write, which a stop signal lets finish.
  InterruptGuard interrupts;
  FileLock lock;
  LockForChange(lock, out);
  std::vector<std::unique_ptr<ParetoSet>> sets;
  std::vector<const ParetoSet*> pointers;
  for (const std::string& input : inputs) {
    sets.push_back(std::make_unique<ParetoSet>());
    ReadSet(input, *sets.back());
    pointers.push_back(sets.back().get());
  }
  auto merged = std::make_unique<ParetoSet>();
  std::string message;
  if (ParetoActions::Merge(pointers, merged.get(), &message) != ParetoActions::kOk)
    InputError(message);
  WriteSet(*merged, out);
  return kExitOk;
}

// A file of one JSON object per run (sweep, compare and multistart --jsonl).
bool IsRunLines(const std::string& path) {
  return path.size() > 6 && path.compare(path.size() - 6, 6, ".jsonl") == 0;
}

// The "point" array of one line of such a file; false when the line has none
// or a value of it is not a number.
bool LinePoint(const std::string& line, std::vector<double>* point) {
  const std::string key = "\"point\":[";
  const std::size_t at = line.find(key);
  if (at == std::string::npos) return false;
  const std::size_t end = line.find(']', at);
  if (end == std::string::npos) return false;
  point->clear();
  const std::string list = line.substr(at + key.size(), end - at - key.size());
  if (list.empty()) return true;
  for (const std::string& item : SplitString(list, ',')) {
    double value = 0.0;
    if (!ParseDouble(item, &value) || !std::isfinite(value)) return false;
    point->push_back(value);
  }
  return true;
}

// The end points of the runs in a --jsonl file into the workbench's set, of the
// problem's sizes (of the first point's variables without a problem). With
// select, a full set is cut down to its selected points before it takes the
// next ones, so that a study of any size gives the points a selection of all
// of them keeps (the first 1000 of them in file order when more remain); the
// selection itself is the caller's action. Returns the lines read.
long long ReadRunLines(const std::string& path, Workbench& workbench, bool haveProblem,
                       bool select) {
  std::string text, reason;
  if (!ReadTextFile(ReadablePath(path), &text, &reason)) InputError(reason);
  ParetoSet& set = workbench.paretoSet;
  const Problem& problem = workbench.problem;
  set.Clear();
  long long lines = 0, skipped = 0, dropped = 0;
  bool fullAfterSelect = false;
  std::vector<double> point;
  for (const std::string& line : SplitString(text, '\n')) {
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    ++lines;
    if (!LinePoint(line, &point)) {
      ++skipped;
      continue;
    }
    if (set.GetPointCount() == 0 && lines == skipped + 1) {
      const bool sized = haveProblem ? set.Resize(problem.variableCount, problem.objectiveCount,
                                                  problem.constraintCount, problem.equalityCount)
                                     : set.Resize(static_cast<int>(point.size()), 0, 0, 0);
      if (!sized) InputError(path + ": the points are wider than a set holds");
    }
    if (static_cast<int>(point.size()) != set.GetVariableCount())
      InputError(path + ": line " + std::to_string(lines) + " has a point of " +
                 std::to_string(point.size()) + " variables, the set " +
                 std::to_string(set.GetVariableCount()));
    // A set the selection leaves full takes no later point.
    if (set.GetPointCount() >= ParetoSet::kCapacity && select && !fullAfterSelect) {
      set.SelectOptimal(workbench.evaluator, workbench.problem);
      fullAfterSelect = set.GetPointCount() >= ParetoSet::kCapacity;
    }
    if (set.GetPointCount() >= ParetoSet::kCapacity) {
      ++dropped;
      continue;
    }
    set.AppendPoint(point.data(), static_cast<int>(point.size()));
  }
  if (skipped > 0)
    std::fprintf(stderr, "karven-cli pareto: warning: %s: %lld line(s) without an end point\n",
                 path.c_str(), skipped);
  if (dropped > 0)
    std::fprintf(stderr,
                 "karven-cli pareto: warning: %s: %lld point(s) beyond the set's %d not taken%s\n",
                 path.c_str(), dropped, ParetoSet::kCapacity,
                 select ? "" : " (--select keeps the best of every one)");
  return lines;
}

}  // namespace

int ParetoCommand(std::vector<std::string> argv) {
  // "merge" as the first operand picks the other form, whose options are
  // read again.
  const ParsedArgs args = ParseArgs(argv, kParetoOptions, "pareto");
  if (args.help) return PrintHelp(kParetoHelp);
  if (!args.operands.empty() && args.operands.front() == "merge") return MergeCommand(argv);
  const std::string setFile = SingleOperand(args, "SETFILE");

  std::string problemFile, out;
  bool print = false, trust = false;
  enum class Action { kConvert, kRecount, kSelect };
  std::vector<Action> actions;  // applied in the order given
  for (const GivenOption& given : args.options) {
    const std::string& option = given.name;
    if (option == "--problem")
      problemFile = RequireFileName(given);
    else if (option == "--convert")
      actions.push_back(Action::kConvert);
    else if (option == "--recount")
      actions.push_back(Action::kRecount);
    else if (option == "--select")
      actions.push_back(Action::kSelect);
    else if (option == "--out")
      out = RequireFileName(given);
    else if (option == "--print")
      print = true;
    else
      trust = true;
  }
  if (actions.empty() && !print && out.empty())
    UsageError("nothing to do: give --convert, --recount, --select, --print or --out");
  if (!actions.empty() && problemFile.empty())
    UsageError("--convert, --recount and --select need --problem FILE");

  RefuseTwoStandardInputs({{"SETFILE", setFile}, {"--problem", problemFile}});
  const bool writes = !actions.empty() || !out.empty();
  // A set read from standard input is written back to standard output.
  const std::string target = out.empty() ? setFile : out;
  if (writes && print && IsStandardStream(target))
    UsageError("--print and the set written to standard output would both write there");
  if (writes && !problemFile.empty())
    RefuseSameFile(target, problemFile, out.empty() ? "SETFILE" : "--out");
  auto workbench = std::make_unique<Workbench>();
  if (!problemFile.empty()) LoadProblem(*workbench, problemFile, trust, !actions.empty());
  // The file written stays locked from the read of the set to the write, which
  // a stop signal lets finish.
  std::optional<InterruptGuard> interrupts;
  if (writes) interrupts.emplace();
  FileLock lock;
  if (writes) LockForChange(lock, target);
  if (IsRunLines(setFile)) {
    const bool select = std::find(actions.begin(), actions.end(), Action::kSelect) != actions.end();
    ReadRunLines(setFile, *workbench, !problemFile.empty(), select);
  } else {
    ReadSet(setFile, workbench->paretoSet);
  }

  for (const Action action : actions) {
    std::string message;
    int failed = 0;
    ParetoActions::Status status = ParetoActions::kOk;
    switch (action) {
      case Action::kConvert:
        status = ParetoActions::Convert(*workbench, &message);
        break;
      case Action::kRecount:
        status = ParetoActions::CheckSizes(workbench->paretoSet, workbench->problem, &message);
        if (status == ParetoActions::kOk)
          status = ParetoActions::Recount(*workbench, &message, &failed);
        break;
      case Action::kSelect:
        status = ParetoActions::CheckSizes(workbench->paretoSet, workbench->problem, &message);
        if (status == ParetoActions::kOk) status = ParetoActions::Select(*workbench, &message);
        break;
    }
    if (status == ParetoActions::kSizeMismatch)
      message = setFile + ": " + message + " Give --convert first to resize it on purpose.";
    if (status != ParetoActions::kOk) InputError(message);
    if (failed > 0)
      std::fprintf(stderr, "karven-cli pareto: warning: %d point(s) could not be evaluated\n",
                   failed);
  }
  if (print) std::fputs(SetFile::Text(workbench->paretoSet).c_str(), stdout);
  if (writes) WriteSet(workbench->paretoSet, target);
  return kExitOk;
}

}  // namespace karven::cli
