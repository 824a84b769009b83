#pragma once

#include <array>
#include <vector>

#include "problem/FunctionEvaluator.h"
#include "problem/Limits.h"

namespace karven {

class Problem;

// The landscape of a problem: the value its runs minimise (the selected
// objective, or the convolution of the objectives for a multicriteria problem)
// over a grid of nodes of two of its variables, the other variables held at a
// base point (the current point when the grid is made); or over one variable,
// a curve. Each node also tells whether its functions gave a value and whether
// the inequalities hold there within the accuracy (g <= eps, as the Pareto
// set's selection reads them). An equality holds on a line, not in a region:
// the grid keeps the values of the first kEqualityLines equalities, whose
// zero lines (ContourSegments of the equality) show where |h| <= eps.
//
// The grid reaches a little beyond the box on every side, so that the box shows
// inside it. Its nodes are evaluated a part at a time (Compute), row by row, by
// an evaluator of its own: a window can stay live while it fills, and the
// workbench's evaluator keeps the status and count of the last run. Every value
// is the evaluator's, in the order a run takes it: the selected objective's
// value as EvaluateProblemVector gives it, or the convolution summed over the
// objectives in slot order as the multicriteria runs sum it.
class LandscapeGrid {
 public:
  static constexpr int kNoVariable = -1;
  static constexpr int kMinNodes = 2;
  static constexpr int kMaxNodes = 2000;
  // How far the grid reaches beyond each bound, as a fraction of the box's width.
  static constexpr double kMargin = 0.05;
  // The equalities whose values the grid keeps for their lines.
  static constexpr int kEqualityLines = 10;
  // ContourSegments of the objective (or the convolution).
  static constexpr int kObjectiveField = -1;

  enum NodeState : unsigned char {
    kPending = 0,     // not computed yet
    kFeasible = 1,    // every function gave a value and the inequalities hold
    kInfeasible = 2,  // every function gave a value, an inequality does not hold
    kFailed = 3,      // a function gave no value (undefined or an evaluation error)
  };

  // One variable's axis: count nodes evenly from low to high.
  struct Axis {
    int variable = kNoVariable;
    double low = 0.0;  // the grid's extent
    double high = 1.0;
    double lower = 0.0;  // the box of the variable, lower <= upper
    double upper = 1.0;
    int count = 1;
    // The coordinate of node i (low for 0, high for count - 1).
    double At(int i) const;
    // Where v lies from low (0) to high (1).
    double Fraction(double v) const;
  };

  // The grid over variables xVariable and yVariable (kNoVariable, or a problem
  // of one variable: a curve over xVariable of columns nodes), with columns x
  // rows nodes (each clamped to kMinNodes ... kMaxNodes). Variables outside the
  // problem are taken as variable 0 and the first other one. The problem must
  // outlive the grid; its sizes, box, current point and multipliers are read
  // here, its functions at every Compute.
  LandscapeGrid(Problem& problem, int xVariable, int yVariable, int columns, int rows);

  // Evaluates up to count further nodes; returns the number still pending.
  int Compute(int count);
  bool Complete() const { return computed_ == static_cast<int>(values_.size()); }
  int ComputedNodes() const { return computed_; }

  int Columns() const { return x_.count; }
  int Rows() const { return y_.count; }
  bool IsCurve() const { return y_.variable == kNoVariable; }
  bool IsConvolution() const { return convolution_; }
  const Axis& X() const { return x_; }
  const Axis& Y() const { return y_; }
  // The point whose other variables the grid holds (kMaxVariables values, the
  // first variableCount of them the problem's).
  const double* BasePoint() const { return base_.data(); }
  int VariableCount() const { return n_; }

  // The node's value (0 while pending; the evaluator's value when failed).
  double Value(int column, int row) const { return values_[Index(column, row)]; }
  // The equalities with lines: min(a, kEqualityLines); and the value of
  // equality j < EqualityLines() at a node.
  int EqualityLines() const { return lines_; }
  double EqualityValue(int j, int column, int row) const {
    return equalities_[static_cast<std::size_t>(j) * values_.size() + Index(column, row)];
  }
  NodeState State(int column, int row) const {
    return static_cast<NodeState>(states_[Index(column, row)]);
  }
  // Whether the node lies in the box (of both variables).
  bool InBox(int column, int row) const;
  // The point of node (column, row): the base point with the grid's variables set.
  std::array<double, kMaxVariables> NodePoint(int column, int row) const;

  // The lowest and highest finite value of the computed nodes that gave one;
  // false when there is none.
  bool Range(double* low, double* high) const;
  // The curve's value at coordinate v of the x axis, linear between the nodes;
  // false outside the axis or next to a node without a value.
  bool CurveValueAt(double v, double* value) const;

  // A piece of a contour line, in node coordinates (column, row as fractions).
  struct Segment {
    double x0, y0, x1, y1;
  };
  // The contour at level of the objective (field kObjectiveField) or of
  // equality field, through the cells whose four nodes gave finite values
  // (marching squares, a saddle cell resolved by the mean of its corners).
  std::vector<Segment> ContourSegments(double level, int field = kObjectiveField) const;

 private:
  int Index(int column, int row) const { return row * x_.count + column; }
  void EvaluateNode(int index);

  Problem& problem_;
  FunctionEvaluator evaluator_;
  Axis x_;
  Axis y_;
  int n_ = 0;
  int m_ = 0;      // constraints
  int a_ = 0;      // equalities
  int q_ = 0;      // objectives of the convolution
  int lines_ = 0;  // equalities kept
  bool convolution_ = false;
  double accuracy_ = 0.0;
  std::array<double, kMaxVariables> base_{};
  std::array<double, kObjectiveSlots> multipliers_{};
  std::array<double, kMaxVariables> point_{};  // the node being evaluated
  std::array<double, kMaxConstraints + kObjectiveSlots + 1> scratch_{};
  std::vector<double> values_;
  std::vector<unsigned char> states_;
  std::vector<double> equalities_;  // lines_ fields of all nodes, one after the other
  int computed_ = 0;
};

}  // namespace karven
