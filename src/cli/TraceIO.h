#pragma once

#include <string>

namespace karven {
class RunTrace;
}

namespace karven::cli {

// Writes the trace of a run as CSV: "-" to standard output, any other path by
// the safe write. A file that cannot be written is an input error.
void WriteTrace(const RunTrace& trace, const std::string& path);

// The folder of a sweep's traces: made (with the folders on its way) when
// missing; an input error when it is something other than a folder or cannot
// be made.
void PrepareTraceFolder(const std::string& folder);
// The trace of run `index` of a sweep of `total` runs in the folder:
// "run-<index>.csv", the index with as many digits as the largest one.
std::string TraceFileName(const std::string& folder, long long index, long long total);

}  // namespace karven::cli
