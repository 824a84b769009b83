/*
 * Holds the sample points of a cluster run in one vector and thins them step by step. After
 * Allocate and Store, a round sorts by value, merges close points, marks centres and keeps only
 * those. Sorting must come first, because merging and marking both favour the earlier point.
 * Removing or reordering points changes their places, so an index held across such a call may name
 * another point.
 */
#include "global/ClusterPointStore.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

namespace karven {

namespace {

// Strict "a sorts after b". A NaN value (an objective that is not a number)
// sorts after every number and never becomes the best point.
bool Worse(double a, double b) {
  if (std::isnan(a)) return !std::isnan(b);
  if (std::isnan(b)) return false;
  return a > b;
}

}  // namespace

bool ClusterPointStore::Allocate(int capacity, int n, int vectorSize) {
  Free();
  if (capacity < 0 || n < 0 || vectorSize < 0) return false;
  try {
    points_.resize(static_cast<std::size_t>(capacity));
    for (Point& point : points_) {
      point.x.assign(static_cast<std::size_t>(n), 0.0);
      point.vector.assign(static_cast<std::size_t>(vectorSize), 0.0);
    }
  } catch (const std::bad_alloc&) {
    // Drops the points already built, so a failed call leaves no half-filled store.
    Free();
    return false;
  }
  n_ = n;
  return true;
}

void ClusterPointStore::Free() {
  std::vector<Point>().swap(points_);
  n_ = 0;
}

void ClusterPointStore::Store(int s, const double* x, const double* vector, double value) {
  Point& point = points_[s];
  // The lengths come from the place itself, so x and vector must hold at least the sizes given to
  // Allocate.
  std::copy(x, x + point.x.size(), point.x.begin());
  std::copy(vector, vector + point.vector.size(), point.vector.begin());
  point.value = value;
}

double ClusterPointStore::Distance(int i, int k) const {
  const Point& p = points_[i];
  const Point& q = points_[k];
  double sum = 0.0;
  for (int j = 0; j < n_; ++j) {
    const double d = p.x[j] - q.x[j];
    sum += d * d;
  }
  const double dv = p.value - q.value;
  sum += dv * dv;
  return std::sqrt(sum);
}

void ClusterPointStore::SortByValue() {
  const int count = Count();
  for (int pass = 0; pass + 1 < count; ++pass) {
    bool swapped = false;
    for (int s = 0; s + 1 < count - pass; ++s) {
      if (Worse(points_[s].value, points_[s + 1].value)) {
        std::swap(points_[s], points_[s + 1]);
        swapped = true;
      }
    }
    // A pass without swaps proves the order, so an already sorted store costs one pass.
    if (!swapped) break;
  }
}

void ClusterPointStore::MergeClose(double mergeDistance) {
  for (int s = 0; s + 1 < Count(); ++s) {
    int k = s + 1;
    while (k < Count()) {
      // A NaN distance fails this test, so such a point is never merged away. After an erase k
      // stays, since the next point has moved into place k.
      if (Distance(s, k) <= mergeDistance) {
        points_.erase(points_.begin() + k);  // the later points move down one place
      } else {
        ++k;
      }
    }
  }
}

double ClusterPointStore::MeanDistance() const {
  const int count = Count();
  if (count < 2) return 0.0;
  double sum = 0.0;
  for (int i = 0; i < count; ++i) {
    for (int k = i + 1; k < count; ++k) sum += Distance(i, k);
  }
  // The product is formed in double because count * (count - 1) could overflow an int.
  const double pairs = static_cast<double>(count) * static_cast<double>(count - 1) / 2.0;
  return sum / pairs;
}

void ClusterPointStore::MarkCentres(double criticalDistance) {
  for (Point& point : points_) {
    point.claimedBy = kNoClaim;
    point.centre = false;
  }
  const int count = Count();
  for (int j = 0; j < count; ++j) {
    if (points_[j].claimedBy != kNoClaim) continue;
    points_[j].centre = true;
    for (int k = j; k < count; ++k) {
      // With r = 1 and points at 0, 0.8 and 1.5 on a line, point 0 claims the second; the third
      // becomes a centre, although it is only 0.7 from the second. With r = 0 nothing is claimed
      // and every point is a centre.
      if (Distance(j, k) < criticalDistance) points_[k].claimedBy = j;
    }
  }
}

void ClusterPointStore::KeepCentres() {
  std::size_t kept = 0;
  for (std::size_t s = 0; s < points_.size(); ++s) {
    if (!points_[s].centre) continue;
    // Swapping moves the rejected points behind the centres, where the resize cuts them off. The
    // claimedBy values still refer to the places before this step.
    if (kept != s) std::swap(points_[kept], points_[s]);
    ++kept;
  }
  points_.resize(kept);
}

void ClusterPointStore::KeepFirst(int count) {
  if (count >= 0 && count < Count()) points_.resize(static_cast<std::size_t>(count));
}

int ClusterPointStore::Best() const {
  int best = -1;
  for (int s = 0; s < Count(); ++s) {
    // A NaN in the first place gives way to the first number found.
    if (best < 0 || Worse(points_[best].value, points_[s].value)) best = s;
  }
  return best;
}

}  // namespace karven
