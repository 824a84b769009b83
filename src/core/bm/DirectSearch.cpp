#include "bm/DirectSearch.h"

#include <cmath>
#include <new>

#include "settings/MethodSettings.h"

namespace karven {

namespace {

constexpr double kMarginFraction = 0.001;  // of a side of the box: mu, and a narrow side's margin
constexpr double kStartMargins = 2.0;      // the start point keeps this many margins from a bound
constexpr double kSmallestStepShare = 100.0;  // hmin = accuracy / (this * n) ...
constexpr double kSmallestStepFloor = 1e-12;  // ... but never below this
constexpr double kUnderflowFactor = 1e-18;    // the failure factor 0.5^F once it underflows to 0

}  // namespace

constexpr StatusEntry kDirectSearchTexts[] = {
    {DirectSearch::kOk, "normal end: steps below the accuracy or iteration limit reached"},
    {DirectSearch::kStopped, "stopped by the user", StatusCase::kStopSeen},
    {DirectSearch::kAllocationFailed, "no memory for the work vectors"},
    {DirectSearch::kBadBox, "an upper bound is below its lower bound: nothing was evaluated",
     StatusCase::kNothingEvaluated},
    {DirectSearch::kEvaluationError, "a function evaluation failed"},
    {DirectSearch::kStepOverflow,
     "a step grew beyond the largest number (step decrement multiplier far above 1)"},
    {DirectSearch::kNoVariables, "no variables"},
};

StatusTable DirectSearch::StatusTexts() { return kDirectSearchTexts; }

const char* DirectSearch::StatusText(int code) { return StatusTextIn(kDirectSearchTexts, code); }

DirectSearch::DirectSearch(const MethodSettings& settings) : settings(settings) {}

double DirectSearch::Evaluate(const double* point) {
  if (objective == nullptr) {
    status = kEvaluationError;
    return 0.0;
  }
  const double v = objective->Evaluate(point);
  status = objective->status;
  return v;
}

void DirectSearch::Release() {
  xb_ = {};
  xp_ = {};
  xt_ = {};
  h_ = {};
  margin_ = {};
  successes_ = {};
  failures_ = {};
}

bool DirectSearch::AllocateWork(int nVariables) {
  const std::size_t size = static_cast<std::size_t>(nVariables);
  try {
    failures_.assign(size, 0);
    successes_.assign(size, 0);
    xb_.assign(size, 0.0);
    xp_.assign(size, 0.0);
    xt_.assign(size, 0.0);
    h_.assign(size, 0.0);
    margin_.assign(size, 0.0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

void DirectSearch::PlaceStart() {
  for (int i = 0; i < n; ++i) {
    const double side = kMarginFraction * (upper[i] - lower[i]);
    if (side > boundMargin) boundMargin = side;
  }
  const double mu = boundMargin;
  const double inside = kStartMargins * mu;
  for (int i = 0; i < n; ++i) {
    if (lower[i] + inside > upper[i] - inside) {
      // Narrower than four margins (mu follows the widest side, or the variable
      // is fixed): 2 mu inside one bound would lie beyond the other, so the
      // start goes to the centre, the point farthest inside. Its trials keep a
      // margin of 0.001 of its own width, as mu is of the widest side: with mu
      // itself both trials would be blocked from the centre and the coordinate
      // would never move. A fixed variable (width 0) gets no trial.
      margin_[i] = kMarginFraction * (upper[i] - lower[i]);
      x[i] = lower[i] + 0.5 * (upper[i] - lower[i]);
    } else {
      margin_[i] = mu;
      if (lower[i] + inside > x[i]) {
        x[i] = lower[i] + inside;
      } else if (upper[i] - inside < x[i]) {
        x[i] = upper[i] - inside;
      }
    }
  }
  const double initialStep = settings.dsInitialStep;
  for (int i = 0; i < n; ++i) {
    xb_[i] = xp_[i] = xt_[i] = x[i];
    h_[i] = initialStep;
  }
}

bool DirectSearch::Explore() {
  for (int k = 0; k < n; ++k) {
    const double w = xt_[k];
    const double margin = margin_[k];
    bool positiveMade = false;
    bool negativeMade = false;
    if (w < upper[k] - margin) {
      xt_[k] = w + h_[k];
      if (xt_[k] > upper[k]) xt_[k] = upper[k];
      ft_ = Evaluate(xt_.data());
      if (status != 0) return false;
      positiveMade = true;
    }
    if ((!positiveMade || fc_ < ft_) && lower[k] + margin < w) {
      xt_[k] = w - h_[k];
      if (xt_[k] < lower[k]) xt_[k] = lower[k];
      ft_ = Evaluate(xt_.data());
      if (status != 0) return false;
      negativeMade = true;
    }
    // A coordinate with no trial (both moves blocked by its margin) fails.
    if ((positiveMade || negativeMade) && fc_ > ft_) {
      fc_ = ft_;
      ++successes_[k];
      failures_[k] = 0;
      h_[k] *= std::ldexp(1.0, successes_[k]);
    } else {
      successes_[k] = 0;
      ++failures_[k];
      xt_[k] = w;
      double m = std::ldexp(1.0, -failures_[k]);
      if (m == 0.0) m = kUnderflowFactor;
      h_[k] *= m;
      if (h_[k] < hmin_) h_[k] = hmin_;
    }
  }
  return true;
}

bool DirectSearch::TakeImprovement(double& result) {
  fb_ = fc_;
  xb_ = xt_;
  for (int i = 0; i < n; ++i) x[i] = xb_[i];
  ++improvements_;
  iterationCounter = improvements_;
  result = fb_;
  return improvements_ > iterationLimit;
}

bool DirectSearch::PatternMove() {
  // xp follows only after a move from a pattern point, so the next
  // extrapolation may reach back one base point further.
  for (int i = 0; i < n; ++i) {
    xt_[i] = 2 * xb_[i] - xp_[i];
    if (xt_[i] > upper[i]) {
      xt_[i] = upper[i];
    } else if (xt_[i] < lower[i]) {
      xt_[i] = lower[i];
    }
  }
  if (pm_ > 1) xp_ = xb_;
  ++pm_;
  ft_ = Evaluate(xt_.data());
  if (status != 0) return false;
  fc_ = ft_;
  return true;
}

void DirectSearch::ReturnToBase() {
  xt_ = xb_;
  ft_ = fb_;
  fc_ = fb_;
  pm_ = 1;
}

bool DirectSearch::ReduceSteps() {
  double sigma = 0.0;
  bool allAtSmallest = true;
  for (int i = 0; i < n; ++i) {
    sigma += h_[i];
    if (h_[i] > hmin_) allAtSmallest = false;
  }
  const double decrement = settings.dsStepDecrement;
  bool finite = true;
  for (int i = 0; i < n; ++i) {
    h_[i] *= decrement;
    if (h_[i] < hmin_) h_[i] = hmin_;
    if (!std::isfinite(h_[i])) finite = false;
  }
  // A multiplier above 1 can make the steps grow until one overflows (or an
  // infinite step times 0 is not a number): no test could end the run then,
  // and every trial would land on a bound. The search ends at its base point
  // with a status of its own.
  if (!finite) {
    status = kStepOverflow;
    return true;
  }
  // The mean step is taken before the reduction. When every step already sat
  // at hmin the next exploration would repeat this one exactly, so the run
  // ends too (the mean-step test alone never holds for an accuracy <= 0).
  return std::fabs(sigma / n) < accuracy || allAtSmallest;
}

int DirectSearch::Run(int nVariables, double* point, const double* lowerBounds,
                      const double* upperBounds, double eps, double& result) {
  // n = 0 would never end: no trial is made and the step test divides by n.
  if (nVariables < 1) {
    status = kNoVariables;
    return kNoVariables;
  }
  if (!AllocateWork(nVariables)) {
    Release();
    return kAllocationFailed;
  }
  n = nVariables;
  x = point;
  lower = lowerBounds;
  upper = upperBounds;
  accuracy = eps;
  status = kOk;
  if (BoxReversed()) return kBadBox;
  PlaceStart();
  pm_ = 1;
  // The status of this first evaluation is looked at only after the next one.
  fb_ = Evaluate(xb_.data());
  fc_ = fb_;
  ft_ = fb_;
  hmin_ = eps / (kSmallestStepShare * n);
  if (hmin_ < kSmallestStepFloor) hmin_ = kSmallestStepFloor;
  improvements_ = 0;
  iterationCounter = 0;

  // Each pass explores around xt; an improvement moves the base point and
  // makes a pattern move (unless the limit is passed); a failed exploration
  // around a pattern point goes back to the base point, one around the base
  // point reduces the steps and may end the run.
  for (;;) {
    if (!Explore()) return status;
    bool stop = false;
    if (fc_ < fb_) {
      stop = TakeImprovement(result);
      if (!stop && !PatternMove()) return status;
    } else if (pm_ > 1) {
      ReturnToBase();
    } else {
      stop = ReduceSteps();
    }
    if (stop) {
      for (int i = 0; i < n; ++i) x[i] = xb_[i];
      result = fb_;
      Release();
      return status;
    }
  }
}

}  // namespace karven
