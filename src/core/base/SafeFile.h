#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace karven {

// The one way the workbench reads and writes its files: the problem file, the
// set file, the point file and every file the command line writes.
//
// Read takes a file into memory with one open and reads it there, so that a
// pipe or a FIFO given as a file is read once and never opened again.
//
// Write never damages what it replaces. An ordinary file is written whole into
// a temporary file beside it, ".NAME.karven-save-XXXXXX", which then replaces
// it by a rename: a failed write leaves the previous file as it was. The new
// file keeps the owner and group of the one it replaces (where the process may
// set them) and its mode. A temporary file left by a save that was killed is
// removed by the next save of the same file. Write refuses, with the reason
// and without writing anything:
//   - a directory, a block device or a socket;
//   - a file the user could not write in place (read-only, or in a folder
//     that cannot be written);
//   - a file with more than one hard link, which a new file would separate
//     from its other names;
//   - a symbolic link to a file that does not exist, and a loop of links.
// A symbolic link to a file replaces the file it names and stays a link. A
// character device (such as /dev/null or a terminal) and a FIFO are written in
// place, as a program writing to them expects; they are never replaced.
class SafeFile {
 public:
  // The limit on the files Read takes whole: a set file of a full set of the
  // widest values fits in it many times over.
  static constexpr std::size_t kTextFileLimit = std::size_t{256} << 20;

  // Writes content as the whole of the file at path. On failure returns false
  // and *reason (when given) is one sentence for the user, such as "No space
  // left on device." or "It is a directory."; the path is not in it.
  static bool Write(const std::string& path, std::string_view content, std::string* reason);

  // A file written a piece at a time, by the rules of Write: Open refuses what
  // Write refuses; an ordinary file is written into its temporary file, which
  // replaces it at Commit; a character device or a FIFO is written in place as
  // the pieces come. A writer that fails, or is destroyed before its Commit,
  // removes its temporary file, so the previous file stays as it was. Each
  // failure's *reason is one sentence, as Write's.
  class Writer {
   public:
    Writer() = default;
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    bool Open(const std::string& path, std::string* reason);
    // Writes to a descriptor already open (standard output), in place; Commit
    // leaves it open.
    void OpenDescriptor(int fd);
    bool IsOpen() const { return fd_ >= 0; }
    // Whether the file is written into a temporary file that replaces it.
    bool Replacing() const { return !temporary_.empty(); }
    bool Append(std::string_view content, std::string* reason);
    // The file complete: the temporary file takes the target's name.
    bool Commit(std::string* reason);
    // Gives the file up: the temporary file goes, the target stays as it was.
    void Abandon();

   private:
    void Fail(int error, std::string* reason);

    int fd_ = -1;
    bool owned_ = false;
    std::string target_, folder_, temporary_;  // temporary_ empty when written in place
  };

  enum ReadStatus {
    kReadOk = 0,
    kOpenFailed = 1,  // the file could not be opened
    kReadFailed = 2,  // it opened but could not be read (a directory, an I/O error)
  };
  // Reads the file at path into *content, at most limit bytes; *longer (when
  // given) tells whether the file holds more than that. On failure *reason
  // (when given) is the system's reason, as one sentence.
  static ReadStatus Read(const std::string& path, std::size_t limit, std::string* content,
                         std::string* reason, bool* longer = nullptr);

  // The names beside a file (its file name, without the folder) that Write and
  // the command line's lock use: ".NAME.karven-save-" (followed by six
  // characters) and ".NAME.karven-lock". A very long NAME is cut so that the
  // names stay within the limit of a file name.
  static std::string TemporaryPrefix(const std::string& fileName);
  static std::string LockName(const std::string& fileName);

  // How Write and the lock see the file at path. kRegular and kMissing name the
  // file that a save replaces or creates in *file (through symbolic links to
  // the file they name); the others are not replaced.
  enum TargetKind {
    kMissing = 0,  // no such file: a save creates it
    kRegular = 1,  // an ordinary file
    kInPlace = 2,  // a character device or a FIFO, written in place
    kRefused = 3,  // anything else; *reason says why
  };
  static TargetKind Resolve(const std::string& path, std::string* file, std::string* reason);

  // True when the two paths name one file: the same file when both exist
  // (through symbolic and hard links), else the same place once the folders on
  // the way and their links and ".." are resolved. An output is refused when it
  // names a file the command reads.
  static bool SameFile(const std::string& first, const std::string& second);
};

}  // namespace karven
