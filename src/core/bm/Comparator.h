#pragma once

namespace karven {

// The tolerance tau_b within which a variable counts as lying on one of its
// bounds (the free test of conjugate gradients). 0.0: on the bound or beyond
// it. The line function clamps a coordinate exactly onto its bound, so no
// margin is needed to catch it there, and a positive one would fix variables
// that are merely close to a bound in a narrow box.
class Comparator {
 public:
  // p lies strictly inside its lower bound: lower + tolerance < p.
  bool InsideLower(double p, double lower) const;
  // p lies strictly inside its upper bound: upper - tolerance > p.
  bool InsideUpper(double p, double upper) const;

  double tolerance = 0.0;
};

}  // namespace karven
