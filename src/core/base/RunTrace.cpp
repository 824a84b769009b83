#include "base/RunTrace.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <system_error>

#include "base/TextFile.h"

namespace karven {

namespace {

constexpr const char* kFixedColumns[] = {"value", "violation", "auxiliary", "phase", "status"};
constexpr std::size_t kFixedCount = std::size(kFixedColumns);

void AppendNumber(std::string& out, double value) {
  char buffer[32];
  const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

void AppendInteger(std::string& out, long long value) {
  char buffer[24];
  const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

std::vector<std::string_view> SplitFields(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = line.find(',', start);
    if (comma == std::string_view::npos) {
      fields.push_back(line.substr(start));
      return fields;
    }
    fields.push_back(line.substr(start, comma - start));
    start = comma + 1;
  }
}

// A whole field as a number of the type of *value.
template <typename T>
bool ParseField(std::string_view field, T* value) {
  if (field.empty()) return false;
  const char* end = field.data() + field.size();
  const std::from_chars_result result = std::from_chars(field.data(), end, *value);
  return result.ec == std::errc() && result.ptr == end;
}

// The number of variables the header names, or -1 when it is not a trace's header.
int ParseHeader(std::string_view line) {
  const std::vector<std::string_view> fields = SplitFields(line);
  if (fields.size() < kFixedCount + 2 || fields.front() != "evaluation") return -1;
  const int n = static_cast<int>(fields.size() - kFixedCount - 1);
  for (int k = 0; k < n; ++k) {
    if (fields[static_cast<std::size_t>(k) + 1] != "x" + std::to_string(k)) return -1;
  }
  for (std::size_t c = 0; c < kFixedCount; ++c) {
    if (fields[static_cast<std::size_t>(n) + 1 + c] != kFixedColumns[c]) return -1;
  }
  return n;
}

std::string Header(int n) {
  std::string header = "evaluation";
  for (int k = 0; k < n; ++k) header += ",x" + std::to_string(k);
  for (const char* column : kFixedColumns) header += std::string(",") + column;
  return header;
}

}  // namespace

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
  points_.insert(points_.end(), record.point, record.point + given);
  points_.resize(points_.size() + static_cast<std::size_t>(variableCount_ - given), 0.0);
}

std::string RunTrace::CsvText() const {
  std::string text = Header(variableCount_);
  text += '\n';
  text.reserve(text.size() + rows_.size() * (24 * (static_cast<std::size_t>(variableCount_) + 3)));
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    const Row& row = rows_[i];
    AppendInteger(text, row.number);
    const double* point = PointAt(i);
    for (int k = 0; k < variableCount_; ++k) {
      text += ',';
      AppendNumber(text, point[k]);
    }
    text += ',';
    AppendNumber(text, row.value);
    text += ',';
    if (row.hasViolation) AppendNumber(text, row.violation);
    text += ',';
    if (row.auxiliaryProblem >= 0) AppendInteger(text, row.auxiliaryProblem);
    text += ',';
    text += RunPhaseName(row.phase);
    text += ',';
    AppendInteger(text, row.status);
    text += '\n';
  }
  return text;
}

bool RunTrace::Save(const std::string& path, std::string* message) const {
  return WriteTextFile(path, CsvText(), message);
}

bool RunTrace::ParseCsv(std::string_view text, std::string* message) {
  Clear(0);
  auto fail = [&](long long line, const std::string& why) {
    Clear(0);
    if (message != nullptr) *message = "line " + std::to_string(line) + ": " + why;
    return false;
  };
  long long lineNumber = 0;
  int n = -1;
  std::size_t start = 0;
  std::vector<double> point;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (n < 0) {
      n = ParseHeader(line);
      if (n < 1)
        return fail(lineNumber,
                    "not the header of a run trace (evaluation,x0,...,value,"
                    "violation,auxiliary,phase,status)");
      Clear(n);
      point.assign(static_cast<std::size_t>(n), 0.0);
      continue;
    }
    if (line.empty()) {
      // Only the end of the file may be blank.
      if (text.find_first_not_of("\r\n", start) == std::string_view::npos) break;
      return fail(lineNumber, "an empty line");
    }
    const std::vector<std::string_view> fields = SplitFields(line);
    if (fields.size() != static_cast<std::size_t>(n) + 1 + kFixedCount)
      return fail(lineNumber, std::to_string(fields.size()) + " fields where the header has " +
                                  std::to_string(static_cast<std::size_t>(n) + 1 + kFixedCount));
    Row row;
    if (!ParseField(fields[0], &row.number) || row.number < 1)
      return fail(lineNumber, "the evaluation number is not a whole number from 1");
    for (int k = 0; k < n; ++k) {
      if (!ParseField(fields[static_cast<std::size_t>(k) + 1], &point[static_cast<std::size_t>(k)]))
        return fail(lineNumber, "x" + std::to_string(k) + " is not a number");
    }
    const std::size_t f = static_cast<std::size_t>(n) + 1;
    if (!ParseField(fields[f], &row.value)) return fail(lineNumber, "the value is not a number");
    row.hasViolation = !fields[f + 1].empty();
    if (row.hasViolation && !ParseField(fields[f + 1], &row.violation))
      return fail(lineNumber, "the violation is not a number");
    if (!fields[f + 2].empty() &&
        (!ParseField(fields[f + 2], &row.auxiliaryProblem) || row.auxiliaryProblem < 0))
      return fail(lineNumber, "the auxiliary problem is not a whole number from 0");
    if (!RunPhaseFromName(std::string(fields[f + 3]).c_str(), &row.phase))
      return fail(lineNumber, "the phase is none of sample, local, final, estimate or empty");
    if (!ParseField(fields[f + 4], &row.status))
      return fail(lineNumber, "the status is not a whole number");
    rows_.push_back(row);
    points_.insert(points_.end(), point.begin(), point.end());
  }
  if (n < 0) return fail(1, "the file is empty, not a run trace");
  return true;
}

void RunTrace::Replay(RunObserver& observer) const {
  observer.RunStarted(variableCount_);
  for (std::size_t i = 0; i < rows_.size(); ++i) {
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
    observer.Evaluated(record);
  }
  observer.RunEnded();
}

bool RunTrace::Load(const std::string& path, std::string* message) {
  std::string text;
  if (!ReadTextFile(path, &text, message)) {
    Clear(0);
    return false;
  }
  std::string why;
  if (ParseCsv(text, &why)) return true;
  if (message != nullptr) *message = "\"" + path + "\": " + why;
  return false;
}

}  // namespace karven
