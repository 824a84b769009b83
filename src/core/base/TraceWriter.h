#pragma once

#include <cstddef>
#include <string>

#include "base/RunObserver.h"
#include "base/SafeFile.h"

namespace karven {

// A run's trace written to its file while the run goes, as an observer of the
// run: each evaluation's row (in the format of RunTrace) goes into a buffer
// that is written out whenever it fills, so that tracing takes the same
// memory however long the run is. The file is written by the safe writer: an
// ordinary file into its temporary file, which takes the file's name when the
// trace is finished; a FIFO, a device or standard output as the rows come.
//
// A trace that cannot be written (a full disk, a file size limit, a reader
// that went away) never stops the run: tracing stops there, the temporary
// file goes at once (with the disk space it took) and the previous file stays
// as it was; Finish then says what happened.
class TraceWriter : public RunObserver {
 public:
  // The rows kept before they are written out.
  static constexpr std::size_t kBufferSize = std::size_t{1} << 20;

  // The trace's file, opened before the run; a refusal (a directory, a folder
  // that does not exist, ...) leaves the writer failed, with its message.
  bool Open(const std::string& path);
  // Standard output, or another descriptor already open, named so in messages.
  void OpenDescriptor(int fd, const std::string& name);

  // One run: the header at its start, a row for each evaluation. A second
  // start of a run adds nothing: the file holds one run.
  void RunStarted(int variableCount) override;
  void Evaluated(const EvaluationRecord& record) override;

  // The last rows written and the file complete. False when the trace could
  // not be written; *message then names the file, the system's reason and
  // where tracing stopped. A writer that failed has made its one message.
  bool Finish(std::string* message);
  bool Failed() const { return failed_; }
  // Whether a run has started: a writer of none has nothing to finish.
  bool Started() const { return started_; }
  // The evaluations whose rows reached the file (or its buffer).
  long long Rows() const { return rows_; }

  // The header line and one evaluation's line, each with its newline.
  static void AppendHeader(std::string& out, int variableCount);
  static void AppendRow(std::string& out, const EvaluationRecord& record, int variableCount);

 private:
  void Flush();
  void Fail(const std::string& reason);

  SafeFile::Writer file_;
  std::string name_;
  std::string buffer_;
  std::string message_;
  int variableCount_ = 0;
  long long rows_ = 0;
  bool started_ = false;
  bool failed_ = false;
  bool replacing_ = false;  // an ordinary file, replaced by its temporary file
};

}  // namespace karven
