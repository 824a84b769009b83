#pragma once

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
};

// The workbench's own methods: kPowell ... kCovering.
inline constexpr int kRunMethodCount = 7;

// Short name of a method as the command line spells it: "powell", "cg",
// "direct", "penalty", "lagrange", "cluster", "covering"; "nlopt" for NLopt's
// algorithms (which the command line names "nlopt:NAME").
std::string_view RunMethodName(RunMethod method);
// The method of that short name, one of the seven; false when there is none.
bool RunMethodFromName(std::string_view name, RunMethod* method);
// Powell, conjugate gradients and direct search minimise over the box alone.
bool IsUnconstrainedMethod(RunMethod method);

// The status texts of a method: its own table (the constrained and global
// methods reuse some codes with other meanings).
StatusTable StatusTexts(RunMethod method);
// The text of a method's status code from that table; "status N" for a code
// the method does not return.
std::string StatusText(RunMethod method, int status);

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
  // The budget that ended the run: "" none, "evaluations" or "time". Its text
  // ("budget of N evaluations reached", "time budget reached") then stands in
  // for the method's status text. The run ended as a stopped run does, but
  // stopped stays false: that is the user's stop, which ends a study too.
  std::string budget;
  std::string budgetText;

  std::string StatusText() const {
    return budgetText.empty() ? karven::StatusText(method, status) : budgetText;
  }
  // "powell" ... "covering", "nlopt:LN_COBYLA".
  std::string MethodName() const;
};

}  // namespace karven
