/*
 * Reads a run trace, comma-separated text with one evaluation a row, and replays it to a
 * RunObserver. OpenText or OpenFile sets the source; Pass then starts from its beginning, draws
 * lines from NextLine, checks the first as the header and gives the rows to TakeLine, which
 * reports each good one at once. Input that is not an ordinary file is first copied to a temporary
 * one, so that Pass can be repeated. Pass stops at the first bad line, so an observer may have had
 * RunStarted and some rows without a RunEnded.
 */
#include "base/TraceReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <system_error>

namespace karven {

namespace {

// In file order: ParseHeader compares these names by position and TakeLine reads the fields in the
// same sequence, so a change here needs one there.
constexpr const char* kFixedColumns[] = {"value", "violation", "auxiliary", "phase", "status"};
constexpr std::size_t kFixedCount = std::size(kFixedColumns);
constexpr std::size_t kReadSize = std::size_t{1} << 16;

std::string SystemReason(int error) { return std::string(std::strerror(error)) + "."; }

// The fields of a line, one after another, without copying them.
class Fields {
 public:
  explicit Fields(std::string_view line) : line_(line) {}
  // A comma at the end of the line still leaves one empty field: "a," gives "a", then "", then
  // false. done_ is what tells that last empty field from the end.
  bool Next(std::string_view* field) {
    if (done_) return false;
    const std::size_t comma = line_.find(',', start_);
    if (comma == std::string_view::npos) {
      *field = line_.substr(start_);
      done_ = true;
    } else {
      *field = line_.substr(start_, comma - start_);
      start_ = comma + 1;
    }
    return true;
  }
  std::size_t Count() const {
    std::size_t count = 1;
    for (char c : line_) count += c == ',';
    return count;
  }

 private:
  std::string_view line_;
  std::size_t start_ = 0;
  bool done_ = false;
};

// A whole field as a number of the type of *value.
template <typename T>
bool ParseField(std::string_view field, T* value) {
  if (field.empty()) return false;
  const char* end = field.data() + field.size();
  const std::from_chars_result result = std::from_chars(field.data(), end, *value);
  // from_chars stops without an error at the first character it cannot use, so without the check
  // of ptr "12x" would pass as 12.
  return result.ec == std::errc() && result.ptr == end;
}

// The number of variables the header names, or -1 when it is not a trace's header.
int ParseHeader(std::string_view line) {
  Fields fields(line);
  const std::size_t count = fields.Count();
  if (count < kFixedCount + 2) return -1;
  // What is left after "evaluation" and the five fixed columns: 8 fields give 8 - 5 - 1 = 2
  // variables. The count also ensures that each Next below finds a field.
  const int n = static_cast<int>(count - kFixedCount - 1);
  std::string_view field;
  fields.Next(&field);
  if (field != "evaluation") return -1;
  for (int k = 0; k < n; ++k) {
    fields.Next(&field);
    if (field != "x" + std::to_string(k)) return -1;
  }
  for (const char* column : kFixedColumns) {
    fields.Next(&field);
    if (field != column) return -1;
  }
  return n;
}

// An unnamed file in the temporary folder, removed when it is closed.
int UnnamedTemporary(int* error) {
  const char* folder = std::getenv("TMPDIR");
  const std::string dir = folder != nullptr && *folder != '\0' ? folder : "/tmp";
#ifdef O_TMPFILE
  // Not every file system supports O_TMPFILE, so a failure here is not reported but leads to the
  // named file below.
  const int fd = open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
#endif
  std::string name = dir + "/.karven-trace-XXXXXX";
  const int named = mkostemp(name.data(), O_CLOEXEC);
  if (named < 0) {
    *error = errno;
    return -1;
  }
  // The open descriptor keeps the data alive without the name, and the system frees it when the
  // descriptor closes, even if the program is killed.
  unlink(name.c_str());
  return named;
}

bool CopyAll(int from, int to, int* error) {
  char block[kReadSize];
  for (;;) {
    const ssize_t n = read(from, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *error = errno;
      return false;
    }
    if (n == 0) return true;
    ssize_t done = 0;
    // One write may take only part of the block, so the rest is offered again from where it
    // stopped.
    while (done < n) {
      const ssize_t w = write(to, block + done, static_cast<std::size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        *error = w < 0 ? errno : EIO;
        return false;
      }
      done += w;
    }
  }
}

}  // namespace

TraceReader::~TraceReader() {
  if (fd_ >= 0) close(fd_);
}

// OpenFile also uses this to drop the previous source. With fd_ at -1 NextLine takes its lines
// from text_; the read position is reset by Pass, not here.
void TraceReader::OpenText(std::string_view text) {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  name_.clear();
  text_ = text;
}

bool TraceReader::OpenFile(const std::string& path, std::string* message) {
  // After a failed open the source is thus an empty text, and a Pass would report an empty file
  // rather than replay the earlier trace.
  OpenText(std::string_view());
  const std::string quoted = "\"" + path + "\"";
  auto fail = [&](const char* verb, int error) {
    if (message != nullptr)
      *message = std::string(verb) + " " + quoted + ": " + SystemReason(error);
    return false;
  };
  if (path.empty()) {
    if (message != nullptr) *message = "No trace file given.";
    return false;
  }
  int fd;
  do {
    fd = open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return fail("Cannot open", errno);
  struct stat info {};
  if (fstat(fd, &info) != 0) {
    // Kept before close, which may change errno.
    const int error = errno;
    close(fd);
    return fail("Cannot read", error);
  }
  // Opening a directory for reading succeeds, so it has to be caught here.
  if (S_ISDIR(info.st_mode)) {
    close(fd);
    return fail("Cannot read", EISDIR);
  }
  if (!S_ISREG(info.st_mode)) {
    // Read once, into a file that can be read again.
    int error = 0;
    const int copy = UnnamedTemporary(&error);
    if (copy < 0) {
      close(fd);
      if (message != nullptr)
        *message = "Cannot read " + quoted + ": no temporary file for it: " + SystemReason(error);
      return false;
    }
    const bool copied = CopyAll(fd, copy, &error);
    close(fd);
    if (!copied) {
      close(copy);
      return fail("Cannot read", error);
    }
    fd = copy;
  }
  fd_ = fd;
  name_ = quoted + ": ";
  return true;
}

// Returns false both at the end and on a failure; only a failure fills *reason, and Pass tells
// them apart by that. A line from a file is a view into buffer_, good only until the next call,
// which may move or overwrite the bytes.
bool TraceReader::NextLine(std::string_view* line, std::string* reason) {
  if (fd_ < 0) {
    if (start_ >= text_.size()) return false;
    std::size_t end = text_.find('\n', start_);
    if (end == std::string_view::npos) end = text_.size();
    if (end - start_ > kLineLimit) {
      *reason = "a line longer than " + std::to_string(kLineLimit) + " characters";
      return false;
    }
    *line = text_.substr(start_, end - start_);
    // May point one past the end of the text, which the check at the top takes as the end; a final
    // line end therefore adds no empty line.
    start_ = end + 1;
    return true;
  }
  std::size_t searched = start_;
  for (;;) {
    const std::size_t end = buffer_.find('\n', searched);
    if (end != std::string::npos) {
      *line = std::string_view(buffer_).substr(start_, end - start_);
      start_ = end + 1;
      return true;
    }
    // Keeps buffer_ from growing without bound on a file that has no line ends.
    if (buffer_.size() - start_ > kLineLimit) {
      *reason = "a line longer than " + std::to_string(kLineLimit) + " characters";
      return false;
    }
    if (atEnd_) {
      // A last line without a line end is still handed out, once.
      if (start_ >= buffer_.size()) return false;
      *line = std::string_view(buffer_).substr(start_);
      start_ = buffer_.size();
      return true;
    }
    // The line so far to the front, then the next piece after it.
    buffer_.erase(0, start_);
    start_ = 0;
    // The bytes kept are known to hold no line end, so the next search starts with the new ones.
    searched = buffer_.size();
    const std::size_t kept = buffer_.size();
    buffer_.resize(kept + kReadSize);
    ssize_t n;
    do {
      n = read(fd_, buffer_.data() + kept, kReadSize);
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
      *reason = "cannot be read: " + SystemReason(errno);
      buffer_.resize(kept);
      return false;
    }
    buffer_.resize(kept + static_cast<std::size_t>(n));
    if (n == 0) atEnd_ = true;
  }
}

bool TraceReader::Pass(RunObserver& observer, std::string* message) {
  start_ = 0;
  atEnd_ = false;
  buffer_.clear();
  lineNumber_ = 0;
  lastNumber_ = 0;
  variableCount_ = -1;
  auto fail = [&](long long line, const std::string& why) {
    if (message != nullptr) *message = name_ + "line " + std::to_string(line) + ": " + why;
    return false;
  };
  // An earlier Pass, or the copying in OpenFile, leaves the file offset at the end.
  if (fd_ >= 0 && lseek(fd_, 0, SEEK_SET) != 0) {
    if (message != nullptr) *message = name_ + "cannot be read again: " + SystemReason(errno);
    return false;
  }
  long long firstBlank = 0;  // the first of the blank lines since the last row
  std::string_view line;
  std::string reason;
  while (NextLine(&line, &reason)) {
    ++lineNumber_;
    // Lines ending in CR LF are accepted too, and one holding only a CR counts as blank.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (variableCount_ < 0) {
      const int n = ParseHeader(line);
      if (n < 1)
        return fail(lineNumber_,
                    "not the header of a run trace (evaluation,x0,...,value,"
                    "violation,auxiliary,phase,status)");
      variableCount_ = n;
      point_.assign(static_cast<std::size_t>(n), 0.0);
      observer.RunStarted(n);
      continue;
    }
    // Only the end of the file may be blank.
    if (line.empty()) {
      if (firstBlank == 0) firstBlank = lineNumber_;
      continue;
    }
    if (firstBlank != 0) return fail(firstBlank, "an empty line");
    std::string why;
    if (!TakeLine(line, observer, &why)) return fail(lineNumber_, why);
  }
  // The line that failed was never counted, hence the + 1. Without this check a read error would
  // pass for the end of the file and RunEnded would be called.
  if (!reason.empty()) return fail(lineNumber_ + 1, reason);
  if (variableCount_ < 0) return fail(1, "the file is empty, not a run trace");
  observer.RunEnded();
  return true;
}

bool TraceReader::TakeLine(std::string_view line, RunObserver& observer, std::string* why) {
  const std::size_t n = static_cast<std::size_t>(variableCount_);
  Fields fields(line);
  const std::size_t count = fields.Count();
  // For two variables this is 2 + 1 + 5 = 8 fields. Once it holds, the results of Next below need
  // no check.
  if (count != n + 1 + kFixedCount) {
    *why = std::to_string(count) + " fields where the header has " +
           std::to_string(n + 1 + kFixedCount);
    return false;
  }
  std::string_view field;
  EvaluationRecord record;
  fields.Next(&field);
  if (!ParseField(field, &record.number) || record.number < 1) {
    *why = "the evaluation number is not a whole number from 1";
    return false;
  }
  // Gaps are allowed: 3 may follow 1, but neither 3 nor 2 may follow 3. lastNumber_ starts at 0,
  // so the first row can have any number from 1.
  if (record.number <= lastNumber_) {
    *why = "the evaluation number " + std::to_string(record.number) + " does not follow " +
           std::to_string(lastNumber_) + ": the numbers must increase";
    return false;
  }
  for (std::size_t k = 0; k < n; ++k) {
    fields.Next(&field);
    if (!ParseField(field, &point_[k])) {
      *why = "x" + std::to_string(k) + " is not a number";
      return false;
    }
  }
  fields.Next(&field);
  if (!ParseField(field, &record.value)) {
    *why = "the value is not a number";
    return false;
  }
  fields.Next(&field);
  // An empty field means that no violation was recorded, which hasViolation keeps apart from a
  // violation of 0.
  record.hasViolation = !field.empty();
  if (record.hasViolation && !ParseField(field, &record.violation)) {
    *why = "the violation is not a number";
    return false;
  }
  fields.Next(&field);
  if (!field.empty() &&
      (!ParseField(field, &record.auxiliaryProblem) || record.auxiliaryProblem < 0)) {
    *why = "the auxiliary problem is not a whole number from 0";
    return false;
  }
  fields.Next(&field);
  // The field is a view with no null at its end, so it is copied into a string to pass as a C
  // string.
  if (!RunPhaseFromName(std::string(field).c_str(), &record.phase)) {
    *why = "the phase is none of sample, local, final, estimate or empty";
    return false;
  }
  fields.Next(&field);
  if (!ParseField(field, &record.status)) {
    *why = "the status is not a whole number";
    return false;
  }
  lastNumber_ = record.number;
  // The record borrows point_, which the next row overwrites, so an observer that wants to keep
  // the point must copy it during the call.
  record.point = point_.data();
  record.variableCount = variableCount_;
  observer.Evaluated(record);
  return true;
}

}  // namespace karven
