#pragma once

#include <string>
#include <string_view>

namespace karven {

// The point file: the current point as text. The first line holds the number
// of values n as "%3i\n", the second the n values, each "%15.7lf" followed by
// three blanks, with no line end after the last one.
//
// Reading takes the announced count k (read as "%i" reads it, so 0x... is
// hexadecimal and a leading 0 octal), the values as "%lf" reads them (numbers
// that touch, "1.5-2.5", are two). With k < 100 the first min(k, n) values
// go into the working point and the others stay; with k >= 100 nothing is
// read. The file is parsed whole before the working point changes: a file that
// cannot be opened, has fewer values than it announces, or a word among the
// announced values that is not a number, is refused and changes nothing.
class PointFile {
 public:
  enum Status {
    kOk = 0,
    kCannotOpen = 1,   // the file cannot be opened or read
    kBadFormat = 2,    // no count, a negative count, too few values, a word that is not a number
    kCannotWrite = 3,  // the file cannot be written; the previous file stays whole
    kNothingRead = 4,  // the count is 100 or more: nothing is read, the point stays
  };
  // Values a point file can announce and still be read.
  static constexpr int kReadLimit = 100;

  static std::string Text(const double* x, int n);
  // Writes the n values of x by the safe write of SafeFile.
  static Status Write(const double* x, int n, const std::string& path, std::string* message);

  // working: the 100 values of the working point, n of which are the problem's
  // variables. *valuesRead (when given) receives how many values were taken.
  static Status Parse(std::string_view text, double* working, int n, int* valuesRead,
                      std::string* message);
  static Status Read(const std::string& path, double* working, int n, int* valuesRead,
                     std::string* message);
};

}  // namespace karven
