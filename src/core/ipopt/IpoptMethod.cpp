/*
 * Runs Ipopt through its C interface on a vector of m constraint values followed by the objective.
 * Run refuses problems that cannot start, prepares the buffers and options, and hands Ipopt static
 * callbacks with the method itself as user data. The value and derivative callbacks go through At,
 * which evaluates a point only when it differs from the cached one, and then copy from the shared
 * values_ and jacobian_. A non-zero status links the parts: At stops evaluating, Intermediate ends
 * the iterations, and Run then reports a user stop and returns the best point instead of Ipopt's
 * last one.
 */
#include "ipopt/IpoptMethod.h"

#include <IpStdCInterface.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/RunMonitor.h"
#include "settings/MethodSettings.h"

namespace karven {

namespace {

// kUserRequestedStop has two rows because Run returns it both for a requested stop and for a
// function without a value; the StatusCase entry tells them apart.
constexpr StatusEntry kIpoptTexts[] = {
    {IpoptMethod::kSolveSucceeded,
     "Solve_Succeeded: the optimality conditions hold within the tolerances"},
    {IpoptMethod::kSolvedToAcceptableLevel,
     "Solved_To_Acceptable_Level: the optimality conditions hold within the acceptable "
     "tolerances"},
    {IpoptMethod::kInfeasibleProblemDetected,
     "Infeasible_Problem_Detected: the constraints seem to have no feasible point"},
    {IpoptMethod::kSearchDirectionTooSmall,
     "Search_Direction_Becomes_Too_Small: the steps became too small to make progress"},
    {IpoptMethod::kDivergingIterates, "Diverging_Iterates: the points grew without bound"},
    {IpoptMethod::kUserRequestedStop, "User_Requested_Stop: stopped by the user",
     StatusCase::kStopSeen},
    {IpoptMethod::kUserRequestedStop, "User_Requested_Stop: a function gave no value"},
    {IpoptMethod::kFeasiblePointFound, "Feasible_Point_Found: a feasible point was found"},
    {IpoptMethod::kMaximumIterationsExceeded,
     "Maximum_Iterations_Exceeded: the iteration limit was reached"},
    {IpoptMethod::kRestorationFailed,
     "Restoration_Failed: the restoration phase found no acceptable point"},
    {IpoptMethod::kErrorInStepComputation,
     "Error_In_Step_Computation: the step could not be computed"},
    {IpoptMethod::kMaximumCpuTimeExceeded, "Maximum_CpuTime_Exceeded: the time limit passed"},
    {IpoptMethod::kNotEnoughDegreesOfFreedom,
     "Not_Enough_Degrees_Of_Freedom: more equalities than free variables"},
    {IpoptMethod::kInvalidProblemDefinition,
     "Invalid_Problem_Definition: Ipopt refused the problem"},
    {IpoptMethod::kInvalidOption, "Invalid_Option: Ipopt refused an option"},
    {IpoptMethod::kInvalidNumberDetected,
     "Invalid_Number_Detected: a function or derivative gave a value that is not a number"},
    {IpoptMethod::kUnrecoverableException, "Unrecoverable_Exception: Ipopt failed"},
    {IpoptMethod::kNonIpoptExceptionThrown, "NonIpopt_Exception_Thrown: Ipopt failed"},
    {IpoptMethod::kInsufficientMemory, "Insufficient_Memory: no memory for the run"},
    {IpoptMethod::kInternalError, "Internal_Error: Ipopt failed"},
};

// Ipopt's bound for "no bound" (its nlp_lower_bound_inf).
constexpr double kNoBound = 1e19;
// Ipopt's own tolerances: tol, dual_inf_tol, and the ratio of acceptable_tol to tol.
constexpr double kIpoptTol = 1e-8;
constexpr double kIpoptDualInfeasibility = 1.0;
constexpr double kAcceptableRatio = 100.0;

// The overload follows the argument's C++ type, and Ipopt registers each option with one type, so
// a literal matters: 0 sets an integer option, 0.0 a numeric one. The casts are there because the
// C interface takes non-const strings.
void Option(IpoptProblem problem, const char* name, double value) {
  AddIpoptNumOption(problem, const_cast<char*>(name), value);
}
void Option(IpoptProblem problem, const char* name, int value) {
  AddIpoptIntOption(problem, const_cast<char*>(name), value);
}
void Option(IpoptProblem problem, const char* name, const char* value) {
  AddIpoptStrOption(problem, const_cast<char*>(name), const_cast<char*>(value));
}

}  // namespace

// The callbacks Ipopt calls, each with the method as its data. After a stop
// every one answers with the last values and reports success, so that Ipopt
// reaches the intermediate callback, which ends the run.
struct IpoptMethod::Callbacks {
  static Bool Objective(Index, Number* x, Bool, Number* value, UserDataPtr data) {
    auto* self = static_cast<IpoptMethod*>(data);
    self->At(x, false);
    *value = self->values_[self->m_];
    return TRUE;
  }
  // The objective's gradient is the last row, row m, of a Jacobian stored row by row. With n = 3
  // and m = 2 it starts at offset 6. When At has no derivatives to give, Ipopt gets zeros.
  static Bool ObjectiveGradient(Index n, Number* x, Bool, Number* grad, UserDataPtr data) {
    auto* self = static_cast<IpoptMethod*>(data);
    if (self->At(x, true))
      std::copy_n(self->jacobian_.data() + self->m_ * n, n, grad);
    else
      std::fill_n(grad, n, 0.0);
    return TRUE;
  }
  static Bool Constraints(Index, Number* x, Bool, Index m, Number* g, UserDataPtr data) {
    auto* self = static_cast<IpoptMethod*>(data);
    self->At(x, false);
    std::copy_n(self->values_.data(), m, g);
    return TRUE;
  }
  // The dense Jacobian of the m constraints, row by row.
  static Bool Jacobian(Index n, Number* x, Bool, Index m, Index, Index* rows, Index* columns,
                       Number* values, UserDataPtr data) {
    // Ipopt asks for the structure with null values, and no point is evaluated then. Indices count
    // from 0, matching the index style given to CreateIpoptProblem. With n = 3, entry 4 is row 1,
    // column 1, the same order in which the values are copied below.
    if (values == nullptr) {
      for (Index i = 0; i < m; ++i)
        for (Index k = 0; k < n; ++k) {
          rows[i * n + k] = i;
          columns[i * n + k] = k;
        }
      return TRUE;
    }
    auto* self = static_cast<IpoptMethod*>(data);
    if (self->At(x, true))
      std::copy_n(self->jacobian_.data(), static_cast<std::size_t>(m) * n, values);
    else
      std::fill_n(values, static_cast<std::size_t>(m) * n, 0.0);
    return TRUE;
  }
  // Never called with the limited-memory approximation.
  static Bool Hessian(Index, Number*, Bool, Number, Index, Number*, Bool, Index, Index*, Index*,
                      Number*, UserDataPtr) {
    return FALSE;
  }
  static Bool Intermediate(Index, Index iteration, Number, Number, Number, Number, Number, Number,
                           Number, Number, Index, UserDataPtr data) {
    auto* self = static_cast<IpoptMethod*>(data);
    self->iterations = iteration;
    // The stop flag is read last, so a stop raised while messages are handled or the budget is
    // checked takes effect in this same iteration. Without a monitor, a status set by an
    // evaluation still ends the run.
    if (self->monitor != nullptr && self->status == 0) {
      self->monitor->PumpMessages();
      self->monitor->CheckBudget(self->evaluations);
      if (self->monitor->stopRequested != 0) self->status = 1;
    }
    return self->status == 0 ? TRUE : FALSE;
  }
};

StatusTable IpoptMethod::StatusTexts() { return kIpoptTexts; }

// Example: accuracy 1e-6 with the setting at 0 gives tol and dualInfeasibility 1e-6 and acceptable
// 1e-4. With the setting at -1, tol is 1e-8, dualInfeasibility 1 and acceptable 1e-6, while the
// constraint and complementarity tolerances still follow the accuracy.
IpoptMethod::Tolerances IpoptMethod::TolerancesFor(const MethodSettings& settings,
                                                   double accuracy) {
  Tolerances tolerances;
  const bool tied = accuracy > 0.0 && std::isfinite(accuracy);
  double tol = settings.ipoptTolerance;
  if (tol == 0.0) tol = tied ? accuracy : kIpoptTol;
  if (tol < 0.0 || !std::isfinite(tol)) tol = kIpoptTol;
  tolerances.tol = tol;
  // The exact comparison works because the fallback assigns this very constant, with no arithmetic
  // in between.
  tolerances.dualInfeasibility = tol == kIpoptTol ? kIpoptDualInfeasibility : tol;
  tolerances.acceptable = kAcceptableRatio * tol;
  if (tied) tolerances.constraintViolation = tolerances.complementarity = accuracy;
  return tolerances;
}

std::string IpoptMethod::Refusal(int n, int a, const double* lower, const double* upper) {
  int free = 0;  // Ipopt keeps a fixed variable (lower = upper) as a parameter
  for (int i = 0; i < n; ++i) {
    // Written as a negated <= so that a bound that is NaN is refused too; the clamps in At and Run
    // rely on lower <= upper.
    if (!(lower[i] <= upper[i]))
      return "The box of variable " + std::to_string(i) +
             " is empty: its upper bound is below its lower bound.";
    if (lower[i] < upper[i]) ++free;
  }
  // Inequalities do not count here. Three variables with one fixed leave two free, so a = 2 passes
  // and a = 3 is refused.
  if (a > free)
    return "Ipopt needs at least as many free variables as equalities; the problem has " +
           std::to_string(a) + (a == 1 ? " equality" : " equalities") + " and " +
           std::to_string(free) + (free == 1 ? " free variable." : " free variables.");
  return "";
}

IpoptMethod::IpoptMethod(const MethodSettings& settings) : settings_(settings) {}

void IpoptMethod::Release() {
  for (std::vector<double>* store : {&cacheX_, &inBox_}) {
    store->clear();
    store->shrink_to_fit();
  }
  ReleaseVectors();
}

bool IpoptMethod::At(const double* proposed, bool gradient) {
  // Once a status is set it stays for the rest of the run, so later calls leave the cached values
  // untouched.
  if (status != 0) return false;
  // Ipopt relaxes the bounds by a rounding: the point evaluated is in the box.
  for (int i = 0; i < n; ++i) inBox_[i] = std::clamp(proposed[i], lower_[i], upper_[i]);
  const double* x = inBox_.data();
  // The clamped point is compared, so proposals that fall on the same box point share one
  // evaluation. The test is bitwise: 0.0 and -0.0 count as different, which costs only an extra
  // evaluation.
  if (!cacheValid_ || std::memcmp(cacheX_.data(), x, sizeof(double) * n) != 0) {
    std::copy_n(x, n, cacheX_.begin());
    // Cleared before evaluating, so that a failed evaluation never leaves cacheX_ marked as
    // matching the values.
    cacheValid_ = false;
    // Ipopt asks for the derivatives at nearly every point it evaluates:
    // exact ones come with the values.
    EvaluateAt(x, true);
    if (status != 0) return false;
    cacheValid_ = true;
  }
  return !gradient || DerivativesAt(x);
}

int IpoptMethod::Run(int variables, int m, int a, double* x, const double* lower,
                     const double* upper, double accuracy) {
  ResetCounts();
  iterations = 0;
  gradients.clear();
  // The refusal comes before anything is released or prepared, and x is not touched on this path.
  detail = Refusal(variables, a, lower, upper);
  if (!detail.empty() || evaluator == nullptr) {
    if (detail.empty()) detail = "No evaluator was given to the run.";
    return kInvalidProblemDefinition;
  }
  Release();
  // Exact derivatives need both the setting and an evaluator that offers them; otherwise the run
  // is labelled as using differences.
  const bool exact = settings_.gradients == 1 && evaluator->HasVectorGradient();
  gradients = exact ? "exact" : "differences";
  const Tolerances tolerances = TolerancesFor(settings_, accuracy);
  Prepare(variables, m, a, lower, upper, exact, tolerances.constraintViolation);
  cacheX_.assign(n, 0.0);
  inBox_.assign(n, 0.0);
  cacheValid_ = false;

  std::vector<double> start(x, x + n);
  // NaN is handled apart because clamp would pass it through. In a box [2, 6], NaN starts at 4 and
  // 9 starts at 6.
  for (int i = 0; i < n; ++i)
    start[i] = std::isnan(start[i]) ? 0.5 * (lower[i] + upper[i])
                                    : std::clamp(start[i], lower[i], upper[i]);
  std::vector<double> xl(lower, lower + n), xu(upper, upper + n);
  // h(x) = 0 for the equalities, g(x) <= 0 for the inequalities.
  std::vector<double> gl(m, -kNoBound), gu(m, 0.0);
  // Equal lower and upper bounds make a row an equality. With m = 3 and a = 1, gl becomes 0,
  // -1e19, -1e19 and gu stays 0 throughout.
  std::fill_n(gl.begin(), a, 0.0);
  // The Jacobian is declared dense with m * n entries; the two zeros are the Hessian's entry count
  // and the C index style.
  IpoptProblem problem =
      CreateIpoptProblem(n, xl.data(), xu.data(), m, gl.data(), gu.data(), m * n, 0, 0,
                         &Callbacks::Objective, &Callbacks::Constraints,
                         &Callbacks::ObjectiveGradient, &Callbacks::Jacobian, &Callbacks::Hessian);
  if (problem == nullptr) {
    detail = "Ipopt could not create the run.";
    Release();
    return kInvalidProblemDefinition;
  }
  // No options file: an ipopt.opt in the working folder would change the run.
  Option(problem, "option_file_name", "");
  Option(problem, "print_level", 0);
  Option(problem, "sb", "yes");
  // This choice is what keeps Ipopt from calling the Hessian callback, which can only report
  // failure.
  Option(problem, "hessian_approximation", "limited-memory");
  Option(problem, "tol", tolerances.tol);
  Option(problem, "dual_inf_tol", tolerances.dualInfeasibility);
  Option(problem, "constr_viol_tol", tolerances.constraintViolation);
  Option(problem, "compl_inf_tol", tolerances.complementarity);
  Option(problem, "acceptable_tol", tolerances.acceptable);
  Option(problem, "max_iter", settings_.ipoptMaxIterations);
  // Without a positive budget Ipopt keeps its own time limit. The option counts CPU time and works
  // beside the monitor's budget check in Intermediate.
  if (settings_.budgetSeconds > 0.0) Option(problem, "max_cpu_time", settings_.budgetSeconds);
  SetIntermediateCallback(problem, &Callbacks::Intermediate);

  std::vector<double> end = start;
  std::vector<double> g(m, 0.0);
  double value = 0.0;
  // The start point goes in through end and is overwritten with Ipopt's final point. The null
  // arguments are the multipliers, which are not wanted.
  int result = IpoptSolve(problem, end.data(), m > 0 ? g.data() : nullptr, &value, nullptr, nullptr,
                          nullptr, this);
  FreeIpoptProblem(problem);
  // A stop or a function without a value ends the run whatever Ipopt made of it.
  if (status != 0) result = kUserRequestedStop;
  const bool usable =
      std::all_of(end.begin(), end.end(), [](double v) { return std::isfinite(v); });
  // After a stop Ipopt's point may not be the best one seen, so the best recorded point replaces
  // it, or the start if none was recorded.
  if (result == kUserRequestedStop || !usable) end = best_.have ? best_.point : start;
  // Ipopt may end slightly outside the bounds it relaxed; the caller gets a point inside the box.
  for (int i = 0; i < n; ++i) end[i] = std::clamp(end[i], lower[i], upper[i]);
  if (result == kUserRequestedStop)
    detail = status == 1 ? "the stop was requested" : "a function gave no value";
  std::copy(end.begin(), end.end(), x);
  return result;
}

}  // namespace karven
