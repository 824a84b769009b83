#pragma once

// The interpreter against its peers: the same texts evaluated at the same
// points by the interpreter's compiled steps ("new"), by its former token
// loop ("old", BaselineInterpreter), by muparser and by native C++, all in
// this process, the four sides interleaved in every round, several rounds.
//
// For karven-bench: link the CMake target karven_bench_interpreter_peers,
// call RunInterpreterBenchmarks and put InterpreterBenchMarkdown's text into
// the results. The program karven-bench-interpreter does just that alone.

#include <string>
#include <vector>

namespace karven::bench {

struct InterpreterBenchSettings {
  int rounds = 15;              // rounds; each times every side once per text
  double sampleSeconds = 0.01;  // about how long the new side's sample lasts
};

struct InterpreterBenchRow {
  std::string name;
  std::string text;          // the interpreter's text
  std::string muparserText;  // the expression as muparser is given it
  std::string nativeText;    // the C++ expression, x[k] for xk
  bool transcendental = false;  // calls cos, sin, ln, exp or atan
  int steps = 0;                // steps that the new evaluation runs
  int codeLength = 0;           // characters of the postfix code
  // Median nanoseconds per evaluation over the rounds.
  double oldNs = 0, newNs = 0, muparserNs = 0, nativeNs = 0;
  // Median over the rounds of the ratio within each round.
  double newToMuparser = 0, oldToMuparser = 0, newToNative = 0, newToOld = 0;
  double target = 0;  // the most new/muparser may be: 0.35, or 0.6 when transcendental
  bool Meets() const { return newToMuparser <= target; }
};

// First checks that the sides agree at every point of each text (new, old
// and the plain reading of the code bit for bit; muparser and native within
// 1e-12 relative): throws std::runtime_error naming the text when not.
// Then measures. progress, when given, hears one line per text.
std::vector<InterpreterBenchRow> RunInterpreterBenchmarks(
    const InterpreterBenchSettings& settings, void (*progress)(const std::string&) = nullptr);

// The results as Markdown: the table of times and ratios, whether each text
// meets its target, and how each text was written for each side.
std::string InterpreterBenchMarkdown(const std::vector<InterpreterBenchRow>& rows,
                                     const InterpreterBenchSettings& settings);

}  // namespace karven::bench
