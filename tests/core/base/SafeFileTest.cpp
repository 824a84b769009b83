// The safe writer and the one-open reader on real files, links, FIFOs and
// sockets in a temporary folder. Device nodes are made there with mknod when
// the suite runs as root; the machine's own devices are never a target (only
// a user who is not root, who cannot replace it, writes to /dev/null).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "base/SafeFile.h"
#include "support/TempFolder.h"

namespace karven {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;

class SafeFileTest : public test::TempFolder {
 protected:
  // Makes a device node in the folder: only as root, and false when the
  // system refuses it (a container without the right).
  bool MakeDevice(const std::string& path, unsigned major, unsigned minor, mode_t type) const {
    if (geteuid() != 0) return false;
    return mknod(path.c_str(), type | 0666, makedev(major, minor)) == 0;
  }
};

// Runs act as a user who is not root (nobody) when the suite runs as root, so
// that permissions count; otherwise in this process. Returns what act returns.
std::string AsOrdinaryUser(const std::function<std::string()>& act) {
  if (geteuid() != 0) return act();
  int channel[2];
  if (pipe(channel) != 0) return "pipe failed";
  const pid_t child = fork();
  if (child == 0) {
    close(channel[0]);
    std::string result = "could not become nobody";
    if (setgid(kNobody) == 0 && setuid(kNobody) == 0) result = act();
    (void)!write(channel[1], result.data(), result.size());
    _exit(0);
  }
  close(channel[1]);
  std::string result;
  char buffer[512];
  ssize_t n;
  while ((n = read(channel[0], buffer, sizeof buffer)) > 0) result.append(buffer, n);
  close(channel[0]);
  waitpid(child, nullptr, 0);
  return result;
}

std::string WriteReason(const std::string& path, const std::string& content) {
  std::string reason;
  return SafeFile::Write(path, content, &reason) ? "written" : reason;
}

TEST_F(SafeFileTest, ReplacesAFileWholeKeepingItsModeOwnerAndLinks) {
  const std::string file = Path("p.set");
  WriteFile(file, std::string(5000, 'z'));
  ASSERT_EQ(chmod(file.c_str(), 0640), 0);
  const bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(chown(file.c_str(), kNobody, kNobody), 0);
  }
  std::string reason;
  ASSERT_TRUE(SafeFile::Write(file, "new text\n", &reason)) << reason;
  EXPECT_EQ(ReadFile(file), "new text\n");
  struct stat info {};
  ASSERT_EQ(stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  // Root saving a user's file leaves it the user's.
  if (root) {
    EXPECT_EQ(info.st_uid, kNobody);
    EXPECT_EQ(info.st_gid, kNobody);
  }

  // A symbolic link, also from another folder, keeps naming the saved file.
  fs::create_directory(dir / "other");
  const std::string link = Path("other/link.set");
  fs::create_symlink("../p.set", link);
  ASSERT_TRUE(SafeFile::Write(link, "through the link\n", &reason)) << reason;
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(ReadFile(file), "through the link\n");

  // A new file takes the usual mode of a new file; nothing else is left.
  const mode_t mask = umask(022);
  ASSERT_TRUE(SafeFile::Write(Path("new.opt"), "1\n", &reason)) << reason;
  umask(mask);
  ASSERT_EQ(stat(Path("new.opt").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0644u);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"new.opt", "other", "p.set"}));
}

TEST_F(SafeFileTest, RefusedTargetsAreLeftAsTheyWereWithTheReason) {
  WriteFile(Path("linked"), "old");
  fs::create_hard_link(Path("linked"), Path("second-name"));
  fs::create_symlink(Path("gone"), Path("dangling"));
  fs::create_symlink(Path("loop-b"), Path("loop-a"));
  fs::create_symlink(Path("loop-a"), Path("loop-b"));
  fs::create_directory(Path("folder"));
  const int socketFd = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(socketFd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = Path("socket");
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, socketPath.c_str());
  ASSERT_EQ(bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  const bool block = MakeDevice(Path("block"), 7, 200, S_IFBLK);

  struct Case {
    std::string path;
    const char* says;
  };
  std::vector<Case> cases = {
      {Path("linked"), "It has 2 hard links, which a saved file would no longer share"},
      {Path("dangling"), "It is a symbolic link to \""},
      {Path("loop-a"), "loop of links"},
      {Path("folder"), "It is a directory."},
      {socketPath, "It is a socket, not a file."},
      {Path("no/such/folder/x"), "No such file or directory."},
      {"", "No file name given."},
  };
  if (block) cases.push_back({Path("block"), "It is a block device, not a file."});
  const std::vector<std::string> before = Entries();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const std::string reason = WriteReason(c.path, "new");
    EXPECT_NE(reason.find(c.says), std::string::npos) << reason;
  }
  close(socketFd);
  // Nothing was replaced or added: both names of the linked file keep it.
  EXPECT_EQ(Entries(), before);
  EXPECT_EQ(ReadFile(Path("second-name")), "old");
  EXPECT_TRUE(fs::is_symlink(Path("dangling")));
  EXPECT_TRUE(fs::is_socket(socketPath));
  if (block) {
    EXPECT_TRUE(fs::is_block_file(Path("block")));
  }
}

TEST_F(SafeFileTest, FilesTheUserCouldNotWriteInPlaceAreNotReplaced) {
  // The folder lets anybody replace its files; the file itself is read-only.
  fs::permissions(dir, fs::perms::all);
  const std::string readOnly = Path("read-only.kvn");
  WriteFile(readOnly, "mine");
  fs::permissions(readOnly, fs::perms(0444));
  const std::string reason = AsOrdinaryUser([&] { return WriteReason(readOnly, "new"); });
  EXPECT_EQ(reason, "It cannot be written: Permission denied.");
  EXPECT_EQ(ReadFile(readOnly), "mine");

  // A writable file in a read-only folder.
  fs::create_directory(Path("locked"));
  const std::string inLocked = Path("locked/w.kvn");
  WriteFile(inLocked, "mine");
  fs::permissions(inLocked, fs::perms(0666));
  fs::permissions(Path("locked"), fs::perms(0555));
  const std::string folderReason = AsOrdinaryUser([&] { return WriteReason(inLocked, "new"); });
  EXPECT_EQ(folderReason, "A file cannot be created in its folder \"" + Path("locked") +
                              "\": Permission denied.");
  EXPECT_EQ(ReadFile(inLocked), "mine");
  fs::permissions(Path("locked"), fs::perms(0755));
}

TEST_F(SafeFileTest, CharacterDevicesAndFifosAreWrittenInPlace) {
  // As root a null device of the test's own stands for /dev/null, which a
  // faulty save would replace; other users cannot replace /dev/null.
  const std::string null = MakeDevice(Path("null"), 1, 3, S_IFCHR) ? Path("null") : "/dev/null";
  std::string reason;
  EXPECT_TRUE(SafeFile::Write(null, "discarded", &reason)) << reason;
  EXPECT_TRUE(fs::is_character_file(null));

  const std::string fifo = Path("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string received;
  std::thread reader([&] { received = ReadFile(fifo); });
  EXPECT_TRUE(SafeFile::Write(fifo, "through the fifo", &reason)) << reason;
  reader.join();
  EXPECT_EQ(received, "through the fifo");
  EXPECT_TRUE(fs::is_fifo(fifo));

  // A reader that goes away: the write fails with the reason, the program lives on.
  std::thread quitter([&] { close(open(fifo.c_str(), O_RDONLY)); });
  const std::string big(1 << 20, 'x');
  EXPECT_FALSE(SafeFile::Write(fifo, big, &reason));
  quitter.join();
  EXPECT_EQ(reason, "Broken pipe.");
  EXPECT_TRUE(fs::is_fifo(fifo));

  if (!MakeDevice(Path("full"), 1, 7, S_IFCHR)) GTEST_SKIP() << "device nodes need root";
  // A full device: the system's reason, and the node stays a node.
  EXPECT_FALSE(SafeFile::Write(Path("full"), "no room", &reason));
  EXPECT_EQ(reason, "No space left on device.");
  EXPECT_TRUE(fs::is_character_file(Path("full")));
}

TEST_F(SafeFileTest, TheTemporaryFileOfAKilledSaveIsRemovedByTheNextSave) {
  const std::string file = Path("big.set");
  WriteFile(file, "the old set\n");
  // A save killed in the middle of its write: the file size limit ends the
  // child with SIGXFSZ after the first megabyte.
  const pid_t child = fork();
  if (child == 0) {
    rlimit limit{1 << 20, 1 << 20};
    setrlimit(RLIMIT_FSIZE, &limit);
    signal(SIGXFSZ, SIG_DFL);
    SafeFile::Write(file, std::string(std::size_t{8} << 20, 'v'), nullptr);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(ReadFile(file), "the old set\n");
  const std::string prefix = SafeFile::TemporaryPrefix("big.set");
  EXPECT_EQ(prefix, ".big.set.karven-save-");
  std::vector<std::string> names = Entries();
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[0].rfind(prefix, 0), 0u) << names[0];

  // The temporary of a save that is still going (it holds its lock) and
  // names that only look alike stay.
  const std::string live = Path(prefix + "Live01");
  WriteFile(live, "");
  const int liveFd = open(live.c_str(), O_RDONLY);
  ASSERT_EQ(flock(liveFd, LOCK_EX), 0);
  WriteFile(Path(prefix + "longer1"), "");
  WriteFile(Path(".other.set.karven-save-Abc123"), "");

  std::string reason;
  ASSERT_TRUE(SafeFile::Write(file, "the new set\n", &reason)) << reason;
  close(liveFd);
  EXPECT_EQ(ReadFile(file), "the new set\n");
  names = Entries();
  EXPECT_EQ(names,
            (std::vector<std::string>{".big.set.karven-save-Live01", ".big.set.karven-save-longer1",
                                      ".other.set.karven-save-Abc123", "big.set"}));
}

TEST_F(SafeFileTest, LongNamesKeepTheirTemporaryWithinTheNameLimit) {
  const std::string name(250, 'n');
  std::string reason;
  ASSERT_TRUE(SafeFile::Write(Path(name), "x", &reason)) << reason;
  EXPECT_EQ(ReadFile(Path(name)), "x");
  EXPECT_LE(SafeFile::TemporaryPrefix(name).size() + 6, 255u);
  EXPECT_LE(SafeFile::LockName(name).size(), 255u);
}

TEST_F(SafeFileTest, ReadTakesAFileOnceUpToItsLimit) {
  std::string content, reason;
  bool longer = true;
  WriteFile(Path("ten"), "0123456789");
  ASSERT_EQ(SafeFile::Read(Path("ten"), 100, &content, &reason, &longer), SafeFile::kReadOk);
  EXPECT_EQ(content, "0123456789");
  EXPECT_FALSE(longer);
  ASSERT_EQ(SafeFile::Read(Path("ten"), 4, &content, &reason, &longer), SafeFile::kReadOk);
  EXPECT_EQ(content, "0123");
  EXPECT_TRUE(longer);
  ASSERT_EQ(SafeFile::Read(Path("ten"), 10, &content, &reason, &longer), SafeFile::kReadOk);
  EXPECT_FALSE(longer);

  // A FIFO: one open, read to its end, whatever size the writer sends.
  const std::string fifo = Path("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string sent(200000, 'f');
  std::thread writer([&] { std::ofstream(fifo, std::ios::binary) << sent; });
  ASSERT_EQ(SafeFile::Read(fifo, SafeFile::kTextFileLimit, &content, &reason), SafeFile::kReadOk);
  writer.join();
  EXPECT_EQ(content, sent);

  content = "kept";
  EXPECT_EQ(SafeFile::Read(Path("missing"), 100, &content, &reason), SafeFile::kOpenFailed);
  EXPECT_EQ(reason, "No such file or directory.");
  EXPECT_EQ(SafeFile::Read(dir.string(), 100, &content, &reason), SafeFile::kReadFailed);
  EXPECT_EQ(reason, "Is a directory.");
  EXPECT_EQ(content, "kept");
}

}  // namespace
}  // namespace karven
