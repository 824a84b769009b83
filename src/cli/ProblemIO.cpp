#include "ProblemIO.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "CliSupport.h"
#include "problem/LibraryPolicy.h"
#include "problem/ProblemFile.h"
#include "run/Workbench.h"

namespace karven::cli {

bool FileExists(const std::string& path) {
  std::error_code error;
  return std::filesystem::exists(path, error);
}

bool FileIsEmpty(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error) &&
         std::filesystem::file_size(path, error) == 0 && !error;
}

void LoadProblem(Workbench& workbench, const std::string& path, bool trustLibraries, bool warn) {
  std::error_code error;
  if (std::filesystem::is_directory(path, error))
    InputError(path + ": is a directory, not a problem file");
  FixedLibraryPolicy policy(trustLibraries);
  const ProblemLoadResult result = LoadProblemFile(path, workbench.problem, policy);
  if (!result.ok()) InputError(path + ": " + OneLine(result.message));
  if (result.emptyFile) InputError(path + ": the file is empty");
  if (!warn) return;
  for (const std::string& library : result.unloadedLibraries) {
    if (trustLibraries)
      std::fprintf(stderr, "karven-cli: warning: library %s could not be loaded; its slot is "
                   "undefined\n", library.c_str());
    else
      std::fprintf(stderr, "karven-cli: warning: library %s not loaded (no --trust-libraries); "
                   "its slot is undefined\n", library.c_str());
  }
}

void SaveProblem(Workbench& workbench, const std::string& path) {
  std::string message;
  if (!SaveProblemFile(path, workbench.problem, &message))
    InputError(path + ": " + OneLine(message.empty() ? kFailedToSave : message));
}

}  // namespace karven::cli
