/*
 * Turns a problem into a flat record of fixed size and back. Saving first looks for a callback
 * slot, then builds the whole image in memory and hands it to SafeFile. Loading goes the other
 * way: the bytes are decoded into a separate ProblemRecord, the counts are checked, the policy is
 * asked about library paths, and only then is the Problem written, slot by slot. Every refusal
 * comes before that. Non-empty texts that fail to compile and libraries left unloaded do not
 * refuse the file but are gathered in the result. Writer, reader and offsets share one layout and
 * must change together.
 */
#include "problem/ProblemFile.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

#include "base/SafeFile.h"
#include "problem/ByteReader.h"
#include "problem/ByteWriter.h"
#include "problem/LibraryPolicy.h"
#include "problem/Problem.h"

namespace karven {

namespace {

// The four counts take 8 bytes, the accuracy 8 and the type 2, which gives 18; 100 pairs of
// doubles then take 1600 bytes, so the selected objective stands at 1618.
constexpr std::size_t kBoundsOffset = 18;
constexpr std::size_t kSelectedObjectiveOffset = 1618;

// One function slot as it stands in the file, before it is applied.
struct SlotRecord {
  // Held as the raw number from the file: 0 means a library, and any other value is treated as a
  // text.
  std::int32_t kind = 0;
  std::string text;
  std::uint16_t active = 0;
  double multiplier = 0.0;  // objective records only
};

// The whole record, read before anything in the problem changes.
struct ProblemRecord {
  std::uint16_t variableCount = 0, equalityCount = 0, constraintCount = 0, objectiveCount = 0;
  double accuracy = 0.0;
  std::uint16_t problemType = 0;
  std::array<double, kMaxVariables> upperBounds{}, lowerBounds{};
  std::uint16_t selectedObjective = 0;
  std::array<SlotRecord, kObjectiveSlots> objectives;
  std::array<SlotRecord, kConstraintSlots> inequalities;
  std::array<SlotRecord, kConstraintSlots> equalities;
};

void WriteSlot(ByteWriter& out, const FunctionSlot& slot) {
  // A callback has no form in the file: its slot goes out as an empty one
  // (SaveProblemFile refuses such a problem before it gets here).
  const SlotKind kind = slot.kind == SlotKind::Callback ? SlotKind::Library : slot.kind;
  // These three fields take 4 + 100 + 2 = 106 bytes, the size of a constraint record; the caller
  // adds the 8-byte multiplier that makes an objective record 114.
  out.PutLong(static_cast<std::int32_t>(kind));
  out.PutBytes(slot.text.data(), kSlotTextSize);
  out.PutWord(static_cast<std::uint16_t>(slot.active));
}

// Takes the fields in the order WriteSlot puts them. The multiplier must be read here when the
// record has one, or every following field would be read from the wrong place.
SlotRecord ReadSlot(ByteReader& in, bool withMultiplier) {
  SlotRecord record;
  record.kind = in.GetLong();
  std::array<char, kSlotTextSize> bytes{};
  in.GetBytes(bytes.data(), bytes.size());
  // The text ends at its first NUL; a field without one is taken as its first
  // 99 bytes, all that a slot can hold.
  record.text.assign(bytes.data(), strnlen(bytes.data(), kMaxTextLength));
  record.active = in.GetWord();
  if (withMultiplier) record.multiplier = in.GetDouble();
  return record;
}

// Names the field in which a record of size bytes ends.
std::string FieldAt(std::size_t size) {
  // Here size is also the offset of the first absent byte, so the field holding that offset is the
  // one cut short. A size of 5 gives index 5 / 2 = 2, the number of constraints. The tests run in
  // ascending order, and each relies on the earlier ones having failed.
  if (size < 8) {
    static const char* const counts[] = {"the number of variables", "the number of equalities",
                                         "the number of constraints", "the number of objectives"};
    return counts[size / 2];
  }
  if (size < kBoundsOffset - 2) return "the accuracy";
  if (size < kBoundsOffset) return "the problem type";
  if (size < kSelectedObjectiveOffset) {
    // A pair of bounds takes 16 bytes: a size of 50 gives (50 - 18) / 16 = 2, variable 2, counted
    // from 0.
    return "the bounds of variable " + std::to_string((size - kBoundsOffset) / 16);
  }
  if (size < kObjectiveRecordsOffset) return "the selected objective";
  if (size < kInequalityRecordsOffset) {
    return "objective slot " +
           std::to_string((size - kObjectiveRecordsOffset) / kObjectiveRecordSize);
  }
  if (size < kEqualityRecordsOffset) {
    return "inequality slot " +
           std::to_string((size - kInequalityRecordsOffset) / kConstraintRecordSize);
  }
  // Callers must pass less than kProblemFileSize: 23959 still gives 10599 / 106 = 99, the last
  // slot, while the full size would name a slot 100.
  return "equality slot " + std::to_string((size - kEqualityRecordsOffset) / kConstraintRecordSize);
}

ProblemLoadResult Refuse(ProblemLoadResult::Status status, const std::string& detail) {
  ProblemLoadResult result;
  result.status = status;
  result.message = status == ProblemLoadResult::kOpenFailed ? kFailedToOpen : kUnexpectedFileFormat;
  if (!detail.empty()) result.message += "\n" + detail;
  return result;
}

// The counts must describe a problem the model can hold; the first broken one
// is named.
std::string CheckCounts(const ProblemRecord& r) {
  const auto value = [](int v) { return std::to_string(v); };
  if (r.variableCount < 1 || r.variableCount > kMaxVariables) {
    return "The number of variables is " + value(r.variableCount) + "; it must lie between 1 and " +
           value(kMaxVariables) + ".";
  }
  if (r.constraintCount > kMaxConstraints) {
    return "The number of constraints is " + value(r.constraintCount) + "; it must be at most " +
           value(kMaxConstraints) + ".";
  }
  // With m already held to 100, this also keeps the equalities within their 100 slots and
  // InequalityCount from going negative.
  if (r.equalityCount > r.constraintCount) {
    return "The number of equalities is " + value(r.equalityCount) +
           "; it must be at most the number of constraints, " + value(r.constraintCount) + ".";
  }
  if (r.objectiveCount > kObjectiveSlots) {
    return "The number of objectives is " + value(r.objectiveCount) + "; it must be at most " +
           value(kObjectiveSlots) + ".";
  }
  if (r.selectedObjective > kObjectiveSlots - 1) {
    return "The selected objective is " + value(r.selectedObjective) +
           "; it must lie between 0 and " + value(kObjectiveSlots - 1) + ".";
  }
  if (r.problemType != kSingleObjective && r.problemType != kMultiCriteria) {
    return "The problem type is " + value(r.problemType) + "; it must be 0 (mono) or 1 (multi).";
  }
  return {};
}

bool IsLibraryRecord(const SlotRecord& record) { return record.kind == 0; }

// Gives the slot what the file holds for it. A file read releases the slot's
// library first; a library that may not or cannot be loaded keeps its path.
void ApplySlot(const SlotRecord& record, FunctionSlot& slot, bool mayLoadLibraries,
               std::vector<std::string>& unloaded, FailedSlotText::Group group, int k,
               std::vector<FailedSlotText>& failed) {
  slot.Empty();
  if (IsLibraryRecord(record)) {
    if (!record.text.empty()) {
      // The path goes in before the load is tried, because a failed AttachLibrary leaves the slot
      // as it is and the path then remains for the next save.
      slot.SetTextField(record.text);
      // The order matters: without the policy's consent the condition stops early and
      // AttachLibrary is not reached.
      const bool loaded = mayLoadLibraries && FunctionSlot::CheckLibraryPath(record.text) &&
                          slot.AttachLibrary(record.text);
      if (!loaded) unloaded.push_back(record.text);
    }
  } else if (!slot.AssignText(record.text)) {
    // An empty text that does not compile is left out of the report, as there is no text to lose.
    if (!record.text.empty())
      failed.push_back({group, k, record.text, slot.interpreter.ErrorMessage()});
    slot.Empty();  // no earlier compiled form stays in use
  }
  // Set last for both kinds, since Empty does not touch the flag; any nonzero word becomes 1.
  slot.active = record.active != 0 ? 1 : 0;
}

}  // namespace

std::vector<unsigned char> SerializeProblem(const Problem& problem) {
  std::vector<unsigned char> bytes;
  bytes.reserve(kProblemFileSize);
  ByteWriter out(bytes);
  // Counts, type and selected objective go out as their low 16 bits.
  out.PutWord(static_cast<std::uint16_t>(problem.variableCount));
  out.PutWord(static_cast<std::uint16_t>(problem.equalityCount));
  out.PutWord(static_cast<std::uint16_t>(problem.constraintCount));
  out.PutWord(static_cast<std::uint16_t>(problem.objectiveCount));
  out.PutDouble(problem.accuracy);
  out.PutWord(static_cast<std::uint16_t>(problem.problemType));
  for (int i = 0; i < kMaxVariables; ++i) {
    out.PutDouble(problem.upperBounds[i]);  // upper bound first
    out.PutDouble(problem.lowerBounds[i]);
  }
  out.PutWord(static_cast<std::uint16_t>(problem.selectedObjective));
  // All ten records go out whatever objectiveCount says, which keeps the later offsets fixed.
  for (int k = 0; k < kObjectiveSlots; ++k) {
    WriteSlot(out, problem.objectives[k]);
    out.PutDouble(problem.convolutionMultipliers[k]);
  }
  for (const FunctionSlot& slot : problem.inequalities) WriteSlot(out, slot);
  for (const FunctionSlot& slot : problem.equalities) WriteSlot(out, slot);
  return bytes;
}

ProblemLoadResult LoadProblemBytes(const unsigned char* data, std::size_t size, Problem& problem,
                                   LibraryPolicy& policy, const std::string& fileName) {
  // An empty file counts as loaded: the status stays kLoaded and the problem is not touched, so
  // callers must look at emptyFile to tell the two apart.
  if (size == 0) {
    ProblemLoadResult result;
    result.emptyFile = true;
    return result;
  }
  if (size < kProblemFileSize) {
    return Refuse(ProblemLoadResult::kFormatError, "The file ends after " + std::to_string(size) +
                                                       " of " + std::to_string(kProblemFileSize) +
                                                       " bytes, in " + FieldAt(size) + ".");
  }

  // With 210 slot records and 200 bounds the record is large, so it lives on the heap, not the
  // stack.
  auto record = std::make_unique<ProblemRecord>();
  ByteReader in(data, kProblemFileSize);
  record->variableCount = in.GetWord();
  record->equalityCount = in.GetWord();
  record->constraintCount = in.GetWord();
  record->objectiveCount = in.GetWord();
  record->accuracy = in.GetDouble();
  record->problemType = in.GetWord();
  for (int i = 0; i < kMaxVariables; ++i) {
    record->upperBounds[i] = in.GetDouble();
    record->lowerBounds[i] = in.GetDouble();
  }
  record->selectedObjective = in.GetWord();
  for (SlotRecord& slot : record->objectives) slot = ReadSlot(in, true);
  for (SlotRecord& slot : record->inequalities) slot = ReadSlot(in, false);
  for (SlotRecord& slot : record->equalities) slot = ReadSlot(in, false);
  // Ending at exactly the record size also shows that the reads above add up to the layout
  // constants.
  if (!in.ok() || in.Position() != kProblemFileSize) {
    return Refuse(ProblemLoadResult::kFormatError, "The record could not be read whole.");
  }
  if (std::string broken = CheckCounts(*record); !broken.empty()) {
    return Refuse(ProblemLoadResult::kFormatError, broken);
  }

  // Libraries run code of their own when they load: ask once, naming each path
  // the file would load.
  std::vector<std::string> paths;
  const auto collect = [&paths](const auto& slots) {
    for (const SlotRecord& slot : slots) {
      // Text records and paths that CheckLibraryPath turns down are left out, and a path named by
      // several slots is listed once: three slots sharing one path give the policy one entry.
      if (IsLibraryRecord(slot) && !slot.text.empty() &&
          FunctionSlot::CheckLibraryPath(slot.text) &&
          std::find(paths.begin(), paths.end(), slot.text) == paths.end()) {
        paths.push_back(slot.text);
      }
    }
  };
  collect(record->objectives);
  collect(record->inequalities);
  collect(record->equalities);
  // With no loadable path the policy is not asked and mayLoad is false, which changes nothing,
  // since ApplySlot would not attach a library for such a file anyway.
  const bool mayLoad = !paths.empty() && policy.MayLoadLibraries(fileName, paths);

  // From here on the record is sound and the problem takes it over.
  ProblemLoadResult result;
  problem.variableCount = record->variableCount;
  problem.equalityCount = record->equalityCount;
  problem.constraintCount = record->constraintCount;
  problem.objectiveCount = record->objectiveCount;
  problem.accuracy = record->accuracy;
  problem.problemType = record->problemType;
  problem.upperBounds = record->upperBounds;
  problem.lowerBounds = record->lowerBounds;
  problem.selectedObjective = record->selectedObjective;
  // The groups are applied in file order, so failedTexts and unloadedLibraries come out in that
  // order too. A path used by several slots appears in unloadedLibraries once for each slot left
  // without it.
  for (int k = 0; k < kObjectiveSlots; ++k) {
    ApplySlot(record->objectives[k], problem.objectives[k], mayLoad, result.unloadedLibraries,
              FailedSlotText::kObjective, k, result.failedTexts);
    problem.convolutionMultipliers[k] = record->objectives[k].multiplier;
  }
  for (int k = 0; k < kConstraintSlots; ++k) {
    ApplySlot(record->inequalities[k], problem.inequalities[k], mayLoad, result.unloadedLibraries,
              FailedSlotText::kInequality, k, result.failedTexts);
  }
  for (int k = 0; k < kConstraintSlots; ++k) {
    ApplySlot(record->equalities[k], problem.equalities[k], mayLoad, result.unloadedLibraries,
              FailedSlotText::kEquality, k, result.failedTexts);
  }
  return result;
}

ProblemLoadResult LoadProblemBytes(const std::vector<unsigned char>& bytes, Problem& problem,
                                   LibraryPolicy& policy, const std::string& fileName) {
  return LoadProblemBytes(bytes.data(), bytes.size(), problem, policy, fileName);
}

ProblemLoadResult LoadProblemFile(const std::string& path, Problem& problem,
                                  LibraryPolicy& policy) {
  // Bytes beyond the record are never looked at, so no more than it is read.
  std::string bytes;
  std::string reason;
  if (SafeFile::Read(path, kProblemFileSize, &bytes, &reason) != SafeFile::kReadOk) {
    ProblemLoadResult result = Refuse(ProblemLoadResult::kOpenFailed, {});
    result.reason = reason;
    return result;
  }
  return LoadProblemBytes(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                          problem, policy, path);
}

std::string CallbackSlotName(const Problem& problem) {
  // Generic because the objective and constraint arrays differ in size. Slots are matched by kind
  // alone, so an inactive callback slot also counts.
  const auto find = [](const auto& slots, const char* group) -> std::string {
    for (std::size_t k = 0; k < slots.size(); ++k)
      if (slots[k].kind == SlotKind::Callback) return group + std::to_string(k);
    return {};
  };
  std::string name = find(problem.objectives, "objective slot ");
  if (name.empty()) name = find(problem.inequalities, "inequality slot ");
  if (name.empty()) name = find(problem.equalities, "equality slot ");
  return name;
}

bool SaveProblemFile(const std::string& path, const Problem& problem, std::string* message) {
  // Must come before SerializeProblem, which would write a callback slot as an empty library slot
  // and lose the function without a word.
  if (const std::string slot = CallbackSlotName(problem); !slot.empty()) {
    if (message != nullptr)
      *message = std::string(kFailedToSave) + "\nThe function of " + slot +
                 " is given in code (a Python function); a problem file has no place for it. "
                 "Give the slot a text or a library first.";
    return false;
  }
  const std::vector<unsigned char> bytes = SerializeProblem(problem);
  std::string reason;
  if (SafeFile::Write(path,
                      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                      &reason))
    return true;
  if (message != nullptr) *message = std::string(kFailedToSave) + "\n" + reason;
  return false;
}

}  // namespace karven
