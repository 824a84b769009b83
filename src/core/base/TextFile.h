#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace karven {

// Whole-file text input and output for the small text files of the workbench
// (set file, point file), through SafeFile.
//
// WriteTextFile writes content as the whole file at path by SafeFile::Write:
// a failed write leaves the previous file whole. On failure *message (when
// given) says why, naming the path.
bool WriteTextFile(const std::string& path, std::string_view content, std::string* message);

// Reads the whole file into *content, with one open (a FIFO is read once). A
// file larger than SafeFile::kTextFileLimit is refused. On failure *message
// says why, naming the path.
bool ReadTextFile(const std::string& path, std::string* content, std::string* message);

// The blank-separated words of a text with the line (from 1) each stands on:
// the words that the scanf family reads one conversion at a time.
struct TextWord {
  std::string_view text;
  int line = 0;
};
std::vector<TextWord> SplitWords(std::string_view text);

// One double formatted by a printf format (one conversion, such as "%6.4lf")
// in the "C" locale, so that the decimal mark is "." whatever locale the
// program runs in: a windowed program takes the user's locale, whose mark may
// be ",", and the files and texts of the workbench are read back with ".".
std::string FormatDouble(const char* format, double value);

// The number at the start of text as "%lf" reads it: optional sign, decimal
// digits with fraction and exponent, or inf/nan. Returns the number of
// characters read, 0 when text does not start with a number.
std::size_t ScanDouble(std::string_view text, double* value);
// A whole word as "%lf" reads it. A word with anything after the number is refused.
bool ParseDoubleWord(std::string_view word, double* value);
// The words from words[first] on, split where "%lf" ends a number: in
// "0.0000-1234.5678", which a "%10s" cell of a value of ten characters or more
// makes after its neighbour, the sign starts the second number. A word that is
// not numbers through and through stays whole, so that it is refused as a word
// that is not a number.
std::vector<TextWord> SplitNumberWords(const std::vector<TextWord>& words, std::size_t first);
// A whole word as an int: "%d" reads decimal; with anyBase "%i" also reads
// 0x... as hexadecimal and a leading 0 as octal.
bool ParseIntWord(std::string_view word, int* value, bool anyBase = false);

}  // namespace karven
