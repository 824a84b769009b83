#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace karven {

class LibraryPolicy;
class Problem;

// The problem file: a flat little-endian record of 23960 bytes without signature.
//   0 WORD n, 2 WORD a, 4 WORD m, 6 WORD q, 8 DOUBLE accuracy, 16 WORD problem type,
//   18 100 x (DOUBLE upper, DOUBLE lower), 1618 WORD selected objective,
//   1620 10 objective records (LONG kind, 100 text bytes, WORD active, DOUBLE multiplier),
//   2760 100 inequality records, 13360 100 equality records (kind, text, active).
// The results of a run, the Pareto set and the method settings are not in it.
inline constexpr std::size_t kProblemFileSize = 23960;
inline constexpr std::size_t kObjectiveRecordSize = 114;
inline constexpr std::size_t kConstraintRecordSize = 106;
inline constexpr std::size_t kObjectiveRecordsOffset = 1620;
inline constexpr std::size_t kInequalityRecordsOffset = 2760;
inline constexpr std::size_t kEqualityRecordsOffset = 13360;

inline constexpr const char* kUnexpectedFileFormat = "Unexpected file format.";
inline constexpr const char* kFailedToOpen = "Failed to open document.";
inline constexpr const char* kFailedToSave = "Failed to save document.";

// A function text of the file that does not compile: its slot comes back
// empty, and saving the problem again would drop the text.
struct FailedSlotText {
  enum Group { kObjective = 0, kInequality = 1, kEquality = 2 };
  Group group = kObjective;
  int slot = 0;
  std::string text;
  std::string reason;  // the interpreter's message
};

struct ProblemLoadResult {
  enum Status {
    kLoaded = 0,       // the file was read into the problem (or was empty)
    kOpenFailed = 1,   // the file could not be opened or read; problem unchanged
    kFormatError = 2,  // too short or counts outside the model; problem unchanged
  };
  Status status = kLoaded;
  // Empty when loaded; otherwise the text for the user: "Failed to open document."
  // or "Unexpected file format." followed by a line naming the offending field.
  std::string message;
  // The system's reason when the file could not be opened or read, such as
  // "No such file or directory."; empty otherwise.
  std::string reason;
  bool emptyFile = false;  // a file of length 0: accepted, nothing changed
  // Library paths that stay in their slots without a function: refused by the
  // policy, not a full path, not loadable or without func. They evaluate as
  // undefined functions and are saved again unchanged.
  std::vector<std::string> unloadedLibraries;
  // The texts of the file that did not compile, in file order.
  std::vector<FailedSlotText> failedTexts;

  bool ok() const { return status == kLoaded; }
};

// The whole record of the problem, 23960 bytes.
std::vector<unsigned char> SerializeProblem(const Problem& problem);

// Reads a record from memory. The whole record is read and checked before the
// problem changes; a refused record leaves it exactly as it was. Bytes beyond
// the record are ignored. Library slots load only when policy allows it; the
// policy is asked once, with every library path of the record, naming fileName.
ProblemLoadResult LoadProblemBytes(const unsigned char* data, std::size_t size, Problem& problem,
                                   LibraryPolicy& policy, const std::string& fileName = {});
ProblemLoadResult LoadProblemBytes(const std::vector<unsigned char>& bytes, Problem& problem,
                                   LibraryPolicy& policy, const std::string& fileName = {});

// Reads the problem file at path once into memory, no more than the record,
// and loads it from there (see LoadProblemBytes); a FIFO is read once.
ProblemLoadResult LoadProblemFile(const std::string& path, Problem& problem, LibraryPolicy& policy);

// The first slot of the problem whose function is a callback, which a problem
// file cannot hold ("objective slot 0", "inequality slot 3", ...); empty when
// there is none.
std::string CallbackSlotName(const Problem& problem);

// Writes the problem to path by SafeFile::Write, so a failed save leaves the
// previous file whole. On failure returns false and puts "Failed to save
// document." into *message, followed by a line with the reason. A problem
// holding a callback is refused and nothing is written.
bool SaveProblemFile(const std::string& path, const Problem& problem,
                     std::string* message = nullptr);

}  // namespace karven
