// karven-bench: runs every registered section and writes RESULTS.md.
//
//   karven-bench [--output FILE | --update FILE] [--rounds N] [--seeds N] [--quick]
//                [--only TEXT]
//
// Without --output the report goes to standard output. --only runs the
// sections whose name contains TEXT. --update FILE replaces in FILE only the
// sections that ran (each from its heading to the next one), adding those it
// lacks before its last line, and keeps the rest of it.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "BenchReport.h"

namespace {

std::string Processor() {
  std::ifstream in("/proc/cpuinfo");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("model name", 0) == 0) {
      const auto colon = line.find(':');
      if (colon != std::string::npos) return line.substr(colon + 2);
    }
  }
  return "unknown processor";
}

int Usage() {
  std::fprintf(stderr,
               "usage: karven-bench [--output FILE | --update FILE] [--rounds N] [--seeds N] "
               "[--quick] [--only TEXT]\n");
  return 2;
}

// FILE's text with each section of sections in place of the one of the same
// heading, or added before its closing "Whole run" line.
std::string Updated(std::string text, const std::vector<std::string>& sections) {
  for (const std::string& section : sections) {
    const std::string heading = section.substr(0, section.find('\n') + 1);
    std::size_t at = text.find(heading);
    std::size_t end = std::string::npos;
    if (at != std::string::npos) {
      end = text.find("\n## ", at + heading.size());
      end = end == std::string::npos ? text.rfind("Whole run:") : end + 1;
    } else {
      at = end = text.rfind("Whole run:");
    }
    if (at == std::string::npos) at = end = text.size();
    text.replace(at, end - at, section);
  }
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace karven::bench;
  Options options;
  std::string output, only, update;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&](int& target) {
      if (i + 1 >= argc) return false;
      target = std::atoi(argv[++i]);
      return target > 0;
    };
    if (arg == "--output" && i + 1 < argc) {
      output = argv[++i];
    } else if (arg == "--update" && i + 1 < argc) {
      update = argv[++i];
    } else if (arg == "--only" && i + 1 < argc) {
      only = argv[++i];
    } else if (arg == "--rounds") {
      if (!value(options.rounds)) return Usage();
    } else if (arg == "--seeds") {
      if (!value(options.seeds)) return Usage();
    } else if (arg == "--quick") {
      options.quick = true;
    } else {
      return Usage();
    }
  }

  std::vector<Section> sections = Sections();
  std::stable_sort(sections.begin(), sections.end(),
                   [](const Section& a, const Section& b) { return a.order < b.order; });

  char date[64];
  const std::time_t now = std::time(nullptr);
  std::strftime(date, sizeof date, "%Y-%m-%d %H:%M UTC", std::gmtime(&now));
  std::string text = "# KARVEN benchmark results\n\n";
  text +=
      "Written by `./bench.sh` (karven-bench; bench/README.md tells what each part "
      "measures and how).\n\n";
  text += Format(
      "- Date: %s\n- Processor: %s (%u hardware threads)\n- Compiler: %s, %s\n"
      "- Rounds: %d; seeds of the randomised methods: %d%s\n\n",
      date, Processor().c_str(), std::thread::hardware_concurrency(), __VERSION__,
#ifdef NDEBUG
      "optimised build",
#else
      "build with assertions",
#endif
      options.rounds, options.seeds, options.quick ? " (quick run)" : "");
  const double start = Now();
  std::vector<std::string> written;
  for (const Section& section : sections) {
    if (!only.empty() && std::strstr(section.name, only.c_str()) == nullptr) continue;
    Note(std::string("section ") + section.name);
    Report report;
    section.run(options, report);
    text += report.Text();
    written.push_back(report.Text());
  }
  if (!update.empty()) {
    std::ifstream in(update, std::ios::binary);
    const std::string old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) {
      std::fprintf(stderr, "karven-bench: cannot read %s\n", update.c_str());
      return 1;
    }
    text = Updated(old, written);
    output = update;
  }
  if (update.empty()) text += Format("Whole run: %.0f s.\n", Now() - start);

  if (output.empty()) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
  }
  std::ofstream out(output, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) {
    std::fprintf(stderr, "karven-bench: cannot write %s\n", output.c_str());
    return 1;
  }
  Note("wrote " + output);
  return 0;
}
