#include "multi/ParetoSet.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "problem/FunctionEvaluator.h"
#include "problem/Limits.h"
#include "problem/Problem.h"

namespace karven {

namespace {

bool ValidSize(int size) { return size >= 0 && size <= ParetoSet::kPointWidth; }

}  // namespace

int ParetoSet::GetPointCount() const { return static_cast<int>(points_.size()); }

// The counts are set one at a time (a new document sets four of them in a row),
// so a count is taken on its own; the accessors below never reach past the
// 210 values of a point, whatever the counts say.
void ParetoSet::SetVariableCount(int n) {
  if (ValidSize(n)) n_ = n;
}
void ParetoSet::SetEqualityCount(int a) {
  if (ValidSize(a)) a_ = a;
}
void ParetoSet::SetConstraintCount(int m) {
  if (ValidSize(m)) m_ = m;
}
void ParetoSet::SetObjectiveCount(int q) {
  if (ValidSize(q)) q_ = q;
}

double* ParetoSet::Slot(int offset, int j, int groupSize, int p) {
  if (p < 0 || p >= GetPointCount() || j < 0 || j >= groupSize) return nullptr;
  const int position = offset + j;
  if (position < 0 || position >= kPointWidth) return nullptr;
  return &(*points_[p])[position];
}

const double* ParetoSet::Slot(int offset, int j, int groupSize, int p) const {
  return const_cast<ParetoSet*>(this)->Slot(offset, j, groupSize, p);
}

double ParetoSet::GetVariable(int j, int p) const {
  const double* v = Slot(0, j, n_, p);
  return v ? *v : 0.0;
}
double ParetoSet::GetEquality(int j, int p) const {
  const double* v = Slot(n_, j, a_, p);
  return v ? *v : 0.0;
}
double ParetoSet::GetInequality(int j, int p) const {
  const double* v = Slot(n_ + a_, j, m_ - a_, p);
  return v ? *v : 0.0;
}
double ParetoSet::GetObjective(int j, int p) const {
  const double* v = Slot(n_ + m_, j, q_, p);
  return v ? *v : 0.0;
}

void ParetoSet::SetVariable(int j, int p, double v) {
  if (double* s = Slot(0, j, n_, p)) *s = v;
}
void ParetoSet::SetEquality(int j, int p, double v) {
  if (double* s = Slot(n_, j, a_, p)) *s = v;
}
void ParetoSet::SetInequality(int j, int p, double v) {
  if (double* s = Slot(n_ + a_, j, m_ - a_, p)) *s = v;
}
void ParetoSet::SetObjective(int j, int p, double v) {
  if (double* s = Slot(n_ + m_, j, q_, p)) *s = v;
}

bool ParetoSet::AppendPoint(const double* x, int k) {
  if (GetPointCount() >= kCapacity) return false;
  std::unique_ptr<Point> point(new (std::nothrow) Point);
  if (!point) return false;
  // A point with more variables than the set (a set still without sizes, or
  // one loaded for a smaller problem) widens the set instead of losing values.
  if (x && k > n_ && !Resize(k, q_, m_, a_)) return false;
  if (x) {
    point->fill(0.0);
    const int count = std::min({k, n_, kPointWidth});
    for (int i = 0; i < count; ++i) (*point)[i] = x[i];
  } else {
    for (int i = 0; i < kPointWidth; ++i) (*point)[i] = static_cast<double>(i);
  }
  points_.push_back(std::move(point));
  return true;
}

bool ParetoSet::RemovePoint(int p) {
  if (p < 0 || p >= GetPointCount()) return false;
  points_.erase(points_.begin() + p);
  return true;
}

bool ParetoSet::Resize(int n, int q, int m, int a) {
  if (n < 0 || q < 0 || m < 0 || a < 0 || a > m || n + m + q > kPointWidth) return false;
  const int inequalities = m - a;
  for (int p = 0; p < GetPointCount(); ++p) {
    // Each group keeps its leading values, loses its tail when it shrinks and
    // gains zeros when it grows; the groups stay in their order.
    Point moved;
    moved.fill(0.0);
    for (int j = 0; j < n; ++j) moved[j] = GetVariable(j, p);
    for (int j = 0; j < a; ++j) moved[n + j] = GetEquality(j, p);
    for (int j = 0; j < inequalities; ++j) moved[n + a + j] = GetInequality(j, p);
    for (int j = 0; j < q; ++j) moved[n + m + j] = GetObjective(j, p);
    // The positions past the used length keep what they held.
    for (int i = n + m + q; i < kPointWidth; ++i) moved[i] = (*points_[p])[i];
    *points_[p] = moved;
  }
  n_ = n;
  a_ = a;
  m_ = m;
  q_ = q;
  return true;
}

int ParetoSet::RecountPoint(int p, FunctionEvaluator& evaluator) {
  if (p < 0 || p >= GetPointCount() || n_ > kPointWidth) return kNoSuchPoint;
  Point& point = *points_[p];
  // The evaluation takes the problem's counts: its point is the first
  // variableCount values and it writes constraintCount + objectiveCount values.
  // It works on copies so that neither can run past the point's 210 values,
  // whatever the set's sizes are; the part that fits after the variables is
  // written back.
  Point x = point;
  Point values;
  values.fill(0.0);
  for (int i = n_; i < kPointWidth; ++i) values[i - n_] = point[i];
  static_assert(kMaxConstraints + kObjectiveSlots <= kPointWidth);
  evaluator.EvaluateFullVector(x.data(), values.data());
  for (int i = n_; i < kPointWidth; ++i) point[i] = values[i - n_];
  return evaluator.status;
}

void ParetoSet::SelectOptimal(FunctionEvaluator& evaluator, const Problem& problem) {
  // 1. Points whose evaluation fails leave the set.
  for (int p = 0; p < GetPointCount();) {
    if (RecountPoint(p, evaluator) != FunctionEvaluator::kOk)
      RemovePoint(p);
    else
      ++p;
  }

  // 2. Feasibility within the accuracy: box, equalities, inequalities.
  for (int p = 0; p < GetPointCount();) {
    if (!IsFeasible(p, problem))
      RemovePoint(p);
    else
      ++p;
  }

  // 3. Dominance. With no objective nothing can be compared and every point stays.
  if (q_ <= 0) return;
  for (int l = 0; l < GetPointCount();) {
    bool lRemoved = false;
    for (int r = l + 1; r < GetPointCount();) {
      if (Beats(l, r)) {
        RemovePoint(r);  // compare the point that moved into place r
      } else if (Beats(r, l)) {
        RemovePoint(l);  // start again with the point now at l
        lRemoved = true;
        break;
      } else {
        ++r;
      }
    }
    if (!lRemoved) ++l;
  }
}

bool ParetoSet::IsFeasible(int p, const Problem& problem) const {
  if (p < 0 || p >= GetPointCount()) return false;
  const double eps = problem.accuracy;
  for (int j = 0; j < n_ && j < kMaxVariables; ++j) {
    const double x = GetVariable(j, p);
    if (!(problem.lowerBounds[j] - eps <= x && x <= problem.upperBounds[j] + eps)) return false;
  }
  for (int j = 0; j < a_; ++j)
    if (!(std::fabs(GetEquality(j, p)) <= eps)) return false;
  for (int j = 0; j < m_ - a_; ++j)
    if (!(GetInequality(j, p) <= eps)) return false;
  return true;
}

bool ParetoSet::Beats(int r, int l) const {
  if (q_ <= 0) return false;
  for (int k = 0; k < q_; ++k)
    if (!(GetObjective(k, r) < GetObjective(k, l))) return false;
  return true;
}

std::vector<int> ParetoSet::FrontPoints(const Problem& problem) const {
  std::vector<int> feasible;
  for (int p = 0; p < GetPointCount(); ++p)
    if (IsFeasible(p, problem)) feasible.push_back(p);
  // Beating is a strict order (transitive, never mutual), so the points that
  // SelectOptimal's pairwise removal keeps are exactly those that no feasible
  // point beats.
  std::vector<int> front;
  for (int l : feasible) {
    bool beaten = false;
    for (int r : feasible) {
      if (r != l && Beats(r, l)) {
        beaten = true;
        break;
      }
    }
    if (!beaten) front.push_back(l);
  }
  return front;
}

void ParetoSet::Clear() { points_.clear(); }

void ParetoSet::TakeNewDocumentLayout() {
  constexpr int kNewVariables = 7;
  constexpr int kNewObjectives = 3;
  constexpr int kNewConstraints = 4;
  constexpr int kNewEqualities = 1;
  SetVariableCount(kNewVariables);
  SetObjectiveCount(kNewObjectives);
  SetConstraintCount(kNewConstraints);
  SetEqualityCount(kNewEqualities);
  AppendPoint(nullptr, 0);
  AppendPoint(nullptr, 0);
}

}  // namespace karven
