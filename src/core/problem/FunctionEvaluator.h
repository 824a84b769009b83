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

  // Gradients. Whether the selected objective, and whether every function
  // of the problem vector, gives its gradient (texts, and libraries that
  // export func_grad; FunctionSlot::HasGradient).
  bool HasSelectedObjectiveGradient() const;
  bool HasProblemVectorGradient() const;
  // EvaluateSelectedObjective with the objective's gradient: gradient[k] is
  // its derivative by x_k, k < n. The value and status are those of
  // EvaluateSelectedObjective (bit for bit for a text); gradientDefined
  // tells whether the gradient holds, see below.
  double EvaluateSelectedObjectiveGradient(const double* x, double* gradient);
  // EvaluateProblemVector with the gradients of its m + 1 values:
  // gradients[i * n + k] is the derivative of values[i] by x_k.
  void EvaluateProblemVectorGradient(const double* x, double* values, double* gradients);
  // Whether every function of the full vector gives its gradient, and
  // EvaluateFullVector with the gradients of its m + K values (rows of n).
  bool HasFullVectorGradient() const;
  void EvaluateFullVectorGradient(const double* x, double* values, double* gradients);
  // One slot's value and gradient (n doubles); sets status on failure, and
  // *defined to false where the gradient does not hold.
  double EvaluateSlotGradient(FunctionSlot& slot, const double* x, double* gradient, bool* defined);

  int status = kOk;
  // After a gradient operation: every gradient it wrote holds. False where a
  // function gives none (its rows are NaN), where a text's derivative is not
  // defined at x (sqrt at 0, % where it jumps), after an evaluation error,
  // and where a component is not finite; the method then takes differences.
  bool gradientDefined = false;
  // Calls of the four operations above and of the two gradient operations
  // since the last ResetCount: an evaluation with a gradient counts as one.
  long long evaluationCount = 0;
  // Of these, the gradient operations whose gradient held.
  long long gradientEvaluationCount = 0;
  void ResetCount() {
    evaluationCount = 0;
    gradientEvaluationCount = 0;
  }

 private:
  // Walks the active slots of a group into values[position...] until count
  // values are written or the group ends.
  template <typename Slots>
  void EvaluateGroup(Slots& slots, int count, const double* x, double* values);
  // The a equalities, then the m - a inequalities, into values; returns m.
  int EvaluateConstraintGroups(const double* x, double* values);
  // The same with the gradients, a row of n for each value.
  template <typename Slots>
  void EvaluateGroupGradient(Slots& slots, int count, const double* x, double* values,
                             double* gradients, bool* defined);
  template <typename Slots>
  static bool GroupHasGradient(const Slots& slots, int count);
  // Counts a vector evaluation with gradients, clears the status and then
  // evaluates the constraint groups with their gradients (a row of n each);
  // returns m.
  int BeginVectorGradient(const double* x, double* values, double* gradients);
  int VariableCount() const;

  Problem& problem_;
  // Library functions take a non-const pointer; they are handed a copy so that
  // a library cannot change the method's point.
  double scratch_[100] = {};
};

}  // namespace karven
