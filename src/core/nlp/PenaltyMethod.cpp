/*
 * Runs the penalty loop and holds the steps that the Lagrange method reuses, from the checks in
 * BeginRun to the cleanup in Release. Each pass of Run minimises one PenaltyFunction from the last
 * x, evaluates the problem vector there again, and lets the violation decide whether r rises or
 * the accuracy tightens. The value returned by the inner method is not used: F at x feeds the stop
 * test, the multiplier estimate and the caller's vector. These must be taken before Release, which
 * destroys the function and empties F.
 */
#include "nlp/PenaltyMethod.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "base/Limits.h"
#include "base/RunMonitor.h"
#include "bm/ConjugateGradients.h"
#include "bm/DirectSearch.h"
#include "bm/PowellMethod.h"
#include "nlp/PenaltyFunction.h"
#include "settings/MethodSettings.h"

namespace karven {

constexpr StatusEntry kPenaltyTexts[] = {
    {PenaltyMethod::kOk, "converged within the iteration limit"},
    {PenaltyMethod::kStopped, "stopped by the user"},
    {PenaltyMethod::kBadBox,
     "an upper bound is below its lower bound, or the sizes are out of range: nothing was "
     "evaluated",
     StatusCase::kNothingEvaluated},
    {PenaltyMethod::kEvaluationError, "a function evaluation failed"},
    {PenaltyMethod::kNoMemory, "not enough memory for the work vectors"},
    {PenaltyMethod::kIterationLimit, "reached the iteration limit"},
    {PenaltyMethod::kPenaltyOverflow, "the penalty coefficient reached 1e20"},
};

StatusTable PenaltyMethod::StatusTexts() { return kPenaltyTexts; }

const char* PenaltyMethod::StatusText(int code) { return StatusTextIn(kPenaltyTexts, code); }

PenaltyMethod::PenaltyMethod(const MethodSettings& settings, RunMonitor& monitor,
                             RandomSource& random)
    : settings_(settings), monitor_(monitor), random_(random) {
  iterationLimit = settings.nlpMaxIterations;
  unconstrainedIterationLimit = settings.ucmMaxIterations;
}

PenaltyMethod::~PenaltyMethod() = default;

void PenaltyMethod::EvaluateVector(const double* point, double* out) {
  // Run refuses a null evaluator earlier, in ArgumentsValid; a direct call without one leaves out
  // untouched.
  if (evaluator == nullptr) {
    status = kEvaluationError;
    return;
  }
  evaluator->EvaluateVector(point, out);
  // Copied even when it is 0, so a good evaluation replaces an earlier error.
  status = evaluator->status;
}

double PenaltyMethod::Violation(const double* F, int a, int m) {
  double v = 0.0;
  // Equalities count in both directions, inequalities only when positive: a = 1 and constraint
  // values -0.2, 0.3, -5 give 0.2 + 0.3 = 0.5.
  for (int i = 0; i < a; ++i) v += std::fabs(F[i]);
  for (int j = a; j < m; ++j) v += std::max(0.0, F[j]);
  return v;
}

void PenaltyMethod::EstimateMultipliers(const double* F, int a, int m, double r, double delta,
                                        double* multipliers) {
  for (int i = 0; i < a; ++i) multipliers[i] = 2.0 * r * F[i];
  for (int j = a; j < m; ++j) {
    const double g = F[j];
    if (g < 0.0) {
      multipliers[j] = 0.0;
    } else if (g < delta) {
      // Both branches give r * delta at g = delta, so the estimate has no jump there. With r = 10,
      // delta = 1e-4 and g = 5e-5 this gives 2.5e-4.
      multipliers[j] = r * g * g / delta;
    } else {
      multipliers[j] = r * (2.0 * g - delta);
    }
  }
}

std::unique_ptr<DirectSearch> PenaltyMethod::CreateUnconstrainedMethod() {
  const MethodSettings& settings = settings_;
  switch (settings.nlpUnconstrainedMethod) {
    case 0:
      // A failed nothrow allocation yields a null pointer, which BeginRun reports as kNoMemory.
      return std::unique_ptr<DirectSearch>(new (std::nothrow) ConjugateGradients(settings));
    case 2:
      return std::unique_ptr<DirectSearch>(new (std::nothrow) PowellMethod(settings, random_));
    default:
      return std::unique_ptr<DirectSearch>(new (std::nothrow) DirectSearch(settings));
  }
}

bool PenaltyMethod::AllocateVector(int count) {
  // The sizes are checked after the allocation; a count out of range is
  // refused then, so it must not ask for its own size here.
  count = std::clamp(count, 0, kMaxConstraints);
  // A vector reports failure by throwing, unlike the nothrow allocations of the work objects, so
  // the exception is turned into a result here.
  try {
    F_.assign(static_cast<std::size_t>(count) + 1, 0.0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool PenaltyMethod::ArgumentsValid(int n, int count, int equalities, const double* lowerBound,
                                   const double* upperBound) const {
  if (evaluator == nullptr) return false;
  if (n < 0 || n > kMaxVariables) return false;
  if (count < 0 || count > kMaxConstraints || equalities < 0 || equalities > count) return false;
  // The sizes are checked before this loop because it reads n entries of both bounds. Equal bounds
  // pass, which allows a fixed variable.
  for (int i = 0; i < n; ++i) {
    if (upperBound[i] < lowerBound[i]) return false;
  }
  return true;
}

// Copies the whole of F, m + 1 values, so it has to come before Release.
void PenaltyMethod::CopyVector(double* vector) const { std::copy(F_.begin(), F_.end(), vector); }

void PenaltyMethod::Release() {
  // The inner method goes before the function because its objective pointer refers to it.
  if (inner_) inner_->Release();
  inner_.reset();
  function_.reset();
  F_.clear();
  F_.shrink_to_fit();
}

int PenaltyMethod::BeginRun(bool functionMade, int nVariables, int mConstraints, int aEqualities,
                            double* point, const double* lowerBound, const double* upperBound,
                            double eps) {
  inner_ = CreateUnconstrainedMethod();
  if (!functionMade || !inner_ || !AllocateVector(std::max(mConstraints, 0))) {
    Release();
    status = kNoMemory;
    return status;
  }
  if (!ArgumentsValid(nVariables, mConstraints, aEqualities, lowerBound, upperBound)) {
    Release();
    status = kBadBox;
    return status;
  }
  // The run record is written only once the arguments have passed, so a refusal leaves the sizes
  // and pointers of the previous run in place.
  n = nVariables;
  m = mConstraints;
  a = aEqualities;
  x = point;
  lower = lowerBound;
  upper = upperBound;
  accuracy = eps;
  status = kOk;
  return status;
}

int PenaltyMethod::Run(int nVariables, int mConstraints, int aEqualities, double* point,
                       const double* lowerBound, const double* upperBound, double eps, double eps1,
                       double* multipliers, double* vector) {
  const MethodSettings& settings = settings_;
  Release();
  // The trace numbers the auxiliary problems: 0 the start point, then 1, 2, ...
  TraceMarkScope mark(monitor_);
  monitor_.traceMark.auxiliaryProblem = 0;

  function_.reset(new (std::nothrow) PenaltyFunction(monitor_));
  if (BeginRun(function_ != nullptr, nVariables, mConstraints, aEqualities, point, lowerBound,
               upperBound, eps) != kOk)
    return status;

  const double r0 = settings.penaltyInitial;
  const double w = settings.penaltyConstraintsWeight;
  const double U = settings.penaltyAccuracyMultiplier;
  const double P = settings.penaltyMultiplier;
  PenaltyFunction& phi = *function_;
  phi.a = a;
  phi.m = m;
  phi.version = settings.penaltyVersion;
  phi.r = r0;
  phi.evaluator = evaluator;
  inner_->iterationLimit = unconstrainedIterationLimit;
  // The inner method sees phi through this pointer, so a new phi.r takes effect in the next pass
  // without further setup.
  inner_->objective = &phi;

  // The zeros remain as the result for penalty versions other than 1 and for a run cut short by a
  // stop or an error.
  std::fill_n(multipliers, m, 0.0);

  iterationCounter = 0;
  phi.SetSmoothing(kSmoothingWidth);
  // Any value above eps would do; it only has to let the first pass in.
  double T = 100.0;
  // The accuracy base B is shrunk by U after every nearly feasible auxiliary
  // problem; each auxiliary accuracy is B scaled down further for larger r, so
  // the first one is exactly eps1.
  double B = eps1 * (1.0 + 0.1 * std::log(1.0 + r0) / U);
  double epsAux = eps1;

  double* F = F_.data();
  EvaluateVector(x, F);
  if (status != kOk) {
    CopyVector(vector);
    Release();
    return status;
  }

  double rUsed = r0;
  while (iterationCounter <= iterationLimit && std::fabs(T) > eps && phi.r < kPenaltyCeiling) {
    monitor_.traceMark.auxiliaryProblem = iterationCounter + 1;
    const double fPrev = F[m];
    double result = 0.0;
    inner_->Run(n, x, lower, upper, epsAux, result);
    inner_->Release();

    EvaluateVector(x, F);
    if (status != kOk) {
      CopyVector(vector);
      Release();
      return status;
    }
    CopyVector(vector);
    // Kept before r may grow, because the point in x was found with this value and the final
    // multiplier estimate has to match it.
    rUsed = phi.r;
    const double V = Violation(F, a, m);
    // With w = 0.1 and eps = 0.001, V = 0.05 gives 0.005 and r grows; V = 0.005 gives 0.0005 and
    // the accuracy base shrinks instead.
    if (w * V > eps) {
      phi.r = P * phi.r;
    } else {
      B = U * B;
    }
    ++iterationCounter;
    // Take eps1 = 0.01, r0 = 1 and U = 0.5, so B starts near 0.0114. If P = 10 raises r to 10, the
    // next accuracy is about 0.0077; if r stays at 1, B halves and it is 0.005.
    epsAux = B / (1.0 + 0.1 * std::log(1.0 + phi.r) / U);
    // Since w * V is part of T, a pass that has just raised r cannot meet the convergence test.
    T = std::fabs(fPrev - F[m]) / (std::fabs(fPrev) + 1.0) + w * V;
  }

  if (phi.version == 1) EstimateMultipliers(F, a, m, rUsed, phi.delta, multipliers);
  CopyVector(vector);

  if (iterationCounter >= iterationLimit) status = kIterationLimit;
  // Tested last, so the overflow code replaces the iteration limit when both hold.
  if (phi.r >= kPenaltyCeiling) status = kPenaltyOverflow;
  Release();
  return status;
}

}  // namespace karven
