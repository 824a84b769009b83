#pragma once

// The frame of karven-bench: the sections of RESULTS.md, the tables they
// write, and the timing rules every comparison follows (both sides in one
// process, interleaved round by round, medians and ratios).
//
// A benchmark file adds a section with
//   KARVEN_BENCH_SECTION(order, "Name", Function);
// where Function is void(const Options&, Report&). The program runs the
// sections in increasing order and writes each one's report into RESULTS.md.

#include <functional>
#include <string>
#include <vector>

namespace karven::bench {

// What the command line asks of every section.
struct Options {
  int rounds = 3;      // interleaved rounds of every timed comparison
  int seeds = 10;      // seeds of a method that draws random numbers
  bool quick = false;  // a smoke run: fewer problems, smaller budgets
};

// A table in Markdown; the first row is the header.
class Table {
 public:
  explicit Table(std::vector<std::string> header) : header_(std::move(header)) {}
  void Add(std::vector<std::string> row) { rows_.push_back(std::move(row)); }
  bool Empty() const { return rows_.empty(); }
  std::string Markdown() const;

 private:
  std::vector<std::string> header_;
  std::vector<std::vector<std::string>> rows_;
};

// The Markdown of one section, written in order.
class Report {
 public:
  void Heading(const std::string& title) { text_ += "## " + title + "\n\n"; }
  void Subheading(const std::string& title) { text_ += "### " + title + "\n\n"; }
  void Paragraph(const std::string& text) { text_ += text + "\n\n"; }
  void Add(const Table& table) { text_ += table.Markdown() + "\n"; }
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
};

using SectionFunction = void (*)(const Options&, Report&);

struct Section {
  int order;
  const char* name;
  SectionFunction run;
};

// Every registered section, in registration order (main sorts them).
std::vector<Section>& Sections();

struct SectionRegistrar {
  SectionRegistrar(int order, const char* name, SectionFunction run) {
    Sections().push_back({order, name, run});
  }
};

#define KARVEN_BENCH_SECTION(order, name, function)                                         \
  static const ::karven::bench::SectionRegistrar karvenBenchSection_##function(order, name, \
                                                                               function)

// printf into a string.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The median of the values (0 for none).
double Median(std::vector<double> values);

// Seconds on the steady clock since an arbitrary start.
double Now();

// Runs every side once per round, the sides in turn, for the given number of
// rounds, and returns the median seconds of each side.
std::vector<double> InterleavedMedians(int rounds, const std::vector<std::function<void()>>& sides);

// The least-squares slope of log y against log x: y grows as x^slope.
double GrowthExponent(const std::vector<double>& x, const std::vector<double>& y);

// Progress on the terminal (stderr), with the time since the program started.
void Note(const std::string& text);

}  // namespace karven::bench
