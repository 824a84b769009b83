#pragma once

#include <array>
#include <functional>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "Options.h"
#include "problem/Problem.h"

namespace karven::cli {

// One change that `define` makes to the problem, read and checked from its
// option; what depends on the problem (a text that compiles, a library that
// loads, the variables a box applies to) is left to ApplyDefine.
struct DefineEdit {
  enum class Kind {
    kCount,
    kAccuracy,
    kType,
    kObjectiveText,
    kLibrary,
    kEqualityText,
    kInequalityText,
    kSelect,
    kActive,
    kMultiplier,
    kBoxAll,
    kBoxOne,
  };
  Kind kind = Kind::kCount;
  std::string option;             // as given: "--objective", ...
  int index = 0;                  // the count, slot, variable or problem type
  int Problem::*count = nullptr;  // the count a kCount edit sets
  double low = 0.0;               // the accuracy, the multiplier, the lower bound
  double high = 0.0;              // the upper bound
  std::string text;               // the function text or the library path ("" empties the slot)
  std::array<int, kObjectiveSlots> active{};
  bool operator==(const DefineEdit&) const = default;
};

// What a `define` command line asks for: the file and the changes in order.
struct DefineRequest {
  bool help = false;
  std::string file;
  std::vector<DefineEdit> edits;
  bool operator==(const DefineRequest&) const = default;
};

// The options of define.
std::span<const OptionRule> DefineOptionRules();

// Reads define's arguments. Touches nothing: no file, no library, no problem.
// Refusals are thrown as CliError (1 for a malformed line, 2 for a value
// outside its range).
DefineRequest ParseDefine(const std::vector<std::string>& args);

// Attaches the library at path (as the user gave it) to the slot; false with
// the reason in *message when it does not.
using LibraryAttacher =
    std::function<bool(FunctionSlot& slot, const std::string& path, std::string* message)>;

// Applies the changes in order to the problem; a text that does not compile or
// a library that does not attach is thrown as an input error. Returns the slots
// given a function or emptied, as (option, slot) with "--library" counted as
// "--objective".
std::set<std::pair<std::string, int>> ApplyDefine(std::span<const DefineEdit> edits,
                                                  Problem& problem, const LibraryAttacher& attach);

// The invariants of the problem's counts, checked once every change is made so
// that counts may be given in any order.
void CheckDefinedSizes(const Problem& problem);

}  // namespace karven::cli
