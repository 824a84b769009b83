#include "base/TextFile.h"

#include <locale.h>

#include <cctype>
#include <charconv>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/SafeFile.h"

namespace karven {

namespace {

void Say(std::string* message, const std::string& text) {
  if (message != nullptr) *message = text;
}

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

}  // namespace

bool WriteTextFile(const std::string& path, std::string_view content, std::string* message) {
  std::string reason;
  if (SafeFile::Write(path, content, &reason)) return true;
  Say(message, "Cannot write " + Quoted(path) + ": " + reason);
  return false;
}

bool ReadTextFile(const std::string& path, std::string* content, std::string* message) {
  std::string reason;
  bool longer = false;
  switch (SafeFile::Read(path, SafeFile::kTextFileLimit, content, &reason, &longer)) {
    case SafeFile::kOpenFailed:
      Say(message, "Cannot open " + Quoted(path) + ": " + reason);
      return false;
    case SafeFile::kReadFailed:
      Say(message, "Cannot read " + Quoted(path) + ": " + reason);
      return false;
    case SafeFile::kReadOk:
      break;
  }
  if (longer) {
    content->clear();
    Say(message, "Cannot read " + Quoted(path) + ": it is larger than " +
                     std::to_string(SafeFile::kTextFileLimit >> 20) + " MiB.");
    return false;
  }
  return true;
}

std::vector<TextWord> SplitWords(std::string_view text) {
  std::vector<TextWord> words;
  int line = 1;
  std::size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\n') {
      ++line;
      ++i;
    } else if (std::isspace(c)) {
      ++i;
    } else {
      const std::size_t start = i;
      while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i]))) ++i;
      words.push_back({text.substr(start, i - start), line});
    }
  }
  return words;
}

std::string FormatDouble(const char* format, double value) {
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
  // uselocale switches this thread only; the locale of the others stays.
  const locale_t previous = cLocale != nullptr ? uselocale(cLocale) : nullptr;
  const int length = std::snprintf(nullptr, 0, format, value);
  std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
  if (length > 0) std::snprintf(text.data(), text.size() + 1, format, value);
  if (previous != nullptr) uselocale(previous);
  return text;
}

std::size_t ScanDouble(std::string_view text, double* value) {
  std::size_t sign = 0;
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    sign = 1;
  }
  const std::string_view rest = text.substr(sign);
  // A second sign ("+-1", "--1") is not a number.
  if (rest.empty() || rest.front() == '+' || rest.front() == '-') return 0;
  double parsed = 0.0;
  const auto [ptr, ec] =
      std::from_chars(rest.data(), rest.data() + rest.size(), parsed, std::chars_format::general);
  // Out of range: "%lf" gives the infinity or the zero of the overflow.
  if (ec != std::errc() && ec != std::errc::result_out_of_range) return 0;
  const std::size_t length = static_cast<std::size_t>(ptr - rest.data());
  if (ec == std::errc::result_out_of_range) {
    // from_chars leaves the value alone then; the C locale's strtod gives it
    // (whatever locale the program runs in).
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    parsed = strtod_l(std::string(rest.substr(0, length)).c_str(), nullptr, cLocale);
  }
  *value = negative ? -parsed : parsed;
  return sign + length;
}

bool ParseDoubleWord(std::string_view word, double* value) {
  double parsed = 0.0;
  if (word.empty() || ScanDouble(word, &parsed) != word.size()) return false;
  *value = parsed;
  return true;
}

std::vector<TextWord> SplitNumberWords(const std::vector<TextWord>& words, std::size_t first) {
  std::vector<TextWord> numbers;
  for (std::size_t w = first; w < words.size(); ++w) {
    const TextWord& word = words[w];
    const std::size_t start = numbers.size();
    std::string_view rest = word.text;
    double value = 0.0;
    while (!rest.empty()) {
      const std::size_t length = ScanDouble(rest, &value);
      if (length == 0) break;
      numbers.push_back({rest.substr(0, length), word.line});
      rest.remove_prefix(length);
    }
    if (!rest.empty()) {
      // Not numbers through and through: the word stays whole, to be refused.
      numbers.resize(start);
      numbers.push_back(word);
    }
  }
  return numbers;
}

bool ParseIntWord(std::string_view word, int* value, bool anyBase) {
  bool negative = false;
  if (!word.empty() && (word.front() == '+' || word.front() == '-')) {
    negative = word.front() == '-';
    word.remove_prefix(1);
  }
  if (word.empty() || word.front() == '+' || word.front() == '-') return false;
  int base = 10;
  if (anyBase && word.size() > 1 && word[0] == '0') {
    if (word[1] == 'x' || word[1] == 'X') {
      base = 16;
      word.remove_prefix(2);
      if (word.empty()) return false;
    } else {
      base = 8;
      word.remove_prefix(1);
    }
  }
  long long parsed = 0;
  const char* end = word.data() + word.size();
  const auto [ptr, ec] = std::from_chars(word.data(), end, parsed, base);
  if (ec != std::errc() || ptr != end) return false;
  if (negative) parsed = -parsed;
  if (parsed < INT_MIN || parsed > INT_MAX) return false;
  *value = static_cast<int>(parsed);
  return true;
}

}  // namespace karven
