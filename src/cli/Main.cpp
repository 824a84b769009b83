// karven-cli: the workbench on the command line, for scripts and for machines
// without a display. Each subcommand loads what it needs into one Workbench,
// acts through the core and prints text or JSON.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "CliSupport.h"
#include "Commands.h"

using namespace karven::cli;

int main(int argc, char** argv) {
  // A reader that goes away (`| head`) must not kill the tool before it has
  // written its files: the failed write is reported at the end instead.
  std::signal(SIGPIPE, SIG_IGN);
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) {
    std::fputs(kToolHelp, stderr);
    return kExitUsage;
  }
  const std::string command = args.front();
  if (command == "--help" || command == "-h" || command == "help") {
    std::fputs(kToolHelp, stdout);
    return kExitOk;
  }
  args.erase(args.begin());
  struct Entry {
    const char* name;
    int (*run)(std::vector<std::string>);
  };
  static const Entry kCommands[] = {
      {"new", NewCommand},     {"define", DefineCommand}, {"show", ShowCommand},
      {"eval", EvalCommand},   {"solve", SolveCommand},   {"pareto", ParetoCommand},
      {"sweep", SweepCommand},
  };
  for (const Entry& entry : kCommands) {
    if (command != entry.name) continue;
    int code = kExitOk;
    try {
      code = entry.run(std::move(args));
    } catch (const CliError& error) {
      // One line, whatever the user's text or a file brought into the message.
      std::fprintf(stderr, "karven-cli %s: %s\n", entry.name, Printable(error.message).c_str());
      return error.code;
    }
    // Output that could not be written (a full disk, a closed pipe) is a
    // failure, not a success.
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0;
    if (!flushed || std::ferror(stdout)) {
      // The reason is known when this flush failed; an earlier failed write
      // (a flush inside the command) left only the error mark.
      const std::string reason = !flushed && errno != 0 ? std::strerror(errno) : "a write failed";
      std::fprintf(stderr, "karven-cli %s: cannot write the output: %s\n", entry.name,
                   reason.c_str());
      return kExitInput;
    }
    return code;
  }
  std::fprintf(stderr, "karven-cli: unknown command '%s' (see karven-cli --help)\n",
               Printable(command).c_str());
  return kExitUsage;
}
