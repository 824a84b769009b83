/*
 * Turns the state of a problem, and later the report of its run, into sentences for the user.
 * RunWarnings inspects the slots and multipliers without evaluating a function and returns one
 * string per finding. RunEndNote works from the report alone and joins its findings into one
 * string. Both give an empty result when there is nothing to say.
 */
#include "run/RunNotes.h"

#include <algorithm>

#include "problem/FunctionEvaluator.h"
#include "problem/Problem.h"
#include "run/RunReport.h"

namespace karven {

namespace {

// A slot that evaluates as undefined: a library slot without its function.
bool HasNoFunction(const FunctionSlot& slot) {
  return slot.kind == SlotKind::Library && slot.function == nullptr;
}

std::string WhyNoFunction(const FunctionSlot& slot) {
  return slot.IsEmpty() ? "is empty" : "has a library that is not loaded";
}

}  // namespace

std::vector<std::string> RunWarnings(const Problem& problem) {
  std::vector<std::string> warnings;
  if (problem.problemType == kSingleObjective) {
    const int k = problem.selectedObjective;
    // The index is tested before the slot is read; a selection outside the array gives no warning.
    if (k >= 0 && k < kObjectiveSlots && HasNoFunction(problem.objectives[k])) {
      warnings.push_back("The objective function " + WhyNoFunction(problem.objectives[k]) +
                         ": the run would end at its first evaluation, with the function "
                         "value 0.");
    }
    return warnings;
  }
  if (problem.problemType != kMultiCriteria) return warnings;

  // Bounds the range of multipliers read below; a negative count becomes 0 and takes the branch
  // for no objectives.
  const int q = std::clamp(problem.objectiveCount, 0, kObjectiveSlots);
  if (q == 0) {
    warnings.push_back(
        "The multicriteria problem has no objectives: the convolution is 0 everywhere and the "
        "run stays at its start point.");
    return warnings;
  }
  // The convolution takes the first q active objective slots, in slot order.
  int counted = 0;
  // With q = 2 and slots 0, 2 and 3 active, slots 0 and 2 are checked and named 1 and 3; slot 3 is
  // never looked at.
  for (int k = 0; k < kObjectiveSlots && counted < q; ++k) {
    const FunctionSlot& slot = problem.objectives[k];
    if (slot.active == 0) continue;
    ++counted;
    if (HasNoFunction(slot)) {
      warnings.push_back("Objective function " + std::to_string(k + 1) + " " + WhyNoFunction(slot) +
                         ": the run would end at its first evaluation.");
    }
  }
  // Reads multipliers 0 to q - 1 by position, whatever slots were counted above. The test needs q
  // >= 1, since all_of is true for an empty range.
  const bool allZero =
      std::all_of(problem.convolutionMultipliers.begin(),
                  problem.convolutionMultipliers.begin() + q, [](double w) { return w == 0.0; });
  if (allZero) {
    warnings.push_back(
        "All convolution multipliers are 0: the convolution is constant and the run stays at "
        "its start point.");
  }
  return warnings;
}

std::string RunEndNote(const RunReport& report, bool multicriteria) {
  std::string note;
  switch (report.finalEvaluationStatus) {
    case FunctionEvaluator::kOk:
      break;
    case FunctionEvaluator::kUndefinedFunction:
      note =
          "The function value could not be computed at the end point: a function slot has "
          "no function (it is empty, or its library is not loaded).";
      break;
    default:
      note =
          "The function value could not be computed at the end point: the evaluation of a "
          "function text failed there.";
      break;
  }
  // Independent of the evaluation status, so both sentences can appear, one per line.
  if (multicriteria && !report.paretoPointAdded) {
    if (!note.empty()) note += "\n";
    note +=
        "The end point could not be added to the Pareto set: the set is full (1000 "
        "points), or its points have no room for the variables.";
  }
  return note;
}

}  // namespace karven
