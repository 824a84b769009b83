// The trace of a run, recorded by an observer of the run monitor and replayed
// against the run's report and the problem's own values.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>

#include "base/RunPath.h"
#include "base/RunTrace.h"
#include "bm/RandomSource.h"
#include "nlp/PenaltyMethod.h"
#include "objectives/ProblemFunctions.h"
#include "problem/Limits.h"
#include "run/RunCommands.h"
#include "workbench/Workbench.h"

namespace karven {
namespace {

// The shape picks which checks a case gets. An unconstrained trace ends with one kFinal row, while
// the constrained and global traces end with two, the selected objective and then the result
// vector. Constrained runs form one chain of auxiliary problems; global runs mix samples with
// local searches.
enum class Shape { kUnconstrained, kConstrained, kGlobal };

struct TraceCase {
  const char* name;
  RunMethod method;
  bool multicriteria;
  int constraints;  // 0, or 2: the equality x0 = x1 and the inequality x0 + x1 >= 1
  Shape shape;
};

// A new case needs a shape that fits its method, because the tests branch on the shape more than
// on the method. The constraints field has to be 0 or 2, as SetUp builds the same pair of
// constraints for any positive count.
const TraceCase kCases[] = {
    {"Powell, one objective", RunMethod::kPowell, false, 0, Shape::kUnconstrained},
    {"conjugate gradients, one objective", RunMethod::kConjugateGradients, false, 0,
     Shape::kUnconstrained},
    {"direct search, convolution", RunMethod::kDirectSearch, true, 0, Shape::kUnconstrained},
    {"penalty, constrained", RunMethod::kPenalty, false, 2, Shape::kConstrained},
    {"Lagrange, constrained convolution", RunMethod::kLagrange, true, 2, Shape::kConstrained},
    {"cluster, constrained", RunMethod::kCluster, false, 2, Shape::kGlobal},
    {"covering, constrained", RunMethod::kCovering, false, 2, Shape::kGlobal},
};

// One workbench serves all the runs of a test, so Run puts back the start point and the random
// seed each time. The problem itself is built once in SetUp from the test parameter.
class RunTraceTest : public ::testing::TestWithParam<TraceCase> {
 protected:
  void SetUp() override {
    const TraceCase& c = GetParam();
    wb = std::make_unique<Workbench>();
    wb->New();
    wb->paretoSet.Clear();
    Problem& p = wb->problem;
    p.variableCount = 2;
    p.accuracy = 1e-4;
    for (int i = 0; i < 2; ++i) {
      p.lowerBounds[i] = -2;
      p.upperBounds[i] = 2;
    }
    // This is the Rosenbrock function, with its minimum 0 at (1, 1). At the start point (-1.2, 1)
    // it gives 100*(1-1.44)^2 + 2.2^2 = 19.36 + 4.84 = 24.2, so a method has real work to do and
    // leaves a trace worth checking.
    ASSERT_TRUE(p.objectives[0].AssignText("(x0,x1)=100*sqr(x1-sqr(x0))+sqr(1-x0)"));
    if (c.multicriteria) {
      p.problemType = kMultiCriteria;
      p.objectiveCount = 2;
      ASSERT_TRUE(p.objectives[1].AssignText("(x0,x1)=sqr(x0+1)+sqr(x1)"));
      p.objectives[1].active = 1;
      p.convolutionMultipliers[0] = 1;
      p.convolutionMultipliers[1] = 3;
    }
    if (c.constraints > 0) {
      // constraintCount is the total and equalityCount the part of it that are equalities, so 2
      // and 1 leave one inequality.
      p.constraintCount = 2;
      p.equalityCount = 1;
      ASSERT_TRUE(p.equalities[0].AssignText("(x0,x1)=x0-x1"));
      p.equalities[0].active = 1;
      // An inequality holds when its function is at most 0, so 1-x0-x1 stands for x0+x1 >= 1. The
      // start point (-1.2, 1) breaks both constraints, with x0-x1 = -2.2 and 1-x0-x1 = 1.2, while
      // (1, 1) meets both.
      ASSERT_TRUE(p.inequalities[0].AssignText("(x0,x1)=1-x0-x1"));
      p.inequalities[0].active = 1;
    }
    // The covering method gets its own accuracy and iteration limit, and three function constants,
    // as many as the two constraints and the objective together.
    if (c.method == RunMethod::kCovering) {
      p.accuracy = 0.05;
      for (int k = 0; k <= 2; ++k) p.functionConstants[k] = 10.0;
      wb->settings.globalMaxIterations = 300;
    }
    // The cluster case later expects exactly this number of sample rows, so the two numbers must
    // change together.
    wb->settings.clusterSeeds = 6;
  }

  RunReport Run(RunObserver* observer) {
    Problem& p = wb->problem;
    // The point is written again on each call because a test may call Run twice and compare the
    // results; both calls must start from (-1.2, 1).
    p.currentPoint.fill(0.0);
    p.currentPoint[0] = -1.2;
    p.currentPoint[1] = 1.0;
    // A new generator with a fixed seed gives each call the same random sequence, without which
    // the cluster runs of two calls could not be compared exactly.
    LcgRandomSource random(99);
    RunCommands commands(*wb, nullptr, &random);
    RunReport report;
    // The observer may be null: the first test passes null to get a run without a trace, so the
    // monitor has to accept null both here and in RemoveObserver.
    wb->monitor.AddObserver(observer);
    // EXPECT rather than ASSERT, since the fatal macros return without a value and cannot be used
    // in a function that returns a report.
    EXPECT_EQ(commands.Run(GetParam().method, &report), RunCommands::kRunDone);
    // The observer belongs to the calling test and can be destroyed before the workbench, so it
    // must not stay registered after the run.
    wb->monitor.RemoveObserver(observer);
    return report;
  }

  std::unique_ptr<Workbench> wb;
};

// GoogleTest accepts only letters, digits and underscores in parameterized test names, so each
// other character becomes an underscore: "Powell, one objective" turns into
// "Powell__one_objective". Case names must still differ after this replacement.
std::string Name(const ::testing::TestParamInfo<TraceCase>& info) {
  std::string name = info.param.name;
  std::replace_if(
      name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
  return name;
}

TEST_P(RunTraceTest, HasOneRowPerCountedEvaluationEqualToTheRunsValues) {
  const TraceCase& c = GetParam();
  const Problem& p = wb->problem;
  // m is both the number of constraints and the index of the objective in the result vector: with
  // m = 2 the constraints take F[0] and F[1], and the objective is F[2].
  const int m = c.constraints;
  // The run without an observer is the reference for the comparisons below, which are exact
  // because both runs do the same arithmetic.
  const RunReport alone = Run(nullptr);
  RunTrace trace;
  const RunReport report = Run(&trace);

  // Observing changes nothing of the run.
  EXPECT_EQ(report.point, alone.point);
  EXPECT_EQ(report.value, alone.value);
  EXPECT_EQ(report.evaluations, alone.evaluations);
  EXPECT_EQ(report.status, alone.status);
  EXPECT_EQ(report.resultVector, alone.resultVector);

  // One row per counted evaluation, numbered from 1.
  ASSERT_EQ(trace.VariableCount(), 2);
  ASSERT_EQ(static_cast<long long>(trace.Size()), report.evaluations);
  // The loops below would pass on a trace with no rows, so a minimum length is required first.
  ASSERT_GT(trace.Size(), 10u);
  for (std::size_t i = 0; i < trace.Size(); ++i)
    ASSERT_EQ(trace.RowAt(i).number, static_cast<long long>(i) + 1);

  // Replayed: every row's value (and violation) is the problem's at its point.
  for (std::size_t i = 0; i < trace.Size(); ++i) {
    const RunTrace::Row& row = trace.RowAt(i);
    const double* x = trace.PointAt(i);
    if (row.hasViolation) {
      std::array<double, kResultVectorSize> F{};
      if (c.multicriteria)
        ConvolutionProblemVector(*wb, x, F.data());
      else
        ProblemVector(*wb, x, F.data());
      // The comparison is exact on purpose: the trace has to hold the very double the run
      // computed, and the same function at the same point gives it again.
      ASSERT_EQ(row.value, F[m]) << "row " << row.number;
      ASSERT_EQ(row.violation, PenaltyMethod::Violation(F.data(), p.equalityCount, m));
    } else {
      // The constrained runs' final value is of the selected objective alone.
      const bool convolution = c.multicriteria && c.shape == Shape::kUnconstrained;
      ASSERT_EQ(row.value, convolution ? ConvolutionValue(*wb, x) : SelectedObjectiveValue(*wb, x))
          << "row " << row.number;
    }
    ASSERT_EQ(row.status, 0);
  }

  // The last rows are the protocol's final evaluations at the end point.
  const RunTrace::Row& last = trace.RowAt(trace.Size() - 1);
  EXPECT_EQ(last.phase, RunPhase::kFinal);
  EXPECT_EQ(last.auxiliaryProblem, -1);
  EXPECT_EQ(
      std::vector<double>(trace.PointAt(trace.Size() - 1), trace.PointAt(trace.Size() - 1) + 2),
      report.point);
  for (std::size_t i = 0; i + 1 < trace.Size(); ++i) {
    // For a trace of 50 rows the unconstrained shape checks indices 0 to 48, so just the last row
    // may be kFinal. The other shapes stop at index 47, which leaves the last two rows for the
    // final evaluations.
    if (c.shape == Shape::kUnconstrained || i + 2 < trace.Size()) {
      ASSERT_NE(trace.RowAt(i).phase, RunPhase::kFinal) << "row " << i + 1;
    }
  }

  if (c.shape == Shape::kUnconstrained) {
    EXPECT_EQ(last.value, report.value);
    EXPECT_FALSE(last.hasViolation);
    // Powell's method and direct search end where they found their best value;
    // the gradient's differences may step below the end point.
    double best = HUGE_VAL;
    for (std::size_t i = 0; i < trace.Size(); ++i) best = std::min(best, trace.RowAt(i).value);
    if (c.method == RunMethod::kConjugateGradients) {
      EXPECT_LE(best, report.value);
    } else {
      EXPECT_EQ(best, report.value);
    }
    for (std::size_t i = 0; i < trace.Size(); ++i) {
      EXPECT_EQ(trace.RowAt(i).auxiliaryProblem, -1);
      EXPECT_FALSE(trace.RowAt(i).hasViolation);
    }
    return;
  }

  // Constrained and global runs: the selected objective, then the vector.
  const RunTrace::Row& value = trace.RowAt(trace.Size() - 2);
  EXPECT_EQ(value.phase, RunPhase::kFinal);
  EXPECT_FALSE(value.hasViolation);
  EXPECT_EQ(value.value, report.value);
  ASSERT_TRUE(last.hasViolation);
  EXPECT_EQ(last.value, report.resultVector[m]);
  // The literal 1 is the equality count that SetUp gives the constrained cases.
  EXPECT_EQ(last.violation, PenaltyMethod::Violation(report.resultVector.data(), 1, m));
  // Writing i + 2 < Size() instead of i < Size() - 2 avoids unsigned wraparound on a short trace.
  // The two rows left out are the final ones.
  for (std::size_t i = 0; i + 2 < trace.Size(); ++i) ASSERT_TRUE(trace.RowAt(i).hasViolation);

  if (c.shape == Shape::kConstrained) {
    // Auxiliary problems: 0 the start point, then 1, 2, ... in order.
    EXPECT_EQ(trace.RowAt(0).auxiliaryProblem, 0);
    // The auxiliary number may stay or rise by one from row to row: 0, 0, 1, 1, 2 passes, while 0,
    // 2 and 1, 0 both fail. The last number must reach 2, so at least two problems follow the
    // start point.
    int previous = 0;
    for (std::size_t i = 0; i + 2 < trace.Size(); ++i) {
      const RunTrace::Row& row = trace.RowAt(i);
      ASSERT_GE(row.auxiliaryProblem, previous);
      ASSERT_LE(row.auxiliaryProblem, previous + 1);
      ASSERT_EQ(row.phase, RunPhase::kNone);
      previous = row.auxiliaryProblem;
    }
    EXPECT_GE(previous, 2);
    return;
  }

  // Global runs: samples outside any auxiliary problem, local searches with
  // their own auxiliary problems; the cluster method samples first.
  std::size_t samples = 0, local = 0, localAuxiliary = 0;
  for (std::size_t i = 0; i + 2 < trace.Size(); ++i) {
    const RunTrace::Row& row = trace.RowAt(i);
    if (row.phase == RunPhase::kSample) {
      ++samples;
      EXPECT_EQ(row.auxiliaryProblem, -1) << "row " << row.number;
      // A sample row found after a local search row would see local above 0, which is how the
      // order of the cluster method's two stages is checked.
      if (c.method == RunMethod::kCluster) {
        EXPECT_EQ(local, 0u) << "row " << row.number;
      }
    } else {
      ASSERT_EQ(row.phase, RunPhase::kLocalSearch) << "row " << row.number;
      ++local;
      if (row.auxiliaryProblem >= 0) ++localAuxiliary;
    }
  }
  if (c.method == RunMethod::kCluster) {
    // Six is the clusterSeeds value set in SetUp, one sample row per seed.
    EXPECT_EQ(samples, 6u);
  }
  EXPECT_GT(samples, 0u);
  EXPECT_GT(localAuxiliary, 0u);
  // Strictly greater means that at least one local search row lies outside an auxiliary problem,
  // with number -1.
  EXPECT_GT(local, localAuxiliary);  // the evaluations of the searches' end points
}

TEST_P(RunTraceTest, PathTakesItsPointsFromTheRowsByTheReadingOfItsMethod) {
  const TraceCase& c = GetParam();
  RunTrace trace;
  RunPath path;
  path.SetFeasibilityTolerance(wb->problem.accuracy);
  // The path watches the same run as the trace, so the row numbers it keeps can be looked up in
  // the trace afterwards. Run registers and removes just the trace; the path is handled here.
  wb->monitor.AddObserver(&path);
  Run(&trace);
  wb->monitor.RemoveObserver(&path);
  ASSERT_GT(trace.Size(), 2u);
  ASSERT_EQ(path.VariableCount(), 2);
  // Row numbers start at 1 and trace indices at 0, so row 1 is read from index 0. Both helpers do
  // this shift, and the rest of the test speaks in row numbers.
  const auto point = [&](long long number) {
    const double* x = trace.PointAt(static_cast<std::size_t>(number - 1));
    return std::vector<double>(x, x + 2);
  };
  const auto row = [&](long long number) -> const RunTrace::Row& {
    return trace.RowAt(static_cast<std::size_t>(number - 1));
  };
  // Every point is the point of the row it names.
  std::vector<std::vector<long long>> legs;
  for (const RunPath::Leg& leg : path.Legs()) {
    legs.push_back(leg.numbers);
    for (std::size_t i = 0; i < leg.Size(); ++i) {
      const double* x = path.PointOf(leg, i);
      ASSERT_EQ(std::vector<double>(x, x + 2), point(leg.numbers[i]));
    }
  }
  for (std::size_t i = 0; i < path.SampleCount(); ++i)
    ASSERT_EQ(std::vector<double>(path.SampleAt(i), path.SampleAt(i) + 2),
              point(path.SampleNumber(i)));
  ASSERT_TRUE(path.HasEnd());
  EXPECT_EQ(path.EndNumber(), static_cast<long long>(trace.Size()));
  EXPECT_EQ(std::vector<double>(path.End(), path.End() + 2), point(path.EndNumber()));

  // The trace read back gives the same path.
  RunPath replayed;
  // The tolerance must be set before the replay and equal that of the observed path, as the two
  // are expected to choose the same rows.
  replayed.SetFeasibilityTolerance(wb->problem.accuracy);
  trace.Replay(replayed);
  std::vector<std::vector<long long>> replayedLegs;
  for (const RunPath::Leg& leg : replayed.Legs()) replayedLegs.push_back(leg.numbers);
  EXPECT_EQ(replayedLegs, legs);
  EXPECT_EQ(replayed.SamplesSeen(), path.SamplesSeen());

  // The rows each reading takes, a point equal to the one before it skipped.
  std::vector<long long> expected;
  // Only neighbours are compared: points A, A, B, A give three entries, the second A being
  // dropped. The number kept is that of the first row at the repeated point.
  const auto take = [&](long long number) {
    if (expected.empty() || point(expected.back()) != point(number)) expected.push_back(number);
  };
  const long long final = static_cast<long long>(trace.Size());
  // The walk goes back over the kFinal rows to the first of them. With 50 rows it stops at 50 for
  // an unconstrained run and at 49 for a constrained one, whose two final rows share the end
  // point.
  long long firstFinal = final;
  while (firstFinal > 1 && row(firstFinal - 1).phase == RunPhase::kFinal) --firstFinal;
  if (c.shape == Shape::kUnconstrained) {
    // The records of the run objective, then the end.
    double best = HUGE_VAL;
    for (long long k = 1; k < final; ++k) {
      // A row is a record when its value is strictly lower than those before it: values 5, 7, 5, 3
      // select rows 1 and 4. The negated comparison also skips a NaN, which is never less than
      // anything.
      if (row(k).phase != RunPhase::kNone || !(row(k).value < best)) continue;
      best = row(k).value;
      take(k);
    }
    // When the last record already lies at the end point, take adds nothing and the expected path
    // ends with the record's row.
    take(firstFinal);
  } else if (c.shape == Shape::kConstrained) {
    // Where every auxiliary problem began, then the end.
    int auxiliary = -2;
    // The start value -2 differs from -1 and from the numbers counted from 0, so the first kNone
    // row is taken as a beginning whatever its number.
    for (long long k = 1; k < final; ++k) {
      if (row(k).phase == RunPhase::kNone && row(k).auxiliaryProblem != auxiliary) {
        auxiliary = row(k).auxiliaryProblem;
        take(k);
      }
    }
    take(firstFinal);
  }
  if (c.shape != Shape::kGlobal) {
    ASSERT_EQ(legs.size(), 1u);
    EXPECT_FALSE(path.Legs()[0].localSearch);
    EXPECT_EQ(legs[0], expected);
    EXPECT_GE(expected.size(), 2u);
    EXPECT_EQ(path.SampleCount(), 0u);
    return;
  }
  // Global runs: every sample, and a leg per local search from its start to the
  // evaluation of its end (the covering method's last one alone, at its record);
  // an end where the search's last auxiliary problem began is that point.
  std::vector<long long> samples;
  std::size_t ends = 0;
  for (long long k = 1; k < final; ++k) {
    if (row(k).phase == RunPhase::kSample) samples.push_back(k);
    // Within a local search, number -1 marks the evaluation of the search's end point. Counting
    // these rows therefore counts the searches, and there must be one leg for each.
    if (row(k).phase == RunPhase::kLocalSearch && row(k).auxiliaryProblem == -1) ++ends;
  }
  ASSERT_EQ(path.SampleCount(), samples.size());
  for (std::size_t i = 0; i < samples.size(); ++i) EXPECT_EQ(path.SampleNumber(i), samples[i]);
  EXPECT_EQ(path.Legs().size(), ends);
  for (const RunPath::Leg& leg : path.Legs()) {
    ASSERT_TRUE(leg.localSearch);
    ASSERT_GE(leg.Size(), 1u);
    // A leg may finish on the row where the last auxiliary problem began if the end point is the
    // same. The scan then runs forward to the search's end evaluation: from row 30, say, to row
    // 34, whose point must equal that of row 30.
    long long end = leg.numbers.back();
    while (end < final && row(end).auxiliaryProblem != -1) ++end;
    EXPECT_EQ(row(end).phase, RunPhase::kLocalSearch);
    EXPECT_EQ(point(end), point(leg.numbers.back()));
    // A leg of one point holds just the search's end, so the rule that a leg starts at auxiliary
    // problem 0 applies to longer legs.
    if (leg.Size() > 1) {
      EXPECT_EQ(row(leg.numbers.front()).auxiliaryProblem, 0);
    }
  }
}

// The two parameterized tests run for each of the seven cases, which makes 14 tests.
INSTANTIATE_TEST_SUITE_P(Runs, RunTraceTest, ::testing::ValuesIn(kCases), Name);

TEST(RunTrace, FileReadsBackAsTheSameTrace) {
  auto wb = std::make_unique<Workbench>();
  wb->New();
  Problem& p = wb->problem;
  p.variableCount = 3;
  // The constants 0.1 and 1/3 have no exact binary form, so the points and values get long
  // fractions that a file with too few digits would not give back.
  ASSERT_TRUE(p.objectives[0].AssignText("(x0,x1,x2)=sqr(x0-0.1)+sqr(x1+1/3)+exp(x2)"));
  p.constraintCount = 1;
  ASSERT_TRUE(p.inequalities[0].AssignText("(x0,x1,x2)=x0+x1+x2-0.7"));
  p.inequalities[0].active = 1;
  RunTrace trace;
  wb->monitor.AddObserver(&trace);
  LcgRandomSource random(3);
  RunCommands commands(*wb, nullptr, &random);
  RunReport report;
  ASSERT_EQ(commands.Run(RunMethod::kPenalty, &report), RunCommands::kRunDone);
  wb->monitor.RemoveObserver(&trace);

  RunTrace read;
  std::string message;
  // The CSV text is parsed straight from memory into a second trace, and the parser's message is
  // shown if it refuses.
  ASSERT_TRUE(read.ParseCsv(trace.CsvText(), &message)) << message;
  ASSERT_EQ(read.VariableCount(), 3);
  ASSERT_EQ(read.Size(), trace.Size());
  for (std::size_t i = 0; i < trace.Size(); ++i) {
    const RunTrace::Row& a = trace.RowAt(i);
    const RunTrace::Row& b = read.RowAt(i);
    ASSERT_EQ(a.number, b.number);
    // Equality of doubles is exact here and for the points, so the text has to carry enough digits
    // to restore each value bit for bit.
    ASSERT_EQ(a.value, b.value);
    ASSERT_EQ(a.hasViolation, b.hasViolation);
    ASSERT_EQ(a.violation, b.violation);
    ASSERT_EQ(a.auxiliaryProblem, b.auxiliaryProblem);
    ASSERT_EQ(a.phase, b.phase);
    ASSERT_EQ(a.status, b.status);
    for (int k = 0; k < 3; ++k) ASSERT_EQ(trace.PointAt(i)[k], read.PointAt(i)[k]);
  }
}

}  // namespace
}  // namespace karven
