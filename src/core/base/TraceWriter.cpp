/*
 * Formats a run's evaluations as CSV in one memory buffer and passes it to the file writer in
 * blocks. The order is Open or OpenDescriptor, RunStarted, Evaluated for each row, then Finish,
 * which writes the remainder and commits. Errors from opening, appending and committing all end in
 * Fail; its flag turns later rows into no-ops, and the message it builds waits for Finish.
 */
#include "base/TraceWriter.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <system_error>

namespace karven {

namespace {

constexpr const char* kFixedColumns[] = {"value", "violation", "auxiliary", "phase", "status"};

void AppendNumber(std::string& out, double value) {
  // Without a precision to_chars gives the shortest text that reads back as the same double, at
  // most 24 characters, so the result needs no error check.
  char buffer[32];
  const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

void AppendInteger(std::string& out, long long value) {
  char buffer[24];
  const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

}  // namespace

void TraceWriter::AppendHeader(std::string& out, int variableCount) {
  // For two variables: evaluation,x0,x1,value,violation,auxiliary,phase,status. AppendRow must
  // keep this order.
  out += "evaluation";
  for (int k = 0; k < variableCount; ++k) {
    out += ",x";
    AppendInteger(out, k);
  }
  for (const char* column : kFixedColumns) {
    out += ',';
    out += column;
  }
  out += '\n';
}

void TraceWriter::AppendRow(std::string& out, const EvaluationRecord& record, int variableCount) {
  AppendInteger(out, record.number);
  // A record of fewer variables than the trace (never from a run) is padded with 0.
  const int given = std::min(record.variableCount, variableCount);
  for (int k = 0; k < variableCount; ++k) {
    out += ',';
    AppendNumber(out, k < given ? record.point[k] : 0.0);
  }
  out += ',';
  AppendNumber(out, record.value);
  out += ',';
  // The commas are written regardless, so an absent value leaves an empty field and the column
  // count holds.
  if (record.hasViolation) AppendNumber(out, record.violation);
  out += ',';
  if (record.auxiliaryProblem >= 0) AppendInteger(out, record.auxiliaryProblem);
  out += ',';
  out += RunPhaseName(record.phase);
  out += ',';
  AppendInteger(out, record.status);
  out += '\n';
}

bool TraceWriter::Open(const std::string& path) {
  name_ = "\"" + path + "\"";
  std::string reason;
  if (file_.Open(path, &reason)) {
    replacing_ = file_.Replacing();
    return true;
  }
  Fail(reason);
  return false;
}

void TraceWriter::OpenDescriptor(int fd, const std::string& name) {
  name_ = name;
  file_.OpenDescriptor(fd);
}

void TraceWriter::RunStarted(int variableCount) {
  if (started_ || failed_) return;
  started_ = true;
  variableCount_ = std::max(variableCount, 0);
  // The spare 4096 bytes take the row that crosses kBufferSize, since the size is tested only
  // after appending.
  buffer_.reserve(kBufferSize + 4096);
  AppendHeader(buffer_, variableCount_);
}

void TraceWriter::Evaluated(const EvaluationRecord& record) {
  if (failed_ || !started_) return;
  AppendRow(buffer_, record, variableCount_);
  ++rows_;
  if (buffer_.size() >= kBufferSize) Flush();
}

void TraceWriter::Flush() {
  if (buffer_.empty() || failed_) return;
  std::string reason;
  if (!file_.Append(buffer_, &reason)) {
    Fail(reason);
    return;
  }
  buffer_.clear();
}

void TraceWriter::Fail(const std::string& reason) {
  // Set before the message is built; started_ still tells whether a header was ever made.
  failed_ = true;
  file_.Abandon();
  buffer_.clear();
  buffer_.shrink_to_fit();
  message_ = "Cannot write " + name_ + ": " + reason + " ";
  if (!started_)
    message_ += "Nothing was traced";
  else
    message_ += "Tracing stopped at evaluation " + std::to_string(rows_);
  message_ += replacing_ ? ", the file is as it was; the run went on." : "; the run went on.";
}

bool TraceWriter::Finish(std::string* message) {
  if (!failed_) {
    // A trace without a run still gets a header, with no x columns.
    if (!started_) AppendHeader(buffer_, 0);
    Flush();
    std::string reason;
    // Flush may itself have failed, so the flag is tested again before committing.
    if (!failed_ && !file_.Commit(&reason)) Fail(reason);
  }
  if (failed_ && message != nullptr) *message = message_;
  return !failed_;
}

}  // namespace karven
