// karven-cli: the workbench on the command line, for scripts and for machines
// without a display. Each subcommand loads what it needs into one Workbench,
// acts through the core and prints text or JSON.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "CliSupport.h"
#include "Commands.h"

using karven::Printable;
using namespace karven::cli;

namespace {

// Runs one subcommand. Whatever goes wrong ends in one line on stderr and a
// status of 1 or 2: a refusal with its own code, any other failure (memory,
// the file system) as an input error; *failed tells that it went wrong.
int RunCommand(const char* name, int (*run)(std::vector<std::string>),
               std::vector<std::string> args, bool* failed) {
  *failed = true;
  try {
    const int code = run(std::move(args));
    *failed = false;
    return code;
  } catch (const CliError& error) {
    // One line, whatever the user's text or a file brought into the message.
    std::fprintf(stderr, "karven-cli %s: %s\n", name, Printable(error.message).c_str());
    return error.code;
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "karven-cli %s: out of memory\n", name);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "karven-cli %s: %s\n", name, Printable(OneLine(error.what())).c_str());
  } catch (...) {
    std::fprintf(stderr, "karven-cli %s: failed for an unknown reason\n", name);
  }
  return kExitInput;
}

}  // namespace

int main(int argc, char** argv) {
  // A reader that goes away (`| head`) must not kill the tool before it has
  // written its files: the failed write is reported at the end instead. A file
  // size limit likewise makes a write fail instead of ending the program.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) {
    std::fputs("karven-cli: no command given (see karven-cli --help)\n", stderr);
    return kExitUsage;
  }
  const std::string command = args.front();
  if (command == "--help" || command == "-h" || command == "help") {
    std::fputs(kToolHelp, stdout);
    return kExitOk;
  }
  if (command == "--version") {
    std::fputs(VersionLine().c_str(), stdout);
    return std::fflush(stdout) == 0 ? kExitOk : kExitInput;
  }
  args.erase(args.begin());
  struct Entry {
    const char* name;
    int (*run)(std::vector<std::string>);
  };
  static const Entry kCommands[] = {
      {"new", NewCommand},         {"define", DefineCommand},
      {"show", ShowCommand},       {"eval", EvalCommand},
      {"solve", SolveCommand},     {"pareto", ParetoCommand},
      {"sweep", SweepCommand},     {"methods", MethodsCommand},
      {"compare", CompareCommand}, {"multistart", MultistartCommand},
  };
  for (const Entry& entry : kCommands) {
    if (command != entry.name) continue;
    bool failed = false;
    const int code = RunCommand(entry.name, entry.run, std::move(args), &failed);
    if (failed) return code;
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
