#include "RunSetup.h"

#include <cstdio>

#include "CliSupport.h"
#include "global/LipschitzEstimate.h"
#include "run/PointFile.h"
#include "run/TextFile.h"
#include "run/Workbench.h"

namespace karven::cli {

bool RunSetup::TakeOption(const std::string& option, ArgList& args) {
  if (option == "--method") {
    const std::string name = args.TakeValue(option);
    if (!RunMethodFromName(name, &method))
      UsageError("--method: unknown method '" + name +
                 "' (powell, cg, direct, penalty, lagrange, cluster, covering)");
    haveMethod = true;
  } else if (option == "--set") {
    settings.push_back(args.TakeValue(option));
  } else if (option == "--lipschitz") {
    const std::string given = args.TakeValue(option);
    if (given == "auto") {
      lipschitzAuto = true;
      return true;
    }
    int index = 0;
    std::string rest;
    SplitIndexed(option, given, &index, &rest);
    double value = 0.0;
    if (!ParseDouble(rest, &value)) UsageError(option + ": '" + rest + "' is not a number");
    lipschitz.emplace_back(index, value);
  } else if (option == "--seed") {
    const std::string text = args.TakeValue(option);
    if (!ParseUnsigned32(text, &seed))
      UsageError(option + ": '" + text + "' is not an integer 0 ... 4294967295");
    haveSeed = true;
  } else if (option == "--trust-libraries") {
    trustLibraries = true;
  } else if (option == "--start") {
    start = ParseDoubleList(option, args.TakeValue(option));
    haveStart = true;
  } else if (option == "--start-file") {
    startFile = args.TakeValue(option);
  } else {
    return false;
  }
  return true;
}

void RunSetup::Apply(Workbench& workbench) const {
  Problem& problem = workbench.problem;
  for (const std::string& assignment : settings) {
    if (assignment.empty() || assignment.front() == '=')
      UsageError("--set: expected NAME=VALUE, got '" + assignment + "'");
    std::string prompt;
    const MethodSettings::SetStatus status = workbench.settings.SetAssignment(assignment, &prompt);
    if (status == MethodSettings::kUnknownField) UsageError("--set " + assignment + ": " + prompt);
    if (status != MethodSettings::kSetOk) InputError("--set " + assignment + ": " + prompt);
  }
  ApplyLipschitz(workbench, true);
  const int n = problem.variableCount;
  if (haveStart && !startFile.empty()) UsageError("--start and --start-file exclude each other");
  if (haveStart) {
    if (static_cast<int>(start.size()) != n)
      InputError("--start has " + std::to_string(start.size()) + " values, the problem has " +
                 std::to_string(n) + " variables");
    for (int i = 0; i < n; ++i) problem.currentPoint[i] = start[i];
  }
  if (!startFile.empty()) {
    std::string message;
    int read = 0;
    const PointFile::Status status =
        PointFile::Read(startFile, problem.currentPoint.data(), n, &read, &message);
    if (status == PointFile::kNothingRead)
      std::fprintf(stderr, "karven-cli: warning: %s: %s\n", startFile.c_str(),
                   message.empty() ? "the file announces 100 values or more; nothing read"
                                   : message.c_str());
    else if (status != PointFile::kOk)
      InputError(message.empty() ? startFile + ": not a point file" : message);
    else if (read < n)
      std::fprintf(stderr,
                   "karven-cli: warning: %s holds %d of the %d variables; the others "
                   "start at 0\n",
                   startFile.c_str(), read, n);
  }
}

void RunSetup::ApplyLipschitz(Workbench& workbench, bool note) const {
  Problem& problem = workbench.problem;
  if (lipschitzAuto) {
    const LipschitzEstimate estimate = LipschitzEstimate::Run(problem);
    estimate.ApplyTo(problem);
    if (note) {
      // "0=2.5, 2=10 (twice ...); 1=1 kept (no slope found)"
      std::string estimated, kept;
      for (int i = 0; i < static_cast<int>(estimate.results.size()); ++i) {
        std::string& list = estimate.Estimated(i) ? estimated : kept;
        list += (list.empty() ? "" : ", ") + std::to_string(i) + "=" +
                FormatDouble("%.6g", problem.functionConstants[i]);
      }
      std::string line;
      if (!estimated.empty()) line = estimated + " (twice the largest slope found over the box)";
      if (!kept.empty()) line += (line.empty() ? "" : "; ") + kept + " kept (no slope found)";
      std::fprintf(stderr, "karven-cli: --lipschitz auto: %s\n", line.c_str());
    }
  }
  const int m = problem.constraintCount;
  for (const auto& [index, value] : lipschitz) {
    // Entries 0 ... m-1 belong to the constraints, entry m to the objective.
    if (index < 0 || index > m || index >= kFunctionConstantCount)
      InputError("--lipschitz " + std::to_string(index) + ": the problem has constants 0 ... " +
                 std::to_string(m));
    if (value < 0.0)
      InputError("--lipschitz " + std::to_string(index) + ": a Lipschitz constant is not negative");
    problem.functionConstants[index] = value;
  }
}

std::unique_ptr<RandomSource> RunSetup::MakeRandom() const {
  if (haveSeed) return std::make_unique<LcgRandomSource>(seed);
  return std::make_unique<LcgRandomSource>();
}

}  // namespace karven::cli
