/*
 * Converts between field text and numbers with from_chars and to_chars, which ignore the locale.
 * Both parsers trim blanks, drop a plus sign and demand that the whole remaining text is used,
 * writing *value on success alone. FormatNumber checks its own output by parsing it back.
 */
#include "forms/FieldText.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace karven {

namespace {

std::string_view Trim(std::string_view text) {
  const auto isSpace = [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
  };
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  return text;
}

// from_chars takes a minus sign but no plus sign.
std::string_view DropPlus(std::string_view text) {
  // "+5" becomes "5", but "+-5" keeps its plus so that from_chars rejects it instead of reading
  // -5.
  if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+')
    text.remove_prefix(1);
  return text;
}

}  // namespace

FieldText::IntegerStatus FieldText::ParseInteger(std::string_view text, int* value) {
  text = DropPlus(Trim(text));
  if (text.empty()) return kNotInteger;
  const char* end = text.data() + text.size();
  int parsed = 0;
  auto [ptr, ec] = std::from_chars(text.data(), end, parsed);
  // On overflow from_chars still moves ptr past the digits, so this test comes first:
  // "99999999999" goes on to kTooLarge, while "99999999999x" is not an integer at all.
  if (ptr != end) return kNotInteger;
  if (ec == std::errc::result_out_of_range) return kTooLarge;
  if (ec != std::errc()) return kNotInteger;
  *value = parsed;
  return kInteger;
}

bool FieldText::ParseNumber(std::string_view text, double* value) {
  text = DropPlus(Trim(text));
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  double parsed = 0.0;
  auto [ptr, ec] = std::from_chars(text.data(), end, parsed, std::chars_format::general);
  if (ec != std::errc() || ptr != end || !std::isfinite(parsed)) return false;
  *value = parsed;
  return true;
}

std::string FieldText::FormatNumber(double value) {
  char buffer[64];
  // Fewest digits first, so that 0.1 shows as "0.1", not as 0.10000000000000001;
  // 17 significant digits always read back as the same double.
  for (int digits = 1; digits <= 17; ++digits) {
    auto [ptr, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, digits);
    if (ec != std::errc()) break;
    double back = 0.0;
    std::from_chars(buffer, ptr, back, std::chars_format::general);
    // For 0.25 one digit gives 0.2, which differs, and two digits give 0.25, which is returned. A
    // NaN never equals itself, so the test for 17 digits ends its search.
    if (back == value || digits == 17) return std::string(buffer, ptr);
  }
  return "0";
}

std::string FieldText::RangePrompt(int min, int max) {
  return "Please enter an integer between " + std::to_string(min) + " and " + std::to_string(max) +
         ".";
}

std::string FieldText::LongestNumberText(int significantDigits, char digit) {
  const int digits = significantDigits < 1 ? 1 : significantDigits;
  std::string text = "-";
  text += digit;
  // Three digits of 8 give "-8.88e-888"; a single digit gets no decimal point.
  if (digits > 1) text += '.' + std::string(static_cast<std::size_t>(digits - 1), digit);
  return text + "e-" + std::string(3, digit);
}

}  // namespace karven
