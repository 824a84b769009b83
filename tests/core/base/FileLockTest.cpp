// The advisory lock of a read, change and write back, on real files in a
// temporary folder: two holders in one process are two open files, as two
// programs would be.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "base/FileLock.h"
#include "base/SafeFile.h"
#include "support/TempFolder.h"

namespace karven {
namespace {

namespace fs = std::filesystem;

using FileLockTest = test::TempFolder;

TEST_F(FileLockTest, OneHolderAtATimeAndTheLockFileGoesWithTheLock) {
  const std::string file = Path("p.kvn");
  std::ofstream(file) << "problem";
  FileLock first, second;
  std::string reason;
  ASSERT_EQ(first.Lock(file, true, &reason), FileLock::kLocked) << reason;
  EXPECT_EQ(first.LockPath(), Path(".p.kvn.karven-lock"));
  EXPECT_TRUE(fs::exists(first.LockPath()));
  EXPECT_EQ(second.Lock(file, false, &reason), FileLock::kBusy);
  // A save replaces the file: the lock beside it still holds.
  ASSERT_TRUE(SafeFile::Write(file, "saved", &reason)) << reason;
  EXPECT_EQ(second.Lock(file, false, &reason), FileLock::kBusy);

  // The waiting holder gets the lock when the first releases it.
  std::atomic<bool> released{false}, acquired{false};
  std::thread waiter([&] {
    EXPECT_EQ(second.Lock(file, true, &reason), FileLock::kLocked);
    EXPECT_TRUE(released.load());
    acquired = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(acquired.load());
  released = true;
  first.Release();
  waiter.join();
  EXPECT_TRUE(second.Held());
  second.Release();
  EXPECT_FALSE(fs::exists(Path(".p.kvn.karven-lock")));
  EXPECT_TRUE(fs::exists(file));
}

TEST_F(FileLockTest, ALockFileLeftBehindIsTakenOver) {
  // A program killed while it held the lock leaves its lock file, unlocked.
  std::ofstream(Path(".gone.set.karven-lock")).close();
  FileLock lock;
  std::string reason;
  EXPECT_EQ(lock.Lock(Path("gone.set"), false, &reason), FileLock::kLocked) << reason;
  lock.Release();
  EXPECT_FALSE(fs::exists(Path(".gone.set.karven-lock")));
}

TEST_F(FileLockTest, LinksLockTheFileTheyNameAndSpecialFilesNeedNoLock) {
  fs::create_directory(dir / "data");
  std::ofstream(Path("data/s.set")) << "set";
  fs::create_symlink("data/s.set", Path("link.set"));
  FileLock viaLink, direct;
  std::string reason;
  ASSERT_EQ(viaLink.Lock(Path("link.set"), true, &reason), FileLock::kLocked) << reason;
  EXPECT_EQ(viaLink.LockPath(), fs::canonical(dir).string() + "/data/.s.set.karven-lock");
  EXPECT_EQ(direct.Lock(Path("data/s.set"), false, &reason), FileLock::kBusy);

  ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
  FileLock fifo, folder;
  EXPECT_EQ(fifo.Lock(Path("fifo"), true, &reason), FileLock::kNotNeeded);
  EXPECT_EQ(folder.Lock(Path("data"), true, &reason), FileLock::kNotNeeded);
  EXPECT_FALSE(fifo.Held());
  EXPECT_FALSE(fs::exists(Path(".fifo.karven-lock")));
}

}  // namespace
}  // namespace karven
