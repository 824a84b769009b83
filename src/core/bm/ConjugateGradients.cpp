#include "bm/ConjugateGradients.h"

#include <cmath>
#include <new>

#include "settings/MethodSettings.h"

namespace karven {

namespace {

constexpr double kConjugacyRatio = 0.2;     // beta is dropped when 0.2 G < |beta Q|
constexpr double kTightenTolerance = 0.02;  // tau after a failed conjugacy test
constexpr double kLoosenTolerance = 1.1;    // tau after a passed one
constexpr double kSmallestTolerance = 1e-7;
constexpr double kSmallestOldSum = 1e-12;  // no beta from an old gradient this small

}  // namespace

constexpr StatusEntry kConjugateGradientTexts[] = {
    {ConjugateGradients::kOk, "converged or reached the iteration limit"},
    {ConjugateGradients::kStopped, "stopped by the user", StatusCase::kStopSeen},
    {ConjugateGradients::kNoStep,
     "a function evaluation failed during an iteration, or no step was found twice"},
    {ConjugateGradients::kBadBox, "an upper bound is below its lower bound: nothing was evaluated",
     StatusCase::kNothingEvaluated},
    {ConjugateGradients::kEvaluationError, "a function evaluation failed"},
    {ConjugateGradients::kNoMemory, "not enough memory for the work vectors"},
};

StatusTable ConjugateGradients::StatusTexts() { return kConjugateGradientTexts; }

const char* ConjugateGradients::StatusText(int code) {
  return StatusTextIn(kConjugateGradientTexts, code);
}

ConjugateGradients::ConjugateGradients(const MethodSettings& settings) : DirectSearch(settings) {}

void ConjugateGradients::Release() {
  xw_ = {};
  g_ = {};
  gOld_ = {};
  d_ = {};
  dNew_ = {};
  a_ = {};
  b_ = {};
  aSize_ = bSize_ = 0;
}

bool ConjugateGradients::IsFree(int i, double p, double gamma) const {
  // A derivative estimate that is not finite (a difference step reached a point
  // where the value overflows or is undefined) gives no direction: the variable
  // is held where it is, as if on a bound.
  if (!std::isfinite(gamma)) return false;
  const bool insideLo = comparator.InsideLower(p, lower[i]);
  const bool insideUp = comparator.InsideUpper(p, upper[i]);
  return (insideLo && insideUp) || (!insideLo && gamma < 0.0) || (!insideUp && gamma > 0.0);
}

double ConjugateGradients::EvaluateAlong(double t) {
  for (int k = 0; k < aSize_; ++k) {
    const int i = a_[k];
    double v = x[i] - t * d_[i];
    if (v > upper[i]) {
      v = upper[i];
    } else if (v < lower[i]) {
      v = lower[i];
    }
    xw_[i] = v;
  }
  return Evaluate(xw_.data());
}

int ConjugateGradients::Run(int nVariables, double* point, const double* lowerBounds,
                            const double* upperBounds, double eps, double& result) {
  iterationCounter = 0;
  try {
    const std::size_t size = static_cast<std::size_t>(nVariables < 0 ? 0 : nVariables);
    a_.assign(size, 0);
    b_.assign(size, 0);
    d_.assign(size, 0.0);
    dNew_.assign(size, 0.0);
    gOld_.assign(size, 0.0);
    g_.assign(size, 0.0);
    xw_.assign(size, 0.0);
  } catch (const std::bad_alloc&) {
    Release();
    return status = kNoMemory;
  }
  n = nVariables < 0 ? 0 : nVariables;
  x = point;
  lower = lowerBounds;
  upper = upperBounds;
  accuracy = eps;
  for (int i = 0; i < n; ++i) xw_[i] = x[i];
  status = kOk;
  if (BoxReversed()) {
    Release();
    return status = kBadBox;
  }

  result = Evaluate(xw_.data());
  if (status != 0) return status;
  Initialise();
  fNew_ = result;
  if (status != 0) return status;
  // A start that already meets the stopping test is the answer.
  if (eps > gradientNorm_) return status = kOk;

  while (iterationCounter < iterationLimit && eps < gradientNorm_) {
    bool restart = false;
    // Periodic renewal: a restart falls in block R of P iterations; P <= 0 never renews.
    const int period = settings.cgRenewalPeriod;
    const int block = period > 0 ? iterationCounter / period : 0;
    if (period > 0 && block == renewalBlock_) restart = true;
    Step(block, restart);
    if (status != 0) {
      Release();
      return kStopped;
    }
    ++iterationCounter;
    gradientNorm_ = std::sqrt(gSum_);
    aSize_ = bSize_;
    gOldSum_ = gSum_;
    d_ = dNew_;
    gOld_ = g_;
    for (int i = 0; i < n; ++i) x[i] = xw_[i];
    result = fNew_;
  }
  return status = kOk;
}

void ConjugateGradients::Initialise() {
  eps2_ = accuracy * accuracy;
  gOldSum_ = 0.0;
  failed_ = false;
  renewalBlock_ = 1;
  aSize_ = 0;
  step = baseStep;
  for (int i = 0; i < n; ++i) {
    const double s = std::fabs(x[i] * relativeStepFactor);
    if (s > step) step = s;
  }
  for (int i = 0; i < n; ++i) d_[i] = 0.0;
  const double f = Evaluate(x);
  if (status != 0) return;
  // On the working copy, so that a stop inside the gradient leaves x untouched.
  Gradient(xw_.data(), f, gOld_.data(), 0, n);
  if (status != 0) return;
  for (int i = 0; i < n; ++i) {
    if (IsFree(i, x[i], gOld_[i])) {
      a_[aSize_++] = i;
      gOldSum_ += gOld_[i] * gOld_[i];
      d_[i] = gOld_[i];
    }
  }
  gradientNorm_ = std::sqrt(gOldSum_);
  t_ = initialTrialStep;
}

void ConjugateGradients::Step(int block, bool& restart) {
  if (aSize_ == 0) {
    // No free variable: no line search; try again with a finer gradient.
    step *= 0.1;
    restart = true;
  } else {
    const double tPrevious = t_;
    const double fCurrent = fNew_;  // the value at x
    t_ = Search(t_, *this);
    if (t_ == 0.0) {
      t_ = tPrevious;
      if (failed_) {
        status = kNoStep;
        return;
      }
      failed_ = true;
      restart = true;
      step *= 0.1;
    } else {
      failed_ = false;
    }
    // After a failed search this still moves xw by the previous step, unless
    // the value there is above the value at x or not a finite number (the step
    // crossed into a region where the function overflows or is undefined):
    // then xw stays at x, so that the run never ends above its start.
    fNew_ = EvaluateAlong(t_);
    if (failed_ && (fNew_ > fCurrent || (!std::isfinite(fNew_) && std::isfinite(fCurrent)))) {
      for (int i = 0; i < n; ++i) xw_[i] = x[i];
      fNew_ = fCurrent;
    }
  }
  NewGradientAndFreeSet(restart);
  if (status != 0) return;

  bool changed = bSize_ != aSize_;
  for (int k = 0; !changed && k < bSize_; ++k) changed = b_[k] != a_[k];
  if (changed) {
    beta_ = 0.0;
    gSum_ = 0.0;
    for (int k = 0; k < bSize_; ++k) gSum_ += g_[b_[k]] * g_[b_[k]];
  } else if (bSize_ > 0) {
    if (gOldSum_ < kSmallestOldSum) {
      beta_ = 0.0;
    } else {
      // d_new = g - beta d is g + beta_PR d with the Polak-Ribiere coefficient
      // beta_PR = sum g (g - g_old) / sum g_old^2. A step that loses conjugacy
      // (0.2 G < |beta Q|) drops beta and tightens the line search fiftyfold.
      beta_ = (pgg_ - gSum_) / gOldSum_;
      if (kConjugacyRatio * gSum_ < std::fabs(beta_ * q_)) {
        beta_ = 0.0;
        derivativeTolerance *= kTightenTolerance;
      } else {
        derivativeTolerance *= kLoosenTolerance;
      }
      if (derivativeTolerance < kSmallestTolerance) derivativeTolerance = kSmallestTolerance;
    }
  }
  if (restart) {
    beta_ = 0.0;
    renewalBlock_ = block + 1;
  }
  for (int k = 0; k < bSize_; ++k) {
    const int i = b_[k];
    dNew_[i] = g_[i] - beta_ * d_[i];
    a_[k] = i;
  }
}

void ConjugateGradients::NewGradientAndFreeSet(bool& restart) {
  for (;;) {
    q_ = 0.0;
    pgg_ = 0.0;
    gSum_ = 0.0;
    bSize_ = 0;
    for (int i = 0; i < n; ++i) dNew_[i] = 0.0;
    Gradient(xw_.data(), 0.0, g_.data(), 0, n);
    if (status != 0) return;
    for (int k = 0; k < aSize_; ++k) {
      const int i = a_[k];
      gSum_ += g_[i] * g_[i];
      q_ -= d_[i] * g_[i];
      pgg_ += gOld_[i] * g_[i];
    }
    if (!restart && eps2_ <= gSum_) {
      // Variables that reached a bound leave the free set.
      for (int k = 0; k < aSize_; ++k) {
        const int i = a_[k];
        if (comparator.InsideLower(xw_[i], lower[i]) && comparator.InsideUpper(xw_[i], upper[i]) &&
            std::isfinite(g_[i])) {
          b_[bSize_++] = i;
        }
      }
    } else {
      // Built afresh: may release bounds.
      for (int i = 0; i < n; ++i) {
        if (IsFree(i, xw_[i], g_[i])) b_[bSize_++] = i;
      }
    }
    if (bSize_ == 0 && !restart) {
      step *= 0.1;
      restart = true;
      continue;
    }
    return;
  }
}

}  // namespace karven
