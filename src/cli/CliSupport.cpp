#include "CliSupport.h"

#include <cstdio>

#include "base/SafeFile.h"

namespace karven::cli {

void UsageError(const std::string& message) { throw CliError{kExitUsage, message}; }
void InputError(const std::string& message) { throw CliError{kExitInput, message}; }

bool ParseUnsigned32(std::string_view text, std::uint32_t* value) {
  long long parsed = 0;
  if (text.empty() || text.front() < '0' || text.front() > '9' ||
      ReadIntegerWord(text, 0, 0xffffffffLL, &parsed) != IntegerWord::kInteger)
    return false;
  *value = static_cast<std::uint32_t>(parsed);
  return true;
}

std::vector<std::string> SplitString(std::string_view text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    const size_t at = text.find(separator, start);
    if (at == std::string_view::npos) {
      parts.emplace_back(text.substr(start));
      return parts;
    }
    parts.emplace_back(text.substr(start, at - start));
    start = at + 1;
  }
}

std::vector<double> ParseDoubleList(std::string_view option, std::string_view text) {
  std::vector<double> values;
  for (const std::string& part : SplitString(text, ',')) {
    double value = 0.0;
    if (!ParseDouble(part, &value))
      UsageError(std::string(option) + ": '" + part + "' is not a number (expected X0,X1,...)");
    values.push_back(value);
  }
  return values;
}

void SplitIndexed(std::string_view option, std::string_view text, int* index, std::string* rest) {
  const size_t at = text.find('=');
  if (at == std::string_view::npos || !ParseInt(text.substr(0, at), index))
    UsageError(std::string(option) + ": expected K=VALUE, got '" + std::string(text) + "'");
  *rest = std::string(text.substr(at + 1));
}

std::string OneLine(std::string text) {
  while (!text.empty() && text.back() == '\n') text.pop_back();
  // "Unexpected file format.\nThe number ..." reads as two sentences; a line
  // without an end mark is followed by a colon.
  for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at)) {
    const char before = at > 0 ? text[at - 1] : '.';
    const bool sentence = before == '.' || before == ':' || before == '!' || before == '?';
    text.replace(at, 1, sentence ? " " : ": ");
  }
  return text;
}

void RefuseSameOutput(const std::string& firstOption, const std::string& first,
                      const std::string& secondOption, const std::string& second) {
  if (SafeFile::SameFile(first, second))
    InputError(firstOption + " " + first + " and " + secondOption + " " + second +
               " name the same file; give each output its own");
}

}  // namespace karven::cli
