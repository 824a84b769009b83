#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "base/RunTrace.h"
#include "base/TraceReader.h"

namespace karven {
namespace {

// The header for two variables; the x columns follow the variable count, the others are fixed.
const char* const kHeader = "evaluation,x0,x1,value,violation,auxiliary,phase,status\n";

// Sets only what each evaluation has, so x must point to two values. The fields left at their
// defaults give the empty violation, auxiliary and phase and the status 0 of the first line
// expected below.
EvaluationRecord Record(long long number, const double* x, double value) {
  EvaluationRecord record;
  record.number = number;
  record.point = x;
  record.variableCount = 2;
  record.value = value;
  return record;
}

TEST(RunTraceFile, WritesOneLinePerEvaluationWithEmptyFieldsForWhatDoesNotApply) {
  RunTrace trace;
  trace.RunStarted(2);
  const double a[] = {0.1, -2.5};
  const double b[] = {1e-300, 3.0};
  trace.Evaluated(Record(1, a, 2.75));
  EvaluationRecord constrained = Record(2, b, -0.125);
  constrained.hasViolation = true;
  constrained.violation = 0.5;
  constrained.auxiliaryProblem = 3;
  constrained.phase = RunPhase::kLocalSearch;
  constrained.status = 2;
  trace.Evaluated(constrained);
  // Infinity must come out as a word, and 1/3 with the digits needed to read the same double back.
  const double c[] = {std::numeric_limits<double>::infinity(), 1.0 / 3.0};
  EvaluationRecord final = Record(3, c, -std::numeric_limits<double>::infinity());
  final.phase = RunPhase::kFinal;
  trace.Evaluated(final);
  EXPECT_EQ(trace.CsvText(), std::string(kHeader) +
                                 "1,0.1,-2.5,2.75,,,,0\n"
                                 "2,1e-300,3,-0.125,0.5,3,local,2\n"
                                 "3,inf,0.3333333333333333,-inf,,,final,0\n");
  // A new run starts a new trace.
  trace.RunStarted(1);
  EXPECT_TRUE(trace.Empty());
  EXPECT_EQ(trace.CsvText(), "evaluation,x0,value,violation,auxiliary,phase,status\n");
}

TEST(RunTraceFile, ReadsNotANumberAndWindowsLineEnds) {
  RunTrace trace;
  std::string message;
  // The blank line at the end is skipped; the table of refused texts below shows that one between
  // rows is an error.
  ASSERT_TRUE(trace.ParseCsv(
      "evaluation,x0,value,violation,auxiliary,phase,status\r\n1,nan,2,,0,sample,0\r\n\r\n",
      &message))
      << message;
  ASSERT_EQ(trace.Size(), 1u);
  EXPECT_TRUE(std::isnan(trace.PointAt(0)[0]));
  // Problem 0 is a real number here, unlike an empty field.
  EXPECT_EQ(trace.RowAt(0).auxiliaryProblem, 0);
  EXPECT_EQ(trace.RowAt(0).phase, RunPhase::kSample);
  EXPECT_FALSE(trace.RowAt(0).hasViolation);
}

TEST(RunTraceFile, RefusesWhatIsNotATraceNamingTheLine) {
  struct Case {
    std::string text;
    std::string message;
  };
  const std::string h = kHeader;
  const Case cases[] = {
      {"", "line 1: the file is empty"},
      {"a,b,c\n1,2,3\n", "line 1: not the header of a run trace"},
      {"evaluation,x1,value,violation,auxiliary,phase,status\n", "line 1: not the header"},
      {"evaluation,value,violation,auxiliary,phase,status\n", "line 1: not the header"},
      {h + "1,0,0,1,,,,0\n2,0,0\n", "line 3: 3 fields where the header has 8"},
      {h + "0,0,0,1,,,,0\n", "line 2: the evaluation number"},
      {h + "1,0,0x1,1,,,,0\n", "line 2: x1 is not a number"},
      {h + "1,0,0,1.5e,,,,0\n", "line 2: the value is not a number"},
      {h + "1,0,0,1, 2,,,0\n", "line 2: the violation is not a number"},
      {h + "1,0,0,1,,-1,,0\n", "line 2: the auxiliary problem"},
      {h + "1,0,0,1,,,search,0\n", "line 2: the phase"},
      {h + "1,0,0,1,,,,\n", "line 2: the status"},
      {h + "1,0,0,1,,,,0\n\n2,0,0,1,,,,0\n", "line 3: an empty line"},
      {h + "1,0,0,1,,,,0\n1,0,0,1,,,,0\n",
       "line 3: the evaluation number 1 does not follow 1: the numbers must increase"},
      {h + "1,0,0,1,,,,0\n5,0,0,1,,,,0\n4,0,0,1,,,,0\n", "line 4: the evaluation number 4 does"},
      {h + "1," + std::string(TraceReader::kLineLimit, '0') + ",0,1,,,,0\n",
       "line 2: a line longer than 65536 characters"},
  };
  for (const Case& c : cases) {
    RunTrace trace;
    trace.RunStarted(2);
    const double x[] = {1, 2};
    trace.Evaluated(Record(1, x, 0));
    std::string message;
    EXPECT_FALSE(trace.ParseCsv(c.text, &message)) << c.text;
    EXPECT_EQ(message.rfind(c.message, 0), 0u) << c.text << " gave: " << message;
    EXPECT_TRUE(trace.Empty());
  }
}

}  // namespace
}  // namespace karven
