// karven-bench-interpreter: the interpreter against muparser and native C++,
// printed as Markdown. Options: --rounds N, --sample SECONDS.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include "InterpreterPeers.h"

namespace {

// Parses two options over the default settings, runs the comparison and writes the finished
// Markdown to stdout, while progress lines and errors go to stderr, so a redirected stdout holds
// just the report.
void Progress(const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }

}  // namespace

int main(int argc, char** argv) {
  karven::bench::InterpreterBenchSettings settings;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
      settings.rounds = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--sample") == 0 && i + 1 < argc) {
      settings.sampleSeconds = std::atof(argv[++i]);
    } else {
      std::fprintf(stderr, "usage: karven-bench-interpreter [--rounds N] [--sample SECONDS]\n");
      return 2;
    }
  }
  // atoi and atof give 0 for text that does not begin with a number, so such values stop here too.
  // Exit code 2 stands for bad arguments, 1 for a comparison that threw.
  if (settings.rounds < 1 || settings.sampleSeconds <= 0) {
    std::fprintf(stderr, "karven-bench-interpreter: rounds and sample must be positive\n");
    return 2;
  }
  try {
    const auto rows = karven::bench::RunInterpreterBenchmarks(settings, Progress);
    std::fputs(karven::bench::InterpreterBenchMarkdown(rows, settings).c_str(), stdout);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "karven-bench-interpreter: %s\n", e.what());
    return 1;
  }
  return 0;
}
