#pragma once

#include <string>
#include <vector>

namespace karven::cli {

// Each subcommand takes its own arguments (the subcommand's name removed) and
// returns the exit status; refusals are thrown as CliError and printed by main.
int NewCommand(std::vector<std::string> args);
int DefineCommand(std::vector<std::string> args);
int ShowCommand(std::vector<std::string> args);
int EvalCommand(std::vector<std::string> args);
int SolveCommand(std::vector<std::string> args);
int ParetoCommand(std::vector<std::string> args);
int SweepCommand(std::vector<std::string> args);
int MethodsCommand(std::vector<std::string> args);
int CompareCommand(std::vector<std::string> args);
int MultistartCommand(std::vector<std::string> args);

// Help texts, printed for --help.
extern const char* const kToolHelp;
extern const char* const kNewHelp;
extern const char* const kDefineHelp;
extern const char* const kShowHelp;
extern const char* const kEvalHelp;
extern const char* const kSolveHelp;
extern const char* const kParetoHelp;
extern const char* const kSweepHelp;
extern const char* const kMethodsHelp;
extern const char* const kCompareHelp;
extern const char* const kMultistartHelp;

// Prints a help text on stdout; returns the exit status of a help request.
int PrintHelp(const char* help);
// The same for solve, sweep and compare, followed by the method settings of --set.
int PrintRunHelp(const char* help);
// The method settings as --set takes them: field name, dialog and label,
// default, accepted values; from the settings table.
std::string MethodSettingsHelp();

// The version line of --version.
std::string VersionLine();

}  // namespace karven::cli
