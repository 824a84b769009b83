#include "bm/BestPoint.h"

#include <algorithm>
#include <cmath>

namespace karven {

namespace {
// a < b, a number counting as below one that is not.
bool Below(double a, double b) { return a < b || (std::isnan(b) && !std::isnan(a)); }
}  // namespace

void BestPoint::Reset(int n, int m, int a, double tolerance) {
  n_ = n;
  m_ = m;
  a_ = a;
  tolerance_ = tolerance;
  have = false;
  point.assign(n, 0.0);
}

void BestPoint::Release() {
  have = false;
  point.clear();
  point.shrink_to_fit();
}

void BestPoint::Offer(const double* x, const double* values) {
  bool feasible = true;
  double violation = 0.0;
  for (int i = 0; i < m_; ++i) {
    // A value that is not a number is an excess that is not one either.
    const double excess = i < a_ ? std::fabs(values[i]) : (values[i] <= 0.0 ? 0.0 : values[i]);
    violation += excess;
    if (!(excess <= tolerance_)) feasible = false;
  }
  const double objective = values[m_];
  // A point proposed with a coordinate that is not a number is never the
  // best one.
  if (std::any_of(x, x + n_, [](double v) { return std::isnan(v); })) return;
  Offer(x, objective, violation, feasible);
}

void BestPoint::Offer(const double* x, double objective, double violation, bool feasible) {
  bool better = !have;
  if (have) {
    if (feasible != feasible_)
      better = feasible;
    else if (feasible)
      better = Below(objective, objective_);
    else
      better = Below(violation, violation_);
  }
  if (!better) return;
  std::copy_n(x, n_, point.begin());
  have = true;
  feasible_ = feasible;
  objective_ = objective;
  violation_ = violation;
}

}  // namespace karven
