#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/NumberText.h"
#include "base/TextFile.h"

namespace karven::cli {

// Exit status of the tool: 0 success (a stopped run included), 1 a usage error
// (unknown option, missing argument, malformed value), 2 a file or input error
// (a file that cannot be read or written, a refused function text or value).
enum ExitCode { kExitOk = 0, kExitUsage = 1, kExitInput = 2 };

// A refusal that ends a subcommand: the exit code and the one line for stderr.
struct CliError {
  int code;
  std::string message;
};

[[noreturn]] void UsageError(const std::string& message);
[[noreturn]] void InputError(const std::string& message);

// Whole-word number parsers of the arguments (base/NumberText.h): the entire
// text must be the number, with a decimal point, no blanks around it.
inline bool ParseDouble(std::string_view text, double* value) {  // finite doubles only
  return ParseNumberWord(text, value);
}
inline bool ParseInt(std::string_view text, int* value) { return ParseIntWord(text, value); }
// Decimal digits only (no sign), at most 2^32 - 1.
bool ParseUnsigned32(std::string_view text, std::uint32_t* value);

// "X0,X1,..." into doubles; refuses (usage error) with the option named.
std::vector<double> ParseDoubleList(std::string_view option, std::string_view text);
// "K=REST": the integer before the first '=' and the text after it.
void SplitIndexed(std::string_view option, std::string_view text, int* index, std::string* rest);

std::vector<std::string> SplitString(std::string_view text, char separator);

// A message of several lines as one line: a line break becomes a blank after
// a sentence's end mark, else ": ".
std::string OneLine(std::string text);

// "-" in the place of a file: standard input where the file is read, standard
// output where it is written.
inline bool IsStandardStream(const std::string& path) { return path == "-"; }
// The path to read for a file argument: standard input's for "-".
std::string ReadablePath(const std::string& path);
// A message of the core about the file read at ReadablePath(path), which names
// standard input as such for "-".
std::string NamingStandardInput(std::string message, const std::string& path);
// Refuses (usage error) a second input read from standard input, which the
// first has taken: each input as its option (or operand) and path.
void RefuseTwoStandardInputs(const std::vector<std::pair<std::string, std::string>>& inputs);
// Refuses (usage error) "-" for an option that names a folder of files.
void RefuseStandardFolder(const std::string& option, const std::string& folder);
// Writes an output given as "-" to standard output; a failed write shows in
// the check of standard output at the end of the command.
void WriteStandardOutput(const std::string& text);
// Refuses (input error, as for an output naming the input) two outputs of one command that name the
// same file, where the second would overwrite the first.
void RefuseSameOutput(const std::string& firstOption, const std::string& first,
                      const std::string& secondOption, const std::string& second);

// Rows of cells as columns padded to their widest cell, two blanks apart; the
// last column is not padded.
std::string Columns(const std::vector<std::vector<std::string>>& rows);

}  // namespace karven::cli
