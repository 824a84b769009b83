#pragma once

#include <vector>

namespace karven {

// The best point a run has evaluated on the problem vector (m constraint
// values, the first a equalities, then the objective at index m): a feasible
// one, every constraint within the tolerance, by its objective, before the
// infeasible ones by their violation sum |h_i| + sum max(0, g_j); a value that
// is not a number counts as above every number. The methods of other
// libraries end on it after a stop, where their own point may be a trial one.
class BestPoint {
 public:
  // Forgets the last run's point; n variables, m constraints, a equalities.
  void Reset(int n, int m, int a, double tolerance);
  // Keeps x when its values beat the best one's.
  void Offer(const double* x, const double* values);
  // Keeps x when it beats the best one, for a method that weighs the
  // constraints itself: its objective, its violation and whether it counts as
  // feasible.
  void Offer(const double* x, double objective, double violation, bool feasible);
  // Frees the point.
  void Release();

  bool have = false;
  std::vector<double> point;

 private:
  int n_ = 0;
  int m_ = 0;
  int a_ = 0;
  double tolerance_ = 0.0;
  bool feasible_ = false;
  double objective_ = 0.0;
  double violation_ = 0.0;
};

}  // namespace karven
