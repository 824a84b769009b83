/*
 * Sends a run's CSV trace to standard output or to a file, and prepares the folder and the file
 * names for the traces of a sweep, passing the failures it detects to InputError.
 */
#include "TraceIO.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "CliSupport.h"
#include "base/RunTrace.h"

namespace karven::cli {

void WriteTrace(const RunTrace& trace, const std::string& path) {
  if (path == "-") {
    // A failed write shows in the check of standard output at the end.
    const std::string text = trace.CsvText();
    std::fwrite(text.data(), 1, text.size(), stdout);
    return;
  }
  std::string message;
  if (!trace.Save(path, &message)) InputError(message);
}

void PrepareTraceFolder(const std::string& folder) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::file_status status = fs::status(folder, error);
  if (fs::is_directory(status)) return;
  if (fs::exists(status)) InputError("--trace-dir " + folder + ": it is not a folder");
  // This call sets or clears the code that status left behind, so the check below sees only a
  // failure to create.
  fs::create_directories(folder, error);
  if (error) InputError("--trace-dir " + folder + ": cannot make the folder: " + error.message());
}

std::string TraceFileName(const std::string& folder, long long index, long long total) {
  // Indexes start at 0, so 100 runs end at 99 and run 7 becomes "run-07.csv"; a total of 0 or 1
  // gives one digit.
  const int width = static_cast<int>(std::to_string(total > 1 ? total - 1 : 0).size());
  char name[64];
  std::snprintf(name, sizeof name, "run-%0*lld.csv", width, index);
  return (std::filesystem::path(folder) / name).string();
}

}  // namespace karven::cli
