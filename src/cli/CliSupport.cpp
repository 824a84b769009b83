/*
 * Gives the subcommands their common tools: strict parsing of argument words, refusals, "-" as a
 * standard stream, and text laid out for the terminal. A refusal leaves by throwing CliError from
 * UsageError or InputError, so code after such a call may rely on the checked value;
 * ParseUnsigned32 instead reports failure by its result and leaves the message to its caller.
 * SplitString is the base of ParseDoubleList, while SplitIndexed cuts once. The functions keep no
 * state between calls.
 */
#include "CliSupport.h"

#include <algorithm>
#include <cstdio>

#include "base/SafeFile.h"

namespace karven::cli {

void UsageError(const std::string& message) { throw CliError{kExitUsage, message}; }
void InputError(const std::string& message) { throw CliError{kExitInput, message}; }

// The test of the first character turns away a sign: "-0" has a value within the bounds, so the
// bounds alone could not refuse it. *value is written on success alone.
bool ParseUnsigned32(std::string_view text, std::uint32_t* value) {
  long long parsed = 0;
  if (text.empty() || text.front() < '0' || text.front() > '9' ||
      ReadIntegerWord(text, 0, 0xffffffffLL, &parsed) != IntegerWord::kInteger)
    return false;
  *value = static_cast<std::uint32_t>(parsed);
  return true;
}

// Empty parts are kept: "1,,2" gives "1", "", "2", and an empty text gives one empty part, not an
// empty list. Callers that allow an empty list must test for it first.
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
    // After a separator at the very end start equals the size, where substr still gives an empty
    // text rather than throwing.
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

// Cuts at the first '=' because function texts hold one themselves: "0=(x0)=sqr(x0)" gives index 0
// and rest "(x0)=sqr(x0)". The index may be negative or too large; its range is the caller's to
// check.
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
    // A break at the very start has nothing before it and counts as following a sentence.
    const char before = at > 0 ? text[at - 1] : '.';
    const bool sentence = before == '.' || before == ':' || before == '!' || before == '?';
    text.replace(at, 1, sentence ? " " : ": ");
  }
  return text;
}

std::string ReadablePath(const std::string& path) {
  return IsStandardStream(path) ? "/dev/stdin" : path;
}

std::string NamingStandardInput(std::string message, const std::string& path) {
  if (!IsStandardStream(path)) return message;
  // The quoted form goes first so that its quotes disappear with it; the plain form would match
  // inside it and leave them standing.
  for (const std::string_view name : {"\"/dev/stdin\"", "/dev/stdin"}) {
    for (std::size_t at = message.find(name); at != std::string::npos; at = message.find(name, at))
      message.replace(at, name.size(), "standard input");
  }
  return message;
}

void RefuseTwoStandardInputs(const std::vector<std::pair<std::string, std::string>>& inputs) {
  const std::string* first = nullptr;
  for (const auto& [what, path] : inputs) {
    if (!IsStandardStream(path)) continue;
    if (first != nullptr)
      UsageError(*first + " - and " + what + " - would both read standard input; give one a file");
    // Points into inputs, not at a copy, so it stays valid for the later rounds.
    first = &what;
  }
}

void RefuseStandardFolder(const std::string& option, const std::string& folder) {
  if (IsStandardStream(folder))
    UsageError(option + " -: a folder of files cannot be standard output; name a folder");
}

void WriteStandardOutput(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
}

void RefuseSameOutput(const std::string& firstOption, const std::string& first,
                      const std::string& secondOption, const std::string& second) {
  if (IsStandardStream(first) && IsStandardStream(second))
    UsageError(firstOption + " - and " + secondOption +
               " - would both write to standard output; give one of them a file");
  if (SafeFile::SameFile(first, second))
    InputError(firstOption + " " + first + " and " + secondOption + " " + second +
               " name the same file; give each output its own");
}

// Rows of cells as columns padded to their widest cell, two blanks apart; the
// last column is not padded.
std::string Columns(const std::vector<std::vector<std::string>>& rows) {
  // Two passes: the widths must be known for all rows before the first is written. Rows may differ
  // in length, so the list of widths grows to the longest.
  std::vector<std::size_t> widths;
  for (const auto& row : rows) {
    widths.resize(std::max(widths.size(), row.size()), 0);
    for (std::size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], row[i].size());
  }
  std::string text;
  for (const auto& row : rows) {
    std::string line;
    for (std::size_t i = 0; i < row.size(); ++i) {
      line += row[i];
      // With a widest cell of 4, a cell of 1 gets 4 - 1 + 2 = 5 blanks. The first pass keeps the
      // subtraction from wrapping below zero.
      if (i + 1 < row.size()) line += std::string(widths[i] - row[i].size() + 2, ' ');
    }
    text += line + "\n";
  }
  return text;
}

}  // namespace karven::cli
