/*
 * Drives repeated inner minimisations of one auxiliary function whose multipliers move between
 * passes. Run gives that function a pointer to the caller's multiplier array, so what
 * UpdateMultipliers writes after one pass is what the next pass works with. The base class
 * supplies the argument checks, the inner method and the vector F. Because a normal end leaves
 * status at 0, Run records the outcome of its test in converged_, and EndStatus combines the two
 * into one code.
 */
#include "nlp/LagrangeMethod.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "base/RunMonitor.h"
#include "bm/DirectSearch.h"
#include "nlp/LagrangeFunction.h"
#include "settings/MethodSettings.h"

namespace karven {

// Two codes have two rows each: kStopped and kFinished are both 1, kBadBox and kEvaluationError
// both 2. In each pair one row carries a StatusCase.
constexpr StatusEntry kLagrangeTexts[] = {
    {LagrangeMethod::kOk, "finished"},
    {LagrangeMethod::kStopped, "stopped by the user", StatusCase::kStopSeen},
    {LagrangeMethod::kFinished, "finished"},
    {LagrangeMethod::kBadBox,
     "an upper bound is below its lower bound, or the sizes are out of range: nothing was "
     "evaluated",
     StatusCase::kNothingEvaluated},
    {LagrangeMethod::kEvaluationError, "a function evaluation failed"},
    {LagrangeMethod::kNoMemory, "not enough memory for the work vectors"},
};

StatusTable LagrangeMethod::StatusTexts() { return kLagrangeTexts; }

const char* LagrangeMethod::StatusText(int code) { return StatusTextIn(kLagrangeTexts, code); }

LagrangeMethod::LagrangeMethod(const MethodSettings& settings, RunMonitor& monitor,
                               RandomSource& random)
    : PenaltyMethod(settings, monitor, random) {}

LagrangeMethod::~LagrangeMethod() = default;

void LagrangeMethod::Release() {
  // The base call comes first because it destroys the inner method, which holds a raw pointer to
  // function_.
  PenaltyMethod::Release();
  function_.reset();
}

// The step uses control, not the cf of the function. When the two are equal, the equality and
// version 1 results are the slopes of the terms of L with respect to F[i], such as lambda + t.
void LagrangeMethod::UpdateMultipliers(const double* F, double* multipliers) const {
  if (version < 1 || version > 3) return;
  const double cu = control;
  for (int i = 0; i < a; ++i) multipliers[i] += cu * F[i];
  for (int j = a; j < m; ++j) {
    const double lambda = multipliers[j];
    const double t = cu * F[j];
    const double s = lambda + t;
    if (version == 1) {
      multipliers[j] = s > 0.0 ? s : 0.0;
    } else if (version == 2) {
      if (t <= 0.0) {
        const double d = 1.0 - t;
        // This shrinks a positive multiplier but does not zero it: lambda = 4 and t = -1 give d =
        // 2 and a new value of 1, where version 1 would give 3.
        multipliers[j] = lambda / (d * d);
      } else {
        multipliers[j] = lambda * (1.0 + 2.0 * t + 3.0 * t * t) + 4.0 * auxiliary * t * t * t;
      }
    } else {
      const double lambda3 = lambda * lambda * lambda;
      // At t = 0 a positive lambda gives s = lambda, so part is 0 and the multiplier stays as it
      // is.
      const double part = s > 0.0 ? auxiliary * (s * s * s - lambda3) : -auxiliary * lambda3;
      multipliers[j] = t < 0.0 ? lambda / (1.0 + t * t) + part : lambda + part;
    }
  }
}

int LagrangeMethod::Run(int nVariables, int mConstraints, int aEqualities, double* point,
                        const double* lowerBound, const double* upperBound, double eps, double eps1,
                        double* multipliers, double* vector) {
  const MethodSettings& settings = settings_;
  Release();
  converged_ = false;
  // The trace numbers the auxiliary problems: 0 the start point, then 1, 2, ...
  TraceMarkScope mark(monitor_);
  monitor_.traceMark.auxiliaryProblem = 0;

  function_.reset(new (std::nothrow) LagrangeFunction(monitor_));
  // On a refusal BeginRun calls the virtual Release, which frees function_ too.
  if (BeginRun(function_ != nullptr, nVariables, mConstraints, aEqualities, point, lowerBound,
               upperBound, eps) != kOk)
    return status;

  version = settings.lagrangeVersion;
  control = settings.lagrangeControl;
  auxiliary = static_cast<double>(settings.lagrangeAuxiliary);
  constraintsWeight = settings.lagrangeConstraintsWeight;
  accuracyMultiplier = settings.lagrangeAccuracyMultiplier;

  LagrangeFunction& L = *function_;
  L.a = a;
  L.m = m;
  L.version = version;
  L.A = auxiliary;
  L.multipliers = multipliers;
  L.evaluator = evaluator;
  inner_->iterationLimit = unconstrainedIterationLimit;
  inner_->objective = &L;
  iterationCounter = 0;

  std::fill_n(multipliers, m, 0.0);

  // The loop tests |T|, so this start value lets the first pass in whenever eps is below 1.
  double T = -1.0;
  double epsAux = eps1;

  double* F = F_.data();
  EvaluateVector(x, F);
  if (status != kOk) {
    CopyVector(vector);
    Release();
    return status;
  }

  // The start point is evaluated where it is and only then moved onto the box.
  for (int i = 0; i < n; ++i) {
    // A coordinate outside by no more than 1e-11 is left alone. F is not refreshed after a move,
    // so the first fPrev belongs to the point as passed in.
    if (x[i] < lower[i] - kBoxTolerance) {
      x[i] = lower[i];
    } else if (x[i] > upper[i] + kBoxTolerance) {
      x[i] = upper[i];
    }
  }

  const double w = constraintsWeight;
  const double U = accuracyMultiplier;
  while (iterationCounter <= iterationLimit && std::fabs(T) > eps) {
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
    const double V = Violation(F, a, m);
    UpdateMultipliers(F, multipliers);
    // The counter is read before it is incremented, so the second problem keeps the first
    // accuracy. With eps1 = 0.01 and U = 0.5, k = 0 gives 0.01 and k = 5 gives 0.01 / 2 = 0.005.
    epsAux = eps1 / (1.0 + 0.1 * iterationCounter / U);
    ++iterationCounter;
    // Unlike the penalty method, the relative change is taken against the new value.
    T = std::fabs(fPrev - F[m]) / (std::fabs(F[m]) + 1.0) + w * V;
  }
  converged_ = std::fabs(T) <= eps;
  return kFinished;
}

int LagrangeMethod::EndStatus(int returned) const {
  // A stop also returns 1 but leaves status at 1, so it passes through unchanged here.
  if (returned != kFinished || status != kOk) return returned;
  return converged_ ? kOk : kIterationLimit;
}

}  // namespace karven
