/*
 * Wraps SafeFile's reasons in messages that name the path, and cuts text into words and numbers
 * for its callers. SplitWords finds the words and their lines, and SplitNumberWords cuts them
 * further where numbers run together. Both return views into the caller's text, which must outlive
 * them.
 */
#include "base/TextFile.h"

#include <cctype>
#include <cstdio>
#include <string>

#include "base/NumberText.h"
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
  // SafeFile::Read returns kReadOk for a file over the limit too, with the content cut there, so
  // the partial text is dropped before the refusal.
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
    // Tested before isspace, which is also true for a line end and would pass over it without
    // counting the line.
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

std::vector<TextWord> SplitNumberWords(const std::vector<TextWord>& words, std::size_t first) {
  std::vector<TextWord> numbers;
  for (std::size_t w = first; w < words.size(); ++w) {
    const TextWord& word = words[w];
    // Marks where this word's pieces begin, so they can be taken back: "1.5-2x" first gives 1.5
    // and -2, then x stops the scan and the whole word replaces both.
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

std::string Printable(const std::string& text) {
  std::string out;
  for (const char c : text) {
    // Where char is signed, bytes from 0x80 up would be negative and pass for control characters;
    // as unsigned they go through unchanged, which keeps UTF-8 text whole. A tab becomes \x09.
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f) {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\x%02x", u);
      out += buffer;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace karven
