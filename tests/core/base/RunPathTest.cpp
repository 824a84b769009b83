// The path read from a run's evaluations, given as a trace and replayed: the
// rows it takes and the ones it never takes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "base/RunPath.h"
#include "base/RunTrace.h"

namespace karven {
namespace {

struct Row {
  double x;
  double value;
  int auxiliary = -1;
  RunPhase phase = RunPhase::kNone;
  int status = 0;
  double violation = -1.0;  // below 0: none
};

// The rows (points (x, 0), numbered from 1) as a trace file's text, replayed
// to the path; the numbers of the points of every leg.
std::vector<std::vector<long long>> Read(RunPath& path, const std::vector<Row>& rows) {
  std::ostringstream csv;
  csv.precision(17);
  csv << "evaluation,x0,x1,value,violation,auxiliary,phase,status\n";
  long long number = 0;
  for (const Row& row : rows) {
    csv << ++number << ',' << row.x << ",0,";
    if (std::isnan(row.value))
      csv << "nan";
    else
      csv << row.value;
    csv << ',';
    if (row.violation >= 0.0) csv << row.violation;
    csv << ',';
    if (row.auxiliary >= 0) csv << row.auxiliary;
    csv << ',' << RunPhaseName(row.phase) << ',' << row.status << '\n';
  }
  RunTrace trace;
  std::string message;
  EXPECT_TRUE(trace.ParseCsv(csv.str(), &message)) << message;
  trace.Replay(path);
  std::vector<std::vector<long long>> legs;
  for (const RunPath::Leg& leg : path.Legs()) legs.push_back(leg.numbers);
  return legs;
}

using Legs = std::vector<std::vector<long long>>;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(RunPath, RecordsSkipFailedAndNaNValuesAndRepeatedPoints) {
  RunPath path;
  EXPECT_EQ(Read(path, {{0, 5},
                        {1, 1, -1, RunPhase::kNone, 2},  // failed: its 0.0 is no record
                        {2, kNaN},
                        {3, 4},
                        {3, 3},  // the same point as the one before
                        {4, 4},
                        {5, 2},
                        {5, 2, -1, RunPhase::kFinal}}),
            (Legs{{1, 4, 7}}));
  EXPECT_TRUE(path.HasEnd());
  EXPECT_EQ(path.EndNumber(), 8);
  EXPECT_EQ(path.End()[0], 5.0);
}

TEST(RunPath, AuxiliaryProblemsGiveTheirStartsAndAFailedStartGivesTheNextRow) {
  RunPath path;
  EXPECT_EQ(Read(path, {{0, 9, 0},
                        {0, 9, 1},  // the same point: not again
                        {1, 1, 1},
                        {2, 7, 2, RunPhase::kNone, 1},  // failed first row of problem 2
                        {3, 8, 2},
                        {4, 0, 2},
                        {5, 6, 3},
                        {6, 5, -1, RunPhase::kFinal}}),
            (Legs{{1, 5, 7, 8}}));
}

TEST(RunPath, ConstrainedRecordsPutFeasibleBeforeBetterValues) {
  RunPath path;
  path.SetFeasibilityTolerance(0.01);
  EXPECT_EQ(Read(path, {{0, 5, -1, RunPhase::kNone, 0, 3.0},
                        {1, 1, -1, RunPhase::kNone, 0, 4.0},    // more violation
                        {2, 9, -1, RunPhase::kNone, 0, 2.0},    // less violation
                        {3, 9, -1, RunPhase::kNone, 0, 2.0},    // a tie
                        {4, 8, -1, RunPhase::kNone, 0, 0.005},  // feasible within 0.01
                        {5, 0, -1, RunPhase::kNone, 0, 0.5},    // infeasible, however low
                        {6, 7, -1, RunPhase::kNone, 0, 0.0},
                        {7, 7.5, -1, RunPhase::kNone, 0, 0.0}}),
            (Legs{{1, 3, 5, 7}}));
}

TEST(RunPath, GlobalRunsKeepTheirSamplesAndALegPerLocalSearch) {
  RunPath path;
  std::vector<Row> rows;
  for (std::size_t k = 0; k < RunPath::kMaxSamples + 5; ++k)
    rows.push_back({static_cast<double>(k), 1.0, -1, RunPhase::kSample});
  rows.push_back({-1, 1, -1, RunPhase::kSample, 2});  // failed: not kept, but seen
  const long long firstLocal = static_cast<long long>(rows.size()) + 1;
  rows.push_back({0.5, 3, 0, RunPhase::kLocalSearch});
  rows.push_back({0.6, 2, 1, RunPhase::kLocalSearch});
  rows.push_back({0.7, 1, 1, RunPhase::kLocalSearch});
  rows.push_back({0.8, 1, -1, RunPhase::kLocalSearch});  // its end
  rows.push_back({1.5, 3, 0, RunPhase::kLocalSearch});   // the next search
  rows.push_back({1.5, 3, 1, RunPhase::kLocalSearch});
  rows.push_back({1.5, 3, -1, RunPhase::kLocalSearch});  // ends where it began
  rows.push_back({0.8, 1, -1, RunPhase::kFinal});
  const long long f = firstLocal;
  EXPECT_EQ(Read(path, rows), (Legs{{f, f + 1, f + 3}, {f + 4}}));
  EXPECT_EQ(path.SampleCount(), RunPath::kMaxSamples);
  EXPECT_EQ(path.SamplesSeen(), RunPath::kMaxSamples + 6);
  EXPECT_EQ(path.SampleAt(7)[0], 7.0);
  EXPECT_EQ(path.SampleNumber(7), 8);
  for (const RunPath::Leg& leg : path.Legs()) EXPECT_TRUE(leg.localSearch);
  // The end of a global run closes no leg: it is where one of its searches ended.
  EXPECT_EQ(path.Legs().back().Size(), 1u);
  EXPECT_EQ(path.EndNumber(), f + 7);

  // A new run starts a new path; records of another size are not its.
  path.RunStarted(3);
  EXPECT_TRUE(path.Empty());
  const double point[2] = {1, 2};
  EvaluationRecord record;
  record.number = 1;
  record.point = point;
  record.variableCount = 2;
  path.Evaluated(record);
  EXPECT_TRUE(path.Empty());
}

}  // namespace
}  // namespace karven
