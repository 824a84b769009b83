/*
 * Connects a trace writer to a run's monitor for the length of a scope, and prepares the folder
 * and file names for the traces of a sweep.
 */
#include "TraceIO.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "CliSupport.h"
#include "base/RunMonitor.h"
#include "base/TraceWriter.h"

namespace karven::cli {

TraceGuard::TraceGuard(RunMonitor& monitor, TraceWriter& writer, const std::string& path)
    : monitor_(monitor), writer_(writer) {
  if (path == "-") {
    // Written past stdio: nothing else goes to standard output meanwhile.
    std::fflush(stdout);
    writer.OpenDescriptor(STDOUT_FILENO, "standard output");
  } else {
    writer.Open(path);
  }
  monitor_.AddObserver(&writer_);
}

// Only detaches the writer; finishing it is left to its owner, and both monitor and writer must
// outlive the guard.
TraceGuard::~TraceGuard() { monitor_.RemoveObserver(&writer_); }

void PrepareTraceFolder(const std::string& folder) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::file_status status = fs::status(folder, error);
  // A missing folder fails both tests and is made below.
  if (fs::is_directory(status)) return;
  if (fs::exists(status)) InputError("--trace-dir " + folder + ": it is not a folder");
  fs::create_directories(folder, error);
  if (error) InputError("--trace-dir " + folder + ": cannot make the folder: " + error.message());
}

std::string TraceFileName(const std::string& folder, long long index, long long total) {
  // Indices start at 0, so the largest is total - 1: with 101 runs that is 100, three digits, and
  // run 7 becomes run-007.csv.
  const int width = static_cast<int>(std::to_string(total > 1 ? total - 1 : 0).size());
  char name[64];
  std::snprintf(name, sizeof name, "run-%0*lld.csv", width, index);
  return (std::filesystem::path(folder) / name).string();
}

}  // namespace karven::cli
