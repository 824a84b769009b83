#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "run/Study.h"

namespace karven {
class Workbench;
}

namespace karven::cli {

struct GivenOption;
struct OptionRule;

// The options every study command shares (sweep, compare, multistart): the
// jobs it runs on and the file of one JSON line per run.
struct StudyOptions {
  int jobs = 1;                      // --jobs N: 0 for every core
  std::string jsonl;                 // --jsonl FILE: empty for none
  bool threadsForLibraries = false;  // --threads-for-libraries: a library's func is reentrant

  static const std::vector<OptionRule>& Rules();
  // A study command's rules: its own (with the run options), then the study options.
  static std::vector<OptionRule> With(std::vector<OptionRule> rules);
  // Takes option when it is one of the study options; a malformed value is refused.
  bool TakeOption(const GivenOption& option);
  // After the problem is loaded: several jobs on a problem that cannot be
  // copied, or that calls a library without --threads-for-libraries, are
  // refused.
  void Check(const Workbench& workbench) const;
};

// The --jsonl file, written one line per run as the runs are handed back.
class JsonlOutput {
 public:
  // Opens (truncates) path; "-" is standard output; empty writes nothing.
  explicit JsonlOutput(const std::string& path);
  ~JsonlOutput();
  JsonlOutput(const JsonlOutput&) = delete;
  JsonlOutput& operator=(const JsonlOutput&) = delete;

  // One run: its weights (empty for none), seed, start, status, value, end
  // point, violation and evaluations, and its method.
  void Write(std::size_t run, const std::string& method, const Weights& weights,
             const std::vector<double>& start, const RunReport& report);
  // Closes the file; an input error when a line could not be written.
  void Close();

 private:
  std::string path_;
  std::FILE* file_ = nullptr;
  bool failed_ = false;
};

}  // namespace karven::cli
