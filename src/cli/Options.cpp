#include "Options.h"

#include <cstdio>
#include <cstdlib>

#include "CliSupport.h"

namespace karven::cli {

namespace {

const OptionRule* FindOption(std::span<const OptionRule> options, std::string_view name) {
  for (const OptionRule& option : options)
    if (option.name == name) return &option;
  return nullptr;
}

bool IsHelp(std::string_view arg) { return arg == "--help" || arg == "-h"; }

// An argument in the place of an option is one when it starts with '-' and is
// more than "-" alone (which names standard input by habit, an operand).
bool LooksLikeOption(std::string_view arg) { return arg.size() > 1 && arg.front() == '-'; }

// One pass over the arguments. With strict unset only the request for help is
// looked for: unknown options are then taken for flags and nothing is refused.
ParsedArgs Parse(const std::vector<std::string>& args, std::span<const OptionRule> options,
                 std::string_view command, bool strict) {
  ParsedArgs parsed;
  bool operandsOnly = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (operandsOnly || !LooksLikeOption(arg)) {
      parsed.operands.push_back(arg);
      continue;
    }
    if (arg == "--") {
      operandsOnly = true;
      continue;
    }
    if (IsHelp(arg)) {
      parsed.help = true;
      return parsed;
    }
    // Only a name with two dashes is split, and at its first '=': "--name=a=b" gives the value
    // "a=b". Without a split, substr up to npos keeps the whole argument as the name.
    const size_t equals = arg.rfind("--", 0) == 0 ? arg.find('=') : std::string::npos;
    const std::string name = arg.substr(0, equals);
    const OptionRule* rule = FindOption(options, name);
    if (rule == nullptr) {
      if (!strict) continue;
      UsageError("unknown option '" + arg + "' (see karven-cli " + std::string(command) +
                 " --help)");
    }
    GivenOption given{name, ""};
    if (equals != std::string::npos) {
      if (!rule->takesValue && strict) UsageError(name + " takes no value");
      given.value = arg.substr(equals + 1);
    } else if (rule->takesValue) {
      if (i + 1 >= args.size()) {
        if (!strict) continue;
        UsageError(name + " needs a value");
      }
      // The next argument is taken whatever it looks like, so a "--help" or "--" in this place is
      // a value and not a request or a separator.
      given.value = args[++i];
    }
    parsed.options.push_back(std::move(given));
  }
  return parsed;
}

// The command's option table, one option a line ("--name=" when it takes a
// value), for the shell completion made at build time.
[[noreturn]] void PrintOptionTable(std::span<const OptionRule> options) {
  for (const OptionRule& option : options)
    std::printf("%.*s%s\n", static_cast<int>(option.name.size()), option.name.data(),
                option.takesValue ? "=" : "");
  std::exit(std::fflush(stdout) == 0 ? kExitOk : kExitInput);
}

}  // namespace

ParsedArgs ParseArgs(const std::vector<std::string>& args, std::span<const OptionRule> options,
                     std::string_view command) {
  if (!args.empty() && args.back() == kOptionTableRequest) {
    bool operandsBefore = true;
    for (size_t i = 0; i + 1 < args.size(); ++i) operandsBefore &= !LooksLikeOption(args[i]);
    if (operandsBefore) PrintOptionTable(options);
  }
  ParsedArgs help = Parse(args, options, command, false);
  if (help.help) return ParsedArgs{true, {}, {}};
  return Parse(args, options, command, true);
}

std::vector<std::string> CanonicalArgs(const ParsedArgs& parsed,
                                       std::span<const OptionRule> options) {
  std::vector<std::string> args;
  if (parsed.help) args.emplace_back("--help");
  for (const GivenOption& option : parsed.options) {
    const OptionRule* rule = FindOption(options, option.name);
    args.push_back(rule != nullptr && rule->takesValue ? option.name + "=" + option.value
                                                       : option.name);
  }
  // Without the separator an operand such as "-x" would be read back as an option.
  if (!parsed.operands.empty()) args.emplace_back("--");
  args.insert(args.end(), parsed.operands.begin(), parsed.operands.end());
  return args;
}

std::string SingleOperand(const ParsedArgs& parsed, std::string_view what) {
  if (parsed.operands.empty()) UsageError("missing " + std::string(what));
  if (parsed.operands.size() > 1)
    UsageError("unexpected argument '" + parsed.operands[1] + "' (only one " + std::string(what) +
               " is taken)");
  return parsed.operands.front();
}

const std::string& RequireFileName(const GivenOption& option) {
  if (option.value.empty()) UsageError(option.name + " needs a file name");
  return option.value;
}

}  // namespace karven::cli
