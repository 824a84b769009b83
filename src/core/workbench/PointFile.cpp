/*
 * Converts a point to text and back, and reports a refusal through an optional message string.
 * Write formats with Text and saves the result; Read loads a file and passes its text to Parse.
 * Parse collects the numbers in a local array and copies them to the caller after the last
 * announced one has been accepted, so its early returns leave the caller's point untouched.
 */
#include "workbench/PointFile.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

#include "base/NumberText.h"
#include "base/TextFile.h"
#include "problem/Limits.h"

namespace karven {

namespace {

void Say(std::string* message, const std::string& text) {
  if (message != nullptr) *message = text;
}

}  // namespace

std::string PointFile::Text(const double* x, int n) {
  // A negative n gives a count of 0 and no values; a larger one than kMaxVariables is cut, so x is
  // not read past that many.
  n = std::clamp(n, 0, kMaxVariables);
  std::string text;
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, "%3i\n", n);
  text += buffer;
  for (int i = 0; i < n; ++i) text += FormatDouble("%15.7lf   ", x[i]);
  return text;
}

PointFile::Status PointFile::Write(const double* x, int n, const std::string& path,
                                   std::string* message) {
  return WriteTextFile(path, Text(x, n), message) ? kOk : kCannotWrite;
}

PointFile::Status PointFile::Parse(std::string_view text, double* working, int n, int* valuesRead,
                                   std::string* message) {
  if (valuesRead != nullptr) *valuesRead = 0;
  n = std::clamp(n, 0, kMaxVariables);
  const std::vector<TextWord> words = SplitWords(text);
  int k = 0;
  if (words.empty()) {
    Say(message, "line 1: the file holds no count of values.");
    return kBadFormat;
  }
  if (!ParseIntWord(words[0].text, &k, true)) {
    Say(message, "line " + std::to_string(words[0].line) + ": the count \"" +
                     std::string(words[0].text) + "\" is not an integer.");
    return kBadFormat;
  }
  if (k < 0) {
    Say(message, "line " + std::to_string(words[0].line) + ": the count " + std::to_string(k) +
                     " is negative.");
    return kBadFormat;
  }
  // Must come before the loop below: values has kReadLimit entries and is indexed up to k - 1, so
  // 99 is the largest count that fits.
  if (k >= kReadLimit) {
    Say(message, "the file announces " + std::to_string(k) + " values; files of " +
                     std::to_string(kReadLimit) +
                     " values or more are not read, and the point stays as it was.");
    return kNothingRead;
  }
  // Every announced value must be there and be a number, also those past n
  // that are not taken: a file short of its count is cut off, not a point.
  const int count = std::min(k, n);
  // The values as "%lf" reads them: numbers that touch are split.
  const std::vector<TextWord> numbers = SplitNumberWords(words, 1);
  std::array<double, kReadLimit> values{};
  for (int i = 0; i < k; ++i) {
    const std::size_t w = static_cast<std::size_t>(i);
    if (w >= numbers.size()) {
      // With a count of 3 and two numbers, i = 2 ends here and the message says "after 2 of the
      // 3". words.back() exists because an empty list was refused above.
      const int line = words.back().line;
      Say(message, "line " + std::to_string(line) + ": the file ends after " + std::to_string(i) +
                       " of the " + std::to_string(k) + " values it announces.");
      return kBadFormat;
    }
    if (!ParseDoubleWord(numbers[w].text, &values[i])) {
      Say(message, "line " + std::to_string(numbers[w].line) + ": \"" +
                       std::string(numbers[w].text) + "\" is not a number.");
      return kBadFormat;
    }
  }
  // With k = 5 and n = 3, five numbers were checked but three are copied; working[3] onwards
  // stays.
  std::copy_n(values.begin(), count, working);
  if (valuesRead != nullptr) *valuesRead = count;
  return kOk;
}

PointFile::Status PointFile::Read(const std::string& path, double* working, int n, int* valuesRead,
                                  std::string* message) {
  if (valuesRead != nullptr) *valuesRead = 0;
  std::string text;
  if (!ReadTextFile(path, &text, message)) return kCannotOpen;
  // Parse writes its reason here first so that the path can be put in front of it.
  std::string why;
  const Status status = Parse(text, working, n, valuesRead, &why);
  if (status != kOk) Say(message, "Point file \"" + path + "\", " + why);
  return status;
}

}  // namespace karven
