#pragma once

#include <string>

namespace karven {

// An advisory lock on a file for a whole read, change and write back, so that
// two commands changing one file at once both have their change kept: the
// second waits until the first has written the file.
//
// A save replaces the file by a new one (SafeFile::Write), so the lock cannot
// be held on the file itself: it is an flock on the lock file
// ".NAME.karven-lock" beside it (beside the file a symbolic link names). The
// lock file is removed again when the lock is released; a lock file left
// behind by a killed program holds no lock and is taken over.
class FileLock {
 public:
  enum Status {
    kLocked = 0,
    // No lock is needed: the file is written in place or refused by a save
    // (a device, a FIFO, a directory), or its folder takes no lock file, so
    // that no save can replace the file there either.
    kNotNeeded = 1,
    kFailed = 2,  // the lock file could not be made or locked; *reason says why
    kBusy = 3,    // Lock without waiting only: another program holds the lock
  };

  FileLock() = default;
  ~FileLock() { Release(); }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // Takes the lock for the file at path; with wait, waits for another holder
  // to release it, otherwise returns kBusy at once.
  Status Lock(const std::string& path, bool wait, std::string* reason);
  // Releases the lock and removes its lock file; nothing when none is held.
  void Release();

  bool Held() const { return fd_ >= 0; }
  // The lock file of the lock held.
  const std::string& LockPath() const { return lockPath_; }

 private:
  int fd_ = -1;
  std::string lockPath_;
};

}  // namespace karven
