#include "base/SafeFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>

namespace karven {

namespace {

constexpr const char* kSaveMark = ".karven-save-";
constexpr const char* kLockMark = ".karven-lock";
// The random part mkstemp puts at the end of a temporary name.
constexpr std::size_t kRandomLength = 6;
// Bytes of a file name kept in the names beside it: with the marks they stay
// well within the 255 bytes a file name may have.
constexpr std::size_t kNameKept = 200;

void Say(std::string* reason, const std::string& text) {
  if (reason != nullptr) *reason = text;
}

std::string SystemReason(int error) { return std::string(std::strerror(error)) + "."; }

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Folder and file name of a path: "a/b/c" gives "a/b" and "c", "c" gives "." and "c".
void SplitPath(const std::string& path, std::string* folder, std::string* name) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) {
    *folder = ".";
    *name = path;
  } else {
    *folder = slash == 0 ? "/" : path.substr(0, slash);
    *name = path.substr(slash + 1);
  }
}

std::string KeptName(const std::string& name) {
  if (name.size() <= kNameKept) return name;
  return name.substr(0, kNameKept);
}

bool WriteAll(int fd, std::string_view content, int* error) {
  std::size_t done = 0;
  while (done < content.size()) {
    const ssize_t n = write(fd, content.data() + done, content.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      *error = n < 0 ? errno : EIO;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Writing to a FIFO whose reader has gone raises SIGPIPE, which would end the
// program: the signal is held back for this thread while writing, and one that
// came is taken away before it is let through again, so the write just fails
// with EPIPE.
class PipeSignalHeld {
 public:
  PipeSignalHeld() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    wasPending_ = sigismember(&pending, SIGPIPE) == 1;
    blocked_ = pthread_sigmask(SIG_BLOCK, &pipe_, &previous_) == 0;
  }
  ~PipeSignalHeld() {
    if (!blocked_) return;
    if (!wasPending_) {
      const timespec none{0, 0};
      while (sigtimedwait(&pipe_, nullptr, &none) == SIGPIPE) {
      }
    }
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
  }
  PipeSignalHeld(const PipeSignalHeld&) = delete;
  PipeSignalHeld& operator=(const PipeSignalHeld&) = delete;

 private:
  sigset_t pipe_{}, previous_{};
  bool blocked_ = false, wasPending_ = false;
};

// Removes the temporary files of earlier saves of the file that were killed
// before they finished: files named ".NAME.karven-save-XXXXXX" that no save
// holds. A save holds its temporary file locked while it writes, so a file
// whose lock can be taken belongs to no running save.
void RemoveStaleTemporaries(const std::string& folder, const std::string& prefix) {
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return;
  const int dirFd = dirfd(dir);
  while (const dirent* entry = readdir(dir)) {
    const std::string_view name(entry->d_name);
    if (name.size() != prefix.size() + kRandomLength || name.substr(0, prefix.size()) != prefix)
      continue;
    const int fd = openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) continue;
    struct stat info {};
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0) {
      // Only the file that was locked is removed, not one that took its name since.
      struct stat now {};
      if (fstatat(dirFd, entry->d_name, &now, AT_SYMLINK_NOFOLLOW) == 0 &&
          now.st_dev == info.st_dev && now.st_ino == info.st_ino)
        unlinkat(dirFd, entry->d_name, 0);
    }
    close(fd);
  }
  closedir(dir);
}

mode_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// Creates the locked temporary file beside the target; -1 with *error set when
// the folder does not take it.
int CreateTemporary(const std::string& folder, const std::string& prefix, std::string* temporary,
                    int* error) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = (folder == "/" ? "/" : folder + "/") + prefix + "XXXXXX";
    const int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
      *error = errno;
      return -1;
    }
    // Between mkostemp and the lock, another save may have taken the new file
    // for a stale one and removed it: then try again with a new name.
    struct stat held {
    }, named{};
    if (flock(fd, LOCK_EX) == 0 && fstat(fd, &held) == 0 && lstat(name.c_str(), &named) == 0 &&
        held.st_ino == named.st_ino && held.st_dev == named.st_dev) {
      *temporary = std::move(name);
      return fd;
    }
    close(fd);
  }
  *error = EEXIST;
  return -1;
}

std::string LinkTarget(const std::string& path) {
  char buffer[PATH_MAX];
  const ssize_t n = readlink(path.c_str(), buffer, sizeof buffer - 1);
  return n < 0 ? std::string() : std::string(buffer, static_cast<std::size_t>(n));
}

}  // namespace

std::string SafeFile::TemporaryPrefix(const std::string& fileName) {
  return "." + KeptName(fileName) + kSaveMark;
}

std::string SafeFile::LockName(const std::string& fileName) {
  return "." + KeptName(fileName) + kLockMark;
}

SafeFile::TargetKind SafeFile::Resolve(const std::string& path, std::string* file,
                                       std::string* reason) {
  if (path.empty()) {
    Say(reason, "No file name given.");
    return kRefused;
  }
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) {
    if (errno != ENOENT) {
      Say(reason, SystemReason(errno));
      return kRefused;
    }
    *file = path;
    return kMissing;
  }
  const bool link = S_ISLNK(info.st_mode);
  if (link && stat(path.c_str(), &info) != 0) {
    if (errno == ENOENT) {
      Say(reason,
          "It is a symbolic link to " + Quoted(LinkTarget(path)) + ", which does not exist.");
    } else if (errno == ELOOP) {
      Say(reason, "It is a symbolic link that leads back to itself through a loop of links.");
    } else {
      Say(reason, SystemReason(errno));
    }
    return kRefused;
  }
  if (S_ISCHR(info.st_mode) || S_ISFIFO(info.st_mode)) {
    *file = path;
    return kInPlace;
  }
  if (S_ISDIR(info.st_mode)) {
    Say(reason, "It is a directory.");
    return kRefused;
  }
  if (!S_ISREG(info.st_mode)) {
    Say(reason, S_ISBLK(info.st_mode)    ? "It is a block device, not a file."
                : S_ISSOCK(info.st_mode) ? "It is a socket, not a file."
                                         : "It is not an ordinary file.");
    return kRefused;
  }
  if (!link) {
    *file = path;
    return kRegular;
  }
  // Through a link the file it names is replaced, in that file's folder.
  char* resolved = realpath(path.c_str(), nullptr);
  if (resolved == nullptr) {
    Say(reason, SystemReason(errno));
    return kRefused;
  }
  *file = resolved;
  std::free(resolved);
  return kRegular;
}

bool SafeFile::Write(const std::string& path, std::string_view content, std::string* reason) {
  Writer writer;
  return writer.Open(path, reason) && writer.Append(content, reason) && writer.Commit(reason);
}

SafeFile::Writer::~Writer() { Abandon(); }

bool SafeFile::Writer::Open(const std::string& path, std::string* reason) {
  Abandon();
  std::string file;
  const TargetKind kind = Resolve(path, &file, reason);
  if (kind == kRefused) return false;
  if (kind == kInPlace) {
    const int fd = open(file.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
      Say(reason, SystemReason(errno));
      return false;
    }
    fd_ = fd;
    owned_ = true;
    return true;
  }
  struct stat existing {};
  if (kind == kRegular) {
    if (stat(file.c_str(), &existing) != 0) {
      Say(reason, SystemReason(errno));
      return false;
    }
    if (existing.st_nlink > 1) {
      Say(reason, "It has " + std::to_string(existing.st_nlink) +
                      " hard links, which a saved file would no longer share; nothing was "
                      "written.");
      return false;
    }
    // A file the user could not write in place is not replaced behind its back.
    const int probe = open(file.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (probe < 0) {
      Say(reason, "It cannot be written: " + SystemReason(errno));
      return false;
    }
    close(probe);
  }

  std::string folder, name;
  SplitPath(file, &folder, &name);
  const std::string prefix = TemporaryPrefix(name);
  RemoveStaleTemporaries(folder, prefix);
  std::string temporary;
  int error = 0;
  const int fd = CreateTemporary(folder, prefix, &temporary, &error);
  if (fd < 0) {
    if (error == ENOENT || error == ENOTDIR)
      Say(reason, SystemReason(error));
    else
      Say(reason,
          "A file cannot be created in its folder " + Quoted(folder) + ": " + SystemReason(error));
    return false;
  }
  fd_ = fd;
  owned_ = true;
  target_ = file;
  folder_ = folder;
  temporary_ = std::move(temporary);
  mode_t mode = NewFileMode();
  if (kind == kRegular) {
    mode = existing.st_mode & 07777;
    // The owner and group of the file replaced, where the process may give
    // them (root saving a user's file leaves it the user's); the group alone
    // when only that may be given. chown clears the set-id bits, so the mode
    // comes after it.
    if (fchown(fd, existing.st_uid, existing.st_gid) != 0)
      (void)!fchown(fd, static_cast<uid_t>(-1), existing.st_gid);
  }
  if (fchmod(fd, mode) != 0) {
    Fail(errno, reason);
    return false;
  }
  return true;
}

void SafeFile::Writer::OpenDescriptor(int fd) {
  Abandon();
  fd_ = fd;
  owned_ = false;
}

bool SafeFile::Writer::Append(std::string_view content, std::string* reason) {
  if (fd_ < 0) {
    Say(reason, "The file is not open.");
    return false;
  }
  PipeSignalHeld held;
  int error = 0;
  if (WriteAll(fd_, content, &error)) return true;
  Fail(error, reason);
  return false;
}

bool SafeFile::Writer::Commit(std::string* reason) {
  if (fd_ < 0) {
    Say(reason, "The file is not open.");
    return false;
  }
  if (temporary_.empty()) {
    // In place: a FIFO, a device or a descriptor given.
    PipeSignalHeld held;
    const int fd = fd_;
    const bool owned = owned_;
    fd_ = -1;
    if (owned && close(fd) != 0 && errno != EINTR) {
      Say(reason, SystemReason(errno));
      return false;
    }
    return true;
  }
  if (fsync(fd_) != 0) {
    Fail(errno, reason);
    return false;
  }
  if (rename(temporary_.c_str(), target_.c_str()) != 0) {
    Fail(errno, reason);
    return false;
  }
  close(fd_);  // after the rename: the temporary stays locked while it has its name
  fd_ = -1;
  temporary_.clear();
  // The rename reaches the disk with the folder.
  const int dirFd = open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    fsync(dirFd);
    close(dirFd);
  }
  return true;
}

void SafeFile::Writer::Fail(int error, std::string* reason) {
  Say(reason, SystemReason(error));
  Abandon();
}

void SafeFile::Writer::Abandon() {
  if (!temporary_.empty()) unlink(temporary_.c_str());
  temporary_.clear();
  if (fd_ >= 0 && owned_) close(fd_);
  fd_ = -1;
  owned_ = false;
}

SafeFile::ReadStatus SafeFile::Read(const std::string& path, std::size_t limit,
                                    std::string* content, std::string* reason, bool* longer) {
  if (longer != nullptr) *longer = false;
  if (path.empty()) {
    Say(reason, "No file name given.");
    return kOpenFailed;
  }
  int fd;
  do {
    fd = open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    Say(reason, SystemReason(errno));
    return kOpenFailed;
  }
  std::string text;
  struct stat info {};
  // An ordinary file tells its size; others are read in steps.
  const std::size_t expected = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0
                                   ? static_cast<std::size_t>(info.st_size)
                                   : std::size_t{64} << 10;
  // One byte past the limit tells whether the file holds more.
  const std::size_t wanted = limit == SIZE_MAX ? limit : limit + 1;
  text.resize(std::min(expected + 1, wanted));
  std::size_t size = 0;
  int error = 0;
  while (size < wanted) {
    if (size == text.size()) text.resize(std::min(wanted, text.size() * 2));
    const ssize_t n = read(fd, text.data() + size, text.size() - size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = errno;
      break;
    }
    if (n == 0) break;
    size += static_cast<std::size_t>(n);
  }
  close(fd);
  if (error != 0) {
    Say(reason, SystemReason(error));
    return kReadFailed;
  }
  if (size > limit) {
    size = limit;
    if (longer != nullptr) *longer = true;
  }
  text.resize(size);
  *content = std::move(text);
  return kReadOk;
}

bool SafeFile::SameFile(const std::string& first, const std::string& second) {
  namespace fs = std::filesystem;
  if (first == second) return true;
  std::error_code error;
  if (fs::equivalent(first, second, error)) return true;
  // Files not made yet: where they would be, as far as the path resolves.
  const auto place = [](const std::string& path) {
    std::error_code ignored;
    fs::path full = fs::absolute(path, ignored);
    if (ignored) full = path;
    const fs::path resolved = fs::weakly_canonical(full, ignored);
    return (ignored ? full : resolved).lexically_normal();
  };
  return place(first) == place(second);
}

}  // namespace karven
