/*
 * Reads the text of a dialog field as an int or a finite double and words the prompts for refused
 * input, leaving the digits themselves to the word readers of base/NumberText.h after the blanks
 * are trimmed.
 */
#include "settings/FieldText.h"

#include <climits>

#include "base/NumberText.h"

namespace karven {

std::string_view FieldText::Trim(std::string_view text) {
  const auto isSpace = [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
  };
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  return text;
}

// *value is written only for kInteger, so a caller's int survives a refusal. The int limits passed
// as bounds make 2147483648 come back as kTooLarge where int has 32 bits, and keep the final cast
// lossless.
FieldText::IntegerStatus FieldText::ParseInteger(std::string_view text, int* value) {
  long long parsed = 0;
  switch (ReadIntegerWord(Trim(text), INT_MIN, INT_MAX, &parsed)) {
    case IntegerWord::kNotInteger:
      return kNotInteger;
    case IntegerWord::kOutOfRange:
      return kTooLarge;
    case IntegerWord::kInteger:
      break;
  }
  *value = static_cast<int>(parsed);
  return kInteger;
}

bool FieldText::ParseNumber(std::string_view text, double* value) {
  return ParseNumberWord(Trim(text), value);
}

std::string FieldText::FormatNumber(double value) { return FormatShortest(value); }

std::string FieldText::NumberRangePrompt(int min, int max) {
  return "Please enter a number between " + std::to_string(min) + " and " + std::to_string(max) +
         ".";
}

std::string FieldText::RangePrompt(int min, int max) {
  return "Please enter an integer between " + std::to_string(min) + " and " + std::to_string(max) +
         ".";
}

}  // namespace karven
