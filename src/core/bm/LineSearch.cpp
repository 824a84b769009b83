#include "bm/LineSearch.h"

#include <cmath>

namespace karven {

double LineSearch::Search(double t, Objective& f) {
  auto phi = [&f](double s) { return f.EvaluateAlong(s); };
  // Central-difference derivative with the current difference step.
  auto derivative = [&](double s) { return (phi(s + step) - phi(s - step)) / (2.0 * step); };
  auto differenceStep = [&](double width) {
    step = 0.2 * width;
    if (step > baseStep) step = baseStep;
  };

  // Bracketing: lo < a < hi with fa below the values met at lo and hi.
  const double f0 = phi(0.0);
  double f1 = phi(t);
  double lo = 0.0;
  double a = 0.0;
  double hi = 0.0;
  double fa = 0.0;
  // A value that is not a number is no decrease: halve as after a rise.
  if (!(f1 < f0)) {
    do {
      hi = t;
      t = 0.5 * t;
      if (t < kSmallestStep) return 0.0;
      f1 = phi(t);
    } while (!(f1 < f0));
    a = t;
    fa = f1;
  } else {
    a = t;
    fa = f1;
    hi = 2.0 * a;
    double f2 = phi(hi);
    while (f2 < fa) {
      lo = a;
      a = hi;
      fa = f2;
      hi = 2.0 * hi;
      f2 = phi(hi);
    }
  }

  // Bisections on values, left half then right half.
  auto bisectLeft = [&] {
    const double m = lo + 0.5 * (a - lo);
    const double fm = phi(m);
    if (fm < fa) {
      hi = a;
      a = m;
      fa = fm;
    } else {
      lo = m;
    }
  };
  auto bisectRight = [&] {
    const double m = a + 0.5 * (hi - a);
    const double fm = phi(m);
    if (fm < fa) {
      lo = a;
      a = m;
      fa = fm;
    } else {
      hi = m;
    }
  };
  bisectLeft();
  bisectRight();
  if (hi - lo < kSmallestStep) {
    step = 0.2 * (hi - lo);
    return a;
  }

  // Bisection on the derivative while it has the same sign at a and at the end
  // of the bracket it points to. A derivative that is not a number ends the
  // search at the best point (the tests below could never settle it).
  double d = 0.0;
  double d2 = 0.0;
  for (;;) {
    differenceStep(hi - lo);
    d = derivative(a);
    if (!(std::fabs(d) >= derivativeTolerance)) return a;
    const double b = d > 0.0 ? lo : hi;
    d2 = derivative(b);
    if (std::isnan(d2)) return a;
    if (Sign(d) * d2 > 0.0) {
      if (d > 0.0) bisectLeft();
      bisectRight();
      if (hi - lo < kSmallestStep) {
        step = 0.2 * (hi - lo);
        return a;
      }
      continue;
    }
    break;
  }

  // Secant phase: the derivative changes sign inside [lo, hi]; secant and
  // bisection steps alternate. Function values are no longer consulted.
  // A secant through an infinite slope (a value that overflowed beyond a+h) is
  // not a number: bisect instead. A derivative that is not a number means the
  // function is undefined on both sides of a; the search then ends at the best
  // point of the value phase, whose value is known.
  const double best = a;
  auto secantOrBisection = [&](double gl, double gh) {
    const double s = (lo * gh - gl * hi) / (gh - gl);
    return s >= lo && s <= hi ? s : 0.5 * (lo + hi);
  };
  double gLo = 0.0;
  double gHi = 0.0;
  if (d > 0.0) {
    hi = a;
    gHi = d;
    gLo = d2;
  } else {
    lo = a;
    gLo = d;
    gHi = d2;
  }
  bool secant = true;
  a = secantOrBisection(gLo, gHi);
  for (;;) {
    const double w = hi - lo;
    differenceStep(w);
    d = derivative(a);
    if (!std::isfinite(d)) return best;
    if (std::fabs(d) < derivativeTolerance || w < kSmallestStep) return a;
    if (d < 0.0) {
      lo = a;
      gLo = d;
    } else {
      hi = a;
      gHi = d;
    }
    if (secant) {
      a = 0.5 * (lo + hi);
      secant = false;
    } else {
      a = secantOrBisection(gLo, gHi);
      secant = true;
    }
  }
}

bool LineSearch::BoxReversed() const {
  for (int i = 0; i < n; ++i) {
    if (upper[i] < lower[i]) return true;
  }
  return false;
}

}  // namespace karven
