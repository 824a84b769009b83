/*
 * Turns doubles into text and text into doubles or integers, independent of the process locale.
 * Writing goes either through snprintf under a temporary "C" locale or through std::to_chars,
 * which ignores locales. Reading of doubles rests on one scanner that reports how many characters
 * it used; the whole-word parsers compare that count with the word's length and leave the caller's
 * value alone on refusal. Integers are read as an unsigned magnitude first and get their sign and
 * range check afterwards.
 */
#include "base/NumberText.h"

#include <locale.h>

#include <charconv>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace karven {

namespace {

locale_t CLocale() {
  // Created once, on first use, and kept for the life of the process; it is null if newlocale
  // fails, which FormatDouble allows for.
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
  return cLocale;
}

// ScanDouble, telling also whether the number lies beyond the doubles.
std::size_t ScanNumber(std::string_view text, double* value, bool* outOfRange) {
  *outOfRange = false;
  // The sign is taken off here because from_chars accepts a leading minus but not a plus.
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
    *outOfRange = true;
    // The copy supplies the terminating null that strtod_l needs and a string_view lacks. "1e999"
    // becomes infinity here and "1e-999" becomes zero.
    parsed = strtod_l(std::string(rest.substr(0, length)).c_str(), nullptr, CLocale());
  }
  *value = negative ? -parsed : parsed;
  return sign + length;
}

}  // namespace

std::string FormatDouble(const char* format, double value) {
  const locale_t cLocale = CLocale();
  // uselocale switches this thread only; the locale of the others stays.
  const locale_t previous = cLocale != nullptr ? uselocale(cLocale) : nullptr;
  // The first pass only measures; the second may write size() + 1 characters because the
  // terminator lands on the string's own null.
  const int length = std::snprintf(nullptr, 0, format, value);
  std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
  if (length > 0) std::snprintf(text.data(), text.size() + 1, format, value);
  if (previous != nullptr) uselocale(previous);
  return text;
}

std::string FormatExact(double value) { return FormatDouble("%.17g", value); }

std::string FormatShortest(double value) {
  char buffer[64];
  // Fewest digits first; kShortestFormDigits always read back as the same double.
  for (int digits = 1; digits <= kShortestFormDigits; ++digits) {
    auto [ptr, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, digits);
    if (ec != std::errc()) break;
    double back = 0.0;
    std::from_chars(buffer, ptr, back, std::chars_format::general);
    // 0.1 already matches at one digit, while 0.1 + 0.2 needs all 17. A NaN never equals itself,
    // so only the digit limit returns its text.
    if (back == value || digits == kShortestFormDigits) return std::string(buffer, ptr);
  }
  return "0";
}

std::string FormatShortestPlainOrExponent(double value) {
  char buffer[64];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  if (ec != std::errc()) return FormatExact(value);
  return std::string(buffer, end);
}

std::string LongestNumberText(int significantDigits, char digit) {
  const int digits = significantDigits < 1 ? 1 : significantDigits;
  std::string text = "-";
  text += digit;
  // Three digits of '8' give "-8.88e-888"; one digit has no point and gives "-8e-888".
  if (digits > 1) text += '.' + std::string(static_cast<std::size_t>(digits - 1), digit);
  return text + "e-" + std::string(3, digit);
}

std::size_t ScanDouble(std::string_view text, double* value) {
  bool outOfRange = false;
  return ScanNumber(text, value, &outOfRange);
}

bool ParseDoubleWord(std::string_view word, double* value) {
  double parsed = 0.0;
  if (word.empty() || ScanDouble(word, &parsed) != word.size()) return false;
  *value = parsed;
  return true;
}

bool ParseNumberWord(std::string_view word, double* value) {
  double parsed = 0.0;
  bool outOfRange = false;
  // The range flag is needed besides isfinite: "1e-999" reads as zero, which is finite.
  if (word.empty() || ScanNumber(word, &parsed, &outOfRange) != word.size() || outOfRange ||
      !std::isfinite(parsed))
    return false;
  *value = parsed;
  return true;
}

IntegerWord ReadIntegerWord(std::string_view word, long long min, long long max, long long* value,
                            bool anyBase) {
  bool negative = false;
  if (!word.empty() && (word.front() == '+' || word.front() == '-')) {
    negative = word.front() == '-';
    word.remove_prefix(1);
  }
  int base = 10;
  // A lone "0" stays decimal. With anyBase "0x1F" is 31 and "017" is 15, while "08" is refused
  // since 8 is no octal digit.
  if (anyBase && word.size() > 1 && word[0] == '0') {
    if (word[1] == 'x' || word[1] == 'X') {
      base = 16;
      word.remove_prefix(2);
    } else {
      base = 8;
      word.remove_prefix(1);
    }
  }
  // from_chars takes a sign of its own; one more ("+-1", "0x-1") is no integer.
  if (word.empty() || word.front() == '+' || word.front() == '-') return IntegerWord::kNotInteger;
  unsigned long long magnitude = 0;
  const char* end = word.data() + word.size();
  const auto [ptr, ec] = std::from_chars(word.data(), end, magnitude, base);
  // Tested before the range, so an overlong number with trailing letters counts as no integer
  // rather than out of range.
  if (ptr != end) return IntegerWord::kNotInteger;
  if (ec == std::errc::result_out_of_range) return IntegerWord::kOutOfRange;
  if (ec != std::errc()) return IntegerWord::kNotInteger;
  // The magnitude of LLONG_MIN is one more than LLONG_MAX.
  const unsigned long long limit = negative ? static_cast<unsigned long long>(LLONG_MAX) + 1
                                            : static_cast<unsigned long long>(LLONG_MAX);
  if (magnitude > limit) return IntegerWord::kOutOfRange;
  // Negating in unsigned arithmetic keeps LLONG_MIN reachable without signed overflow.
  const long long parsed =
      negative ? static_cast<long long>(0ULL - magnitude) : static_cast<long long>(magnitude);
  if (parsed < min || parsed > max) return IntegerWord::kOutOfRange;
  *value = parsed;
  return IntegerWord::kInteger;
}

bool ParseIntWord(std::string_view word, int* value, bool anyBase) {
  long long parsed = 0;
  if (ReadIntegerWord(word, INT_MIN, INT_MAX, &parsed, anyBase) != IntegerWord::kInteger)
    return false;
  *value = static_cast<int>(parsed);
  return true;
}

}  // namespace karven
