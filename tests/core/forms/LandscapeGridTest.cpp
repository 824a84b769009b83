/*
 * Tests the grid of function values over two variables of a problem, and the contour lines and
 * value scale derived from it. A grid is built from the problem, filled by Compute in one call or
 * in several, and then read through node values, node states and contour segments;
 * LandscapeScale::ForGrid takes the finished grid. Expected values come from a separate
 * interpreter or from formulas simple enough to work out by hand. Node positions are column and
 * row numbers, and the axes' At turns them into variable values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "eval/Interpreter.h"
#include "forms/LandscapeGrid.h"
#include "forms/LandscapeScale.h"
#include "workbench/Workbench.h"

namespace karven {
namespace {

// The value of a function text at a point, by an interpreter of its own.
double Interpret(const char* text, const std::vector<double>& x) {
  Interpreter interpreter;
  interpreter.SetText(text);
  EXPECT_TRUE(interpreter.Compile()) << text;
  for (std::size_t k = 0; k < x.size(); ++k) interpreter.SetVariable(static_cast<int>(k), x[k]);
  return interpreter.Evaluate();
}

class LandscapeGridTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wb->New();  // three variables in [-12, 12]
    // Variables that are not on an axis keep their value from the current point, so it starts from
    // known zeros.
    problem().currentPoint = {};
  }
  Problem& problem() { return wb->problem; }
  static void Assign(FunctionSlot& slot, const char* text) {
    // A text that does not compile ends the helper here, before the slot is made active.
    ASSERT_TRUE(slot.AssignText(text)) << text;
    slot.active = 1;
  }
  // The node's point with just its first n variables; n must not exceed the size of NodePoint's
  // result.
  static std::vector<double> Point(const LandscapeGrid& grid, int c, int r, int n) {
    const auto x = grid.NodePoint(c, r);
    return std::vector<double>(x.begin(), x.begin() + n);
  }

  std::unique_ptr<Workbench> wb = std::make_unique<Workbench>();
};

// The last term brings in x1, so a grid over x0 and x2 gives wrong values if it holds x1 at
// anything but the current point.
constexpr const char* kRosenbrock3 = "(x0,x1,x2)=100*sqr(x2-sqr(x0))+sqr(1-x0)+x1*x1*x2";

TEST_F(LandscapeGridTest, NodesHoldTheInterpretersValueOverTheBoxWidenedByItsMargin) {
  Assign(problem().objectives[0], kRosenbrock3);
  problem().lowerBounds[2] = -1.0;
  problem().upperBounds[2] = 3.0;
  problem().currentPoint[1] = 0.75;  // the variable the grid holds
  LandscapeGrid grid(problem(), 0, 2, 41, 31);
  // Compute returns the number of nodes still to do. The budget is far above the 41 * 31 = 1271
  // nodes, so 0 remain.
  EXPECT_EQ(grid.Compute(1000000), 0);
  ASSERT_TRUE(grid.Complete());
  EXPECT_EQ(grid.Columns(), 41);
  EXPECT_EQ(grid.Rows(), 31);
  EXPECT_FALSE(grid.IsCurve());
  EXPECT_FALSE(grid.IsConvolution());
  EXPECT_EQ(grid.X().At(0), -12.0 - 24.0 * LandscapeGrid::kMargin);
  EXPECT_EQ(grid.X().At(40), 12.0 + 24.0 * LandscapeGrid::kMargin);
  EXPECT_EQ(grid.Y().At(0), -1.0 - 4.0 * LandscapeGrid::kMargin);
  EXPECT_EQ(grid.Y().At(30), 3.0 + 4.0 * LandscapeGrid::kMargin);
  // Steps of 3 and 4 still reach the last row, 30, and the last column, 40, so nodes in the margin
  // are checked too.
  for (int r = 0; r < grid.Rows(); r += 3) {
    for (int c = 0; c < grid.Columns(); c += 4) {
      const std::vector<double> x = Point(grid, c, r, 3);
      EXPECT_EQ(x[1], 0.75);
      EXPECT_EQ(x[0], grid.X().At(c));
      EXPECT_EQ(x[2], grid.Y().At(r));
      EXPECT_EQ(grid.Value(c, r), Interpret(kRosenbrock3, x)) << c << "," << r;
      EXPECT_EQ(grid.State(c, r), LandscapeGrid::kFeasible);
      // Margin nodes have values and states like the others, but they must be reported as outside
      // the box.
      EXPECT_EQ(grid.InBox(c, r), std::fabs(x[0]) <= 12.0 && x[2] >= -1.0 && x[2] <= 3.0);
    }
  }
  // Its own evaluator: the workbench keeps the count and status of its last run.
  EXPECT_EQ(wb->evaluator.evaluationCount, 0);
}

TEST_F(LandscapeGridTest, MulticriteriaGridsHoldTheConvolutionSummedAsTheRunsSumIt) {
  Problem& p = problem();
  p.problemType = kMultiCriteria;
  p.objectiveCount = 2;
  const char* f0 = "(x0,x1,x2)=sqr(x0)+x2";
  const char* f1 = "(x0,x1,x2)=sqr(x1-1)*0.3";
  Assign(p.objectives[1], f0);  // slots 1 and 3: the active ones in slot order
  Assign(p.objectives[3], f1);
  p.objectives[0].active = 0;
  // Multipliers go by position among the active slots, not by slot number: 0.7 weighs slot 1 and
  // 0.1 weighs slot 3.
  p.convolutionMultipliers[0] = 0.7;
  p.convolutionMultipliers[1] = 0.1;
  p.currentPoint[2] = -2.5;
  // The axes are given in reverse order, variable 1 across and variable 0 upward, so a mix-up of
  // the two would show.
  LandscapeGrid grid(p, 1, 0, 9, 7);
  grid.Compute(1 << 20);
  EXPECT_TRUE(grid.IsConvolution());
  for (int r = 0; r < 7; ++r) {
    for (int c = 0; c < 9; ++c) {
      const std::vector<double> x = Point(grid, c, r, 3);
      // The sum is built from 0 in slot order because the comparison is exact and rounding depends
      // on the order of the additions.
      double sum = 0.0;
      sum += 0.7 * Interpret(f0, x);
      sum += 0.1 * Interpret(f1, x);
      EXPECT_EQ(grid.Value(c, r), sum);
    }
  }
}

TEST_F(LandscapeGridTest, NodesTellTheInequalitiesWithinTheAccuracyEqualitiesTheirLines) {
  // h = x0 - 1 and g = x1 - 2 on a grid whose nodes fall on whole numbers:
  // the box [-10, 10] widened by 1 on either side, 23 nodes a unit apart.
  Problem& p = problem();
  p.variableCount = 2;
  // The inequality x1 - 2 may exceed 0 by up to 0.5. On whole-number nodes x1 = 2 passes and x1 =
  // 3 does not.
  p.accuracy = 0.5;
  // The count covers both kinds: two constraints, one of them an equality, leave one inequality.
  p.constraintCount = 2;
  p.equalityCount = 1;
  for (int j = 0; j < 2; ++j) {
    p.lowerBounds[j] = -10.0;
    p.upperBounds[j] = 10.0;
  }
  Assign(p.objectives[0], "(x0,x1)=ln(x0+x1+20)");
  Assign(p.equalities[0], "(x0,x1)=x0-1");
  Assign(p.inequalities[0], "(x0,x1)=x1-2");
  LandscapeGrid grid(p, 0, 1, 23, 23);
  grid.Compute(1 << 20);
  ASSERT_EQ(grid.X().At(0), -11.0);
  ASSERT_EQ(grid.X().At(12), 1.0);
  for (int r = 0; r < 23; ++r) {
    for (int c = 0; c < 23; ++c) {
      const double x0 = grid.X().At(c);
      const double x1 = grid.Y().At(r);
      LandscapeGrid::NodeState expected = LandscapeGrid::kInfeasible;
      // Failure comes before feasibility: at (-10, -10) the logarithm's argument is 0, so the node
      // has failed although x1 <= 2 holds there.
      if (x0 + x1 + 20 <= 0)
        expected = LandscapeGrid::kFailed;
      else if (x1 <= 2.0)
        expected = LandscapeGrid::kFeasible;
      EXPECT_EQ(grid.State(c, r), expected) << x0 << "," << x1;
      // Equality values are kept at every node, even where the objective failed. They do not
      // affect the state, so nodes off the line can still be feasible.
      EXPECT_EQ(grid.EqualityValue(0, c, r), x0 - 1);
    }
  }
  // The equality holds on its line, x0 = 1: node column 12.
  ASSERT_EQ(grid.EqualityLines(), 1);
  const auto line = grid.ContourSegments(0.0, 0);
  ASSERT_FALSE(line.empty());
  for (const auto& s : line) {
    // Segment ends are in node columns, not variable values: column 12 is -11 + 12 = 1.
    EXPECT_EQ(s.x0, 12.0);
    EXPECT_EQ(s.x1, 12.0);
  }
  EXPECT_TRUE(grid.ContourSegments(0.0, 1).empty());  // no second equality
  double low = 0, high = 0;
  ASSERT_TRUE(grid.Range(&low, &high));  // over the nodes with a value only
  EXPECT_EQ(low, 0.0);                   // ln 1 at x0 + x1 = -19
  // The highest value is at the corner (11, 11), with 11 + 11 + 20 = 42. That node is infeasible,
  // so the range covers infeasible nodes too.
  EXPECT_EQ(high, std::log(42.0));
}

TEST_F(LandscapeGridTest, ComputingInPartsGivesTheSameGridAsAtOnce) {
  Assign(problem().objectives[0], kRosenbrock3);
  LandscapeGrid whole(problem(), 2, 0, 30, 20);
  whole.Compute(600);
  LandscapeGrid parts(problem(), 2, 0, 30, 20);
  // A budget of 0 computes nothing and just reports the 30 * 20 nodes left.
  EXPECT_EQ(parts.Compute(0), 600);
  EXPECT_EQ(parts.Compute(7), 593);
  // Nodes are filled along a row from its first column, so seven of them cover columns 0 to 6 and
  // column 7 is still waiting.
  EXPECT_EQ(parts.State(7, 0), LandscapeGrid::kPending);
  EXPECT_EQ(parts.State(6, 0), LandscapeGrid::kFeasible);
  // Five parts of 101 leave 88, so the sixth call asks for more than there is and has to return 0
  // to end the loop.
  int left = 593;
  while (left > 0) left = parts.Compute(101);
  for (int r = 0; r < 20; ++r)
    for (int c = 0; c < 30; ++c) EXPECT_EQ(parts.Value(c, r), whole.Value(c, r));
}

TEST_F(LandscapeGridTest, OneVariableGivesACurveAndOddBoxesStillGiveAnAxis) {
  Problem& p = problem();
  p.variableCount = 1;
  p.lowerBounds[0] = 3.0;
  p.upperBounds[0] = -1.0;  // inverted: the axis runs from -1 to 3
  Assign(p.objectives[0], "(x0)=sqr(x0)");
  // With one variable the second axis and the 50 rows asked for have no meaning, and the grid
  // keeps a single row.
  LandscapeGrid curve(p, 0, 1, 101, 50);
  curve.Compute(1000);
  EXPECT_TRUE(curve.IsCurve());
  EXPECT_EQ(curve.Rows(), 1);
  EXPECT_EQ(curve.X().lower, -1.0);
  EXPECT_EQ(curve.X().upper, 3.0);
  // The margin is taken from the ordered bounds: -1 - 4 * 0.05 = -1.2.
  EXPECT_DOUBLE_EQ(curve.X().At(0), -1.2);
  double v = 0;
  ASSERT_TRUE(curve.CurveValueAt(curve.X().At(10), &v));
  EXPECT_DOUBLE_EQ(v, curve.Value(10, 0));
  ASSERT_TRUE(curve.CurveValueAt(1.0, &v));
  EXPECT_NEAR(v, 1.0, 1e-3);  // between the nodes, linear
  // The widened axis ends at 3.2, so 3.5 has no curve value.
  EXPECT_FALSE(curve.CurveValueAt(3.5, &v));

  // A box without width: a unit either side of the bound, no margin.
  p.variableCount = 2;
  p.lowerBounds[1] = p.upperBounds[1] = 5.0;
  LandscapeGrid grid(p, 0, 1, 3, 3);
  EXPECT_EQ(grid.Y().At(0), 4.0);
  EXPECT_EQ(grid.Y().At(2), 6.0);
  // Variable 0 still has its inverted bounds here, so this node at x0 = 1 counts as inside only if
  // they are put in order first.
  EXPECT_TRUE(grid.InBox(1, 1));
  EXPECT_FALSE(grid.InBox(1, 0));
  // Variables outside the problem, or twice the same, fall back to 0 and 1.
  LandscapeGrid fallback(p, 7, 7, 3, 3);
  EXPECT_EQ(fallback.X().variable, 0);
  EXPECT_EQ(fallback.Y().variable, 1);
}

TEST_F(LandscapeGridTest, ContourPointsLieOnTheLevelOfALinearFunction) {
  Problem& p = problem();
  p.variableCount = 2;
  Assign(p.objectives[0], "(x0,x1)=x0+2*x1");
  LandscapeGrid grid(p, 0, 1, 25, 19);
  grid.Compute(1 << 20);
  // Turns a fractional node position into the function's value there. 25 columns and 19 rows have
  // 24 and 18 intervals, so t and u run from 0 to 1 along the axes.
  const auto valueAt = [&](double column, double row) {
    const double t = column / 24, u = row / 18;
    return grid.X().low * (1 - t) + grid.X().high * t +
           2 * (grid.Y().low * (1 - u) + grid.Y().high * u);
  };
  for (double level : {-20.0, 0.0, 3.3}) {
    const auto segments = grid.ContourSegments(level);
    ASSERT_FALSE(segments.empty()) << level;
    for (const auto& s : segments) {
      // Interpolation along a cell edge is exact for a linear function, so the tolerance covers
      // rounding alone.
      EXPECT_NEAR(valueAt(s.x0, s.y0), level, 1e-9);
      EXPECT_NEAR(valueAt(s.x1, s.y1), level, 1e-9);
    }
  }
  // The largest value on the widened box is 13.2 + 2 * 13.2 = 39.6, far below this level.
  EXPECT_TRUE(grid.ContourSegments(1000.0).empty());
}

TEST_F(LandscapeGridTest, ContoursOfASaddleDoNotCross) {
  // x0 * x1 at levels near 0: the two branches of each level stay apart.
  Problem& p = problem();
  p.variableCount = 2;
  Assign(p.objectives[0], "(x0,x1)=x0*x1");
  // Node positions run from 0 to 3, which puts the saddle at 1.5, inside a cell whose opposite
  // corners have equal signs. Each edge of that cell is crossed, so the crossings could be joined
  // in two ways.
  LandscapeGrid grid(p, 0, 1, 4, 4);  // the saddle in the middle cell
  grid.Compute(16);
  for (double level : {0.5, -0.5}) {
    const auto segments = grid.ContourSegments(level);
    ASSERT_FALSE(segments.empty());
    for (const auto& s : segments) {
      // Every segment lies in one quadrant pair of its level's sign.
      const double cx = (s.x0 + s.x1) / 2 - 1.5;
      const double cy = (s.y0 + s.y1) / 2 - 1.5;
      // The midpoint's offsets from the saddle have a product with the sign of x0 * x1. Joining
      // the wrong pair of crossings would put the midpoint in a neighbouring quadrant and turn the
      // sign.
      EXPECT_GT(cx * cy * level, 0.0) << level;
    }
  }
}

TEST_F(LandscapeGridTest, ScaleTurnsLogarithmicForAValleyAndStaysLinearForAPlane) {
  Problem& p = problem();
  p.variableCount = 2;
  p.lowerBounds[0] = p.lowerBounds[1] = -2.0;
  p.upperBounds[0] = p.upperBounds[1] = 2.0;
  Assign(p.objectives[0], "(x0,x1)=100*sqr(x1-sqr(x0))+sqr(1-x0)");
  LandscapeGrid valley(p, 0, 1, 60, 60);
  valley.Compute(1 << 20);
  const LandscapeScale log = LandscapeScale::ForGrid(valley);
  EXPECT_TRUE(log.Valid());
  EXPECT_TRUE(log.Logarithmic());
  // The same grid gives a linear scale when the second argument is 0, so the choice depends on
  // that argument as well as on the values.
  EXPECT_FALSE(LandscapeScale::ForGrid(valley, 0).Logarithmic());

  Assign(p.objectives[0], "(x0,x1)=x0+x1");
  LandscapeGrid plane(p, 0, 1, 60, 60);
  plane.Compute(1 << 20);
  const LandscapeScale linear = LandscapeScale::ForGrid(plane);
  EXPECT_FALSE(linear.Logarithmic());
  // Both axes start at -2 - 4 * 0.05 = -2.2, which sums to -4.4. The top is 4.4, so 0 lies
  // halfway.
  EXPECT_DOUBLE_EQ(linear.Low(), -4.4);
  EXPECT_DOUBLE_EQ(linear.Position(0.0), 0.5);

  for (const LandscapeScale& scale : {log, linear}) {
    EXPECT_EQ(scale.Position(scale.Low()), 0.0);
    EXPECT_EQ(scale.Position(scale.High()), 1.0);
    // Both scales have a positive top, so this value is above it and must be held at 1.
    // Not-a-number goes to 0 instead.
    EXPECT_EQ(scale.Position(scale.High() * 10 + 1), 1.0);
    EXPECT_EQ(scale.Position(std::nan("")), 0.0);
    const std::vector<double> levels = scale.Levels(10);
    // Ten bands need nine levels between them; the two ends of the scale are not among them.
    ASSERT_EQ(levels.size(), 9u);
    for (std::size_t k = 0; k < levels.size(); ++k) {
      EXPECT_NEAR(scale.Position(levels[k]), (k + 1) / 10.0, 1e-12);
      if (k > 0) {
        EXPECT_LT(levels[k - 1], levels[k]);
      }
    }
  }
  // The valley's levels crowd near its floor.
  EXPECT_LT(log.Levels(10)[0], log.Low() + (log.High() - log.Low()) * 0.01);
  // With equal ends there is no range to divide, so the result is empty rather than a row of
  // identical levels.
  EXPECT_TRUE(LandscapeScale(2.0, 2.0, false).Levels().empty());
}

}  // namespace
}  // namespace karven
