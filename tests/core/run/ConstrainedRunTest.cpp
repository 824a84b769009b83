#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "bm/RandomSource.h"
#include "global/CoveringMethod.h"
#include "objectives/NLPObjective.h"
#include "run/ConstrainedRun.h"
#include "workbench/Workbench.h"

namespace karven {
namespace {

constexpr double kSentinel = 7.0;

// min x0^2 + x1^2 with h = x0 - 1 = 0 and g = 1 - x1 <= 0: at (1, 1). The two
// out arrays have one guard place beyond their m and m + 1 values, so that an
// adapter that swapped them would write where nothing may be written.
class ConstrainedRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wb.New();
    Problem& p = wb.problem;
    p.variableCount = 2;
    p.constraintCount = 2;
    p.equalityCount = 1;
    ASSERT_TRUE(p.objectives[0].AssignText("(x0,x1)=sqr(x0)+sqr(x1)"));
    ASSERT_TRUE(p.equalities[0].AssignText("(x0,x1)=x0-1"));
    ASSERT_TRUE(p.inequalities[0].AssignText("(x0,x1)=1-x1"));
    p.equalities[0].active = 1;
    p.inequalities[0].active = 1;
    wb.settings.clusterSeeds = 5;
    wb.settings.globalMaxIterations = 30;
    objective.evaluationCount = 0;
    objective.status = 0;
    multipliers.fill(kSentinel);
    vector.fill(kSentinel);
    x = {-2.0, 3.0};
    arguments.n = 2;
    arguments.m = 2;
    arguments.a = 1;
    arguments.x = x.data();
    arguments.lower = lower.data();
    arguments.upper = upper.data();
    arguments.accuracy = 0.01;
    arguments.constants = constants.data();
    arguments.multipliers = multipliers.data();
    arguments.vector = vector.data();
  }

  int RunWith(RunMethod method) {
    LcgRandomSource random(7);
    std::unique_ptr<ConstrainedRun> run = ConstrainedRun::Make(method, wb, random);
    EXPECT_NE(run, nullptr);
    if (run == nullptr) return -1;
    objective.objectiveIndex = arguments.m;
    return run->Run(objective, arguments);
  }

  Workbench wb;
  NLPObjective objective{wb};
  std::array<double, 2> x{};
  std::array<double, 2> lower{-3.0, -2.0};
  std::array<double, 2> upper{3.0, 4.0};
  std::array<double, 3> constants{1.0, 1.0, 1.0};
  std::array<double, 3> multipliers{};  // m + guard
  std::array<double, 4> vector{};       // m + 1 + guard
  ConstrainedArguments arguments;
};

TEST_F(ConstrainedRunTest, EachMethodGetsEveryArgumentInItsPlace) {
  struct Case {
    RunMethod method;
    bool writesVector;  // the Lagrange method's normal end and the cluster leave it to the caller
  };
  for (const Case& c : {Case{RunMethod::kPenalty, true}, Case{RunMethod::kLagrange, false},
                        Case{RunMethod::kCluster, false}, Case{RunMethod::kCovering, true}}) {
    SetUp();
    const int status = RunWith(c.method);
    const char* name = RunMethodName(c.method).data();
    EXPECT_NE(status, CoveringMethod::kBadBox) << name;  // the box came in its order
    EXPECT_GT(objective.evaluationCount, 0) << name;     // through the evaluator given
    EXPECT_NEAR(x[0], 1.0, 0.05) << name;                // x is the start and the end point
    EXPECT_NEAR(x[1], 1.0, 0.05) << name;
    for (int i = 0; i < 2; ++i) EXPECT_NE(multipliers[i], kSentinel) << name << " " << i;
    EXPECT_EQ(multipliers[2], kSentinel) << name;
    if (c.writesVector) {
      EXPECT_DOUBLE_EQ(vector[0], x[0] - 1) << name;
      EXPECT_DOUBLE_EQ(vector[1], 1 - x[1]) << name;
      EXPECT_DOUBLE_EQ(vector[2], x[0] * x[0] + x[1] * x[1]) << name;
    } else {
      for (int i = 0; i < 3; ++i) EXPECT_EQ(vector[i], kSentinel) << name << " " << i;
    }
    EXPECT_EQ(vector[3], kSentinel) << name;
  }
}

TEST_F(ConstrainedRunTest, TheCoveringMethodReadsTheConstantsGiven) {
  constants[2] = -1.0;
  EXPECT_EQ(RunWith(RunMethod::kCovering), CoveringMethod::kBadConstant);
  EXPECT_EQ(objective.evaluationCount, 0);
  EXPECT_EQ(x[0], -2.0);
}

TEST(ConstrainedRun, UnconstrainedMethodsHaveNone) {
  Workbench wb;
  LcgRandomSource random(1);
  for (RunMethod method :
       {RunMethod::kPowell, RunMethod::kConjugateGradients, RunMethod::kDirectSearch}) {
    EXPECT_EQ(ConstrainedRun::Make(method, wb, random), nullptr) << RunMethodName(method).data();
  }
}

}  // namespace
}  // namespace karven
