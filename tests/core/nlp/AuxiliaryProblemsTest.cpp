// What every auxiliary minimisation of the penalty and Lagrange methods is
// given (inner method, accuracy, iteration limit, penalty coefficient,
// multipliers) and why the outer loop ends, watched through an inner direct
// search that notes each call and checked against the rules computed here
// from the problem vectors at the points the run passed through.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <typeinfo>
#include <vector>

#include "NlpTestProblems.h"
#include "bm/ConjugateGradients.h"
#include "bm/DirectSearch.h"
#include "bm/PowellMethod.h"
#include "bm/RandomSource.h"
#include "nlp/LagrangeFunction.h"
#include "nlp/LagrangeMethod.h"
#include "nlp/PenaltyFunction.h"
#include "nlp/PenaltyMethod.h"
#include "objectives/NLPObjective.h"
#include "objectives/ProblemFunctions.h"

namespace karven {
namespace {

struct AuxiliaryProblem {
  double accuracy = 0.0;
  int iterationLimit = 0;
  double r = 0.0;                   // penalty coefficient of the auxiliary function
  double cf = 0.0;                  // coefficient of the Lagrange function
  std::vector<double> multipliers;  // as the Lagrange function reads them
  std::vector<double> start;        // the point the minimisation starts from
};

// Direct search that notes what it is asked to minimise before doing it.
class RecordingSearch : public DirectSearch {
 public:
  RecordingSearch(const MethodSettings& settings, std::vector<AuxiliaryProblem>& log)
      : DirectSearch(settings), log_(log) {}

  int Run(int n, double* x, const double* lower, const double* upper, double accuracy,
          double& result) override {
    AuxiliaryProblem p;
    p.accuracy = accuracy;
    p.iterationLimit = iterationLimit;
    p.start.assign(x, x + n);
    if (auto* phi = dynamic_cast<PenaltyFunction*>(objective)) p.r = phi->r;
    if (auto* L = dynamic_cast<LagrangeFunction*>(objective)) {
      p.cf = L->cf;
      if (L->m > 0) p.multipliers.assign(L->multipliers, L->multipliers + L->m);
    }
    log_.push_back(p);
    return DirectSearch::Run(n, x, lower, upper, accuracy, result);
  }

 private:
  std::vector<AuxiliaryProblem>& log_;
};

template <class Method>
class Watched : public Method {
 public:
  using Method::Method;
  std::vector<AuxiliaryProblem> log;
  bool noMemory = false;  // the inner method cannot be had
  std::unique_ptr<DirectSearch> CreateUnconstrainedMethod() override {
    if (noMemory) return nullptr;
    return std::make_unique<RecordingSearch>(this->settings_, log);
  }
  // The inner method the settings choose.
  std::unique_ptr<DirectSearch> Chosen() { return Method::CreateUnconstrainedMethod(); }
};

class AuxiliaryProblemsTest : public ::testing::Test {
 protected:
  void SetUp() override { test::Load(*wb, test::CircleAndLine()); }

  template <class Method>
  int Run(Method& method, double eps, double eps1) {
    Problem& p = wb->problem;
    method.evaluator = &objective;
    const int status = method.Run(p.variableCount, p.constraintCount, p.equalityCount,
                                  p.currentPoint.data(), p.lowerBounds.data(), p.upperBounds.data(),
                                  eps, eps1, p.constraintMultipliers.data(), p.resultVector.data());
    method.Release();
    return status;
  }

  // The problem vector at x, evaluated afresh.
  std::vector<double> VectorAt(const std::vector<double>& x) {
    std::vector<double> F(kResultVectorSize, 0.0);
    ProblemVector(*wb, x.data(), F.data());
    return F;
  }
  std::vector<double> End() const {
    const Problem& p = wb->problem;
    return {p.currentPoint.begin(), p.currentPoint.begin() + p.variableCount};
  }
  int M() const { return wb->problem.constraintCount; }
  int A() const { return wb->problem.equalityCount; }

  std::unique_ptr<Workbench> wb = std::make_unique<Workbench>();
  LcgRandomSource random{3u};
  NLPObjective objective{*wb};
};

TEST_F(AuxiliaryProblemsTest, InnerMethodFollowsTheSettingAndDefaultsToDirectSearch) {
  Watched<PenaltyMethod> byDefault(wb->settings, wb->monitor, random);
  EXPECT_EQ(typeid(*byDefault.Chosen()), typeid(DirectSearch));
  const struct {
    int setting;
    const std::type_info& type;
  } cases[] = {
      {0, typeid(ConjugateGradients)}, {1, typeid(DirectSearch)}, {2, typeid(PowellMethod)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setting);
    wb->settings.nlpUnconstrainedMethod = c.setting;
    Watched<PenaltyMethod> penalty(wb->settings, wb->monitor, random);
    Watched<LagrangeMethod> lagrange(wb->settings, wb->monitor, random);
    EXPECT_EQ(typeid(*penalty.Chosen()), c.type);
    EXPECT_EQ(typeid(*lagrange.Chosen()), c.type);
  }
}

TEST_F(AuxiliaryProblemsTest, InnerMethodThatCannotBeMadeGivesStatus3BeforeAnyEvaluation) {
  Problem& p = wb->problem;
  p.constraintMultipliers.fill(7.0);
  p.resultVector.fill(7.0);
  Watched<PenaltyMethod> penalty(wb->settings, wb->monitor, random);
  Watched<LagrangeMethod> lagrange(wb->settings, wb->monitor, random);
  penalty.noMemory = lagrange.noMemory = true;
  EXPECT_EQ(Run(penalty, 1e-4, 1e-4), 3);
  EXPECT_EQ(Run(lagrange, 1e-4, 1e-4), 3);
  EXPECT_EQ(penalty.status, 3);
  EXPECT_EQ(lagrange.status, 3);
  EXPECT_EQ(objective.evaluationCount, 0);
  EXPECT_EQ(End(), (std::vector<double>{2.0, 2.0}));
  EXPECT_EQ(p.constraintMultipliers[0], 7.0);
  EXPECT_EQ(p.resultVector[0], 7.0);
}

// Circle and line from the infeasible (2, 2), so that r grows at first and the
// accuracy base shrinks once the points are nearly feasible. Non-default U and
// P, and a start accuracy eps1 apart from eps, so that each enters where it
// belongs: eps1 the auxiliary accuracies, eps the growth test and the end test.
TEST_F(AuxiliaryProblemsTest, PenaltyAccuraciesCoefficientsAndEndFollowTheLoopRules) {
  const double eps = 1e-4, eps1 = 1e-3;
  const double r0 = 3.0, U = 0.25, P = 4.0, w = 0.1;
  wb->settings.penaltyAccuracyMultiplier = U;
  wb->settings.penaltyMultiplier = static_cast<int>(P);
  Watched<PenaltyMethod> method(wb->settings, wb->monitor, random);
  method.unconstrainedIterationLimit = 123;
  EXPECT_EQ(Run(method, eps, eps1), 0);

  const std::vector<AuxiliaryProblem>& log = method.log;
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(method.iterationCounter, static_cast<int>(log.size()));
  auto coupling = [&](double r) { return 1.0 + 0.1 * std::log(1.0 + r) / U; };
  double B = eps1 * coupling(r0);
  bool grew = false, shrank = false;
  for (size_t k = 0; k < log.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(log[k].iterationLimit, 123);
    if (k == 0) {
      EXPECT_EQ(log[k].accuracy, eps1) << "the first auxiliary problem gets exactly eps1";
      EXPECT_EQ(log[k].r, r0);
      continue;
    }
    // The problem before this one ended where this one starts.
    const std::vector<double> F = VectorAt(log[k].start);
    const double V = PenaltyMethod::Violation(F.data(), A(), M());
    if (w * V > eps) {
      EXPECT_DOUBLE_EQ(log[k].r, P * log[k - 1].r);
      grew = true;
    } else {
      EXPECT_EQ(log[k].r, log[k - 1].r);
      B *= U;
      shrank = true;
    }
    EXPECT_NEAR(log[k].accuracy, B / coupling(log[k].r), 1e-12 * B);
  }
  EXPECT_TRUE(grew);
  EXPECT_TRUE(shrank);

  // T = |f_prev - f| / (|f_prev| + 1) + w V after each auxiliary problem: above
  // eps after every one but the last.
  for (size_t k = 0; k < log.size(); ++k) {
    SCOPED_TRACE(k);
    const std::vector<double> before = VectorAt(log[k].start);
    const std::vector<double> after = VectorAt(k + 1 < log.size() ? log[k + 1].start : End());
    const double T = std::fabs(before[M()] - after[M()]) / (std::fabs(before[M()]) + 1.0) +
                     w * PenaltyMethod::Violation(after.data(), A(), M());
    if (k + 1 < log.size()) {
      EXPECT_GT(T, eps);
    } else {
      EXPECT_LE(T, eps);
    }
  }
}

// With the limit at the number K of auxiliary problems a run needs, or one
// below, the loop still makes those K (it may run M + 1 times) and the end
// counts as the iteration limit although the accuracy was met; one above, the
// run ends normally.
TEST_F(AuxiliaryProblemsTest, PenaltyLimitMetByTheConvergedLastIterationStillGivesStatus8) {
  Problem& p = wb->problem;
  p.equalityCount = p.constraintCount = 0;
  Watched<PenaltyMethod> reference(wb->settings, wb->monitor, random);
  ASSERT_EQ(Run(reference, 1e-4, 1e-4), 0);
  const int K = static_cast<int>(reference.log.size());
  ASSERT_GE(K, 2);
  // Without constraints V is 0: r stays r0 and the base shrinks by U = 0.5
  // after every problem, so the accuracies are eps1 * U^k.
  for (int k = 0; k < K; ++k) {
    EXPECT_EQ(reference.log[k].r, 3.0) << k;
    EXPECT_NEAR(reference.log[k].accuracy, 1e-4 * std::pow(0.5, k), 1e-16) << k;
  }
  const std::vector<double> end = End();
  const struct {
    int M;
    int status;
  } cases[] = {{K - 1, 8}, {K, 8}, {K + 1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.M);
    p.currentPoint[0] = p.currentPoint[1] = 2.0;
    Watched<PenaltyMethod> method(wb->settings, wb->monitor, random);
    method.iterationLimit = c.M;
    EXPECT_EQ(Run(method, 1e-4, 1e-4), c.status);
    EXPECT_EQ(static_cast<int>(method.log.size()), K);
    EXPECT_EQ(End(), end);
  }
}

// Version 1 with U = 0.25 and c_u = 5: the function keeps c_f = 10, starts with
// zero multipliers and sees after each problem the update with c_u of the
// constraint values where the problem ended; the accuracies are eps1, eps1,
// eps1 / (1 + 0.1/U), eps1 / (1 + 0.2/U), ...; the end test takes the new
// objective value as its denominator.
TEST_F(AuxiliaryProblemsTest, LagrangeAccuraciesMultipliersAndEndFollowTheLoopRules) {
  const double eps = 1e-4, eps1 = 2e-4;
  const double U = 0.25, cu = 5.0, w = 0.1;
  wb->settings.lagrangeAccuracyMultiplier = U;
  wb->settings.lagrangeControl = cu;
  Watched<LagrangeMethod> method(wb->settings, wb->monitor, random);
  method.unconstrainedIterationLimit = 77;
  EXPECT_EQ(Run(method, eps, eps1), 1);

  const std::vector<AuxiliaryProblem>& log = method.log;
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(method.iterationCounter, static_cast<int>(log.size()));
  std::vector<double> lambda(M(), 0.0);
  for (size_t k = 0; k < log.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(log[k].iterationLimit, 77);
    EXPECT_EQ(log[k].cf, 10.0);
    const double expected = k < 2 ? eps1 : eps1 / (1.0 + 0.1 * static_cast<double>(k - 1) / U);
    EXPECT_DOUBLE_EQ(log[k].accuracy, expected);
    if (k > 0) {
      const std::vector<double> F = VectorAt(log[k].start);
      for (int i = 0; i < A(); ++i) lambda[i] += cu * F[i];
      for (int j = A(); j < M(); ++j) lambda[j] = std::max(0.0, lambda[j] + cu * F[j]);
    }
    ASSERT_EQ(log[k].multipliers.size(), lambda.size());
    for (int i = 0; i < M(); ++i) EXPECT_NEAR(log[k].multipliers[i], lambda[i], 1e-12) << i;
  }
  // The last update, from the end point, is the run's multiplier result.
  const std::vector<double> F = VectorAt(End());
  for (int i = 0; i < A(); ++i) lambda[i] += cu * F[i];
  for (int j = A(); j < M(); ++j) lambda[j] = std::max(0.0, lambda[j] + cu * F[j]);
  for (int i = 0; i < M(); ++i) {
    EXPECT_NEAR(wb->problem.constraintMultipliers[i], lambda[i], 1e-12) << i;
  }

  for (size_t k = 0; k < log.size(); ++k) {
    SCOPED_TRACE(k);
    const std::vector<double> before = VectorAt(log[k].start);
    const std::vector<double> after = VectorAt(k + 1 < log.size() ? log[k + 1].start : End());
    const double T = std::fabs(before[M()] - after[M()]) / (std::fabs(after[M()]) + 1.0) +
                     w * PenaltyMethod::Violation(after.data(), A(), M());
    if (k + 1 < log.size()) {
      EXPECT_GT(T, eps);
    } else {
      EXPECT_LE(T, eps);
    }
  }
}

}  // namespace
}  // namespace karven
