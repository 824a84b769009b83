// Subcommands on the problem file: new, define, show, eval.
#include <cstdio>
#include <filesystem>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "CliSupport.h"
#include "Commands.h"
#include "ProblemIO.h"
#include "forms/FunctionCalculator.h"
#include "forms/SummaryLayout.h"
#include "run/Workbench.h"

namespace karven::cli {

namespace {

// The FILE argument of a subcommand: the first argument that is not an option.
std::string TakeFile(ArgList& args, const char* what) {
  if (args.Empty() || args.Peek().rfind("--", 0) == 0) UsageError(std::string("missing ") + what);
  return args.Take();
}

int TakeInt(const std::string& option, const std::string& text, int low, int high) {
  int value = 0;
  if (!ParseInt(text, &value)) UsageError(option + ": '" + text + "' is not an integer");
  if (value < low || value > high)
    InputError(option + " " + text + ": must be between " + std::to_string(low) + " and " +
               std::to_string(high));
  return value;
}

void ParseRange(const std::string& option, const std::string& text, double* low, double* high) {
  const size_t colon = text.find(':');
  if (colon == std::string::npos || !ParseDouble(text.substr(0, colon), low) ||
      !ParseDouble(text.substr(colon + 1), high))
    UsageError(option + ": expected LO:HI with two numbers, got '" + text + "'");
}

// Gives slot a text function, or empties it for an empty text.
void AssignSlotText(FunctionSlot& slot, const std::string& option, const std::string& text) {
  if (text.empty()) {
    slot.Empty();
    return;
  }
  if (!slot.AssignText(text))
    InputError(option + ": '" + text + "': " + slot.interpreter.ErrorMessage());
}

// The model's invariants, checked once every option has been applied so that
// counts may be given in any order.
void CheckSizes(const Problem& problem) {
  if (problem.equalityCount > problem.constraintCount)
    InputError("the equalities (" + std::to_string(problem.equalityCount) +
               ") outnumber the constraints in all (" + std::to_string(problem.constraintCount) +
               "); --constraints counts equalities and inequalities together");
}

}  // namespace

int NewCommand(std::vector<std::string> argv) {
  if (WantsHelp(argv, kNewHelp)) return kExitOk;
  ArgList args(std::move(argv));
  const std::string file = TakeFile(args, "FILE");
  bool force = false;
  while (!args.Empty()) {
    const std::string option = args.Take();
    if (option == "--force")
      force = true;
    else
      UsageError("unexpected argument '" + option + "'");
  }
  // A file the user has is replaced only when asked to.
  if (FileExists(file) && !FileIsEmpty(file) && !force)
    InputError(file + ": the file exists; give --force to replace it with a new problem");
  auto workbench = std::make_unique<Workbench>();
  workbench->New();
  SaveProblem(*workbench, file);
  return kExitOk;
}

int DefineCommand(std::vector<std::string> argv) {
  if (WantsHelp(argv, kDefineHelp)) return kExitOk;
  ArgList args(std::move(argv));
  const std::string file = TakeFile(args, "FILE");
  auto workbench = std::make_unique<Workbench>();
  Problem& problem = workbench->problem;
  // Library slots of the file keep their paths without being loaded, so that
  // saving writes them back unchanged. A missing or empty file starts as New.
  LoadNotes notes;
  if (FileExists(file) && !FileIsEmpty(file))
    notes = LoadProblem(*workbench, file, false, false, false);
  else
    workbench->New();
  // Slots given a function (or emptied) by the options: a text of the file that
  // no longer compiles may be replaced, but is never dropped unasked.
  std::set<std::pair<std::string, int>> assigned;

  while (!args.Empty()) {
    const std::string option = args.Take();
    if (option == "--variables") {
      problem.variableCount = TakeInt(option, args.TakeValue(option), 1, kMaxVariables);
    } else if (option == "--equalities") {
      problem.equalityCount = TakeInt(option, args.TakeValue(option), 0, kMaxConstraints);
    } else if (option == "--constraints") {
      problem.constraintCount = TakeInt(option, args.TakeValue(option), 0, kMaxConstraints);
    } else if (option == "--objectives") {
      problem.objectiveCount = TakeInt(option, args.TakeValue(option), 0, kObjectiveSlots);
    } else if (option == "--accuracy") {
      const std::string text = args.TakeValue(option);
      if (!ParseDouble(text, &problem.accuracy))
        UsageError(option + ": '" + text + "' is not a number");
    } else if (option == "--type") {
      const std::string text = args.TakeValue(option);
      if (text == "mono")
        problem.problemType = kSingleObjective;
      else if (text == "multi")
        problem.problemType = kMultiCriteria;
      else
        UsageError(option + ": expected mono or multi, got '" + text + "'");
    } else if (option == "--objective" || option == "--library" || option == "--equality" ||
               option == "--inequality" || option == "--multiplier") {
      int k = 0;
      std::string rest;
      SplitIndexed(option, args.TakeValue(option), &k, &rest);
      const bool objectiveSlot =
          option == "--objective" || option == "--library" || option == "--multiplier";
      const int slots = objectiveSlot ? kObjectiveSlots : kConstraintSlots;
      if (k < 0 || k >= slots)
        InputError(option + ": slot " + std::to_string(k) + " is outside 0 ... " +
                   std::to_string(slots - 1));
      assigned.insert({option == "--library" ? std::string("--objective") : option, k});
      if (option == "--objective") {
        AssignSlotText(problem.objectives[k], option, rest);
      } else if (option == "--library") {
        // A relative path is taken from the current directory; the slot keeps the
        // full path, which is what a problem file can be opened with from anywhere.
        std::string message;
        if (rest.empty())
          problem.objectives[k].Empty();
        else if (!problem.objectives[k].AttachLibrary(
                     std::filesystem::absolute(rest).lexically_normal().string(), &message))
          InputError(option + ": " + OneLine(message));
      } else if (option == "--multiplier") {
        if (!ParseDouble(rest, &problem.convolutionMultipliers[k]))
          UsageError(option + ": '" + rest + "' is not a number");
      } else {
        FunctionSlot& slot =
            option == "--equality" ? problem.equalities[k] : problem.inequalities[k];
        AssignSlotText(slot, option, rest);
        slot.active = rest.empty() ? 0 : 1;
      }
    } else if (option == "--select") {
      problem.selectedObjective = TakeInt(option, args.TakeValue(option), 0, kObjectiveSlots - 1);
    } else if (option == "--active") {
      const std::string text = args.TakeValue(option);
      std::array<int, kObjectiveSlots> active{};
      if (!text.empty()) {
        for (const std::string& part : SplitString(text, ','))
          active[TakeInt(option, part, 0, kObjectiveSlots - 1)] = 1;
      }
      for (int k = 0; k < kObjectiveSlots; ++k) problem.objectives[k].active = active[k];
    } else if (option == "--box") {
      const std::string text = args.TakeValue(option);
      double low = 0.0, high = 0.0;
      const size_t equals = text.find('=');
      if (equals == std::string::npos) {
        ParseRange(option, text, &low, &high);
        for (int i = 0; i < problem.variableCount; ++i) {
          problem.lowerBounds[i] = low;
          problem.upperBounds[i] = high;
        }
      } else {
        const int i = TakeInt(option, text.substr(0, equals), 0, kMaxVariables - 1);
        ParseRange(option, text.substr(equals + 1), &low, &high);
        problem.lowerBounds[i] = low;
        problem.upperBounds[i] = high;
      }
    } else {
      UsageError("unknown option '" + option + "' (see karven-cli define --help)");
    }
  }
  CheckSizes(problem);
  for (const FailedText& failed : notes.failedTexts) {
    if (assigned.count({failed.option, failed.slot}) != 0) continue;
    InputError(file + ": " + failed.group + " slot " + std::to_string(failed.slot) + " holds '" +
               Printable(failed.text) + "', which does not compile (" + OneLine(failed.reason) +
               "); give it a text with " + failed.option + " " + std::to_string(failed.slot) +
               "=TEXT or empty it with " + failed.option + " " + std::to_string(failed.slot) + "=");
  }
  SaveProblem(*workbench, file);
  return kExitOk;
}

int ShowCommand(std::vector<std::string> argv) {
  if (WantsHelp(argv, kShowHelp)) return kExitOk;
  ArgList args(std::move(argv));
  const std::string file = TakeFile(args, "FILE");
  bool trust = false;
  while (!args.Empty()) {
    const std::string option = args.Take();
    if (option == "--trust-libraries")
      trust = true;
    else
      UsageError("unknown option '" + option + "'");
  }
  auto workbench = std::make_unique<Workbench>();
  LoadProblem(*workbench, file, trust, false);
  for (const std::string& line : SummaryLayout::TextLines(SummaryLayout::Build(workbench->problem)))
    std::printf("%s\n", Printable(line).c_str());
  return kExitOk;
}

int EvalCommand(std::vector<std::string> argv) {
  if (WantsHelp(argv, kEvalHelp)) return kExitOk;
  ArgList args(std::move(argv));
  const std::string file = TakeFile(args, "FILE");
  bool trust = false;
  std::vector<double> at;
  bool haveAt = false;
  while (!args.Empty()) {
    const std::string option = args.Take();
    if (option == "--at") {
      at = ParseDoubleList(option, args.TakeValue(option));
      haveAt = true;
    } else if (option == "--trust-libraries") {
      trust = true;
    } else {
      UsageError("unknown option '" + option + "'");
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
