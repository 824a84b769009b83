#include "base/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/SafeFile.h"

namespace karven {

FileLock::Status FileLock::Lock(const std::string& path, bool wait, std::string* reason) {
  Release();
  std::string file, why;
  const SafeFile::TargetKind kind = SafeFile::Resolve(path, &file, &why);
  if (kind != SafeFile::kRegular && kind != SafeFile::kMissing) return kNotNeeded;
  const std::size_t slash = file.find_last_of('/');
  const std::string folder = slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
  const std::string lockPath = folder + SafeFile::LockName(name);

  while (true) {
    // Read-only is enough for flock, so a lock file another user left behind
    // can be locked as well.
    const int fd = open(lockPath.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
      const int error = errno;
      if (error == EINTR) continue;
      if (error == EACCES || error == EROFS || error == EPERM || error == ENOENT ||
          error == ENOTDIR)
        return kNotNeeded;
      if (reason != nullptr)
        *reason =
            "The lock file \"" + lockPath + "\" cannot be made: " + std::strerror(error) + ".";
      return kFailed;
    }
    int locked;
    do {
      locked = flock(fd, wait ? LOCK_EX : LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
      const int error = errno;
      close(fd);
      if (error == EWOULDBLOCK) return kBusy;
      if (reason != nullptr)
        *reason =
            "The lock file \"" + lockPath + "\" cannot be locked: " + std::strerror(error) + ".";
      return kFailed;
    }
    // The holder before removed the lock file as it released it: a lock on
    // the removed file is no lock, so take the one now at the path.
    struct stat held {
    }, named{};
    if (fstat(fd, &held) == 0 && stat(lockPath.c_str(), &named) == 0 &&
        held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
      fd_ = fd;
      lockPath_ = lockPath;
      return kLocked;
    }
    close(fd);
  }
}

void FileLock::Release() {
  if (fd_ < 0) return;
  // Removed while still locked: whoever waits on it then finds it gone and
  // makes a new one.
  unlink(lockPath_.c_str());
  close(fd_);
  fd_ = -1;
  lockPath_.clear();
}

}  // namespace karven
