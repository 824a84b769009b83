#pragma once

#include <string>
#include <string_view>

namespace karven {

class ParetoSet;

// The set file: the Pareto set as the text table that the Pareto table shows.
// The first line holds the five counts n, a, m, q, N as "%8d"; then come the
// header row and one row per point, each cell "%10s" of its table text (the
// headers x0 ... h0 ... g0 ... f0 ..., the values as "%6.4lf"), each row ended
// by "\n". Values are separated only by the leading blanks of their fields, so a
// cell text of ten characters or more is written with one blank in front of it
// to keep it apart from the previous one; files of ordinary values keep the
// plain layout. Saving and loading rounds every value to four decimals.
//
// Reading takes the values as "%lf" reads them, so that the cells of a file in
// the plain "%10s" layout that touch ("    0.0000-1234.5678") are two values,
// the sign starting the second. A file with more values than its counts
// announce is refused, as its extra rows would be lost at the next save.
class SetFile {
 public:
  enum Status {
    kOk = 0,
    kCannotOpen = 1,   // the file cannot be opened or read
    kBadFormat = 2,    // short file, a word that is not a number, counts out of range
    kCannotWrite = 3,  // the file cannot be written; the previous file stays whole
  };

  // Text of table column col in table row r: r = 0 the headers, r = p + 1
  // point p; "****" beyond the columns and the points.
  static std::string CellText(const ParetoSet& set, int col, int row);
  // Takes an edited cell back: the text, blanks around it allowed, read as a
  // number into the value that CellText shows. The header row, cells outside
  // the columns or the points, and a text that is not a number store nothing
  // (the value stays); returns whether a value was stored.
  static bool StoreCellText(ParetoSet& set, int col, int row, std::string_view text);
  // The whole file as text.
  static std::string Text(const ParetoSet& set);
  // Writes the set by the safe write of SafeFile: a failed write leaves the
  // previous file whole.
  static Status Write(const ParetoSet& set, const std::string& path, std::string* message);

  // Parses a whole file into *result (replaced only on success). A refusal
  // names the line in *message.
  static Status Parse(std::string_view text, ParetoSet* result, std::string* message);
  // Reads the file at path into set: the file is parsed whole first, and the
  // set changes only when the file is sound.
  static Status Read(const std::string& path, ParetoSet& set, std::string* message);
};

}  // namespace karven
