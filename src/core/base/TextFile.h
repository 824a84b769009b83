#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace karven {

// Whole-file text input and output for the small text files of the workbench
// (set file, point file), through SafeFile. Their numbers: base/NumberText.h.
//
// WriteTextFile writes content as the whole file at path by SafeFile::Write:
// a failed write leaves the previous file whole. On failure *message (when
// given) says why, naming the path.
bool WriteTextFile(const std::string& path, std::string_view content, std::string* message);

// Reads the whole file into *content, with one open (a FIFO is read once). A
// file larger than SafeFile::kTextFileLimit is refused. On failure *message
// says why, naming the path.
bool ReadTextFile(const std::string& path, std::string* content, std::string* message);

// A text from the user or a file, printable on one terminal line: control
// characters are shown as \xNN.
std::string Printable(const std::string& text);

// The blank-separated words of a text with the line (from 1) each stands on:
// the words that the scanf family reads one conversion at a time.
struct TextWord {
  std::string_view text;
  int line = 0;
};
std::vector<TextWord> SplitWords(std::string_view text);

// The words from words[first] on, split where "%lf" ends a number: in
// "0.0000-1234.5678", which a "%10s" cell of a value of ten characters or more
// makes after its neighbour, the sign starts the second number. A word that is
// not numbers through and through stays whole, so that it is refused as a word
// that is not a number.
std::vector<TextWord> SplitNumberWords(const std::vector<TextWord>& words, std::size_t first);

}  // namespace karven
