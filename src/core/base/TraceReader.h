#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/RunObserver.h"

namespace karven {

// Reads a run's trace (the CSV file of RunTrace) as a stream: a line at a
// time from its text or its file, each row told to an observer as the
// evaluation it records, so that a trace of any length is read in the same
// memory. A file is read in pieces; one that cannot be read twice (a pipe, a
// FIFO) is first copied into an unnamed temporary file, so that every pass
// reads the same rows.
//
// A pass refuses, naming the line: a first line that is not a trace's
// header, a row of another number of fields, a field that is not of its kind,
// evaluation numbers that do not increase from 1, an empty line before the
// end, a line longer than any trace of kMaxVariables variables writes.
class TraceReader {
 public:
  // The longest line read.
  static constexpr std::size_t kLineLimit = std::size_t{1} << 16;

  TraceReader() = default;
  ~TraceReader();
  TraceReader(const TraceReader&) = delete;
  TraceReader& operator=(const TraceReader&) = delete;

  // The trace in text, which must outlive the reader.
  void OpenText(std::string_view text);
  // The trace in the file at path; false with *message naming the file and
  // the system's reason.
  bool OpenFile(const std::string& path, std::string* message);

  // One pass over the whole trace from its start: observer.RunStarted with the
  // header's number of variables, Evaluated for each row, RunEnded after the
  // last. On a fault the pass ends there (the rows before it told, RunEnded
  // not) and *message says which line is wrong and why, after the file's name.
  bool Pass(RunObserver& observer, std::string* message);

  // The number of variables of the header, once a pass has read it.
  int VariableCount() const { return variableCount_; }

 private:
  bool NextLine(std::string_view* line, std::string* reason);
  bool TakeLine(std::string_view line, RunObserver& observer, std::string* why);

  std::string_view text_;
  int fd_ = -1;
  std::string name_;  // "\"path\": " for a file, empty for a text
  std::string buffer_;
  std::size_t start_ = 0;  // of the next line in the buffer (or the text)
  bool atEnd_ = false;
  // The pass under way.
  long long lineNumber_ = 0;
  long long lastNumber_ = 0;
  int variableCount_ = -1;
  std::vector<double> point_;
};

}  // namespace karven
