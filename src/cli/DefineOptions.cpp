/*
 * Turns the command line of define into a list of edits and applies that list to a problem, in two
 * separate steps. ParseDefine reads each option through ParseEdit, which checks its form and its
 * range without a problem at hand; ApplyDefine then carries out the edits in order and meets the
 * refusals that need real slots, such as a text that does not compile. CheckDefinedSizes comes
 * last, since the counts may disagree between two edits. Array indices are checked while parsing,
 * and ApplyDefine uses them unchecked.
 */
#include "DefineOptions.h"

#include "CliSupport.h"
#include "problem/ProblemRules.h"

namespace karven::cli {

namespace {

using Kind = DefineEdit::Kind;

// An option added here needs its own case in ParseEdit, whose last branch takes whatever name is
// left to be --box.
constexpr OptionRule kDefineOptions[] = {
    {"--variables", true},  {"--equalities", true}, {"--constraints", true}, {"--objectives", true},
    {"--accuracy", true},   {"--type", true},       {"--objective", true},   {"--library", true},
    {"--equality", true},   {"--inequality", true}, {"--select", true},      {"--active", true},
    {"--multiplier", true}, {"--box", true},
};

// Both bounds are allowed values. A text that is not an integer is a usage error (1), an integer
// outside the bounds an input error (2).
int TakeInt(const std::string& option, const std::string& text, int low, int high) {
  int value = 0;
  if (!ParseInt(text, &value)) UsageError(option + ": '" + text + "' is not an integer");
  if (value < low || value > high)
    InputError(option + " " + text + ": must be between " + std::to_string(low) + " and " +
               std::to_string(high));
  return value;
}

double TakeNumber(const std::string& option, const std::string& text) {
  double value = 0.0;
  if (!ParseDouble(text, &value)) UsageError(option + ": '" + text + "' is not a number");
  return value;
}

// Reads "-12:12" as -12 and 12. The two are not compared here; ParseEdit hands them to
// ProblemRules::BoundsRefusal.
void ParseRange(const std::string& option, const std::string& text, double* low, double* high) {
  const size_t colon = text.find(':');
  if (colon == std::string::npos || !ParseDouble(text.substr(0, colon), low) ||
      !ParseDouble(text.substr(colon + 1), high))
    UsageError(option + ": expected LO:HI with two numbers, got '" + text + "'");
}

// "K=REST" for a slot of the group the option fills.
void TakeSlot(const std::string& option, const std::string& value, int slots, DefineEdit* edit) {
  SplitIndexed(option, value, &edit->index, &edit->text);
  // ApplyDefine indexes the slot arrays with this number, so it has to be in range from here on.
  // With 10 slots, "10=..." is refused and 9 is the last.
  if (edit->index < 0 || edit->index >= slots)
    InputError(option + ": slot " + std::to_string(edit->index) + " is outside 0 ... " +
               std::to_string(slots - 1));
}

// Looks the option up in the two tables first, then in the chain of single cases. The kind decides
// which fields of the edit carry meaning; the others keep their defaults, so that equal requests
// compare equal.
DefineEdit ParseEdit(const GivenOption& given) {
  const std::string& option = given.name;
  const std::string& value = given.value;
  DefineEdit edit;
  edit.option = option;
  // The counts and their ranges.
  struct Count {
    const char* option;
    // A pointer to the member lets one table row name the field of Problem that ApplyDefine later
    // sets.
    int Problem::*member;
    int low, high;
  };
  // The ranges stand for each count alone. That equalities may not exceed constraints is left to
  // CheckDefinedSizes, because the other count may still follow on the line.
  static constexpr Count kCounts[] = {
      {"--variables", &Problem::variableCount, 1, kMaxVariables},
      {"--equalities", &Problem::equalityCount, 0, kMaxConstraints},
      {"--constraints", &Problem::constraintCount, 0, kMaxConstraints},
      {"--objectives", &Problem::objectiveCount, 0, kObjectiveSlots},
  };
  for (const Count& count : kCounts) {
    if (option != count.option) continue;
    edit.kind = Kind::kCount;
    edit.count = count.member;
    edit.index = TakeInt(option, value, count.low, count.high);
    return edit;
  }
  // The functions of a slot, K=TEXT or K=PATH.
  struct Slot {
    const char* option;
    Kind kind;
    int slots;
  };
  static constexpr Slot kSlots[] = {
      {"--objective", Kind::kObjectiveText, kObjectiveSlots},
      {"--library", Kind::kLibrary, kObjectiveSlots},
      {"--equality", Kind::kEqualityText, kConstraintSlots},
      {"--inequality", Kind::kInequalityText, kConstraintSlots},
  };
  for (const Slot& slot : kSlots) {
    if (option != slot.option) continue;
    edit.kind = slot.kind;
    TakeSlot(option, value, slot.slots, &edit);
    return edit;
  }
  if (option == "--accuracy") {
    edit.kind = Kind::kAccuracy;
    edit.low = TakeNumber(option, value);
    // An empty reason means that the value is accepted.
    if (std::string why = ProblemRules::AccuracyRefusal(edit.low); !why.empty())
      InputError(option + ": " + why);
  } else if (option == "--type") {
    edit.kind = Kind::kType;
    if (value == "mono")
      edit.index = kSingleObjective;
    else if (value == "multi")
      edit.index = kMultiCriteria;
    else
      UsageError(option + ": expected mono or multi, got '" + value + "'");
  } else if (option == "--multiplier") {
    edit.kind = Kind::kMultiplier;
    TakeSlot(option, value, kObjectiveSlots, &edit);
    edit.low = TakeNumber(option, edit.text);
    // TakeSlot left the number here as text. Once it is in low the text is dropped, so that
    // "2=0.5" and "2=0.50" give the same edit: index 2, low 0.5.
    edit.text.clear();
  } else if (option == "--select") {
    edit.kind = Kind::kSelect;
    edit.index = TakeInt(option, value, 0, kObjectiveSlots - 1);
  } else if (option == "--active") {
    edit.kind = Kind::kActive;
    // SplitString would turn an empty value into one empty part, which TakeInt refuses; skipped,
    // it leaves all slots at 0, which is how '' switches every objective off.
    if (!value.empty()) {
      for (const std::string& part : SplitString(value, ','))
        edit.active[TakeInt(option, part, 0, kObjectiveSlots - 1)] = 1;
    }
  } else {  // --box
    // The '=' tells the two forms apart: "-1:1" is the box of all variables, "0=-1:1" that of
    // variable 0.
    const size_t equals = value.find('=');
    if (equals == std::string::npos) {
      edit.kind = Kind::kBoxAll;
      ParseRange(option, value, &edit.low, &edit.high);
    } else {
      edit.kind = Kind::kBoxOne;
      edit.index = TakeInt(option, value.substr(0, equals), 0, kMaxVariables - 1);
      ParseRange(option, value.substr(equals + 1), &edit.low, &edit.high);
    }
    // -1 stands for a box that names no single variable.
    const int variable = edit.kind == Kind::kBoxOne ? edit.index : -1;
    if (std::string why = ProblemRules::BoundsRefusal(variable, edit.low, edit.high); !why.empty())
      InputError(option + ": " + why);
  }
  return edit;
}

// Gives slot a text function, or empties it for an empty text.
void AssignSlotText(FunctionSlot& slot, const std::string& option, const std::string& text) {
  if (text.empty()) {
    slot.Empty();
    return;
  }
  if (!slot.AssignText(text))
    InputError(option + ": '" + text + "': " + slot.interpreter.ErrorMessage());
}

}  // namespace

std::span<const OptionRule> DefineOptionRules() { return kDefineOptions; }

DefineRequest ParseDefine(const std::vector<std::string>& args) {
  const ParsedArgs parsed = ParseArgs(args, kDefineOptions, "define");
  DefineRequest request;
  // Help returns before the operand is asked for, so "define --help" needs no FILE.
  if (parsed.help) {
    request.help = true;
    return request;
  }
  request.file = SingleOperand(parsed, "FILE");
  for (const GivenOption& given : parsed.options) request.edits.push_back(ParseEdit(given));
  return request;
}

// Works on the problem in place: when an edit is refused, the edits before it have already been
// made. A caller must therefore drop the problem on a throw and save it after a normal return.
std::set<std::pair<std::string, int>> ApplyDefine(std::span<const DefineEdit> edits,
                                                  Problem& problem, const LibraryAttacher& attach) {
  std::set<std::pair<std::string, int>> assigned;
  for (const DefineEdit& edit : edits) {
    // What k counts depends on the kind: a slot, a variable, a problem type or, for kCount, the
    // new count itself.
    const int k = edit.index;
    switch (edit.kind) {
      case Kind::kCount:
        problem.*edit.count = k;
        break;
      case Kind::kAccuracy:
        problem.accuracy = edit.low;
        break;
      case Kind::kType:
        problem.problemType = k;
        break;
      case Kind::kObjectiveText:
        assigned.insert({"--objective", k});
        AssignSlotText(problem.objectives[k], edit.option, edit.text);
        break;
      case Kind::kLibrary: {
        // Recorded under the name of --objective because both options fill the same slot; a slot
        // given both ways appears once in the set.
        assigned.insert({"--objective", k});
        std::string message;
        if (edit.text.empty())
          problem.objectives[k].Empty();
        else if (!attach(problem.objectives[k], edit.text, &message))
          InputError(edit.option + ": " + OneLine(message));
        break;
      }
      case Kind::kEqualityText:
      case Kind::kInequalityText: {
        assigned.insert({edit.option, k});
        FunctionSlot& slot =
            edit.kind == Kind::kEqualityText ? problem.equalities[k] : problem.inequalities[k];
        AssignSlotText(slot, edit.option, edit.text);
        // Set after the text, so the flag follows this option whatever the slot held before.
        slot.active = edit.text.empty() ? 0 : 1;
        break;
      }
      case Kind::kMultiplier:
        problem.convolutionMultipliers[k] = edit.low;
        break;
      case Kind::kSelect:
        problem.selectedObjective = k;
        break;
      case Kind::kActive:
        // Writes every slot, so a later --active replaces an earlier one instead of adding to it.
        for (int slot = 0; slot < kObjectiveSlots; ++slot)
          problem.objectives[slot].active = edit.active[slot];
        break;
      case Kind::kBoxAll:
        // The variables the problem has when the option comes.
        for (int i = 0; i < problem.variableCount && i < kMaxVariables; ++i) {
          // Order counts: on a problem of 3 variables, "--box -1:1 --variables 5" sets variables 0
          // to 2 and leaves 3 and 4 with the bounds they had.
          problem.lowerBounds[i] = edit.low;
          problem.upperBounds[i] = edit.high;
        }
        break;
      case Kind::kBoxOne:
        // The variable is not compared with variableCount, so its box may be given before
        // --variables raises the count.
        problem.lowerBounds[k] = edit.low;
        problem.upperBounds[k] = edit.high;
        break;
    }
  }
  return assigned;
}

// Equal counts pass, meaning no inequalities. On a problem with 3 constraints, "--equalities 4
// --constraints 6" breaks the rule after its first edit and meets it after the second, which is
// why this check must wait for the end.
void CheckDefinedSizes(const Problem& problem) {
  if (problem.equalityCount > problem.constraintCount)
    InputError("the equalities (" + std::to_string(problem.equalityCount) +
               ") outnumber the constraints in all (" + std::to_string(problem.constraintCount) +
               "); --constraints counts equalities and inequalities together");
}

}  // namespace karven::cli
