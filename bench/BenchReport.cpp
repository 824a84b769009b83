/*
 * Holds the registered sections, turns tables into Markdown, and does the timing and statistics
 * for the comparisons. InterleavedMedians times callables with Now and reduces each side's times
 * with Median; GrowthExponent fits a power law to measured pairs. The section list and the start
 * time of Note are the state kept between calls.
 */
#include "BenchReport.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace karven::bench {

// A local static exists from the first call on, so registrars in other source files can add to it
// during static initialisation, whatever their order.
std::vector<Section>& Sections() {
  static std::vector<Section> sections;
  return sections;
}

std::string Table::Markdown() const {
  auto line = [](const std::vector<std::string>& cells) {
    std::string s = "|";
    for (const std::string& c : cells) s += " " + c + " |";
    return s + "\n";
  };
  std::string s = line(header_);
  s += "|";
  for (std::size_t i = 0; i < header_.size(); ++i) s += i == 0 ? "---|" : "--:|";
  s += "\n";
  for (const auto& row : rows_) s += line(row);
  return s;
}

std::string Format(const char* format, ...) {
  // Measured first, so that a long paragraph is never cut.
  va_list args, again;
  va_start(args, format);
  // The measuring pass uses up args, so the writing pass needs its own copy.
  va_copy(again, args);
  const int length = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
  if (length > 0) std::vsnprintf(text.data(), text.size() + 1, format, again);
  va_end(again);
  return text;
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : 0.5 * (values[middle - 1] + values[middle]);
}

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::vector<double> InterleavedMedians(int rounds,
                                       const std::vector<std::function<void()>>& sides) {
  std::vector<std::vector<double>> times(sides.size());
  for (int round = 0; round < rounds; ++round) {
    for (std::size_t s = 0; s < sides.size(); ++s) {
      const double start = Now();
      sides[s]();
      times[s].push_back(Now() - start);
    }
  }
  std::vector<double> medians;
  for (auto& t : times) medians.push_back(Median(t));
  return medians;
}

double GrowthExponent(const std::vector<double>& x, const std::vector<double>& y) {
  double sx = 0, sy = 0, sxx = 0, sxy = 0;
  int count = 0;
  for (std::size_t i = 0; i < x.size() && i < y.size(); ++i) {
    // Logarithms need positive values, so other pairs are left out; the negated test drops NaN
    // too.
    if (!(x[i] > 0) || !(y[i] > 0)) continue;
    const double u = std::log(x[i]), v = std::log(y[i]);
    sx += u;
    sy += v;
    sxx += u * u;
    sxy += u * v;
    ++count;
  }
  const double d = count * sxx - sx * sx;
  // For x = 1, 2, 4 and y = 3, 12, 48 the slope is 2. Fewer than two usable pairs, or equal x
  // values, give 0.
  return count < 2 || d == 0.0 ? 0.0 : (count * sxy - sx * sy) / d;
}

void Note(const std::string& text) {
  // Set on the first call, which therefore prints 0.0 s.
  static const double start = Now();
  std::fprintf(stderr, "[%6.1f s] %s\n", Now() - start, text.c_str());
}

}  // namespace karven::bench
