#pragma once

#include <vector>

namespace karven {

// The live points of a cluster run. Each point carries its coordinates (n
// doubles), its problem vector F (m + 1 doubles), its penalised value
// phi = F[m] + p*V(F), the index of the centre that claimed it and a centre
// mark. Live points occupy places 0 .. Count()-1 in order; every operation that
// reorders or removes points moves all data of a point together.
//
// Distances are taken in the n + 1 dimensional space of the coordinates and the
// penalised value: d(i, k) = sqrt(sum_j (x_ij - x_kj)^2 + (phi_i - phi_k)^2).
class ClusterPointStore {
 public:
  static constexpr int kNoClaim = -1;

  // Makes room for capacity points of n coordinates and a problem vector of
  // vectorSize doubles each; Count() becomes capacity. Returns false, with the
  // store empty, when the memory cannot be had.
  bool Allocate(int capacity, int n, int vectorSize);
  void Free();

  int Count() const { return static_cast<int>(points_.size()); }
  int Dimension() const { return n_; }

  const double* Coordinates(int s) const { return points_[s].x.data(); }
  const double* Vector(int s) const { return points_[s].vector.data(); }
  double Value(int s) const { return points_[s].value; }
  int ClaimedBy(int s) const { return points_[s].claimedBy; }
  bool IsCentre(int s) const { return points_[s].centre; }

  // Point s becomes (x, F, phi).
  void Store(int s, const double* x, const double* vector, double value);

  double Distance(int i, int k) const;

  // Sorts by phi, ascending, with a bubble sort that swaps neighbours only when
  // the first value is strictly greater, so equal values keep their order.
  void SortByValue();
  // For s = 0, 1, ...: removes every later point within mergeDistance (<=) of
  // point s. Expects the points sorted, so the better of two close points stays.
  void MergeClose(double mergeDistance);
  // Mean of d(i, k) over all pairs i < k; 0 with fewer than two points.
  double MeanDistance() const;
  // Marks the centres for the critical distance r: taken in order, an
  // unclaimed point becomes a centre and claims every point k >= j (itself
  // included) with d(j, k) < r, replacing earlier claims. So a point is a
  // centre exactly when no earlier centre lies closer than r; point 0 always is.
  void MarkCentres(double criticalDistance);
  // Keeps the centres only, in their order.
  void KeepCentres();
  // Keeps the first count points (a run stopped while sampling).
  void KeepFirst(int count);
  // The place of the smallest phi; the first one on a tie. -1 when empty.
  int Best() const;

 private:
  struct Point {
    std::vector<double> x;
    std::vector<double> vector;
    double value = 0.0;
    int claimedBy = kNoClaim;
    bool centre = false;
  };

  int n_ = 0;
  std::vector<Point> points_;
};

}  // namespace karven
