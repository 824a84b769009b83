#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace karven {

// The best of the points a run has evaluated, for a method whose own end point
// may be lost (a stop, a point without a value): a feasible point by its
// objective before the infeasible ones by their violation. A value that is
// not a number counts as above every one that is.
class BestPoint {
 public:
  // Forgets the point kept; the points offered have n coordinates.
  void Reset(int n);
  // Keeps x when it beats the point kept.
  void Offer(const double* x, double objective, double violation, bool feasible);
  bool Have() const { return have_; }
  const std::vector<double>& Point() const { return x_; }
  void Release();

 private:
  std::vector<double> x_;
  bool have_ = false;
  bool feasible_ = false;
  double objective_ = 0.0;
  double violation_ = 0.0;
};

// "1 equality", "2 inequalities", "1 equality and 2 inequalities": the
// constraints of a problem besides its box.
std::string ConstraintCountText(int equalities, int inequalities);

// The names of the algorithms of a catalogue (entries with a name and facts)
// that take a problem's equalities (when equalities is set) and inequalities
// (when inequalities is set), separated by ", ".
template <typename Algorithms>
std::string TakersOf(const Algorithms& algorithms, bool equalities, bool inequalities) {
  std::string list;
  for (const auto& algorithm : algorithms) {
    if ((equalities && !algorithm.facts.equalities) ||
        (inequalities && !algorithm.facts.inequalities))
      continue;
    list += (list.empty() ? "" : ", ") + std::string(algorithm.name);
  }
  return list;
}

}  // namespace karven
