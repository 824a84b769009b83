/*
 * Loads and saves the problem file for the commands, and guards that file around both steps. A
 * command that rewrites the file has to call LockForChange before LoadProblem and keep the lock
 * until SaveProblem is done, or a change made in between by another command is lost. LoadProblem
 * gives what the loader left out twice: as warnings on stderr and as the LoadNotes it returns.
 * Faults end in InputError, and the successive checks of a load rely on that call not coming back.
 */
#include "ProblemIO.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "CliSupport.h"
#include "Terminal.h"
#include "base/FileLock.h"
#include "problem/LibraryPolicy.h"
#include "problem/ProblemFile.h"
#include "workbench/Workbench.h"

namespace karven::cli {

namespace {

// The define option that gives a slot of the group a text, and the group's name.
FailedText Described(const FailedSlotText& failed) {
  // Both tables are indexed by the group number of the failed text, so their order must match it:
  // group 1 gives "--inequality" and "inequality", group 2 the equality pair.
  static const char* const kOptions[] = {"--objective", "--inequality", "--equality"};
  static const char* const kNames[] = {"objective", "inequality", "equality"};
  return {kOptions[failed.group], kNames[failed.group], failed.slot, failed.text, failed.reason};
}

}  // namespace

void LockForChange(FileLock& lock, const std::string& path) {
  if (IsStandardStream(path)) return;  // a stream is not replaced
  std::string reason;
  // The first try does not wait. Only a busy answer leads to the note and to the second, waiting
  // call, so an uncontended lock prints nothing.
  FileLock::Status status = lock.Lock(path, false, &reason);
  if (status == FileLock::kBusy) {
    if (StderrIsTerminal())
      std::fprintf(stderr, "karven-cli: waiting for another command that changes %s\n",
                   Printable(path).c_str());
    // Nothing is held or written yet: a stop signal ends the wait and the program.
    InterruptGuard::Wait wait;
    status = lock.Lock(path, true, &reason);
  }
  // Judges whichever try came last, so a wait that fails is refused like a first try that fails.
  if (status == FileLock::kFailed) InputError(path + ": " + OneLine(reason));
}

bool FileExists(const std::string& path) {
  // With an error code the query does not throw; a path that cannot be examined counts as absent.
  std::error_code error;
  return std::filesystem::exists(path, error);
}

bool FileIsEmpty(const std::string& path) {
  std::error_code error;
  // The size is asked only of a regular file, so a directory, a pipe or a missing path is never
  // reported as empty.
  return std::filesystem::is_regular_file(path, error) &&
         std::filesystem::file_size(path, error) == 0 && !error;
}

LoadNotes LoadProblem(Workbench& workbench, const std::string& path, bool trustLibraries,
                      bool warnLibraries, bool warnTexts) {
  std::error_code error;
  if (std::filesystem::is_directory(path, error))
    InputError(path + ": is a directory, not a problem file");
  FixedLibraryPolicy policy(trustLibraries);
  const ProblemLoadResult result = LoadProblemFile(ReadablePath(path), workbench.problem, policy);
  if (result.status == ProblemLoadResult::kOpenFailed) {
    // The reason, as the system gives it: no such file, no permission, ...
    InputError(NamingStandardInput(
        path + ": " + OneLine(result.message.empty() ? kFailedToOpen : result.message) +
            (result.reason.empty() ? "" : " " + result.reason),
        path));
  }
  if (!result.ok()) InputError(NamingStandardInput(path + ": " + OneLine(result.message), path));
  // Tested after ok(), since a file with nothing in it gets past that check and would otherwise
  // pass as a loaded problem.
  if (result.emptyFile) InputError(path + ": the file is empty");
  LoadNotes notes;
  notes.unloadedLibraries = result.unloadedLibraries;
  // The notes are filled whatever the warning flags say, so a caller that silences the warnings
  // can still act on them.
  for (const FailedSlotText& failed : result.failedTexts)
    notes.failedTexts.push_back(Described(failed));
  if (warnLibraries) {
    for (const std::string& library : notes.unloadedLibraries) {
      if (trustLibraries)
        std::fprintf(stderr,
                     "karven-cli: warning: library %s could not be loaded; its slot is "
                     "undefined\n",
                     Printable(library).c_str());
      else
        std::fprintf(stderr,
                     "karven-cli: warning: library %s not loaded (no --trust-libraries); "
                     "its slot is undefined\n",
                     Printable(library).c_str());
    }
  }
  if (warnTexts) {
    for (const FailedText& failed : notes.failedTexts)
      std::fprintf(stderr,
                   "karven-cli: warning: %s slot %d: '%s' does not compile (%s); the "
                   "slot is empty\n",
                   failed.group.c_str(), failed.slot, Printable(failed.text).c_str(),
                   OneLine(failed.reason).c_str());
  }
  return notes;
}

void SaveProblem(Workbench& workbench, const std::string& path) {
  std::string message;
  if (!SaveProblemFile(path, workbench.problem, &message))
    InputError(path + ": " + OneLine(message.empty() ? kFailedToSave : message));
}

void RefuseSameFile(const std::string& output, const std::string& input, const std::string& what) {
  if (IsStandardStream(output)) return;  // standard output is never the file read
  std::error_code error;
  // Equal strings are caught even when no such file exists. equivalent() catches two spellings of
  // one file, such as "a.txt" and "./a.txt", or a link to it; when it fails, as for an output not
  // yet created, it gives false and the output is accepted.
  if (output == input || std::filesystem::equivalent(output, input, error))
    InputError(what + " " + output + ": is the problem file itself, which it would overwrite");
}

}  // namespace karven::cli
