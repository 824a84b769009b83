#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/RunObserver.h"

namespace karven {

class TraceReader;

// The trace of a run: every counted evaluation it made, in order, kept in
// memory as an observer of the run, and its text as a CSV file. A trace that
// goes to a file while the run goes is a TraceWriter's; a file is read as a
// stream by a TraceReader.
//
// The file has one header line and one line per evaluation:
//   evaluation,x0,...,x<n-1>,value,violation,auxiliary,phase,status
// with the evaluation's number (from 1), its point, the run objective's value,
// the violation V (empty for the evaluations of an unconstrained run), the
// auxiliary problem's number (empty outside the penalty and Lagrange methods),
// the phase ("sample", "local", "final" or empty) and the evaluator's status.
// Numbers are written in the shortest form that reads back as the same double
// ("inf", "-inf" and "nan" included), with "." as the decimal mark whatever the
// locale, so that a trace read back equals the run's values.
class RunTrace : public RunObserver {
 public:
  struct Row {
    long long number = 0;
    double value = 0.0;
    double violation = 0.0;  // meaningful when hasViolation
    bool hasViolation = false;
    RunPhase phase = RunPhase::kNone;
    int auxiliaryProblem = -1;
    int status = 0;
  };

  void RunStarted(int variableCount) override { Clear(variableCount); }
  void Evaluated(const EvaluationRecord& record) override;

  // Empties the trace and sets the number of variables of its points.
  void Clear(int variableCount);
  int VariableCount() const { return variableCount_; }
  std::size_t Size() const { return rows_.size(); }
  bool Empty() const { return rows_.empty(); }
  const Row& RowAt(std::size_t i) const { return rows_[i]; }
  // The variableCount coordinates of row i.
  const double* PointAt(std::size_t i) const {
    return points_.data() + i * static_cast<std::size_t>(variableCount_);
  }

  // The whole file's text.
  std::string CsvText() const;
  // Writes the file through the safe writer; on failure *message names the
  // path and says why.
  bool Save(const std::string& path, std::string* message) const;

  // Takes a trace from a file's text, replacing this one; on a fault the trace
  // is left empty and *message says which line is wrong and why.
  bool ParseCsv(std::string_view text, std::string* message);
  // Reads the file at path (of any size: it holds what it reads); *message
  // names the path on a fault.
  bool Load(const std::string& path, std::string* message);
  // Reads the trace of a reader, as ParseCsv does.
  bool Read(TraceReader& reader, std::string* message);

  // Tells observer the run again: its start, every row as the evaluation it
  // records, its end.
  void Replay(RunObserver& observer) const;
  // Row i as the evaluation it records (its point valid while the trace is unchanged).
  EvaluationRecord RecordAt(std::size_t i) const;

 private:
  int variableCount_ = 0;
  std::vector<Row> rows_;
  std::vector<double> points_;
};

}  // namespace karven
