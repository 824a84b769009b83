// Fuzz target for the command line's option parsing, define's above all. The
// input is a list of arguments separated by NUL bytes, as a program gets them.
//   - Reading never does more than accept or refuse: a refusal is a usage error
//     (1) or, for a value outside its range, an input error (2), with a message.
//   - Any accepted line, written again with every option as --name=VALUE and
//     the operands after "--", reads to the same options and operands.
//   - The changes define accepts, applied to a new problem, either are refused
//     with an input error or give a problem within the model whose record
//     reads back to itself: whatever define saves, every command can open.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "CliSupport.h"
#include "DefineOptions.h"
#include "Options.h"
#include "RunSetup.h"
#include "problem/LibraryPolicy.h"
#include "problem/ProblemFile.h"
#include "workbench/Workbench.h"

using namespace karven;
using namespace karven::cli;

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

void RequireRefusal(const CliError& error, bool inputErrorToo) {
  Require(error.code == kExitUsage || (inputErrorToo && error.code == kExitInput));
  Require(!error.message.empty());
}

// The parse of args against options, and of its canonical form: the same
// result, or the same refusal.
void CheckParse(const std::vector<std::string>& args, std::span<const OptionRule> options) {
  ParsedArgs parsed;
  try {
    parsed = ParseArgs(args, options, "fuzz");
  } catch (const CliError& error) {
    RequireRefusal(error, false);
    return;
  }
  Require(ParseArgs(CanonicalArgs(parsed, options), options, "fuzz") == parsed);
}

// A library slot as define would leave it, without loading anything.
bool AttachWithoutLoading(FunctionSlot& slot, const std::string& path, std::string* message) {
  if (!FunctionSlot::CheckLibraryPath(path, message)) return false;
  slot.Empty();
  slot.SetTextField(path);
  return true;
}

void CheckDefine(const std::vector<std::string>& args) {
  DefineRequest request;
  try {
    request = ParseDefine(args);
  } catch (const CliError& error) {
    RequireRefusal(error, true);
    return;
  }
  if (request.help) return;
  // The canonical line asks for the same changes.
  const ParsedArgs parsed = ParseArgs(args, DefineOptionRules(), "define");
  Require(ParseDefine(CanonicalArgs(parsed, DefineOptionRules())) == request);

  static FixedLibraryPolicy policy(false);
  static auto workbench = std::make_unique<Workbench>();
  static auto reread = std::make_unique<Workbench>();
  // Each line starts from a new problem: the record of New read in again.
  static const std::vector<unsigned char> newRecord = [] {
    workbench->New();
    return SerializeProblem(workbench->problem);
  }();
  Problem& problem = workbench->problem;
  Require(LoadProblemBytes(newRecord, problem, policy).ok());
  try {
    ApplyDefine(request.edits, problem, AttachWithoutLoading);
    CheckDefinedSizes(problem);
  } catch (const CliError& error) {
    Require(error.code == kExitInput && !error.message.empty());
    return;
  }
  Require(problem.variableCount >= 1 && problem.variableCount <= kMaxVariables);
  Require(problem.equalityCount >= 0 && problem.equalityCount <= problem.constraintCount);
  Require(problem.constraintCount <= kMaxConstraints);
  Require(problem.objectiveCount >= 0 && problem.objectiveCount <= kObjectiveSlots);
  Require(problem.selectedObjective >= 0 && problem.selectedObjective < kObjectiveSlots);
  const std::vector<unsigned char> record = SerializeProblem(problem);
  Require(LoadProblemBytes(record, reread->problem, policy).ok());
  Require(SerializeProblem(reread->problem) == record);
}

void CheckRunOptions(const std::vector<std::string>& args) {
  static const std::vector<OptionRule> options =
      RunSetup::OptionRules({{"--json", false}, {"--pareto", true}, {"--save-point", true}});
  CheckParse(args, options);
  try {
    const ParsedArgs parsed = ParseArgs(args, options, "solve");
    RunSetup setup;
    for (const GivenOption& option : parsed.options) setup.TakeOption(option);
    setup.CheckOptions();
  } catch (const CliError& error) {
    RequireRefusal(error, true);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> args(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0)
      args.emplace_back();
    else
      args.back() += static_cast<char>(data[i]);
  }
  CheckDefine(args);
  CheckParse(args, DefineOptionRules());
  CheckRunOptions(args);
  return 0;
}
