#pragma once

#include <string>
#include <vector>

#include "bm/StatusTexts.h"
#include "bm/VectorMethod.h"

namespace karven {

struct MethodSettings;
class RunMonitor;

// A run of Ipopt, Wächter and Biegler's interior-point method, on the problem
// vector: m constraint values, the equalities first (h(x) = 0), then the
// inequalities (g(x) <= 0), then the objective at index m, evaluated through
// the evaluator as the constrained methods evaluate it. The box gives the
// variables' bounds. The first derivatives are the functions' own where the
// settings ask for exact ones and every function has them (one evaluation of
// the vector with its derivatives, counted as one), else, and at a point
// where one is not defined, central differences (NumericGradient::Jacobian);
// the Hessian of the Lagrangian is Ipopt's limited-memory (L-BFGS)
// approximation. After each evaluation the evaluator's status is copied; a
// non-zero one (the stop flag, which the budget sets too, or a function
// without a value) ends the run in Ipopt's intermediate callback at the end of
// the iteration, and nothing more is evaluated meanwhile: Ipopt is answered
// with the last values.
class IpoptMethod : public VectorMethod {
 public:
  // Ipopt's ApplicationReturnStatus values are the statuses of a run.
  enum Status {
    kSolveSucceeded = 0,
    kSolvedToAcceptableLevel = 1,
    kInfeasibleProblemDetected = 2,
    kSearchDirectionTooSmall = 3,
    kDivergingIterates = 4,
    kUserRequestedStop = 5,
    kFeasiblePointFound = 6,
    kMaximumIterationsExceeded = -1,
    kRestorationFailed = -2,
    kErrorInStepComputation = -3,
    kMaximumCpuTimeExceeded = -4,
    kNotEnoughDegreesOfFreedom = -10,
    kInvalidProblemDefinition = -11,
    kInvalidOption = -12,
    kInvalidNumberDetected = -13,
    kUnrecoverableException = -100,
    kNonIpoptExceptionThrown = -101,
    kInsufficientMemory = -102,
    kInternalError = -199,
  };
  // Ipopt's name of each status and what it means.
  static StatusTable StatusTexts();

  // The tolerances of a run from the accuracy e (one that is not a positive
  // number ties nothing: Ipopt's own defaults):
  //   tol, the scaled KKT error, and dual_inf_tol, the unscaled dual
  //   infeasibility (the gradient of the Lagrangian): the ipoptTolerance
  //   setting, 0 for e, a negative value for Ipopt's 1e-8 (and its 1);
  //   constr_viol_tol and compl_inf_tol: e (Ipopt's 1e-4);
  //   acceptable_tol: 100 tol, as Ipopt's own defaults relate them (1e-6).
  struct Tolerances {
    double tol = 1e-8;
    double dualInfeasibility = 1.0;
    double constraintViolation = 1e-4;
    double complementarity = 1e-4;
    double acceptable = 1e-6;
  };
  static Tolerances TolerancesFor(const MethodSettings& settings, double accuracy);

  // Why Ipopt cannot run on this box with a equalities (an empty box, more
  // equalities than free variables); "" when it can. A run refused here
  // evaluates nothing.
  static std::string Refusal(int n, int a, const double* lower, const double* upper);

  explicit IpoptMethod(const MethodSettings& settings);
  ~IpoptMethod() override = default;

  // Runs Ipopt from x, each coordinate brought into its box first (one that
  // is not a number to the box's centre), and leaves the end point in x:
  // Ipopt's, or after a stop (and when Ipopt's point holds a value that is not
  // a number) the best point evaluated (BestPoint); the start when nothing
  // was evaluated. Returns Ipopt's status; a refused run returns
  // kInvalidProblemDefinition with x as given.
  int Run(int n, int m, int a, double* x, const double* lower, const double* upper,
          double accuracy);
  // Frees the work vectors; repeating it does nothing.
  void Release();

  RunMonitor* monitor = nullptr;  // the run's monitor (may be null)

  // Of the last run (beside the evaluations' counts): Ipopt's iterations, the
  // gradients taken ("exact" or "differences") and what the run said beyond
  // its status ("" for nothing).
  int iterations = 0;
  std::string gradients;
  std::string detail;

 private:
  struct Callbacks;
  // Brings the values (and the derivatives when gradient is set) at x into
  // the cache; false once the status is non-zero (the cache then holds the
  // last values).
  bool At(const double* x, bool gradient);

  const MethodSettings& settings_;
  std::vector<double> cacheX_, inBox_;
  bool cacheValid_ = false;
};

}  // namespace karven
