#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bm/StatusTexts.h"

namespace karven {

// The seven methods a run command can start, and one of NLopt's algorithms
// (the one the "More methods" settings choose).
enum class RunMethod : int {
  kPowell = 0,
  kConjugateGradients,
  kDirectSearch,
  kPenalty,
  kLagrange,
  kCluster,
  kCovering,
  kNlopt,
  kPagmo,  // one of pagmo2's algorithms (the "Population methods" settings choose it)
};

// The workbench's own methods: kPowell ... kCovering.
inline constexpr int kRunMethodCount = 7;

// Short name of a method as the command line spells it: "powell", "cg",
// "direct", "penalty", "lagrange", "cluster", "covering"; "nlopt" for NLopt's
// algorithms (which the command line names "nlopt:NAME"), "pagmo" for
// pagmo2's ("pagmo:NAME").
std::string_view RunMethodName(RunMethod method);
// The method of that short name, one of the seven; false when there is none.
bool RunMethodFromName(std::string_view name, RunMethod* method);
// Powell, conjugate gradients and direct search minimise over the box alone.
bool IsUnconstrainedMethod(RunMethod method);

// The status texts of a method: its own table (the constrained and global
// methods reuse some codes with other meanings).
StatusTable StatusTexts(RunMethod method);
// The text of a method's status code from that table; "status N" for a code
// the method does not return. Without facts a shared code reads as its kAlways
// entry; with them, as the outcome the run's facts show.
std::string StatusText(RunMethod method, int status);
std::string StatusText(RunMethod method, int status, const StatusFacts& facts);

// What one run did: the method and its returned status, the function value
// shown at the end, the end point, the problem vector at the end point and the
// constraint multipliers (constrained and global methods; empty for the others),
// the number of problem evaluations made by the run, the final ones included,
// and the wall time of the whole run. A run of NLopt also names its algorithm,
// gives NLopt's result code as its status and reports no multipliers.
struct RunReport {
  RunMethod method = RunMethod::kPowell;
  std::string algorithm;  // NLopt's name of the algorithm ("" for the seven)
  int status = 0;
  bool stopped = false;       // the user's stop flag was set when the method returned
  double value = 0.0;         // currentValue after the final evaluation
  std::vector<double> point;  // the n values of currentPoint
  std::vector<double> resultVector;
  std::vector<double> multipliers;
  long long evaluations = 0;
  // The evaluator's status after the final evaluation that gave value: 0 ok,
  // 1 a function slot without function, 2 a function text that failed.
  int finalEvaluationStatus = 0;
  double seconds = 0.0;
  bool paretoPointAdded = false;
  std::string message;  // "Function value = %12.6lg"
  std::string detail;   // what the method said beyond its status (NLopt's message), or ""
  // The seed of the run's random source: the same seed (--seed) repeats the run.
  std::uint32_t seed = 0;
  // The violation V = sum |h_i| + sum max(0, g_j) of the problem's constraints
  // at the end point: 0 without constraints, NaN when a constraint gave no
  // value there. The constrained methods' final vector gives it; after a
  // box-only method the constraints are evaluated once more (not counted).
  double violation = 0.0;
  // V <= the problem's accuracy (false for a NaN V).
  bool feasible = true;
  // The method's iteration counter at its end (the covering method's: the
  // boxes examined); -1 for a method that counts none (NLopt's).
  int iterations = -1;
  // The run ended at its iteration limit (NLopt's: at maxeval or maxtime)
  // rather than by its convergence test.
  bool limitReached = false;

  // Completed by the run protocol, which every program only formats: the
  // method's title in the catalogue ("Powell method", NLopt's name), the text
  // of the status as the run's facts read it, and the note on an end point
  // whose final evaluation failed (or that the Pareto set could not take), or "".
  std::string title;
  std::string statusText;
  std::string note;
  // NLopt's points outside the box that were clamped into it before they were
  // evaluated or returned (0 for the seven).
  long long clampedPoints = 0;
  // A Lipschitz estimate made at the start of the run: its evaluations (each
  // point at which it evaluated every function; not among evaluations), and
  // the best of its points (the feasible one of least objective, else the one
  // of least violation) with its objective value; empty without an estimate.
  long long estimateEvaluations = 0;
  std::vector<double> estimatePoint;
  double estimateValue = 0.0;

  // The budget that ended the run: "" none, "evaluations" or "time". Its text
  // ("budget of N evaluations reached", "time budget reached") then stands in
  // for the method's status text. The run ended as a stopped run does, but
  // stopped stays false: that is the user's stop, which ends a study too.
  std::string budget;
  std::string budgetText;

  // A run of several objectives (pagmo's nsga2, moead, nspso): the points of
  // its front, the points of them the Pareto set took, and the hypervolume
  // the front's feasible points dominate up to the reference point (in each
  // objective the front's largest value plus a tenth of its range over the
  // front, plus 1 for a constant one; NaN without a feasible point). The
  // generations a population method evolved are its iterations.
  int frontSize = 0;
  int frontPointsAdded = 0;
  double frontHypervolume = 0.0;
  std::vector<double> frontReference;

  // The protocol's text, or the table's without facts for a report made
  // elsewhere (the budget's text when a budget ended it).
  std::string StatusText() const {
    if (!statusText.empty()) return statusText;
    return budgetText.empty() ? karven::StatusText(method, status) : budgetText;
  }
  // "powell" ... "covering", "nlopt:LN_COBYLA", "pagmo:de".
  std::string MethodName() const;
};

}  // namespace karven
