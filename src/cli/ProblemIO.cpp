#include "ProblemIO.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string_view>
#include <system_error>

#include "CliSupport.h"
#include "eval/Interpreter.h"
#include "problem/LibraryPolicy.h"
#include "problem/Limits.h"
#include "problem/ProblemFile.h"
#include "run/Workbench.h"

namespace karven::cli {

namespace {

// The text records of the file (kind other than Library) whose text does not
// compile. The file has already been read as a whole record. Nothing here
// touches the heap unless a text fails: the run that follows is sensitive to
// where the allocator places its work vectors, and a scan that left its
// buffers behind has been seen to slow a cheap run by a quarter.
std::vector<FailedText> FindFailedTexts(const std::string& path) {
  std::vector<FailedText> failed;
  static unsigned char bytes[kProblemFileSize];
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return failed;
  std::size_t size = 0;
  while (size < sizeof bytes) {
    const ssize_t n = read(fd, bytes + size, sizeof bytes - size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    size += static_cast<std::size_t>(n);
  }
  close(fd);
  if (size < kProblemFileSize) return failed;
  static Interpreter interpreter;
  struct Group {
    const char* option;
    const char* name;
    std::size_t offset, recordSize;
    int count;
  };
  const Group groups[] = {
      {"--objective", "objective", kObjectiveRecordsOffset, kObjectiveRecordSize, kObjectiveSlots},
      {"--inequality", "inequality", kInequalityRecordsOffset, kConstraintRecordSize,
       kConstraintSlots},
      {"--equality", "equality", kEqualityRecordsOffset, kConstraintRecordSize, kConstraintSlots},
  };
  for (const Group& group : groups) {
    for (int k = 0; k < group.count; ++k) {
      const unsigned char* record = bytes + group.offset + group.recordSize * k;
      const std::uint32_t kind = record[0] | record[1] << 8 | record[2] << 16 |
                                 static_cast<std::uint32_t>(record[3]) << 24;
      if (kind == 0) continue;  // a library
      const char* textField = reinterpret_cast<const char*>(record + 4);
      const std::string_view text(textField, strnlen(textField, kSlotTextSize));
      if (text.empty()) continue;
      interpreter.SetText(text);
      if (interpreter.Compile()) continue;
      failed.push_back(
          {group.option, group.name, k, std::string(text), interpreter.ErrorMessage()});
    }
  }
  return failed;
}

}  // namespace

bool FileExists(const std::string& path) {
  std::error_code error;
  return std::filesystem::exists(path, error);
}

bool FileIsEmpty(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error) &&
         std::filesystem::file_size(path, error) == 0 && !error;
}

LoadNotes LoadProblem(Workbench& workbench, const std::string& path, bool trustLibraries,
                      bool warnLibraries, bool warnTexts) {
  std::error_code error;
  if (std::filesystem::is_directory(path, error))
    InputError(path + ": is a directory, not a problem file");
  FixedLibraryPolicy policy(trustLibraries);
  const ProblemLoadResult result = LoadProblemFile(path, workbench.problem, policy);
  if (result.status == ProblemLoadResult::kOpenFailed) {
    // The reason, as the system gives it: no such file, no permission, ...
    std::string reason;
    if (std::FILE* probe = std::fopen(path.c_str(), "rb"))
      std::fclose(probe);
    else
      reason = std::string(" ") + std::strerror(errno) + ".";
    InputError(path + ": " + OneLine(result.message.empty() ? kFailedToOpen : result.message) +
               reason);
  }
  if (!result.ok()) InputError(path + ": " + OneLine(result.message));
  if (result.emptyFile) InputError(path + ": the file is empty");
  LoadNotes notes;
  notes.unloadedLibraries = result.unloadedLibraries;
  notes.failedTexts = FindFailedTexts(path);
  if (warnLibraries) {
    for (const std::string& library : notes.unloadedLibraries) {
      if (trustLibraries)
        std::fprintf(stderr,
                     "karven-cli: warning: library %s could not be loaded; its slot is "
                     "undefined\n",
                     Printable(library).c_str());
      else
        std::fprintf(stderr,
                     "karven-cli: warning: library %s not loaded (no --trust-libraries); "
                     "its slot is undefined\n",
                     Printable(library).c_str());
    }
  }
  if (warnTexts) {
    for (const FailedText& failed : notes.failedTexts)
      std::fprintf(stderr,
                   "karven-cli: warning: %s slot %d: '%s' does not compile (%s); the "
                   "slot is empty\n",
                   failed.group.c_str(), failed.slot, Printable(failed.text).c_str(),
                   OneLine(failed.reason).c_str());
  }
  return notes;
}

void SaveProblem(Workbench& workbench, const std::string& path) {
  std::string message;
  errno = 0;
  if (!SaveProblemFile(path, workbench.problem, &message)) {
    const std::string reason = errno != 0 ? std::string(" ") + std::strerror(errno) + "." : "";
    InputError(path + ": " + OneLine(message.empty() ? kFailedToSave : message) + reason);
  }
}

void RefuseSameFile(const std::string& output, const std::string& input, const std::string& what) {
  std::error_code error;
  if (output == input || std::filesystem::equivalent(output, input, error))
    InputError(what + " " + output + ": is the problem file itself, which it would overwrite");
}

}  // namespace karven::cli
