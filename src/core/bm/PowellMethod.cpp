#include "bm/PowellMethod.h"

#include <cmath>
#include <new>
#include <utility>

#include "bm/RandomSource.h"
#include "settings/MethodSettings.h"

namespace karven {

namespace {

constexpr double kMachep = 2.9802322387695312e-8;  // 2^-25: relative precision assumed for f
constexpr double kSmall = 8.881784197001252e-16;   // 2^-50
constexpr double kVsmall = 7.888609052210118e-31;  // 2^-100
constexpr double kLarge = 1125899906842624.0;      // 2^50
constexpr double kVlarge = 1.2676506002282294e30;  // 2^100
constexpr double kM2 = 1.7263349150062197e-4;      // sqrt(machep)
constexpr double kM4 = 0.01313900648833929;        // sqrt(m2)
constexpr double kScalingThreshold = 1.0001;       // axis scaling only above this bound

}  // namespace

constexpr StatusEntry kPowellTexts[] = {
    {PowellMethod::kOk, "converged or reached the iteration limit"},
    {PowellMethod::kStopped, "stopped by the user"},
    {PowellMethod::kBadBox, "an upper bound is below its lower bound: nothing was evaluated",
     StatusCase::kNothingEvaluated},
    {PowellMethod::kEvaluationError, "a function evaluation failed"},
    {PowellMethod::kNoMemory, "not enough memory for the work vectors"},
    {PowellMethod::kTooManyVariables, "more than 100 variables"},
    {PowellMethod::kBadAccuracy, "accuracy not greater than 0"},
    {PowellMethod::kNoVariables, "no variables"},
};

StatusTable PowellMethod::StatusTexts() { return kPowellTexts; }

const char* PowellMethod::StatusText(int code) { return StatusTextIn(kPowellTexts, code); }

PowellMethod::PowellMethod(const MethodSettings& settings, RandomSource& random)
    : DirectSearch(settings), random_(random) {}

void PowellMethod::Release() {
  w_ = {};
  d_ = {};
  X_ = {};
  Y_ = {};
  z_ = {};
  q0_ = {};
  q1_ = {};
  T_ = {};
  rowScale_ = {};
}

double PowellMethod::Clamp(double v, int i) const {
  if (v > upper[i]) return upper[i];
  if (v < lower[i]) return lower[i];
  return v;
}

void PowellMethod::NegateDirection(int j) {
  for (double& v : w_[j - 1]) v = -v;
}

int PowellMethod::Run(int nVariables, double* point, const double* lowerBounds,
                      const double* upperBounds, double eps, double& result) {
  n = nVariables;
  x = point;
  lower = lowerBounds;
  upper = upperBounds;
  accuracy = eps;
  iterationCounter = 0;
  status = kOk;
  if (n > kMaxVariables) return status = kTooManyVariables;
  if (n <= 0) return status = kNoVariables;
  if (!(eps > 0.0)) return status = kBadAccuracy;  // a NaN accuracy is refused too
  if (BoxReversed()) return status = kBadBox;
  try {
    const std::size_t size = static_cast<std::size_t>(n);
    X_.assign(size, 0.0);
    d_.assign(size, 0.0);
    z_.assign(size, 0.0);
    Y_.assign(size, 0.0);
    q0_.assign(size, 0.0);
    q1_.assign(size, 0.0);
    T_.assign(size, 0.0);
    rowScale_.assign(size, 0.0);
    w_.assign(size, std::vector<double>(size, 0.0));
  } catch (const std::bad_alloc&) {
    Release();
    return status = kNoMemory;
  }

  result = Evaluate(x);
  if (status != 0) return status;

  h_ = settings.powellInitialStep;
  scbd_ = settings.powellScaling;
  illc_ = settings.powellVersion == 1;
  ldfac_ = illc_ ? 0.1 : 0.01;
  kt_ = 0;
  nl_ = 0;
  for (int i = 0; i < n; ++i) X_[i] = q0_[i] = q1_[i] = x[i];
  t_ = std::fabs(eps);
  t2_ = t_;
  dmin_ = kSmall;
  if (100.0 * t_ > h_) h_ = 100.0 * t_;
  ldt_ = h_;
  D(1) = 0.0;
  qd0_ = 0.0;
  fx_ = Evaluate(X_.data());
  if (status != 0) return status;
  qf1_ = fx_;
  for (int i = 0; i < n; ++i) w_[i][i] = 1.0;
  iterationCounter = 0;

  while (kt_ <= 1 && iterationCounter != iterationLimit) {
    if (n == 1) {
      // One variable: the line search along the axis is the whole iteration,
      // and its step decides the stopping count as the inner pass would.
      const double start = X_[0];
      D(1) = 0.0;
      double s = 0.0;
      Minimise(1, 2, D(1), s, fx_, false);
      if (status != 0) return status;
      const double lds = std::fabs(X_[0] - start);
      ldt_ *= ldfac_;
      if (ldt_ < lds) ldt_ = lds;
      t2_ = kM2 * std::fabs(X_[0]) + t_;
      kt_ = ldt_ > 0.5 * t2_ ? 0 : kt_ + 1;
      if (kt_ > 1) break;
      dmin_ = D(1) < kSmall ? kSmall : D(1);
      illc_ = false;
      ++iterationCounter;
      continue;
    }

    double sf = D(1);
    D(1) = 0.0;
    double s = 0.0;
    Minimise(1, 2, D(1), s, fx_, false);
    if (status != 0) return status;
    if (s <= 0.0) NegateDirection(1);
    if (!(0.9 * D(1) < sf && 0.9 * sf < D(1))) {
      for (int j = 2; j <= n; ++j) D(j) = 0.0;
    }
    const int k = n > 2 ? n : 2;

    // Inner pass, once per iteration (k >= n).
    for (int i = 0; i < n; ++i) Y_[i] = X_[i];
    sf = fx_;
    if (kt_ > 0) illc_ = true;
    for (;;) {
      if (illc_) {
        RandomStep();
        if (status != 0) return status;
      }
      // Directions k ... n are not taken as conjugate.
      double df = 0.0;
      for (int k2 = k; k2 <= n; ++k2) {
        const double sl = fx_;
        s = 0.0;
        Minimise(k2, 2, D(k2), s, fx_, false);
        if (status != 0) return status;
        const double zk = z_[k2 - 1];
        const double gain = illc_ ? D(k2) * (s + zk) * (s + zk) : sl - fx_;
        if (df < gain) df = gain;
      }
      if (!illc_ && df < std::fabs(100.0 * kMachep * fx_)) {
        illc_ = true;  // too little gain: repeat with a random step
        continue;
      }
      break;
    }
    for (int k2 = 1; k2 <= k - 1; ++k2) {
      s = 0.0;
      Minimise(k2, 2, D(k2), s, fx_, false);
      if (status != 0) return status;
    }

    // Back to the start of the pass; Y becomes the step the pass made.
    const double f1 = fx_;
    fx_ = sf;
    double lds = 0.0;
    for (int i = 0; i < n; ++i) {
      const double sl = X_[i];
      X_[i] = Y_[i];
      Y_[i] = sl - Y_[i];
      lds += Y_[i] * Y_[i];
      X_[i] = Clamp(X_[i], i);
    }
    lds = std::sqrt(lds);
    if (lds > kSmall) {
      // The total step replaces direction k (direction n for n >= 2).
      D(k) = 0.0;
      for (int i = 0; i < n; ++i) w_[k - 1][i] = Y_[i] / lds;
      Minimise(k, 4, D(k), lds, f1, true);
      if (status != 0) return status;
      if (lds <= 0.0) {
        lds = -lds;
        NegateDirection(k);
      }
    }
    ldt_ *= ldfac_;
    if (ldt_ < lds) ldt_ = lds;
    double norm = 0.0;
    for (int i = 0; i < n; ++i) norm += X_[i] * X_[i];
    t2_ = kM2 * std::sqrt(norm) + t_;
    kt_ = ldt_ > 0.5 * t2_ ? 0 : kt_ + 1;
    if (kt_ > 1) break;

    CurvedSearch();
    if (status != 0) return status;
    NewAxes();
    if (status != 0) return status;
    SortDescendingRows(n, d_.data(), w_);
    dmin_ = D(n);
    if (dmin_ < kSmall) dmin_ = kSmall;
    illc_ = kM2 * D(1) > dmin_;
    ++iterationCounter;
  }

  for (int i = 0; i < n; ++i) x[i] = X_[i];
  result = fx_;
  return kOk;
}

double PowellMethod::LineValue(int j, double lambda) {
  if (j >= 1) {
    const double* direction = w_[j - 1].data();
    for (int i = 0; i < n; ++i) T_[i] = Clamp(X_[i] + lambda * direction[i], i);
  } else {
    // The parabola through q0 (at -qd0), X (at 0) and q1 (at qd1).
    const double qa = lambda * (lambda - qd1_) / (qd0_ * (qd0_ + qd1_));
    const double qb = (lambda + qd0_) * (qd1_ - lambda) / (qd0_ * qd1_);
    const double qc = lambda * (lambda + qd0_) / (qd1_ * (qd0_ + qd1_));
    for (int i = 0; i < n; ++i) T_[i] = Clamp(qa * q0_[i] + qb * X_[i] + qc * q1_[i], i);
  }
  const double v = Evaluate(T_.data());
  return status != 0 ? 0.0 : v;
}

void PowellMethod::Minimise(int j, int nits, double& d2, double& x1, double f1, bool fk) {
  const double sf1 = f1;
  const double sx1 = x1;
  int k = 0;
  double xm = 0.0;
  const double f0 = fx_;
  double fm = fx_;
  bool dz = d2 < kMachep;

  // Step scale from the size of X, the curvature estimate and the last step.
  double norm = 0.0;
  for (int i = 0; i < n; ++i) norm += X_[i] * X_[i];
  norm = std::sqrt(norm);
  const double tau = dz ? dmin_ : d2;
  double t2 = kM4 * (std::sqrt(std::fabs(fx_) + norm * tau * ldt_) / std::sqrt(tau) + kM2 * ldt_);
  const double scaled = kM4 * norm + t_;
  if (dz && scaled < t2) t2 = scaled;
  if (t2 < kSmall) t2 = kSmall;
  // Negated so that a scale that is not a number (fx undefined at a point a
  // random step reached) takes the largest allowed value instead.
  if (!(t2 <= 0.01 * h_)) t2 = 0.01 * h_;

  if (fk && f1 <= fm) {
    xm = x1;
    fm = f1;
  }
  if (!fk || std::fabs(x1) < t2) {
    x1 = x1 >= 0.0 ? t2 : -t2;
    f1 = LineValue(j, x1);
    if (status != 0) return;
  }
  if (f1 <= fm) {
    xm = x1;
    fm = f1;
  }
  double x2 = 0.0;
  double f2 = 0.0;
  for (;;) {
    // (A) second difference from a second trial when no estimate is at hand.
    if (dz) {
      x2 = f1 <= f0 ? 2.0 * x1 : -x1;
      f2 = LineValue(j, x2);
      if (status != 0) return;
      if (f2 <= fm) {
        xm = x2;
        fm = f2;
      }
      d2 = ((f1 - f0) / x1 - (f2 - f0) / x2) / (x1 - x2);
    }
    const double d1 = (f1 - f0) / x1 - x1 * d2;
    dz = true;
    if (d2 > kSmall) {
      x2 = -0.5 * d1 / d2;
    } else {
      x2 = d1 < 0.0 ? h_ : -h_;
    }
    // Written as a negated test so that a step that is not a number (d1 from
    // infinite or undefined values) becomes -h, as it would without a curvature
    // estimate, instead of carrying NaN into every coordinate of the trial point.
    if (!(std::fabs(x2) <= h_)) x2 = x2 > 0.0 ? h_ : -h_;
    bool again = false;
    for (;;) {
      // (B) the predicted step, halved while it does no better than X.
      f2 = LineValue(j, x2);
      if (status != 0) return;
      if (k < nits && f2 > f0) {
        ++k;
        if (f1 > f0 && x1 * x2 > 0.0) {
          again = true;
          break;
        }
        x2 *= 0.5;
        continue;
      }
      break;
    }
    if (!again) break;
  }
  ++nl_;
  if (f2 <= fm) {
    fm = f2;
  } else {
    x2 = xm;
  }
  if (std::fabs(x2 * (x2 - x1)) > kSmall) {
    d2 = (f1 - f0) / (x1 * (x1 - x2)) - (fm - f0) / (x2 * (x1 - x2));
  } else if (k > 0) {
    d2 = 0.0;
  }
  // A second difference that is not a number (values inf - inf) counts as no
  // curvature; left as NaN it would turn the new axes into NaN directions.
  if (!(d2 > kSmall)) d2 = kSmall;
  x1 = x2;
  fx_ = fm;
  if (sf1 < fx_) {
    fx_ = sf1;
    x1 = sx1;
  }
  if (j >= 1) {
    const double* direction = w_[j - 1].data();
    for (int i = 0; i < n; ++i) X_[i] = Clamp(X_[i] + x1 * direction[i], i);
  }
}

void PowellMethod::RandomStep() {
  const double p = kt_ > 0 ? std::pow(10.0, kt_) : 1.0;
  const double scale = (0.1 * ldt_ + t2_ * p) * 0.1 / std::sqrt(static_cast<double>(n));
  for (int i = 0; i < n; ++i) {
    // The test looks at coordinate i while z_i multiplies direction i.
    if (lower[i] < X_[i] && X_[i] < upper[i]) {
      const double u = static_cast<double>(random_.Next()) / RandomSource::kMax;
      z_[i] = (u - 0.5) * scale;
    } else {
      z_[i] = 0.0;
    }
    const double* direction = w_[i].data();
    for (int j = 0; j < n; ++j) X_[j] = Clamp(X_[j] + z_[i] * direction[j], j);
  }
  fx_ = Evaluate(X_.data());
}

void PowellMethod::CurvedSearch() {
  std::swap(fx_, qf1_);
  qd1_ = 0.0;
  for (int i = 0; i < n; ++i) {
    const double s = X_[i];
    X_[i] = Clamp(q1_[i], i);
    qd1_ += (s - q1_[i]) * (s - q1_[i]);
    q1_[i] = s;
  }
  qd1_ = std::sqrt(qd1_);
  double l = qd1_;
  double s = 0.0;
  double qa = 0.0;
  double qb = 0.0;
  double qc = 1.0;
  if (qd0_ > 0.0 && qd1_ > 0.0 && nl_ >= 3 * n * n) {
    Minimise(0, 2, s, l, qf1_, true);
    if (status != 0) return;
    qa = l * (l - qd1_) / (qd0_ * (qd0_ + qd1_));
    qb = (l + qd0_) * (qd1_ - l) / (qd0_ * qd1_);
    qc = l * (l + qd0_) / (qd1_ * (qd0_ + qd1_));
  } else {
    fx_ = qf1_;
  }
  qd0_ = qd1_;
  for (int i = 0; i < n; ++i) {
    const double q0 = q0_[i];
    q0_[i] = X_[i];
    X_[i] = Clamp(qa * q0 + qb * X_[i] + qc * q1_[i], i);
  }
}

void PowellMethod::NewAxes() {
  // Brent's V has the directions in its columns; w_ holds them as rows (w_ is
  // V^T), so that a line search walks one contiguous row, and the matrix the
  // decomposition takes (V^T) is w_ itself. Each number below is formed as in
  // the column form, in the same order.
  double dn = 0.0;
  for (int j = 1; j <= n; ++j) {
    D(j) = 1.0 / std::sqrt(D(j));
    if (D(j) > dn) dn = D(j);
  }
  for (int j = 1; j <= n; ++j) {
    const double s = D(j) / dn;
    for (double& v : w_[j - 1]) v *= s;
  }
  const bool scaling = scbd_ > kScalingThreshold;
  if (scaling) {
    // Row scale factors z of V (column factors of w_), bounded by the
    // scaling multiplier.
    double s = kVlarge;
    for (int i = 0; i < n; ++i) {
      double sum = 0.0;
      for (int j = 0; j < n; ++j) sum += w_[j][i] * w_[j][i];
      z_[i] = std::sqrt(sum);
      if (z_[i] < kM4) z_[i] = kM4;
      if (z_[i] < s) s = z_[i];
    }
    for (int i = 0; i < n; ++i) {
      double sl = s / z_[i];
      z_[i] = 1.0 / sl;
      if (z_[i] > scbd_) {
        sl = 1.0 / scbd_;
        z_[i] = scbd_;
      }
      rowScale_[i] = sl;
    }
    for (auto& direction : w_) {
      for (int i = 0; i < n; ++i) direction[i] *= rowScale_[i];
    }
  }
  DecomposeToRows(kMachep, kVsmall, w_, d_.data(), n);
  if (status != 0) return;
  if (scaling) {
    for (int j = 0; j < n; ++j) {
      double* direction = w_[j].data();
      double sum = 0.0;
      for (int i = 0; i < n; ++i) {
        direction[i] *= z_[i];
        sum += direction[i] * direction[i];
      }
      const double s = std::sqrt(sum);
      d_[j] *= s;
      for (int i = 0; i < n; ++i) direction[i] /= s;
    }
  }
  for (int j = 0; j < n; ++j) {
    const double v = dn * d_[j];
    if (v > kLarge) {
      d_[j] = kVsmall;
    } else if (v < kSmall) {
      d_[j] = kVlarge;
    } else {
      d_[j] = 1.0 / (v * v);
    }
  }
}

}  // namespace karven
