#pragma once

namespace karven {

class Workbench;

// The four ways a run reaches the problem. Each first lets the run monitor pump
// the window system once (paced by the monitor), so that a stop button can set
// the stop flag, and then evaluates through the workbench's evaluator, which
// leaves its evaluation status (0 ok, 1 undefined function, 2 interpreter
// error) for the caller to read. None of them allocates.
//
// Convolution: F(x) = sum_{k<q} w_k * f_k(x) in the order k = 0, 1, ..., with
// q = objectiveCount, f_k the k-th active objective slot in slot order and w the
// convolution multipliers; 0.0 when q = 0. When fewer than q objective slots are
// active, the missing terms contribute 0.
//
// Each evaluation is told to the run monitor's observers, when there are any:
// its number among the evaluator's counted evaluations, the point, the value
// (the selected objective, the convolution, or out[m] of a vector), for a
// vector the violation V of its constraint values, and the monitor's trace mark.

// Value of the selected objective slot at x.
double SelectedObjectiveValue(Workbench& workbench, const double* x);

// The convolution of the objectives at x.
double ConvolutionValue(Workbench& workbench, const double* x);

// out[0..m-1] the constraint values (equalities first), out[m] the selected
// objective; m = constraintCount, m + 1 doubles.
void ProblemVector(Workbench& workbench, const double* x, double* out);

// out[0..m-1] the constraint values as above, out[m] the convolution.
void ConvolutionProblemVector(Workbench& workbench, const double* x, double* out);
// out[0..m-1] the constraint values as above, out[m..m+q-1] the q =
// objectiveCount objectives (0 for an objective slot that is not active);
// the observers are told the convolution.
void FullProblemVector(Workbench& workbench, const double* x, double* out);

// V(F) = sum_{i<a} |F_i| + sum_{a<=j<m} max(0, F_j): how far the constraint
// values F[0..m-1] (equalities first) are from feasible.
double ConstraintViolation(const double* F, int a, int m);

// The status rule of every problem-facing objective, applied after each
// evaluation: a set stop flag gives 1 (also over an earlier 2), else a non-zero
// evaluation status gives 2, else the status stays as it was.
int StatusAfterEvaluation(const Workbench& workbench, int status);

}  // namespace karven
