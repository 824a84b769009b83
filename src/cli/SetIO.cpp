/*
 * Moves Pareto sets and points between the workbench and their files or the standard streams. For
 * a run that adds points, OpenSetForAppend locks and reads the set file and checks sizes and room;
 * the caller runs, then calls WriteSet while its lock is still held. Each refusal goes to
 * InputError, with a general text when the reader or writer gives no message.
 */
#include "SetIO.h"

#include "CliSupport.h"
#include "ProblemIO.h"
#include "multi/SetFile.h"
#include "run/ParetoActions.h"
#include "workbench/PointFile.h"
#include "workbench/Workbench.h"

namespace karven::cli {

void ReadSet(const std::string& path, ParetoSet& set) {
  std::string message;
  if (SetFile::Read(ReadablePath(path), set, &message) != SetFile::kOk)
    InputError(message.empty() ? path + ": cannot read the set file"
                               : NamingStandardInput(message, path));
}

void WriteSet(const ParetoSet& set, const std::string& path) {
  // Standard output gets the set as text and never reaches SetFile::Write, which works on a path.
  if (IsStandardStream(path)) return WriteStandardOutput(SetFile::Text(set));
  std::string message;
  if (SetFile::Write(set, path, &message) != SetFile::kOk)
    InputError(message.empty() ? path + ": cannot write the set file" : message);
}

void OpenSetForAppend(Workbench& workbench, const std::string& path, long long runs,
                      FileLock& lock) {
  const Problem& problem = workbench.problem;
  ParetoSet& set = workbench.paretoSet;
  // Points left in the workbench from earlier would otherwise be taken for the file's own and
  // written back with them.
  set.Clear();
  // A set written to standard output starts empty: there is nothing to read back.
  if (!IsStandardStream(path)) {
    // The lock comes before the test for existence and the read, so another command that takes it
    // cannot create or change the file in between. It belongs to the caller and outlives this
    // function.
    LockForChange(lock, path);
    if (FileExists(path)) ReadSet(path, set);
  }
  // Covers a new file, standard output and an existing file without points: all take the problem's
  // sizes. A set with points keeps its own sizes and has to match the problem.
  if (set.GetPointCount() == 0) {
    if (!set.Resize(problem.variableCount, problem.objectiveCount, problem.constraintCount,
                    problem.equalityCount))
      InputError("the problem's points are wider than a set holds (n + m + q > 210)");
  } else if (set.GetVariableCount() != problem.variableCount) {
    InputError(path + ": its points have " + std::to_string(set.GetVariableCount()) +
               " variables, the problem has " + std::to_string(problem.variableCount) +
               " (convert it with 'karven-cli pareto --convert')");
  } else if (std::string message;
             ParetoActions::CheckSizes(set, problem, &message) != ParetoActions::kOk) {
    // A sweep recounts the whole set at its end, which would cut or pad the
    // points already there.
    InputError(path + ": " + message + " Convert it with 'karven-cli pareto --convert' first.");
  }
  const long long room = ParetoSet::kCapacity - set.GetPointCount();
  // Exactly as many runs as there is room for are accepted: with room for 3, three runs pass and
  // four are refused.
  if (runs > room)
    InputError(path + ": the set holds " + std::to_string(set.GetPointCount()) + " of at most " +
               std::to_string(ParetoSet::kCapacity) + " points, no room for " +
               std::to_string(runs) + " more");
}

void SavePoint(Workbench& workbench, const std::string& path) {
  if (IsStandardStream(path))
    return WriteStandardOutput(
        PointFile::Text(workbench.problem.currentPoint.data(), workbench.problem.variableCount));
  std::string message;
  // Only the first variableCount entries of the current point are written, as in the text for
  // standard output.
  if (PointFile::Write(workbench.problem.currentPoint.data(), workbench.problem.variableCount, path,
                       &message) != PointFile::kOk)
    InputError(message.empty() ? path + ": cannot write the point file" : message);
}

}  // namespace karven::cli
