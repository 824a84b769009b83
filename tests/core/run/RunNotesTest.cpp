#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "bm/RandomSource.h"
#include "run/RunCommands.h"
#include "run/RunNotes.h"
#include "workbench/Workbench.h"

namespace karven {
namespace {

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class RunNotesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wb = std::make_unique<Workbench>();
    wb->New();
    wb->problem.variableCount = 2;
  }
  Problem& problem() { return wb->problem; }
  // A multicriteria problem of q objectives, the first q slots active with texts.
  void MakeMulti(int q) {
    problem().problemType = kMultiCriteria;
    problem().objectiveCount = q;
    for (int k = 0; k < q; ++k) {
      ASSERT_TRUE(
          problem().objectives[k].AssignText("(x0,x1)=sqr(x0-" + std::to_string(k) + ")+sqr(x1)"));
      problem().objectives[k].active = 1;
      problem().convolutionMultipliers[k] = 0.0;
    }
  }
  RunReport Run(RunMethod method) {
    LcgRandomSource random(3);
    RunReport report;
    EXPECT_EQ(RunCommands(*wb, nullptr, &random).Run(method, &report), RunCommands::kRunDone);
    return report;
  }
  std::unique_ptr<Workbench> wb;
};

TEST_F(RunNotesTest, SingleObjectiveWarnsOfASelectedSlotWithoutFunction) {
  // After New the objective is empty.
  std::vector<std::string> warnings = RunWarnings(problem());
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_TRUE(Contains(warnings[0], "The objective function is empty")) << warnings[0];
  EXPECT_TRUE(Contains(warnings[0], "first evaluation")) << warnings[0];

  // A library that is not loaded: the path is kept, the function is not there.
  problem().objectives[0].SetTextField("/nowhere/libgone.so");
  warnings = RunWarnings(problem());
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_TRUE(Contains(warnings[0], "library that is not loaded")) << warnings[0];

  // A text, or another slot selected that has one: nothing to warn of.
  ASSERT_TRUE(problem().objectives[2].AssignText("(x0,x1)=x0"));
  problem().selectedObjective = 2;
  EXPECT_TRUE(RunWarnings(problem()).empty());
  ASSERT_TRUE(problem().objectives[0].AssignText("(x0,x1)=x1"));
  problem().selectedObjective = 0;
  EXPECT_TRUE(RunWarnings(problem()).empty());
}

TEST_F(RunNotesTest, MulticriteriaWarnsOfAConstantConvolutionAndOfObjectivesWithoutFunction) {
  MakeMulti(2);
  std::vector<std::string> warnings = RunWarnings(problem());
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_TRUE(Contains(warnings[0], "All convolution multipliers are 0")) << warnings[0];

  // One weight is enough; a weight beyond the q objectives does not count.
  problem().convolutionMultipliers[2] = 1.0;
  EXPECT_EQ(RunWarnings(problem()).size(), 1u);
  problem().convolutionMultipliers[1] = -0.5;
  EXPECT_TRUE(RunWarnings(problem()).empty());

  // The second objective of the convolution is slot 3 once slot 1 is not active;
  // an empty slot 3 ends every run at its first evaluation.
  problem().objectives[1].active = 0;
  problem().objectives[3].active = 1;
  warnings = RunWarnings(problem());
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_TRUE(Contains(warnings[0], "Objective function 4 is empty")) << warnings[0];
  // An empty slot outside the first q active ones is not evaluated.
  problem().objectives[3].active = 0;
  problem().objectives[1].active = 1;
  problem().objectives[5].active = 1;
  EXPECT_TRUE(RunWarnings(problem()).empty());

  problem().objectiveCount = 0;
  warnings = RunWarnings(problem());
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_TRUE(Contains(warnings[0], "no objectives")) << warnings[0];

  problem().problemType = 7;  // a damaged file: the run refuses it itself
  EXPECT_TRUE(RunWarnings(problem()).empty());
}

TEST_F(RunNotesTest, TheReportTellsWhetherTheFinalEvaluationGaveAValue) {
  struct Case {
    const char* what;
    const char* objective;  // null: the empty slot of New
    RunMethod method;
    int finalStatus;
    const char* note;
  };
  const Case cases[] = {
      {"a value", "(x0,x1)=sqr(x0-1)+sqr(x1)", RunMethod::kDirectSearch, 0, ""},
      {"constrained, a value", "(x0,x1)=sqr(x0-1)+sqr(x1)", RunMethod::kPenalty, 0, ""},
      {"empty slot", nullptr, RunMethod::kPowell, 1, "has no function"},
      {"empty slot, constrained", nullptr, RunMethod::kCovering, 1, "has no function"},
      // ln of a negative number fails at the start point, where the method ends.
      {"text that fails", "(x0,x1)=ln(x0)", RunMethod::kDirectSearch, 2, "failed"},
      {"text that fails, constrained", "(x0,x1)=ln(x0)", RunMethod::kLagrange, 2, "failed"},
  };
  for (const Case& c : cases) {
    SetUp();
    if (c.objective != nullptr) {
      ASSERT_TRUE(problem().objectives[0].AssignText(c.objective)) << c.what;
    }
    problem().currentPoint.fill(-1.0);
    const RunReport report = Run(c.method);
    EXPECT_EQ(report.finalEvaluationStatus, c.finalStatus) << c.what;
    const std::string note = RunEndNote(report, false);
    if (c.finalStatus == 0) {
      EXPECT_EQ(note, "") << c.what;
    } else {
      EXPECT_TRUE(Contains(note, "could not be computed at the end point")) << note;
      EXPECT_TRUE(Contains(note, c.note)) << note;
    }
  }
}

TEST_F(RunNotesTest, AMulticriteriaRunWhosePointFindsNoRoomSaysSo) {
  MakeMulti(2);
  problem().convolutionMultipliers[0] = 1.0;
  RunReport report = Run(RunMethod::kDirectSearch);
  ASSERT_TRUE(report.paretoPointAdded);
  EXPECT_EQ(RunEndNote(report, true), "");

  while (wb->paretoSet.GetPointCount() < ParetoSet::kCapacity)
    wb->paretoSet.AppendPoint(nullptr, 0);
  report = Run(RunMethod::kDirectSearch);
  ASSERT_FALSE(report.paretoPointAdded);
  EXPECT_TRUE(Contains(RunEndNote(report, true), "could not be added to the Pareto set"));
  EXPECT_EQ(RunEndNote(report, false), "");  // a single-objective run adds no point
}

}  // namespace
}  // namespace karven
