#pragma once

#include <string>

namespace karven {
class RunMonitor;
class TraceWriter;
}  // namespace karven

namespace karven::cli {

// The trace of a run written while it goes, to path: "-" standard output, any
// other path by the safe writer. The writer observes the monitor for the
// guard's lifetime. A file that cannot be opened or written never stops the
// run: the writer's Finish says so afterwards.
class TraceGuard {
 public:
  TraceGuard(RunMonitor& monitor, TraceWriter& writer, const std::string& path);
  ~TraceGuard();
  TraceGuard(const TraceGuard&) = delete;
  TraceGuard& operator=(const TraceGuard&) = delete;

 private:
  RunMonitor& monitor_;
  TraceWriter& writer_;
};

// The folder of a sweep's traces: made (with the folders on its way) when
// missing; an input error when it is something other than a folder or cannot
// be made.
void PrepareTraceFolder(const std::string& folder);
// The trace of run `index` of a sweep of `total` runs in the folder:
// "run-<index>.csv", the index with as many digits as the largest one.
std::string TraceFileName(const std::string& folder, long long index, long long total);

}  // namespace karven::cli
