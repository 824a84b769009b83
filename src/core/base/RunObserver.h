#pragma once

namespace karven {

// The part of a run an evaluation belongs to. The unconstrained and the
// constrained methods have none; the global methods sample (their random
// points, or the centres of their boxes) and search locally (each local
// search, and their evaluation of where it ended); the run protocol ends every
// run with its evaluation at the end point. A Lipschitz estimate made at the
// start of a run evaluates the functions at its own points (numbered among
// the estimate's evaluations, which are not the run's).
enum class RunPhase : unsigned char {
  kNone = 0,
  kSample = 1,
  kLocalSearch = 2,
  kFinal = 3,
  kEstimate = 4,
};

// "", "sample", "local", "final", "estimate".
const char* RunPhaseName(RunPhase phase);
// The phase of that name; false when there is none.
bool RunPhaseFromName(const char* name, RunPhase* phase);

// One evaluation of the problem made by a run, as an observer sees it.
struct EvaluationRecord {
  // The evaluation's place among the run's counted evaluations, from 1: the
  // last record's number is the run's count of evaluations.
  long long number = 0;
  const double* point = nullptr;  // variableCount values, valid during the call only
  int variableCount = 0;
  // The run objective's value: the selected objective or the convolution of
  // the objectives (a constrained run's final evaluation of the selected
  // objective alone gives that).
  double value = 0.0;
  // Constrained and global runs: the violation V = sum |h_i| + sum max(0, g_j)
  // of the constraint values evaluated with the objective.
  bool hasViolation = false;
  double violation = 0.0;
  // Penalty and Lagrange runs (also as the local searches of a global run):
  // 0 for the start point, k for the evaluations of the k-th auxiliary
  // problem; -1 outside them.
  int auxiliaryProblem = -1;
  RunPhase phase = RunPhase::kNone;
  // The evaluator's status: 0 every function gave a value, 1 a library slot
  // without a function, 2 a function text failed (the value is then 0.0).
  int status = 0;
};

// Seam: an optional observer of a run. It is told when a run starts (its
// number of variables), every counted evaluation of the problem in order, and
// when the run has ended. Observing changes nothing of what the run computes.
class RunObserver {
 public:
  virtual ~RunObserver() = default;
  virtual void RunStarted(int variableCount) { (void)variableCount; }
  virtual void Evaluated(const EvaluationRecord& record) = 0;
  virtual void RunEnded() {}
};

}  // namespace karven
