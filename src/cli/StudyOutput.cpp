/*
 * Handles the options that study commands share and writes one JSON object per finished run. A
 * command appends Rules to its own table through With, offers each parsed option to TakeOption,
 * and calls Check once the problem is loaded. JsonlOutput holds one stream from its constructor to
 * Close; a failed write is only remembered in failed_, so that the study goes on, and Close turns
 * it into the input error.
 */
#include "StudyOutput.h"

#include <cerrno>
#include <cstring>

#include "CliSupport.h"
#include "Json.h"
#include "Options.h"
#include "workbench/Workbench.h"

namespace karven::cli {

const std::vector<OptionRule>& StudyOptions::Rules() {
  static const std::vector<OptionRule> rules = {
      {"--jobs", true}, {"--jsonl", true}, {"--threads-for-libraries", false}};
  return rules;
}

std::vector<OptionRule> StudyOptions::With(std::vector<OptionRule> rules) {
  rules.insert(rules.end(), Rules().begin(), Rules().end());
  return rules;
}

// False means that the option is none of these, so the caller goes on to match it against its own,
// as ParseSweep does.
bool StudyOptions::TakeOption(const GivenOption& option) {
  if (option.name == "--jobs") {
    if (!ParseInt(option.value, &jobs) || jobs < 0)
      UsageError("--jobs: '" + option.value + "' is not a number of jobs (0 for every core)");
  } else if (option.name == "--jsonl") {
    jsonl = RequireFileName(option);
  } else if (option.name == "--threads-for-libraries") {
    threadsForLibraries = true;
  } else {
    return false;
  }
  return true;
}

void StudyOptions::Check(const Workbench& workbench) const {
  // Tests StudyJobs(jobs) and not jobs itself: 0 asks for every core and would otherwise pass as a
  // single job.
  if (StudyJobs(jobs) <= 1) return;
  const std::string refusal = Study::ParallelRefusal(workbench, threadsForLibraries);
  if (!refusal.empty())
    UsageError("--jobs " + std::to_string(jobs) + ": " + refusal +
               (threadsForLibraries ? "" : " (--threads-for-libraries when it is reentrant)"));
}

JsonlOutput::JsonlOutput(const std::string& path) : path_(path) {
  if (path.empty()) return;
  if (path == "-") {
    file_ = stdout;
    return;
  }
  file_ = std::fopen(path.c_str(), "w");
  if (file_ == nullptr) InputError("--jsonl " + path + ": " + std::strerror(errno));
}

JsonlOutput::~JsonlOutput() {
  // Reached with an open file only when Close was not called; a failure to close goes unreported
  // here.
  if (file_ != nullptr && file_ != stdout) std::fclose(file_);
}

void JsonlOutput::Write(std::size_t run, const std::string& method, const Weights& weights,
                        const std::vector<double>& start, const RunReport& report) {
  // Once a write has failed, the later runs are dropped and Close still reports the failure.
  if (file_ == nullptr || failed_) return;
  std::string line = "{\"run\":" + std::to_string(run);
  line += ",\"method\":" + JsonString(method);
  // A run without weights gets null, not an empty array.
  line += ",\"weights\":" + (weights.empty() ? std::string("null") : JsonArray(weights));
  line += ",\"seed\":" + std::to_string(report.seed);
  line += ",\"start\":" + JsonArray(start);
  line += ",\"status\":" + std::to_string(report.status);
  line += ",\"statusText\":" + JsonString(report.StatusText());
  line += ",\"stopped\":" + std::string(report.stopped ? "true" : "false");
  line += ",\"value\":" + JsonNumber(report.value);
  line += ",\"point\":" + JsonArray(report.point);
  line += ",\"violation\":" + JsonNumber(report.violation);
  line += ",\"feasible\":" + std::string(report.feasible ? "true" : "false");
  line += ",\"evaluations\":" + std::to_string(report.evaluations) + "}\n";
  // Each line reaches the file as its run ends, so that a study ended by a
  // signal or a crash keeps every run before it.
  if (std::fputs(line.c_str(), file_) < 0 || std::fflush(file_) != 0) failed_ = true;
}

void JsonlOutput::Close() {
  if (file_ == nullptr) return;
  // Buffered data can still fail to reach the file here, so this result counts as well; standard
  // output is flushed but stays open.
  const bool closed = file_ == stdout ? std::fflush(file_) == 0 : std::fclose(file_) == 0;
  // Cleared before the error is raised, so that neither the destructor nor a second Close touches
  // the stream again.
  file_ = nullptr;
  if (failed_ || !closed) InputError("--jsonl " + path_ + ": the runs' lines could not be written");
}

}  // namespace karven::cli
