#pragma once

#include <string>

namespace karven {
class FileLock;
class ParetoSet;
class Workbench;
}  // namespace karven

namespace karven::cli {

// Reads a set file into set; a file that cannot be read or parsed is an input
// error and leaves set as it was.
void ReadSet(const std::string& path, ParetoSet& set);
// Writes the set by the safe write; "-" writes it to standard output.
void WriteSet(const ParetoSet& set, const std::string& path);

// Prepares the workbench's Pareto set to receive the end points of `runs` runs
// on its problem: the set in path when the file exists (its points must have
// the problem's number of variables), else an empty set of the problem's sizes.
// A set without room for every one of those points is refused before anything
// runs, so that no run's point is silently dropped. The set file stays locked
// by lock until the points are written back (LockForChange). A set written to
// standard output ("-") starts empty.
void OpenSetForAppend(Workbench& workbench, const std::string& path, long long runs,
                      FileLock& lock);

// Writes the current point to a point file ("-": standard output).
void SavePoint(Workbench& workbench, const std::string& path);

}  // namespace karven::cli
