/*
 * Reshapes, recounts, filters and joins Pareto sets, reporting each outcome as a status with an
 * optional text. Recounting and selecting both go through the conversion first and give up with
 * its status if it refuses, so the evaluator works only on points laid out to the problem's
 * counts. The size check changes nothing and lets a caller find out beforehand whether that
 * conversion would alter existing points. Joining needs no workbench: it compares the sets with
 * each other and builds the result apart from its inputs.
 */
#include "run/ParetoActions.h"

#include <vector>

#include "multi/ParetoSet.h"
#include "workbench/Workbench.h"

namespace karven {

namespace {

// A null message means the caller wants only the status.
void Say(std::string* message, const std::string& text) {
  if (message != nullptr) *message = text;
}

// The size check writes the problem's counts by hand in this same order, so a change here belongs
// there too.
std::string SizesText(const ParetoSet& set) {
  return "n = " + std::to_string(set.GetVariableCount()) +
         ", a = " + std::to_string(set.GetEqualityCount()) +
         ", m = " + std::to_string(set.GetConstraintCount()) +
         ", q = " + std::to_string(set.GetObjectiveCount());
}

}  // namespace

// The counts are tested before the set is touched. A negative constraint count needs no test of
// its own: with a = 0 and m = -1, a > m already refuses it.
ParetoActions::Status ParetoActions::Convert(Workbench& workbench, std::string* message) {
  const Problem& problem = workbench.problem;
  // The problem dialog does not hold equalities to the constraint count; a
  // point cannot lay out more equality values than constraint values.
  if (problem.equalityCount > problem.constraintCount || problem.equalityCount < 0 ||
      problem.variableCount < 0 || problem.objectiveCount < 0) {
    Say(message,
        "The problem's counts cannot lay out a point: " + std::to_string(problem.variableCount) +
            " variables, " + std::to_string(problem.equalityCount) + " equalities among " +
            std::to_string(problem.constraintCount) + " constraints, " +
            std::to_string(problem.objectiveCount) +
            " objectives; the equalities must not exceed the constraints.");
    return kSizesRefused;
  }
  // The argument order is n, q, m, a, not the n, a, m, q of the messages.
  if (!workbench.paretoSet.Resize(problem.variableCount, problem.objectiveCount,
                                  problem.constraintCount, problem.equalityCount)) {
    Say(message, "The problem's " + std::to_string(problem.variableCount) + " variables, " +
                     std::to_string(problem.constraintCount) + " constraints (" +
                     std::to_string(problem.equalityCount) + " equalities) and " +
                     std::to_string(problem.objectiveCount) + " objectives do not fit in the " +
                     std::to_string(ParetoSet::kPointWidth) + " values of a point.");
    return kSizesRefused;
  }
  return kOk;
}

// A point that fails is counted and the loop goes on, so kOk can come with failures; *failedPoints
// tells them apart. It is not written when the conversion refuses.
ParetoActions::Status ParetoActions::Recount(Workbench& workbench, std::string* message,
                                             int* failedPoints) {
  const Status status = Convert(workbench, message);
  if (status != kOk) return status;
  int failed = 0;
  ParetoSet& set = workbench.paretoSet;
  for (int p = 0; p < set.GetPointCount(); ++p)
    if (set.RecountPoint(p, workbench.evaluator) != FunctionEvaluator::kOk) ++failed;
  if (failedPoints != nullptr) *failedPoints = failed;
  return kOk;
}

ParetoActions::Status ParetoActions::Select(Workbench& workbench, std::string* message) {
  const Status status = Convert(workbench, message);
  if (status != kOk) return status;
  workbench.paretoSet.SelectOptimal(workbench.evaluator, workbench.problem);
  return kOk;
}

ParetoActions::Status ParetoActions::CheckSizes(const ParetoSet& set, const Problem& problem,
                                                std::string* message) {
  // A set without points matches any problem, since there are no values to cut or pad.
  if (set.GetPointCount() == 0 || (set.GetVariableCount() == problem.variableCount &&
                                   set.GetEqualityCount() == problem.equalityCount &&
                                   set.GetConstraintCount() == problem.constraintCount &&
                                   set.GetObjectiveCount() == problem.objectiveCount))
    return kOk;
  Say(message, "The set has the sizes " + SizesText(set) +
                   ", the problem n = " + std::to_string(problem.variableCount) +
                   ", a = " + std::to_string(problem.equalityCount) +
                   ", m = " + std::to_string(problem.constraintCount) +
                   ", q = " + std::to_string(problem.objectiveCount) +
                   "; recounting or selecting would cut or pad its points.");
  return kSizeMismatch;
}

// The pointers in sets and result must not be null; only message may be. The result may be one of
// the inputs, because it is assigned after the last point has been read.
ParetoActions::Status ParetoActions::Merge(std::span<const ParetoSet* const> sets,
                                           ParetoSet* result, std::string* message) {
  ParetoSet joined;
  // This comes before front(), which is undefined on an empty span.
  if (sets.empty()) {
    *result = std::move(joined);
    return kOk;
  }
  const ParetoSet& first = *sets.front();
  // Wider than int, so that the sum over many sets cannot overflow before it is compared with the
  // capacity.
  long long total = 0;
  for (std::size_t i = 0; i < sets.size(); ++i) {
    const ParetoSet& set = *sets[i];
    if (set.GetVariableCount() != first.GetVariableCount() ||
        set.GetEqualityCount() != first.GetEqualityCount() ||
        set.GetConstraintCount() != first.GetConstraintCount() ||
        set.GetObjectiveCount() != first.GetObjectiveCount()) {
      // Sets are numbered from 1 in the text: i = 1 is reported as "Set 2".
      Say(message, "Set " + std::to_string(i + 1) + " has the sizes " + SizesText(set) +
                       ", set 1 has " + SizesText(first) + "; only sets of equal sizes join.");
      return kSizeMismatch;
    }
    total += set.GetPointCount();
  }
  // Checked before anything is appended, as the copy loop ignores what AppendPoint returns. With a
  // capacity of 1000, sets of 600 and 400 points join, while 600 and 401 are refused.
  if (total > ParetoSet::kCapacity) {
    Say(message, "The sets hold " + std::to_string(total) +
                     " points together; a set holds at most " +
                     std::to_string(ParetoSet::kCapacity) + ".");
    return kTooManyPoints;
  }
  joined.SetVariableCount(first.GetVariableCount());
  joined.SetEqualityCount(first.GetEqualityCount());
  joined.SetConstraintCount(first.GetConstraintCount());
  joined.SetObjectiveCount(first.GetObjectiveCount());
  const int n = first.GetVariableCount(), a = first.GetEqualityCount();
  // Inequalities have their own index from 0, apart from the equalities: m = 5 and a = 2 give
  // inequalities 0 to 2.
  const int inequalities = first.GetConstraintCount() - a, q = first.GetObjectiveCount();
  for (const ParetoSet* set : sets)
    for (int p = 0; p < set->GetPointCount(); ++p) {
      // Appends a point without variables, then fills it group by group at the last index.
      joined.AppendPoint(nullptr, 0);
      const int to = joined.GetPointCount() - 1;
      for (int j = 0; j < n; ++j) joined.SetVariable(j, to, set->GetVariable(j, p));
      for (int j = 0; j < a; ++j) joined.SetEquality(j, to, set->GetEquality(j, p));
      for (int j = 0; j < inequalities; ++j) joined.SetInequality(j, to, set->GetInequality(j, p));
      for (int j = 0; j < q; ++j) joined.SetObjective(j, to, set->GetObjective(j, p));
    }
  *result = std::move(joined);
  return kOk;
}

}  // namespace karven
