#pragma once

namespace karven {

// The tolerance within which a variable counts as lying on one of its bounds.
class Comparator {
 public:
  // p lies strictly inside its lower bound: lower + tolerance < p.
  bool InsideLower(double p, double lower) const { return lower + tolerance < p; }
  // p lies strictly inside its upper bound: upper - tolerance > p.
  bool InsideUpper(double p, double upper) const { return upper - tolerance > p; }

  double tolerance = 0.0;
};

}  // namespace karven
