/*
 * Converts a ParetoSet to a text table and back. CellText maps a column and row to a header or a
 * value, Text lays those cells out under a line of five counts, and Write saves the result. Parse
 * goes the other way: it splits the text into words, checks the counts before using them, fills a
 * separate set and hands it over only at the end. The split of columns into variables, equalities,
 * inequalities and objectives is repeated in CellText, StoreCellText and Parse, and must stay the
 * same in all three.
 */
#include "multi/SetFile.h"

#include <cstdio>
#include <vector>

#include "base/NumberText.h"
#include "base/TextFile.h"
#include "multi/ParetoSet.h"

namespace karven {

namespace {

constexpr const char* kNoCell = "****";
constexpr int kFieldWidth = 10;

std::string Header(char group, int j) { return group + std::to_string(j); }

// Callers may pass a null message when they want only the status.
void Say(std::string* message, const std::string& text) {
  if (message != nullptr) *message = text;
}

std::string LineText(int line) { return "line " + std::to_string(line); }

}  // namespace

std::string SetFile::CellText(const ParetoSet& set, int col, int row) {
  const int n = set.GetVariableCount();
  const int a = set.GetEqualityCount();
  const int m = set.GetConstraintCount();
  const int q = set.GetObjectiveCount();
  // Row 0 is the header row, so row may equal the point count: with 2 points, rows 0 to 2 exist.
  if (col < 0 || col >= n + m + q || row < 0 || row > set.GetPointCount()) return kNoCell;
  if (row == 0) {
    // The constraint count includes the equalities, so the inequality columns end at n + m, not n
    // + a + m. With n = 7, a = 1, m = 4, q = 3, column 7 is h0, column 8 is g0, column 11 is f0
    // and column 13 is the last.
    if (col < n) return Header('x', col);
    if (col < n + a) return Header('h', col - n);
    if (col < n + m) return Header('g', col - n - a);
    return Header('f', col - n - m);
  }
  const int p = row - 1;
  double value;
  if (col < n)
    value = set.GetVariable(col, p);
  else if (col < n + a)
    value = set.GetEquality(col - n, p);
  else if (col < n + m)
    value = set.GetInequality(col - n - a, p);
  else
    value = set.GetObjective(col - n - m, p);
  return FormatDouble("%6.4lf", value);
}

bool SetFile::StoreCellText(ParetoSet& set, int col, int row, std::string_view text) {
  const int n = set.GetVariableCount();
  const int a = set.GetEqualityCount();
  const int m = set.GetConstraintCount();
  const int q = set.GetObjectiveCount();
  // Unlike CellText, this refuses row 0, because headers are derived from the counts and have no
  // stored value to edit.
  if (row <= 0 || row > set.GetPointCount() || col < 0 || col >= n + m + q) return false;
  const std::vector<TextWord> words = SplitWords(text);
  double value = 0.0;
  // Exactly one word is required, so an empty cell or two numbers leave the old value in place.
  // The value is stored as parsed; rounding to four decimals happens only when CellText formats
  // it.
  if (words.size() != 1 || !ParseDoubleWord(words[0].text, &value)) return false;
  const int p = row - 1;
  if (col < n)
    set.SetVariable(col, p, value);
  else if (col < n + a)
    set.SetEquality(col - n, p, value);
  else if (col < n + m)
    set.SetInequality(col - n - a, p, value);
  else
    set.SetObjective(col - n - m, p, value);
  return true;
}

std::string SetFile::Text(const ParetoSet& set) {
  // The equality count is left out of the sum because the constraint count already contains it.
  const int columns = set.GetVariableCount() + set.GetObjectiveCount() + set.GetConstraintCount();
  std::string text;
  // An int prints in at most 11 characters, so five fields, the newline and the terminating zero
  // fit.
  char counts[5 * 16 + 2];
  std::snprintf(counts, sizeof counts, "%8d%8d%8d%8d%8d\n", set.GetVariableCount(),
                set.GetEqualityCount(), set.GetConstraintCount(), set.GetObjectiveCount(),
                set.GetPointCount());
  text += counts;
  for (int row = 0; row <= set.GetPointCount(); ++row) {
    for (int col = 0; col < columns; ++col) {
      const std::string cell = CellText(set, col, row);
      // A cell of nine characters still gets one blank from the padding. "-1234.5678" has ten, so
      // without this branch it would get none; with it the field becomes eleven wide.
      if (cell.size() >= static_cast<std::size_t>(kFieldWidth))
        text += ' ';  // a full field would touch the previous one
      else
        text.append(kFieldWidth - cell.size(), ' ');
      text += cell;
    }
    text += '\n';
  }
  return text;
}

SetFile::Status SetFile::Write(const ParetoSet& set, const std::string& path,
                               std::string* message) {
  return WriteTextFile(path, Text(set), message) ? kOk : kCannotWrite;
}

SetFile::Status SetFile::Parse(std::string_view text, ParetoSet* result, std::string* message) {
  const std::vector<TextWord> words = SplitWords(text);
  std::size_t next = 0;
  const int lastLine = words.empty() ? 1 : words.back().line;
  const auto refuse = [message](const std::string& why) {
    Say(message, why);
    return kBadFormat;
  };

  // The five counts.
  static constexpr const char* kCountNames[] = {
      "variable count", "equality count", "constraint count", "objective count", "point count"};
  int counts[5] = {};
  for (int i = 0; i < 5; ++i, ++next) {
    if (next >= words.size())
      return refuse(LineText(lastLine) + ": the file ends before the " + kCountNames[i] + ".");
    if (!ParseIntWord(words[next].text, &counts[i]))
      return refuse(LineText(words[next].line) + ": the " + kCountNames[i] + " \"" +
                    std::string(words[next].text) + "\" is not an integer.");
  }
  // The loop has just accepted five words, so next - 1 is the point count's word; the range
  // messages below name its line.
  const int countLine = words[next - 1].line;
  const int n = counts[0], a = counts[1], m = counts[2], q = counts[3], points = counts[4];
  if (n < 0 || a < 0 || m < 0 || q < 0 || points < 0)
    return refuse(LineText(countLine) + ": a count is negative.");
  if (a > m)
    return refuse(LineText(countLine) + ": the equality count " + std::to_string(a) +
                  " exceeds the constraint count " + std::to_string(m) + ".");
  // Summing in long long keeps huge counts from overflowing before the comparison. Once this
  // passes, the int sum for columns further down is in range too.
  if (static_cast<long long>(n) + m + q > ParetoSet::kPointWidth)
    return refuse(LineText(countLine) + ": " + std::to_string(n) + " + " + std::to_string(m) +
                  " + " + std::to_string(q) + " values per point exceed the " +
                  std::to_string(ParetoSet::kPointWidth) + " a point holds.");
  if (points > ParetoSet::kCapacity)
    return refuse(LineText(countLine) + ": " + std::to_string(points) + " points exceed the " +
                  std::to_string(ParetoSet::kCapacity) + " the set holds.");

  // Everything is read into a local set, so a refusal at a later word leaves *result as it was.
  ParetoSet loaded;
  loaded.SetVariableCount(n);
  loaded.SetEqualityCount(a);
  loaded.SetConstraintCount(m);
  loaded.SetObjectiveCount(q);
  // These placeholder points only make the slots exist. The value loop overwrites the first n + m
  // + q positions of each; positions beyond them keep the placeholder values.
  for (int p = 0; p < points; ++p) loaded.AppendPoint(nullptr, 0);

  // The header words are skipped, whatever they say.
  const int columns = n + m + q;
  // Headers are counted, not compared, so exactly n + m + q words are passed over. The row is
  // required even when the file announces no points.
  for (int i = 0; i < columns; ++i, ++next)
    if (next >= words.size())
      return refuse(LineText(lastLine) + ": the file ends inside the header row (" +
                    std::to_string(i) + " of " + std::to_string(columns) + " headers).");

  // The values, read as "%lf" reads them: cells that touch are split where
  // the sign of the second starts.
  const std::vector<TextWord> values = SplitNumberWords(words, next);
  // The index now counts in values, which begins after the headers, and no longer in words.
  next = 0;
  for (int p = 0; p < points; ++p) {
    for (int col = 0; col < columns; ++col, ++next) {
      if (next >= values.size())
        return refuse(LineText(lastLine) + ": the file ends after " + std::to_string(col) +
                      " of the " + std::to_string(columns) + " values of point " +
                      std::to_string(p) + " (" + std::to_string(points) + " points announced).");
      double value = 0.0;
      if (!ParseDoubleWord(values[next].text, &value))
        return refuse(LineText(values[next].line) + ": \"" + std::string(values[next].text) +
                      "\" is not a number.");
      if (col < n)
        loaded.SetVariable(col, p, value);
      else if (col < n + a)
        loaded.SetEquality(col - n, p, value);
      else if (col < n + m)
        loaded.SetInequality(col - n - a, p, value);
      else
        loaded.SetObjective(col - n - m, p, value);
    }
  }
  // Rows beyond the count would be dropped by the next save: refused, not lost.
  // Blank lines and blanks after the last row are fine.
  if (next < values.size())
    return refuse(LineText(values[next].line) + ": \"" + std::string(values[next].text) +
                  "\" comes after the " + std::to_string(points) +
                  " points the file announces; the point count is wrong.");
  *result = std::move(loaded);
  return kOk;
}

SetFile::Status SetFile::Read(const std::string& path, ParetoSet& set, std::string* message) {
  std::string text;
  // ReadTextFile gets the caller's message directly; only parse errors are given the path prefix
  // below.
  if (!ReadTextFile(path, &text, message)) return kCannotOpen;
  std::string why;
  // Passing the caller's set straight in is enough to protect it, since Parse assigns to it only
  // after the whole text has been accepted.
  const Status status = Parse(text, &set, &why);
  if (status != kOk) Say(message, "Set file \"" + path + "\", " + why);
  return status;
}

}  // namespace karven
