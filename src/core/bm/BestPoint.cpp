#include "bm/BestPoint.h"

#include <algorithm>
#include <cmath>

namespace karven {

namespace {

// a < b, a number counting as below one that is not.
bool Below(double a, double b) { return a < b || (std::isnan(b) && !std::isnan(a)); }

// "an inequality" / "2 inequalities".
std::string Count(int count, const char* one, const char* many) {
  return count == 1 ? std::string("1 ") + one : std::to_string(count) + " " + many;
}

}  // namespace

void BestPoint::Reset(int n) {
  x_.assign(n, 0.0);
  have_ = false;
}

void BestPoint::Offer(const double* x, double objective, double violation, bool feasible) {
  bool better = !have_;
  if (have_) {
    if (feasible != feasible_)
      better = feasible;
    else if (feasible)
      better = Below(objective, objective_);
    else
      better = Below(violation, violation_);
  }
  if (!better) return;
  std::copy_n(x, x_.size(), x_.begin());
  have_ = true;
  feasible_ = feasible;
  objective_ = objective;
  violation_ = violation;
}

void BestPoint::Release() {
  x_.clear();
  x_.shrink_to_fit();
}

std::string ConstraintCountText(int equalities, int inequalities) {
  std::string text;
  if (equalities > 0) text = Count(equalities, "equality", "equalities");
  if (inequalities > 0)
    text += (text.empty() ? "" : " and ") + Count(inequalities, "inequality", "inequalities");
  return text;
}

}  // namespace karven
