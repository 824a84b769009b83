#pragma once

namespace karven {

class Problem;
class FunctionSlot;

// Evaluates the problem's functions at a point. Every value that a method, a run
// or the Pareto set takes from the problem passes through the operations
// below; each sets the evaluation status to 0 first and leaves it for the caller:
//   0 every evaluated slot gave a value,
//   1 a Library slot without a function (value 0.0),
//   2 a Text slot raised an evaluation error (value 0.0), or a Callback slot
//     reported a failed evaluation (the value it returned);
// the status of the last failing slot wins. Nothing here allocates (a callback
// may).
class FunctionEvaluator {
 public:
  enum Status { kOk = 0, kUndefinedFunction = 1, kInterpreterError = 2 };

  explicit FunctionEvaluator(Problem& problem) : problem_(problem) {}

  // Value of objective slot selectedObjective, active or not.
  double EvaluateSelectedObjective(const double* x);
  // values[0..a-1] equalities, values[a..m-1] inequalities, values[m] the
  // selected objective. m + 1 doubles.
  void EvaluateProblemVector(const double* x, double* values);
  // values[0..m-1] constraints as above, values[m..m+K-1] the K active objectives.
  void EvaluateFullVector(const double* x, double* values);
  // values[0..K-1] the K = objectiveCount active objectives in slot order.
  void EvaluateObjectives(const double* x, double* values);
  // values[0..m-1] the constraints alone, as in EvaluateProblemVector.
  void EvaluateConstraints(const double* x, double* values);

  // One slot at x (n = variableCount); sets status on failure, not to 0 first.
  double EvaluateSlot(FunctionSlot& slot, const double* x);

  int status = kOk;
  // Calls of the operations above since the last ResetCount.
  long long evaluationCount = 0;
  void ResetCount() { evaluationCount = 0; }

 private:
  // Walks the active slots of a group into values[position...] until count
  // values are written or the group ends.
  template <typename Slots>
  void EvaluateGroup(Slots& slots, int count, const double* x, double* values);
  // The a equalities, then the m - a inequalities, into values; returns m.
  int EvaluateConstraintGroups(const double* x, double* values);

  Problem& problem_;
  // Library functions take a non-const pointer; they are handed a copy so that
  // a library cannot change the method's point.
  double scratch_[100] = {};
};

}  // namespace karven
