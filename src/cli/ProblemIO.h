#pragma once

#include <string>
#include <vector>

namespace karven {
class FileLock;
class Workbench;
}  // namespace karven

namespace karven::cli {

// A function text of the problem file that does not compile: the loader leaves
// its slot empty, so the text would be lost when the problem is saved again.
struct FailedText {
  std::string option;  // the define option that gives the slot a text: "--objective", ...
  std::string group;   // "objective", "equality" or "inequality"
  int slot = 0;
  std::string text;
  std::string reason;  // the interpreter's message
};

// What a load left undone: libraries without a function, texts that did not compile.
struct LoadNotes {
  std::vector<std::string> unloadedLibraries;
  std::vector<FailedText> failedTexts;
};

// Reads the problem file into the workbench's problem. Libraries named in the
// file load only when trustLibraries is set; the slots of libraries that do not
// load keep their paths and evaluate as undefined. With warnLibraries set, each
// such library gets one warning line on stderr (for the commands that
// evaluate); with warnTexts set, each text of the file that does not compile
// does. A file that cannot be read or is not a problem file is an input error
// (exit status 2) and leaves the problem as it was.
LoadNotes LoadProblem(Workbench& workbench, const std::string& path, bool trustLibraries,
                      bool warnLibraries, bool warnTexts = true);

// Saves the problem by the safe write of the core (SafeFile).
void SaveProblem(Workbench& workbench, const std::string& path);

// Takes the advisory lock of a read, change and write back of the file at
// path for the lifetime of lock, waiting while another command holds it (with
// a note on stderr when that is a terminal). A lock that cannot be taken is an
// input error.
void LockForChange(FileLock& lock, const std::string& path);

bool FileExists(const std::string& path);
bool FileIsEmpty(const std::string& path);

// Refuses (input error) an output file that is the input file itself, which
// the output would overwrite: what names what, e.g. "--save-point".
void RefuseSameFile(const std::string& output, const std::string& input, const std::string& what);

}  // namespace karven::cli
