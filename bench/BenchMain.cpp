// karven-bench: runs every registered section and writes RESULTS.md.
//
//   karven-bench [--output FILE] [--rounds N] [--seeds N] [--quick]
//                [--only TEXT[,TEXT...]] [--update]
//
// Without --output the report goes to standard output. --only runs the
// sections whose name contains one of the TEXTs. --update keeps the rest of
// the output file: the sections run replace their namesakes there (or join it
// in their order), and its head names them with the date of their run.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "BenchReport.h"

namespace {

// Runs the benchmark from the command line. The flags fill an Options object, the sections are
// sorted, and those that pass the --only filter run one after another, each with a fresh Report.
// Their text is joined in memory and written once at the end, so a run that breaks off leaves no
// partial report. The exit code is 0 on success, 1 when the output file cannot be written and 2
// for wrong arguments.
std::string Processor() {
  std::ifstream in("/proc/cpuinfo");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("model name", 0) == 0) {
      const auto colon = line.find(':');
      // The offset 2 skips the colon and the blank after it.
      if (colon != std::string::npos) return line.substr(colon + 2);
    }
  }
  return "unknown processor";
}

int Usage() {
  std::fprintf(stderr,
               "usage: karven-bench [--output FILE] [--rounds N] [--seeds N] [--quick] "
               "[--only TEXT[,TEXT...]] [--update]\n");
  return 2;
}

using karven::bench::Section;

// Whether the section is asked for by one of the comma-separated texts.
bool Chosen(const Section& section, const std::string& only) {
  if (only.empty()) return true;
  std::size_t from = 0;
  while (from <= only.size()) {
    std::size_t comma = only.find(',', from);
    if (comma == std::string::npos) comma = only.size();
    const std::string part = only.substr(from, comma - from);
    if (!part.empty() && std::strstr(section.name, part.c_str()) != nullptr) return true;
    from = comma + 1;
  }
  return false;
}

// The order of the section whose name begins the heading line ("## ...");
// -1 for none.
int OrderOfHeading(const std::vector<Section>& sections, const std::string& line) {
  int order = -1;
  std::size_t longest = 0;
  for (const Section& section : sections) {
    const std::string name = section.name;
    if (line.compare(3, name.size(), name) == 0 && name.size() > longest)
      longest = name.size(), order = section.order;
  }
  return order;
}

// The old report with the new sections' texts in place of their namesakes
// (the same heading line) or, for a section it lacks, before the first of its
// sections that comes later in the order; a line of the head names the run.
std::string Update(const std::string& old, const std::vector<Section>& sections,
                   const std::vector<std::pair<const Section*, std::string>>& texts,
                   const std::string& headLine) {
  // The old text in blocks: the head, then one block per "## " heading; the
  // closing "Whole run" line stays last.
  std::vector<std::string> blocks(1);
  std::string tail;
  std::size_t at = 0;
  while (at < old.size()) {
    std::size_t end = old.find('\n', at);
    end = end == std::string::npos ? old.size() : end + 1;
    const std::string line = old.substr(at, end - at);
    if (line.rfind("## ", 0) == 0) blocks.emplace_back();
    if (line.rfind("Whole run:", 0) == 0)
      tail += line;
    else
      blocks.back() += line;
    at = end;
  }
  for (const auto& [section, text] : texts) {
    const std::string heading = text.substr(0, text.find('\n') + 1);
    bool replaced = false;
    for (std::size_t b = 1; b < blocks.size() && !replaced; ++b) {
      if (blocks[b].compare(0, heading.size(), heading) == 0) blocks[b] = text, replaced = true;
    }
    if (replaced) continue;
    std::size_t b = 1;
    while (b < blocks.size() && OrderOfHeading(sections, blocks[b]) <= section->order) ++b;
    blocks.insert(blocks.begin() + static_cast<std::ptrdiff_t>(b), text);
  }
  // The head: the new line after the last of its list, in place of the line
  // of an earlier run of the same sections.
  std::string& head = blocks.front();
  const std::string sameSections = headLine.substr(0, headLine.find(": ") + 2);
  for (std::size_t line = head.find(sameSections); line != std::string::npos;
       line = head.find(sameSections))
    head.erase(line, head.find('\n', line) + 1 - line);
  const std::size_t lastItem = head.rfind("\n- ");
  const std::size_t insertAt =
      lastItem == std::string::npos ? head.size() : head.find('\n', lastItem + 1) + 1;
  head.insert(insertAt, headLine);
  std::string text;
  for (const std::string& block : blocks) text += block;
  return text + tail;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace karven::bench;
  Options options;
  std::string output, only;
  bool update = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&](int& target) {
      if (i + 1 >= argc) return false;
      target = std::atoi(argv[++i]);
      return target > 0;
    };
    if (arg == "--output" && i + 1 < argc) {
      output = argv[++i];
    } else if (arg == "--only" && i + 1 < argc) {
      only = argv[++i];
    } else if (arg == "--rounds") {
      if (!value(options.rounds)) return Usage();
    } else if (arg == "--seeds") {
      if (!value(options.seeds)) return Usage();
    } else if (arg == "--update") {
      update = true;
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
  if (update && output.empty()) return Usage();
  const double start = Now();
  std::vector<std::pair<const Section*, std::string>> texts;
  std::string names;
  for (const Section& section : sections) {
    if (!Chosen(section, only)) continue;
    Note(std::string("section ") + section.name);
    Report report;
    section.run(options, report);
    text += report.Text();
    texts.emplace_back(&section, report.Text());
    names += (names.empty() ? "" : ", ") + std::string(section.name);
  }
  const double seconds = Now() - start;
  text += Format("Whole run: %.0f s.\n", seconds);
  if (update) {
    std::ifstream in(output, std::ios::binary);
    const std::string old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!old.empty())
      text = Update(
          old, sections, texts,
          Format("- %s: from a run of these sections alone on %s, %s (rounds %d, seeds %d%s, "
                 "%.0f s)\n",
                 names.c_str(), date, Processor().c_str(), options.rounds, options.seeds,
                 options.quick ? ", quick" : "", seconds));
  }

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
