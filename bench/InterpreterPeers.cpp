// The section "Interpreter" of karven-bench: the same texts evaluated at the
// same points by the interpreter as it runs by default ("new": machine code
// where the build generates it), by its compiled steps alone ("steps", the
// portable path), by its former token loop ("old", BaselineInterpreter), by
// muparser and by native C++, all in this process, the five sides in turn in
// every round, several rounds; and the cost of compiling each text.

#include <muParser.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

#include "BenchReport.h"
#include "InterpreterBaseline.h"
#include "InterpreterTexts.h"
#include "eval/Interpreter.h"

namespace karven::bench {

namespace {

struct InterpreterBenchSettings {
  int rounds = 15;              // rounds; each times every side once per text
  double sampleSeconds = 0.01;  // about how long the new side's sample lasts
};

// One text's figures.

struct InterpreterBenchRow {
  std::string name;
  std::string text;             // the interpreter's text
  std::string muparserText;     // the expression as muparser is given it
  std::string nativeText;       // the C++ expression, x[k] for xk
  std::string note;             // how the text differs from the function's usual form
  bool transcendental = false;  // calls cos, sin, ln, exp or atan
  int steps = 0;                // steps that the new evaluation runs
  int codeLength = 0;           // characters of the postfix code
  bool machineCode = false;     // the new side runs machine code
  // Median nanoseconds per evaluation over the rounds.
  double oldNs = 0, newNs = 0, muparserNs = 0, nativeNs = 0, stepsNs = 0;
  // Median over the rounds of the ratio within each round.
  double newToMuparser = 0, oldToMuparser = 0, newToNative = 0, newToOld = 0, newToSteps = 0;
  double target = 0;  // the most new/muparser may be: 0.35, or 0.6 when transcendental
  // Median microseconds of SetText and Compile: with machine code, steps alone.
  double compileUs = 0, compileStepsUs = 0;
  // Empty for a text of the targets' table; else why it is measured beside it.
  std::string outside;
  bool Meets() const { return newToMuparser <= target; }
  // The most new/native may be on a polynomial text (0 where none is set).
  double NativeTarget() const { return transcendental ? 0.0 : kNativeTarget; }
  bool MeetsNative() const { return NativeTarget() == 0.0 || newToNative <= NativeTarget(); }
  static constexpr double kNativeTarget = 2.0;
};

double Sqr(double t) { return t * t; }

// The points of evaluation: a small walk around the text's base point, made
// beforehand so that the timed loops only read them.
constexpr int kPoints = 1024;
constexpr int kTextVariables = 6;  // the most variables of a text here

struct Walk {
  double x[kPoints][kTextVariables];
  explicit Walk(const double* base) {
    for (int i = 0; i < kPoints; ++i) {
      for (int k = 0; k < kTextVariables; ++k) x[i][k] = base[k] + 0.05 * std::sin(0.37 * i + k);
    }
  }
  const double* Point(long i) const { return x[i & (kPoints - 1)]; }
};

bool SameBits(double a, double b) {
  return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}

bool Close(double a, double b) { return std::fabs(a - b) <= 1e-12 * (1 + std::fabs(b)); }

// The four sides, each evaluating the text at a point of N variables. N is
// fixed at compile time so that setting the variables is N plain moves on
// every side.
template <int N, class In>
struct InterpreterSide {
  In* in;
  double operator()(const double* x) const {
    for (int k = 0; k < N; ++k) in->SetVariable(k, x[k]);
    return in->Evaluate();
  }
};

template <int N>
struct MuparserSide {
  mu::Parser* parser;
  double* variables;
  double operator()(const double* x) const {
    for (int k = 0; k < N; ++k) variables[k] = x[k];
    return parser->Eval();
  }
};

struct NativeSide {
  NativeFunction f;
  double operator()(const double* x) const { return f(x); }
};

// What the timed loops computed, so that they are not dropped: the bits of
// every value xor-ed, which stays in a register across the calls.
std::uint64_t sink = 0;

template <class Side>
double NanosecondsPerEvaluation(const Side& side, const Walk& walk, long evaluations) {
  using Clock = std::chrono::steady_clock;
  std::uint64_t bits = 0;
  const auto start = Clock::now();
  for (long i = 0; i < evaluations; ++i) bits ^= std::bit_cast<std::uint64_t>(side(walk.Point(i)));
  const auto end = Clock::now();
  sink ^= bits;
  return std::chrono::duration<double, std::nano>(end - start).count() /
         static_cast<double>(evaluations);
}

std::string Fail(const Text& t, const std::string& what) {
  return std::string(t.name) + ": " + what;
}

int VariableCount(const Interpreter& in) { return in.DeclaredCount(); }

// Checks that the sides agree at the walk's points, then times them.
template <int N>
void Time(const Text& t, const InterpreterBenchSettings& settings, Interpreter& in,
          Interpreter& steps, BaselineInterpreter& old, mu::Parser& parser, double* variables,
          NativeFunction native, InterpreterBenchRow& row) {
  const InterpreterSide<N, Interpreter> newSide{&in};
  const InterpreterSide<N, Interpreter> stepsSide{&steps};
  const InterpreterSide<N, BaselineInterpreter> oldSide{&old};
  const MuparserSide<N> muparserSide{&parser, variables};
  const NativeSide nativeSide{native};

  const Walk walk(t.base);
  for (long i = 0; i < kPoints; i += 7) {
    const double* x = walk.Point(i);
    const double value = newSide(x);
    if (in.ErrorCode() != 0) throw std::runtime_error(Fail(t, "evaluation error"));
    if (!SameBits(value, in.EvaluateCode())) {
      throw std::runtime_error(Fail(t, "steps and code string differ"));
    }
    if (!SameBits(value, oldSide(x))) throw std::runtime_error(Fail(t, "new and old differ"));
    if (!SameBits(value, stepsSide(x))) throw std::runtime_error(Fail(t, "new and steps differ"));
    if (!Close(value, muparserSide(x))) throw std::runtime_error(Fail(t, "muparser differs"));
    if (!Close(value, nativeSide(x))) throw std::runtime_error(Fail(t, "native C++ differs"));
  }

  // Evaluations per sample: as many as the new side does in sampleSeconds.
  long evaluations = 1000;
  while (evaluations < (1L << 30) &&
         NanosecondsPerEvaluation(newSide, walk, evaluations) * evaluations <
             settings.sampleSeconds * 1e9) {
    evaluations *= 2;
  }

  std::vector<double> oldNs, newNs, muparserNs, nativeNs, stepsNs;
  std::vector<double> newToMuparser, oldToMuparser, newToNative, newToOld, newToSteps;
  for (int round = 0; round < settings.rounds; ++round) {
    double ns[5] = {};
    for (int j = 0; j < 5; ++j) {
      const int side = (round + j) % 5;  // each round starts with the next side
      switch (side) {
        case 0:
          ns[0] = NanosecondsPerEvaluation(oldSide, walk, evaluations);
          break;
        case 1:
          ns[1] = NanosecondsPerEvaluation(newSide, walk, evaluations);
          break;
        case 2:
          ns[2] = NanosecondsPerEvaluation(muparserSide, walk, evaluations);
          break;
        case 4:
          ns[4] = NanosecondsPerEvaluation(stepsSide, walk, evaluations);
          break;
        default:
          ns[3] = NanosecondsPerEvaluation(nativeSide, walk, evaluations);
          break;
      }
    }
    oldNs.push_back(ns[0]);
    newNs.push_back(ns[1]);
    muparserNs.push_back(ns[2]);
    nativeNs.push_back(ns[3]);
    newToMuparser.push_back(ns[1] / ns[2]);
    oldToMuparser.push_back(ns[0] / ns[2]);
    newToNative.push_back(ns[1] / ns[3]);
    newToOld.push_back(ns[1] / ns[0]);
    stepsNs.push_back(ns[4]);
    newToSteps.push_back(ns[1] / ns[4]);
  }
  row.oldNs = Median(oldNs);
  row.newNs = Median(newNs);
  row.muparserNs = Median(muparserNs);
  row.nativeNs = Median(nativeNs);
  row.newToMuparser = Median(newToMuparser);
  row.oldToMuparser = Median(oldToMuparser);
  row.newToNative = Median(newToNative);
  row.newToOld = Median(newToOld);
  row.stepsNs = Median(stepsNs);
  row.newToSteps = Median(newToSteps);
}

// Median microseconds of SetText and Compile of the text, over rounds of
// repeated compiles.
double CompileMicroseconds(const Text& t, bool machineCode) {
  using Clock = std::chrono::steady_clock;
  constexpr int kRounds = 9;
  constexpr int kCompiles = 200;
  Interpreter in;
  in.UseMachineCode(machineCode);
  std::vector<double> us;
  for (int round = 0; round < kRounds; ++round) {
    const auto start = Clock::now();
    for (int i = 0; i < kCompiles; ++i) {
      in.SetText(t.text);
      if (!in.Compile()) throw std::runtime_error(Fail(t, "does not compile"));
    }
    const auto end = Clock::now();
    us.push_back(std::chrono::duration<double, std::micro>(end - start).count() / kCompiles);
  }
  return Median(us);
}

InterpreterBenchRow Measure(const Text& t, const InterpreterBenchSettings& settings) {
  InterpreterBenchRow row;
  row.name = t.name;
  row.text = t.text;
  row.muparserText = t.muparser;
  row.nativeText = t.nativeText;

  auto in = std::make_unique<Interpreter>();
  in->SetText(t.text);
  if (!in->Compile()) throw std::runtime_error(Fail(t, "does not compile: " + in->ErrorMessage()));
  const int n = VariableCount(*in);
  row.steps = in->StepCount();
  row.codeLength = static_cast<int>(std::strlen(in->Code()));
  row.transcendental = std::strpbrk(in->Code(), "abefg") != nullptr;
  row.target = row.transcendental ? 0.6 : 0.35;
  if (t.note != nullptr) row.note = t.note;
  if (t.outside != nullptr) row.outside = t.outside;
  auto old = std::make_unique<BaselineInterpreter>(*in);
  row.machineCode = in->RunsMachineCode();
  auto steps = std::make_unique<Interpreter>();
  steps->UseMachineCode(false);
  steps->SetText(t.text);
  steps->Compile();
  row.compileUs = CompileMicroseconds(t, true);
  row.compileStepsUs = CompileMicroseconds(t, false);

  double variables[kTextVariables] = {};
  mu::Parser parser;
  try {
    for (int k = 0; k < n; ++k) parser.DefineVar("x" + std::to_string(k), &variables[k]);
    parser.DefineFun("sqr", Sqr);
    parser.SetExpr(t.muparser);
    parser.Eval();  // muparser makes its bytecode at the first evaluation
  } catch (const mu::Parser::exception_type& e) {
    throw std::runtime_error(Fail(t, "muparser: " + e.GetMsg()));
  }
  volatile NativeFunction native = t.native;  // called through the pointer, as a library is

  // Time<N> for the texts' numbers of variables.
  using TimeFunction =
      void (*)(const Text&, const InterpreterBenchSettings&, Interpreter&, Interpreter&,
               BaselineInterpreter&, mu::Parser&, double*, NativeFunction, InterpreterBenchRow&);
  static constexpr TimeFunction kTime[kTextVariables + 1] = {nullptr, Time<1>, Time<2>, Time<3>,
                                                             Time<4>, Time<5>, Time<6>};
  if (n < 1 || n > kTextVariables) {
    throw std::runtime_error(Fail(t, "no timing for " + std::to_string(n) + " variables"));
  }
  kTime[n](t, settings, *in, *steps, *old, parser, variables, native, row);
  return row;
}
// The results as Markdown: the table of times and ratios, whether each text
// meets its target, the texts measured beside the targets, and how each text
// was written for each side.
void Write(const std::vector<InterpreterBenchRow>& rows, const InterpreterBenchSettings& settings,
           Report& report) {
  report.Paragraph(
      "muparser " + std::string(mu::ParserVersion) + ". Median nanoseconds per evaluation over " +
      std::to_string(settings.rounds) +
      " rounds; in each round every side evaluates the text at the same walk of points, the "
      "sides in turn, each round starting with the next side. The ratios are medians of the "
      "ratios within each round. old: the interpreter's former token loop (kept in the "
      "benchmark only); new: the interpreter as it evaluates by default, machine code where "
      "the build generates it; steps: its compiled steps alone, the portable path; muparser: "
      "muparser's bytecode; native: the C++ expression called through a function pointer. "
      "Before timing, new, steps, old and a plain reading of the code string agree bit for "
      "bit at the points, muparser and native within "
      "1e-12. Target: new/muparser at most 0.35 on polynomial texts, 0.6 on transcendental "
      "ones.");
  Table table({"text", "kind", "steps", "old ns", "new ns", "muparser ns", "native ns",
               "new/muparser", "target", "met", "old/muparser", "new/old", "new/native"});
  Table outside({"text", "steps", "old ns", "new ns", "muparser ns", "native ns", "new/muparser",
                 "old/muparser", "new/old", "new/native", "why"});
  for (const InterpreterBenchRow& r : rows) {
    const std::vector<std::string> times = {
        Format("%.1f", r.oldNs), Format("%.1f", r.newNs), Format("%.1f", r.muparserNs),
        Format("%.1f", r.nativeNs), Format("%.2f", r.newToMuparser)};
    const std::vector<std::string> ratios = {
        Format("%.2f", r.oldToMuparser), Format("%.2f", r.newToOld), Format("%.1f", r.newToNative)};
    std::vector<std::string> row = {r.name};
    if (r.outside.empty()) {
      row.push_back(r.transcendental ? "transcendental" : "polynomial");
      row.push_back(std::to_string(r.steps));
      row.insert(row.end(), times.begin(), times.end());
      row.push_back(Format("%.2f", r.target));
      row.push_back(r.Meets() ? "yes" : "**no**");
      row.insert(row.end(), ratios.begin(), ratios.end());
      table.Add(row);
    } else {
      row.push_back(std::to_string(r.steps));
      row.insert(row.end(), times.begin(), times.end());
      row.insert(row.end(), ratios.begin(), ratios.end());
      row.push_back(r.outside);
      outside.Add(row);
    }
  }
  report.Add(table);

  report.Paragraph(Format(
      "The same rounds, the interpreter's paths against native C++. Target: new/native at most "
      "%.1f on every polynomial text, and new never slower than the steps. Compile: median "
      "microseconds of SetText and Compile of the text, with the machine code and with the "
      "steps alone.",
      InterpreterBenchRow::kNativeTarget));
  Table paths({"text", "kind", "new runs", "steps ns", "new ns", "native ns", "new/steps",
               "new/native", "target", "met", "compile us", "compile us, steps alone"});
  for (const InterpreterBenchRow& r : rows) {
    const bool polynomial = r.NativeTarget() > 0.0;
    paths.Add({r.name, r.transcendental ? "transcendental" : "polynomial",
               r.machineCode ? "machine code" : "steps", Format("%.1f", r.stepsNs),
               Format("%.1f", r.newNs), Format("%.1f", r.nativeNs), Format("%.2f", r.newToSteps),
               Format("%.2f", r.newToNative), polynomial ? Format("%.1f", r.NativeTarget()) : "",
               polynomial ? (r.MeetsNative() ? "yes" : "**no**") : "", Format("%.1f", r.compileUs),
               Format("%.1f", r.compileStepsUs)});
  }
  report.Add(paths);
  if (!outside.Empty()) {
    report.Paragraph(
        "Measured beside the targets, where muparser evaluates other arithmetic than the "
        "text's:");
    report.Add(outside);
  }
  std::string texts =
      "The texts. muparser is given the interpreter's text after its \"=\", with sqr defined "
      "as a callback (`DefineFun(\"sqr\", Sqr)`, Sqr(t) = t*t); native C++ is the same "
      "expression with x[k] for xk and Sqr inline.\n\n";
  for (const InterpreterBenchRow& r : rows) {
    texts += "- " + r.name + ": `" + r.text + "` (" + std::to_string(r.text.size()) +
             " characters, code of " + std::to_string(r.codeLength) + " characters)" +
             (r.note.empty() ? "" : "; " + r.note) + "; C++: `" + r.nativeText + "`\n";
  }
  report.Paragraph(texts);
}

void InterpreterSection(const Options& options, Report& report) {
  InterpreterBenchSettings settings;
  settings.rounds = options.quick ? 5 : std::max(15, options.rounds);
  settings.sampleSeconds = options.quick ? 0.002 : 0.01;
  std::vector<InterpreterBenchRow> rows;
  for (const Text& t : InterpreterTexts()) {
    rows.push_back(Measure(t, settings));
    const InterpreterBenchRow& r = rows.back();
    Note(r.name + Format(": new %.1f ns, muparser %.1f ns, new/muparser %.2f", r.newNs,
                         r.muparserNs, r.newToMuparser));
  }
  report.Heading("Interpreter against muparser and native C++");
  Write(rows, settings, report);
}

}  // namespace

KARVEN_BENCH_SECTION(20, "Interpreter", InterpreterSection);

}  // namespace karven::bench
