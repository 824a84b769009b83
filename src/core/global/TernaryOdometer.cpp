#include "global/TernaryOdometer.h"

#include <cmath>
#include <new>

namespace karven {

bool TernaryOdometer::Allocate(int n) {
  Free();
  if (n < 0) return false;
  try {
    digits_.assign(static_cast<std::size_t>(kLevels) * static_cast<std::size_t>(n), kNotStarted);
  } catch (const std::bad_alloc&) {
    Free();
    return false;
  }
  n_ = n;
  return true;
}

void TernaryOdometer::Free() {
  std::vector<int>().swap(digits_);
  n_ = 0;
}

void TernaryOdometer::Reset(int level) {
  for (int j = 0; j < n_; ++j) SetDigit(level, j, kNotStarted);
}

bool TernaryOdometer::IsNotStarted(int level) const {
  for (int j = 0; j < n_; ++j) {
    if (Digit(level, j) != kNotStarted) return false;
  }
  return true;
}

void TernaryOdometer::Step(int level) {
  if (n_ == 0) return;
  if (IsNotStarted(level)) {
    for (int j = 0; j < n_; ++j) SetDigit(level, j, 0);
    return;
  }
  int j = 0;
  while (Digit(level, j) == 2 && j < n_ - 1) {
    SetDigit(level, j, 0);
    ++j;
  }
  SetDigit(level, j, Digit(level, j) + 1);
  // The middle child shares its centre with the parent, which has been examined.
  if (IsNotStarted(level)) SetDigit(level, 0, 2);
}

bool TernaryOdometer::IsExhausted(int level) const { return n_ == 0 || Digit(level, n_ - 1) == 3; }

void TernaryOdometer::ChildBox(int level, const double* parentLower, const double* parentUpper,
                               double* lower, double* upper) const {
  for (int j = 0; j < n_; ++j) {
    const double w = (parentUpper[j] - parentLower[j]) / 3.0;
    const int d = Digit(level, j);
    lower[j] = parentLower[j] + d * w;
    upper[j] = parentLower[j] + (d + 1) * w;
  }
}

void TernaryOdometer::WidenParent(int level, double* parentLower, double* parentUpper) const {
  for (int j = 0; j < n_; ++j) {
    const double w = parentUpper[j] - parentLower[j];
    parentLower[j] -= Digit(level - 1, j) * w;
    parentUpper[j] = parentLower[j] + 3.0 * w;
  }
}

double TernaryOdometer::PowerOf3(int k) {
  if (k < 0) return 1.0 / PowerOf3(-k);
  // Repeated multiplication by 3 is exact as long as the power fits the 53-bit
  // significand (3^33 < 2^53).
  if (k <= 33) {
    double p = 1.0;
    for (int i = 0; i < k; ++i) p *= 3.0;
    return p;
  }
  return std::pow(3.0, k);
}

namespace {

// q >= 3^k, decided without rounding for the levels that matter: for
// 0 <= k <= 33 the power is an exact double and the comparison is exact; for
// -33 <= k < 0 the test is q*3^-k >= 1 (one rounding, only at ratios below 1,
// where no level is ever chosen); further out pow is good enough.
bool AtLeastPowerOf3(double q, int k) {
  if (k >= 0) return q >= TernaryOdometer::PowerOf3(k);
  if (k >= -33) return q * TernaryOdometer::PowerOf3(-k) >= 1.0;
  return q >= std::pow(3.0, k);
}

}  // namespace

int TernaryOdometer::FloorLog3(double q) {
  if (std::isnan(q) || q <= 0.0) return kBelowEveryLevel;
  if (std::isinf(q)) return kAboveEveryLevel;
  // The quotient of logarithms is only a first guess: log(243)/log(3) gives
  // 4.999999999999999 with IEEE doubles, and libraries may round differently.
  // The guess is then moved to the one k with 3^k <= q < 3^(k+1), decided by
  // comparing q with exact powers of 3, so a ratio that is exactly a power of
  // 3 gives the same level on every machine.
  const double guess = std::floor(std::log(q) / std::log(3.0));
  int k = static_cast<int>(std::fmax(-800.0, std::fmin(800.0, guess)));
  while (AtLeastPowerOf3(q, k + 1)) ++k;
  while (!AtLeastPowerOf3(q, k)) --k;
  return k;
}

}  // namespace karven
