#pragma once

#include <span>
#include <string>

namespace karven {

class ParetoSet;
class Problem;
class Workbench;

// The actions of the Pareto table that change the set as a whole, and the
// joining of sets for the command line. Each resizes the set to the problem's
// counts first, so that the points' layout matches what the evaluation writes.
class ParetoActions {
 public:
  enum Status {
    kOk = 0,
    kSizesRefused = 1,   // n + m + q exceed a point's 210 values, or a > m
    kSizeMismatch = 2,   // sets of different sizes cannot be joined
    kTooManyPoints = 3,  // the joined set would exceed 1000 points
  };

  // "Convert": Resize to variableCount, objectiveCount, constraintCount,
  // equalityCount of the problem.
  static Status Convert(Workbench& workbench, std::string* message);
  // "Recount": Convert, then recount every point. *failedPoints (when given)
  // receives the number of points whose evaluation failed; their values are
  // kept all the same.
  static Status Recount(Workbench& workbench, std::string* message, int* failedPoints = nullptr);
  // "Select": Convert, then keep the evaluable, feasible, non-dominated points.
  static Status Select(Workbench& workbench, std::string* message);

  // kSizeMismatch, with both sizes told, when the set holds points of other
  // sizes than the problem's: Recount and Select would first cut their values
  // that do not fit or pad them with zeros. The command line and the Python
  // module refuse them then, so that only a Convert asked for resizes a set;
  // the Pareto table converts first, as its buttons do.
  // A run that adds points to a set refuses such a set before it starts.
  static Status CheckSizes(const ParetoSet& set, const Problem& problem, std::string* message);

  // Joins the points of sets of equal sizes, in order, into *result (replaced
  // only on success). An empty list gives an empty set.
  static Status Merge(std::span<const ParetoSet* const> sets, ParetoSet* result,
                      std::string* message);
};

}  // namespace karven
