// Subcommands on the problem file: new, define, show, eval.
#include <cstdio>
#include <filesystem>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "CliSupport.h"
#include "Commands.h"
#include "DefineOptions.h"
#include "Options.h"
#include "ProblemIO.h"
#include "Terminal.h"
#include "base/FileLock.h"
#include "forms/FunctionCalculator.h"
#include "forms/SummaryLayout.h"
#include "problem/ProblemFile.h"
#include "workbench/Workbench.h"

namespace karven::cli {

namespace {

constexpr OptionRule kNewOptions[] = {{"--force", false}};
constexpr OptionRule kShowOptions[] = {{"--trust-libraries", false}};
constexpr OptionRule kEvalOptions[] = {{"--at", true}, {"--trust-libraries", false}};

// The library of --library K=PATH: a relative path is taken from the current
// directory, and the slot keeps the full path, which is what a problem file
// can be opened with from anywhere.
bool AttachGivenLibrary(FunctionSlot& slot, const std::string& path, std::string* message) {
  std::error_code error;
  const std::filesystem::path full = std::filesystem::absolute(path, error);
  if (error) {
    *message = "'" + path + "': a relative path is taken from the current directory, which " +
               "cannot be found (" + error.message() + "); give the full path";
    return false;
  }
  return slot.AttachLibrary(full.lexically_normal().string(), message);
}

// The problem that define changes: the file's (library slots keep their paths
// without being loaded, so that saving writes them back unchanged), or New for
// a missing or empty file.
LoadNotes LoadForDefine(Workbench& workbench, const std::string& file) {
  if (FileExists(file) && !FileIsEmpty(file))
    return LoadProblem(workbench, file, false, false, false);
  workbench.New();
  return {};
}

// A text of the file that no longer compiles may be replaced, but is never
// dropped unasked: one the edits did not give a function (or empty) refuses
// the save.
void RefuseDroppedTexts(const LoadNotes& notes,
                        const std::set<std::pair<std::string, int>>& assigned,
                        const std::string& file) {
  for (const FailedText& failed : notes.failedTexts) {
    if (assigned.count({failed.option, failed.slot}) != 0) continue;
    InputError(file + ": " + failed.group + " slot " + std::to_string(failed.slot) + " holds '" +
               Printable(failed.text) + "', which does not compile (" + OneLine(failed.reason) +
               "); give it a text with " + failed.option + " " + std::to_string(failed.slot) +
               "=TEXT or empty it with " + failed.option + " " + std::to_string(failed.slot) + "=");
  }
}

}  // namespace

int NewCommand(std::vector<std::string> argv) {
  const ParsedArgs args = ParseArgs(argv, kNewOptions, "new");
  if (args.help) return PrintHelp(kNewHelp);
  const std::string file = SingleOperand(args, "FILE");
  const bool force = !args.options.empty();
  auto workbench = std::make_unique<Workbench>();
  workbench->New();
  if (IsStandardStream(file)) {
    const std::vector<unsigned char> record = SerializeProblem(workbench->problem);
    WriteStandardOutput(std::string(record.begin(), record.end()));
    return kExitOk;
  }
  // A file the user has is replaced only when asked to.
  if (FileExists(file) && !FileIsEmpty(file) && !force)
    InputError(file + ": the file exists; give --force to replace it with a new problem");
  SaveProblem(*workbench, file);
  return kExitOk;
}

int DefineCommand(std::vector<std::string> argv) {
  const DefineRequest request = ParseDefine(argv);
  if (request.help) return PrintHelp(kDefineHelp);
  const std::string& file = request.file;
  if (IsStandardStream(file))
    UsageError(
        "FILE -: define changes a problem file in place, which standard input cannot be; "
        "name the file");
  auto workbench = std::make_unique<Workbench>();
  // The read, the changes and the save are one step: another command that
  // changes the file waits for it, so that neither change is lost. A stop
  // signal lets them finish.
  InterruptGuard interrupts;
  FileLock lock;
  LockForChange(lock, file);
  const LoadNotes notes = LoadForDefine(*workbench, file);
  // The slots the edits give a function or empty.
  const std::set<std::pair<std::string, int>> assigned =
      ApplyDefine(request.edits, workbench->problem, AttachGivenLibrary);
  CheckDefinedSizes(workbench->problem);
  RefuseDroppedTexts(notes, assigned, file);
  SaveProblem(*workbench, file);
  return kExitOk;
}

int ShowCommand(std::vector<std::string> argv) {
  const ParsedArgs args = ParseArgs(argv, kShowOptions, "show");
  if (args.help) return PrintHelp(kShowHelp);
  const std::string file = SingleOperand(args, "FILE");
  const bool trust = !args.options.empty();
  auto workbench = std::make_unique<Workbench>();
  LoadProblem(*workbench, file, trust, false);
  for (const std::string& line : SummaryLayout::TextLines(SummaryLayout::Build(workbench->problem)))
    std::printf("%s\n", Printable(line).c_str());
  return kExitOk;
}

int EvalCommand(std::vector<std::string> argv) {
  const ParsedArgs args = ParseArgs(argv, kEvalOptions, "eval");
  if (args.help) return PrintHelp(kEvalHelp);
  const std::string file = SingleOperand(args, "FILE");
  bool trust = false;
  std::vector<double> at;
  bool haveAt = false;
  for (const GivenOption& option : args.options) {
    if (option.name == "--at") {
      at = ParseDoubleList(option.name, option.value);
      haveAt = true;
    } else {
      trust = true;
    }
  }
  auto workbench = std::make_unique<Workbench>();
  LoadProblem(*workbench, file, trust, true);
  Problem& problem = workbench->problem;
  const int n = problem.variableCount;
  if (haveAt && static_cast<int>(at.size()) != n)
    InputError("--at has " + std::to_string(at.size()) + " values, the problem has " +
               std::to_string(n) + " variables");
  std::array<double, kMaxVariables> x{};
  for (int i = 0; i < n && i < static_cast<int>(at.size()); ++i) x[i] = at[i];

  // The calculator's rule: the selected slot itself, whatever the problem type;
  // no pump, no evaluation status.
  const FunctionCalculator::Result result =
      FunctionCalculator::Evaluate(problem, std::span<const double>(x.data(), n));
  switch (result.status) {
    case FunctionCalculator::kValue:
      break;
    case FunctionCalculator::kNoSuchSlot:
      InputError("the selected objective slot " + std::to_string(problem.selectedObjective) +
                 " is outside 0 ... 9");
      break;
    case FunctionCalculator::kInterpreterError:
      std::printf("%s\n", result.text.c_str());
      std::fprintf(stderr, "karven-cli eval: the selected objective cannot be evaluated there\n");
      return kExitInput;
    case FunctionCalculator::kUndefined:
      std::printf("%s\n", result.text.c_str());
      std::fprintf(stderr, "karven-cli eval: objective slot %d holds no function\n",
                   problem.selectedObjective);
      return kExitInput;
  }
  std::printf("%s\n", result.text.c_str());
  return kExitOk;
}

}  // namespace karven::cli
