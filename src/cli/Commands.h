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

// Help texts, printed for --help.
extern const char* const kToolHelp;
extern const char* const kNewHelp;
extern const char* const kDefineHelp;
extern const char* const kShowHelp;
extern const char* const kEvalHelp;
extern const char* const kSolveHelp;
extern const char* const kParetoHelp;
extern const char* const kSweepHelp;

// True (and the help printed on stdout) when the arguments ask for help.
bool WantsHelp(const std::vector<std::string>& args, const char* help);

}  // namespace karven::cli
