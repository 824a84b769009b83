#pragma once

#include <array>
#include <memory>
#include <vector>

namespace karven {

class FunctionEvaluator;
class Problem;

// The candidate points of a multicriteria study. Every point is 210 doubles:
// variables, equality values, inequality values, objective values, with sizes
// (n, a, m, q) shared by all points. Room for 1000 points.
class ParetoSet {
 public:
  static constexpr int kCapacity = 1000;
  static constexpr int kPointWidth = 210;
  using Point = std::array<double, kPointWidth>;

  int GetPointCount() const;
  int GetVariableCount() const { return n_; }
  int GetEqualityCount() const { return a_; }
  int GetConstraintCount() const { return m_; }
  int GetObjectiveCount() const { return q_; }
  void SetVariableCount(int n);
  void SetEqualityCount(int a);
  void SetConstraintCount(int m);
  void SetObjectiveCount(int q);

  double GetVariable(int j, int p) const;
  double GetEquality(int j, int p) const;
  double GetInequality(int j, int p) const;
  double GetObjective(int j, int p) const;
  void SetVariable(int j, int p, double v);
  void SetEquality(int j, int p, double v);
  void SetInequality(int j, int p, double v);
  void SetObjective(int j, int p, double v);

  // Appends a point from the k values of x (zeros elsewhere), or the
  // placeholder point (value i at position i) when x is null. No value of x is
  // dropped: with k > n every point first grows to k variables (Resize, the
  // new variables 0.0). A 1001st point, or k variables that do not fit beside
  // the other groups, is refused: returns false and adds nothing.
  bool AppendPoint(const double* x, int k);
  bool RemovePoint(int p);
  // Rearranges every point to the new sizes, group by group. Sizes whose
  // n + m + q would exceed 210 are refused (returns false, nothing changes).
  bool Resize(int n, int q, int m, int a);
  // Writes the problem's constraint and objective values at point p into it;
  // returns the evaluation status (kNoSuchPoint when p is not a point).
  static constexpr int kNoSuchPoint = -1;
  int RecountPoint(int p, FunctionEvaluator& evaluator);
  // Removes every point that cannot be evaluated, is infeasible, or is beaten
  // in every objective by another point. With q = 0 no point is beaten.
  void SelectOptimal(FunctionEvaluator& evaluator, const Problem& problem);

  // The rules of the selection on the values the points hold. Point p is
  // feasible when its variables lie in the box and its constraint values hold,
  // each within the accuracy (|h| <= eps, g <= eps). Point r beats point l when
  // it is strictly better in every objective; a value that does not compare
  // (NaN) is better in nothing, and with q = 0 no point beats another.
  bool IsFeasible(int p, const Problem& problem) const;
  bool Beats(int r, int l) const;
  // The feasible points that no feasible point beats, in set order: the points
  // SelectOptimal keeps when the values held are those it recounts.
  std::vector<int> FrontPoints(const Problem& problem) const;

  void Clear();
  // The layout of a new document: 7 variables, 1 equality, 4 constraints in
  // all and 3 objectives, and two placeholder points; the points already
  // stored stay.
  void TakeNewDocumentLayout();
  const Point& RawPoint(int p) const { return *points_[p]; }

 private:
  // Value j of a group of groupSize values starting at offset in point p, or
  // null when p, j or the position is outside the set.
  double* Slot(int offset, int j, int groupSize, int p);
  const double* Slot(int offset, int j, int groupSize, int p) const;

  std::vector<std::unique_ptr<Point>> points_;
  int n_ = 0;
  int a_ = 0;
  int m_ = 0;
  int q_ = 0;
};

}  // namespace karven
