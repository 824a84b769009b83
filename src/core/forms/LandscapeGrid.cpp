#include "forms/LandscapeGrid.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "problem/Problem.h"

namespace karven {

namespace {

// The extent of a variable's axis from its bounds: the box widened by the
// margin. A box without width, or with a bound that is not a finite number,
// gets a width of 2 around its finite bound (or 0); a box so wide that the
// margin leaves the doubles is its own extent.
LandscapeGrid::Axis MakeAxis(int variable, double lower, double upper, int count) {
  LandscapeGrid::Axis axis;
  axis.variable = variable;
  axis.count = count;
  axis.lower = std::min(lower, upper);
  axis.upper = std::max(lower, upper);
  const double lo = axis.lower;
  const double hi = axis.upper;
  if (std::isfinite(lo) && std::isfinite(hi) && hi > lo) {
    const double widening = (hi - lo) * LandscapeGrid::kMargin;
    axis.low = lo - widening;
    axis.high = hi + widening;
    if (!std::isfinite(widening) || !std::isfinite(axis.low) || !std::isfinite(axis.high)) {
      axis.low = lo;
      axis.high = hi;
    }
    return axis;
  }
  const double centre = std::isfinite(lo) ? lo : (std::isfinite(hi) ? hi : 0.0);
  // One unit either side, or a millionth of a bound so large that 1 is lost in it.
  const double half = std::max(1.0, std::fabs(centre) * 1e-6);
  axis.low = centre - half;
  axis.high = centre + half;
  return axis;
}

int ClampNodes(int count) {
  return std::clamp(count, LandscapeGrid::kMinNodes, LandscapeGrid::kMaxNodes);
}

}  // namespace

double LandscapeGrid::Axis::At(int i) const {
  if (count <= 1) return low;
  if (i <= 0) return low;
  if (i >= count - 1) return high;
  const double span = high - low;
  // span * i is exact for the usual boxes, so nodes that fall on whole
  // numbers are those numbers; an extent near the largest doubles is weighted.
  if (std::isfinite(span)) return low + span * i / (count - 1);
  const double t = static_cast<double>(i) / (count - 1);
  return low * (1.0 - t) + high * t;
}

double LandscapeGrid::Axis::Fraction(double v) const {
  const double span = high - low;
  if (std::isfinite(span)) return span > 0.0 ? (v - low) / span : 0.0;
  // An extent near the largest doubles: scaled first, so that nothing overflows.
  const double scale = std::max(std::fabs(low), std::fabs(high));
  if (!(scale > 0.0)) return 0.0;
  const double scaled = high / scale - low / scale;
  return scaled > 0.0 ? (v / scale - low / scale) / scaled : 0.0;
}

LandscapeGrid::LandscapeGrid(Problem& problem, int xVariable, int yVariable, int columns, int rows)
    : problem_(problem), evaluator_(problem) {
  n_ = std::clamp(problem.variableCount, 1, kMaxVariables);
  m_ = std::clamp(problem.constraintCount, 0, kMaxConstraints);
  a_ = std::clamp(problem.equalityCount, 0, m_);
  q_ = std::clamp(problem.objectiveCount, 0, kObjectiveSlots);
  convolution_ = problem.problemType == kMultiCriteria;
  accuracy_ = problem.accuracy;
  std::copy_n(problem.currentPoint.begin(), n_, base_.begin());
  std::copy_n(problem.convolutionMultipliers.begin(), q_, multipliers_.begin());
  point_ = base_;

  if (xVariable < 0 || xVariable >= n_) xVariable = 0;
  if (n_ == 1) yVariable = kNoVariable;
  if (yVariable != kNoVariable && (yVariable < 0 || yVariable >= n_ || yVariable == xVariable))
    yVariable = xVariable == 0 ? 1 : 0;
  x_ = MakeAxis(xVariable, problem.lowerBounds[xVariable], problem.upperBounds[xVariable],
                ClampNodes(columns));
  if (yVariable == kNoVariable) {
    y_ = Axis{};
    y_.variable = kNoVariable;
    y_.count = 1;
  } else {
    y_ = MakeAxis(yVariable, problem.lowerBounds[yVariable], problem.upperBounds[yVariable],
                  ClampNodes(rows));
  }
  const std::size_t nodes = static_cast<std::size_t>(x_.count) * y_.count;
  values_.assign(nodes, 0.0);
  states_.assign(nodes, kPending);
  lines_ = std::min(a_, kEqualityLines);
  equalities_.assign(nodes * static_cast<std::size_t>(lines_), 0.0);
}

std::array<double, kMaxVariables> LandscapeGrid::NodePoint(int column, int row) const {
  std::array<double, kMaxVariables> x = base_;
  x[x_.variable] = x_.At(column);
  if (y_.variable != kNoVariable) x[y_.variable] = y_.At(row);
  return x;
}

bool LandscapeGrid::InBox(int column, int row) const {
  const double u = x_.At(column);
  if (!(x_.lower <= u && u <= x_.upper)) return false;
  if (y_.variable == kNoVariable) return true;
  const double v = y_.At(row);
  return y_.lower <= v && v <= y_.upper;
}

void LandscapeGrid::EvaluateNode(int index) {
  const int column = index % x_.count;
  const int row = index / x_.count;
  // The base point with the grid's variables set; the values written afresh.
  std::array<double, kMaxVariables>& x = point_;
  x[x_.variable] = x_.At(column);
  if (y_.variable != kNoVariable) x[y_.variable] = y_.At(row);
  std::array<double, kMaxConstraints + kObjectiveSlots + 1>& values = scratch_;
  std::fill_n(values.begin(), m_ + std::max(q_, 1), 0.0);
  double value = 0.0;
  if (convolution_) {
    evaluator_.EvaluateFullVector(x.data(), values.data());
    // As the multicriteria runs sum it: in increasing k from 0.0, the objectives
    // that were not written counting as 0.
    double sum = 0.0;
    for (int k = 0; k < q_; ++k) sum += multipliers_[k] * values[m_ + k];
    value = sum;
  } else {
    evaluator_.EvaluateProblemVector(x.data(), values.data());
    value = values[m_];
  }
  values_[index] = value;
  for (int j = 0; j < lines_; ++j)
    equalities_[static_cast<std::size_t>(j) * values_.size() + index] = values[j];
  if (evaluator_.status != FunctionEvaluator::kOk) {
    states_[index] = kFailed;
    return;
  }
  bool feasible = true;
  for (int j = a_; j < m_ && feasible; ++j) feasible = values[j] <= accuracy_;
  states_[index] = feasible ? kFeasible : kInfeasible;
}

int LandscapeGrid::Compute(int count) {
  const int total = static_cast<int>(values_.size());
  const int end = count >= total - computed_ ? total : computed_ + std::max(count, 0);
  for (; computed_ < end; ++computed_) EvaluateNode(computed_);
  return total - computed_;
}

bool LandscapeGrid::Range(double* low, double* high) const {
  double lo = std::numeric_limits<double>::infinity();
  double hi = -lo;
  for (int i = 0; i < computed_; ++i) {
    if (states_[i] == kFailed || !std::isfinite(values_[i])) continue;
    lo = std::min(lo, values_[i]);
    hi = std::max(hi, values_[i]);
  }
  if (lo > hi) return false;
  *low = lo;
  *high = hi;
  return true;
}

bool LandscapeGrid::CurveValueAt(double v, double* value) const {
  const double position = x_.Fraction(v) * (x_.count - 1);
  if (!(position >= 0.0 && position <= x_.count - 1)) return false;
  const int i = std::min(static_cast<int>(position), x_.count - 2);
  const double t = position - i;
  for (int k : {i, i + 1}) {
    if (k >= computed_ || states_[k] == kFailed || !std::isfinite(values_[k])) return false;
  }
  *value = values_[i] * (1.0 - t) + values_[i + 1] * t;
  return true;
}

std::vector<LandscapeGrid::Segment> LandscapeGrid::ContourSegments(double level, int field) const {
  std::vector<Segment> segments;
  if (IsCurve() || field >= lines_ || field < kObjectiveField) return segments;
  const double* values =
      field == kObjectiveField
          ? values_.data()
          : equalities_.data() + static_cast<std::size_t>(field) * values_.size();
  const auto Value = [&](int column, int row) { return values[Index(column, row)]; };
  const auto usable = [&](int column, int row) {
    const int index = Index(column, row);
    return index < computed_ && states_[index] != kFailed && std::isfinite(values[index]);
  };
  // Where the level crosses the edge from node a (value va) to node b, as the
  // fraction of the way from a.
  const auto cross = [level](double va, double vb) {
    const double d = vb - va;
    return d != 0.0 ? std::clamp((level - va) / d, 0.0, 1.0) : 0.5;
  };
  for (int r = 0; r + 1 < y_.count; ++r) {
    for (int c = 0; c + 1 < x_.count; ++c) {
      if (!usable(c, r) || !usable(c + 1, r) || !usable(c, r + 1) || !usable(c + 1, r + 1))
        continue;
      // Corners counter-clockwise from (c, r): v0 (c, r), v1 (c+1, r),
      // v2 (c+1, r+1), v3 (c, r+1).
      const double v0 = Value(c, r);
      const double v1 = Value(c + 1, r);
      const double v2 = Value(c + 1, r + 1);
      const double v3 = Value(c, r + 1);
      const int mask = (v0 >= level ? 1 : 0) | (v1 >= level ? 2 : 0) | (v2 >= level ? 4 : 0) |
                       (v3 >= level ? 8 : 0);
      if (mask == 0 || mask == 15) continue;
      // The crossing points of the four edges: bottom (0-1), right (1-2),
      // top (3-2), left (0-3).
      const double bx = c + cross(v0, v1), by = r;
      const double rx = c + 1.0, ry = r + cross(v1, v2);
      const double tx = c + cross(v3, v2), ty = r + 1.0;
      const double lx = c, ly = r + cross(v0, v3);
      auto add = [&segments](double ax, double ay, double bx2, double by2) {
        segments.push_back(Segment{ax, ay, bx2, by2});
      };
      switch (mask) {
        case 1:
        case 14:
          add(lx, ly, bx, by);
          break;
        case 2:
        case 13:
          add(bx, by, rx, ry);
          break;
        case 3:
        case 12:
          add(lx, ly, rx, ry);
          break;
        case 4:
        case 11:
          add(rx, ry, tx, ty);
          break;
        case 6:
        case 9:
          add(bx, by, tx, ty);
          break;
        case 7:
        case 8:
          add(lx, ly, tx, ty);
          break;
        case 5:
        case 10: {
          // A saddle: the mean of the corners tells whether the high corners
          // (0 and 2 for mask 5) are joined through the middle.
          const bool middleHigh = (v0 + v1 + v2 + v3) / 4.0 >= level;
          const bool joinLowAround = (mask == 5) == middleHigh;
          if (joinLowAround) {
            // Lines cut off corners 1 and 3.
            add(bx, by, rx, ry);
            add(lx, ly, tx, ty);
          } else {
            // Lines cut off corners 0 and 2.
            add(lx, ly, bx, by);
            add(rx, ry, tx, ty);
          }
          break;
        }
        default:
          break;
      }
    }
  }
  return segments;
}

}  // namespace karven
