#pragma once

#include <string>

namespace karven {
class Workbench;
}

namespace karven::cli {

// Reads the problem file into the workbench's problem. Libraries named in the
// file load only when trustLibraries is set; the slots of libraries that do not
// load keep their paths and evaluate as undefined. With warn set, each such
// library gets one warning line on stderr (for the commands that evaluate). A
// file that cannot be read or is not a problem file is an input error (exit
// status 2) and leaves the problem as it was.
void LoadProblem(Workbench& workbench, const std::string& path, bool trustLibraries, bool warn);

// Saves the problem by the safe write (temporary file, then rename).
void SaveProblem(Workbench& workbench, const std::string& path);

bool FileExists(const std::string& path);
bool FileIsEmpty(const std::string& path);

}  // namespace karven::cli
