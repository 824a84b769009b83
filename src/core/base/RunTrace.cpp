/*
 * Keeps a run's evaluations in memory and moves them to and from CSV text. Evaluated appends one
 * Row and its coordinates to a flat array, and RecordAt joins the two again for CsvText and
 * Replay. ParseCsv and Load both go through Read, which hands this trace to the reader as an
 * observer.
 */
#include "base/RunTrace.h"

#include <algorithm>
#include <cstring>

#include "base/TextFile.h"
#include "base/TraceReader.h"
#include "base/TraceWriter.h"

namespace karven {

const char* RunPhaseName(RunPhase phase) {
  switch (phase) {
    case RunPhase::kSample:
      return "sample";
    case RunPhase::kLocalSearch:
      return "local";
    case RunPhase::kFinal:
      return "final";
    case RunPhase::kEstimate:
      return "estimate";
    case RunPhase::kNone:
      break;
  }
  return "";
}

bool RunPhaseFromName(const char* name, RunPhase* phase) {
  // Matching against RunPhaseName keeps both directions in step, but a new phase must be added to
  // this list too. *phase is left untouched when no name matches.
  for (RunPhase candidate : {RunPhase::kNone, RunPhase::kSample, RunPhase::kLocalSearch,
                             RunPhase::kFinal, RunPhase::kEstimate}) {
    if (std::strcmp(name, RunPhaseName(candidate)) == 0) {
      *phase = candidate;
      return true;
    }
  }
  return false;
}

void RunTrace::Clear(int variableCount) {
  variableCount_ = std::max(variableCount, 0);
  rows_.clear();
  points_.clear();
}

void RunTrace::Evaluated(const EvaluationRecord& record) {
  Row row;
  row.number = record.number;
  row.value = record.value;
  row.hasViolation = record.hasViolation;
  row.violation = record.hasViolation ? record.violation : 0.0;
  row.phase = record.phase;
  row.auxiliaryProblem = record.auxiliaryProblem;
  row.status = record.status;
  rows_.push_back(row);
  // A record of fewer variables than the trace (never from a run) is padded with 0.
  const int given = std::min(record.variableCount, variableCount_);
  // Each row must add exactly variableCount_ values, because PointAt finds row i at i *
  // variableCount_. With 3 variables, a record of 2 gets one zero, and a record of 5 loses its
  // last two.
  points_.insert(points_.end(), record.point, record.point + given);
  points_.resize(points_.size() + static_cast<std::size_t>(variableCount_ - given), 0.0);
}

std::string RunTrace::CsvText() const {
  std::string text;
  TraceWriter::AppendHeader(text, variableCount_);
  // Reserves 24 characters per field to limit regrowth, so 2 variables give 24 * 5 = 120 per row.
  text.reserve(text.size() + rows_.size() * (24 * (static_cast<std::size_t>(variableCount_) + 3)));
  for (std::size_t i = 0; i < rows_.size(); ++i)
    TraceWriter::AppendRow(text, RecordAt(i), variableCount_);
  return text;
}

bool RunTrace::Save(const std::string& path, std::string* message) const {
  return WriteTextFile(path, CsvText(), message);
}

bool RunTrace::ParseCsv(std::string_view text, std::string* message) {
  TraceReader reader;
  reader.OpenText(text);
  return Read(reader, message);
}

bool RunTrace::Load(const std::string& path, std::string* message) {
  TraceReader reader;
  if (!reader.OpenFile(path, message)) {
    // Without this, a failed open would leave the previous trace in place.
    Clear(0);
    return false;
  }
  return Read(reader, message);
}

bool RunTrace::Read(TraceReader& reader, std::string* message) {
  Clear(0);
  if (reader.Pass(*this, message)) return true;
  // Drops rows taken before the fault, so a failed read never leaves part of a trace.
  Clear(0);
  return false;
}

EvaluationRecord RunTrace::RecordAt(std::size_t i) const {
  const Row& row = rows_[i];
  EvaluationRecord record;
  record.number = row.number;
  record.point = PointAt(i);
  record.variableCount = variableCount_;
  record.value = row.value;
  record.hasViolation = row.hasViolation;
  record.violation = row.violation;
  record.auxiliaryProblem = row.auxiliaryProblem;
  record.phase = row.phase;
  record.status = row.status;
  return record;
}

// The observer must not be this trace itself, since its RunStarted would clear the rows before
// they are replayed.
void RunTrace::Replay(RunObserver& observer) const {
  observer.RunStarted(variableCount_);
  for (std::size_t i = 0; i < rows_.size(); ++i) observer.Evaluated(RecordAt(i));
  observer.RunEnded();
}

}  // namespace karven
