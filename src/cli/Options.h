#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace karven::cli {

// An option a subcommand accepts: its long name ("--method") and whether it
// takes a value.
struct OptionRule {
  std::string_view name;
  bool takesValue;
};

// One option as it was given, with its value ("" for a flag).
struct GivenOption {
  std::string name;
  std::string value;
  bool operator==(const GivenOption&) const = default;
};

// The arguments of a subcommand, read in GNU form: options and operands in any
// order, "--name VALUE" or "--name=VALUE" for an option that takes a value (the
// value may start with '-', as in "--start -1,2"), "--" before operands that
// look like options. "--help" or "-h" in the place of an option asks for help.
struct ParsedArgs {
  bool help = false;
  std::vector<GivenOption> options;   // in the order given
  std::vector<std::string> operands;  // FILE and the like, in the order given
  bool operator==(const ParsedArgs&) const = default;
};

// The last argument that asks a subcommand, after its subcommand words alone
// ("pareto merge"), for its option table instead of a run; not in the help.
inline constexpr std::string_view kOptionTableRequest = "--option-table";

// Reads args against the subcommand's options. A request for help wins over
// every other fault of the line; otherwise an unknown option, a missing value
// or a value given to a flag is a usage error whose hint names the command
// ("see karven-cli COMMAND --help").
ParsedArgs ParseArgs(const std::vector<std::string>& args, std::span<const OptionRule> options,
                     std::string_view command);

// The arguments that give the same ParsedArgs again, every option written as
// "--name=VALUE" (flags bare) and the operands after "--".
std::vector<std::string> CanonicalArgs(const ParsedArgs& parsed,
                                       std::span<const OptionRule> options);

// The one operand of a subcommand (its FILE): a usage error when it is missing
// or followed by another. what names it in the message ("FILE", "SETFILE").
std::string SingleOperand(const ParsedArgs& parsed, std::string_view what);

// The value of an option that names a file: a usage error when it is empty.
const std::string& RequireFileName(const GivenOption& option);

}  // namespace karven::cli
