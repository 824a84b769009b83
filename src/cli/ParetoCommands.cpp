// karven-cli pareto: the Pareto table's actions on a set file, and merging sets.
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

}  // namespace

int ParetoCommand(std::vector<std::string> argv) {
  // "merge" as the first operand picks the other form, whose options are
  // read again.
  if (argv.size() == 2 && argv[0] == "merge" && argv[1] == kOptionTableRequest)
    return MergeCommand(argv);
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
  ReadSet(setFile, workbench->paretoSet);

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
