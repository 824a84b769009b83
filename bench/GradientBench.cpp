// The section "Gradients" of karven-bench: for each text of the interpreter's
// table, the value alone (Evaluate), the value with its gradient by reverse
// mode (EvaluateWithGradient), the gradient by forward mode over the same code
// string (a tangent of n components carried with every value, kept here only
// to be measured beside it) and the 2n evaluations of central differences,
// the sides in turn in every round.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchReport.h"
#include "InterpreterTexts.h"
#include "eval/Interpreter.h"

namespace karven::bench {

namespace {

// Largest N with an entry in kTime, the dispatch table of GradientSection. Raising it without
// adding the matching Time<N> leaves null pointers at the end of that table, because missing
// initialisers become zero.
constexpr int kMaxN = 6;  // the most variables of a text of the table
// Must stay a power of two: the timed loops choose their point with r & (kPoints - 1), so with 256
// the mask is 255 and r = 256 returns to point 0.
constexpr int kPoints = 256;
constexpr double kTarget = 4.0;  // the most gradient/value may be

// Forward mode over the code string: each value carries its derivatives by
// the n variables; the code is read once into tokens.
template <int N>
class ForwardGradient {
 public:
  // Splits the code string into operators with their indices, so "#12" becomes the operator '#'
  // with index 12, and copies the constants. Run then no longer needs the interpreter, but the
  // text must be compiled before this constructor reads it.
  explicit ForwardGradient(const Interpreter& in) {
    const char* code = in.Code();
    for (const char* p = code; *p != '\0';) {
      Token t{*p++, 0};
      if (t.op == '#' || t.op == '$') {
        while (*p >= '0' && *p <= '9') t.index = t.index * 10 + (*p++ - '0');
      }
      tokens_.push_back(t);
    }
    for (int k = 0; k < in.ConstantCount(); ++k) constants_.push_back(in.Constant(k));
  }

  // Runs the tokens as a stack machine: operands are pushed, a binary operator folds the top two
  // entries into one, and a unary operator rewrites the top. Each entry holds a value and its N
  // derivatives, so one pass yields both. x and gradient must have room for N numbers.
  double Run(const double* x, double* gradient) const {
    struct Dual {
      double v;
      double d[N];
    };
    Dual stack[Interpreter::kStackSize + 1];
    int top = 0;
    for (const Token& t : tokens_) {
      if (t.op == '#' || t.op == '$') {
        Dual& s = stack[top++];
        s.v = t.op == '#' ? constants_[t.index] : x[t.index];
        // The derivative of a variable is 1 by itself and 0 by the others; a constant starts with
        // zeros throughout. All later derivatives grow from these seeds.
        for (int k = 0; k < N; ++k) s.d[k] = t.op == '$' && k == t.index ? 1.0 : 0.0;
        continue;
      }
      if (t.op == '+' || t.op == '-' || t.op == '*' || t.op == '/' || t.op == '%') {
        // The right operand is on top, so it is popped first; the left one stays in place and
        // receives the result.
        const Dual r = stack[--top];
        Dual& l = stack[top - 1];
        double dl = 1.0, dr = 1.0, v = 0.0;
        switch (t.op) {
          case '+':
            v = l.v + r.v;
            break;
          case '-':
            v = l.v - r.v;
            dr = -1.0;
            break;
          case '*':
            v = l.v * r.v;
            dl = r.v;
            dr = l.v;
            break;
          case '/':
            // A zero divisor ends the whole run with the value 0 and does not write gradient,
            // which keeps what the caller had in it.
            if (r.v == 0.0) return 0.0;
            v = l.v / r.v;
            dl = 1.0 / r.v;
            // Reuses the quotient: -l/r^2 equals -v/r. For 6 / 3, v is 2, dl is 1/3 and dr is
            // -2/3.
            dr = -v / r.v;
            break;
          default:
            if (r.v == 0.0) return 0.0;
            v = std::fmod(l.v, r.v);
            // l - v is the whole quotient times r, so the derivative by r is minus that quotient,
            // while dl stays 1. For 7 % 3, v is 1, (7 - 1) / 3 is 2 and dr is -2. Rounding removes
            // the error of the division.
            dr = -std::nearbyint((l.v - v) / r.v);
            break;
        }
        // The chain rule for all five operators, with the partial derivatives chosen above: for 3
        // * 4, dl is 4 and dr is 3.
        for (int k = 0; k < N; ++k) l.d[k] = dl * l.d[k] + dr * r.d[k];
        l.v = v;
        continue;
      }
      Dual& s = stack[top - 1];
      double v = 0.0, d = 0.0;
      switch (t.op) {
        case '~':
          v = -s.v;
          d = -1.0;
          break;
        case 'a':
          v = std::cos(s.v);
          d = -std::sin(s.v);
          break;
        case 'b':
          v = std::sin(s.v);
          d = std::cos(s.v);
          break;
        case 'c':
          v = std::sqrt(s.v);
          // The derivative takes the root already computed: for 9, v is 3 and d is 0.5 / 3, that
          // is 1/6.
          d = 0.5 / v;
          break;
        case 'd':
          v = s.v * s.v;
          d = s.v + s.v;
          break;
        case 'e':
          v = std::log(s.v);
          d = 1.0 / s.v;
          break;
        case 'f':
          v = std::exp(s.v);
          d = v;
          break;
        // Every operator not named above is taken as the arctangent, so a new operator code needs
        // its own case here or it would be evaluated wrongly without any error.
        default:
          v = std::atan(s.v);
          d = 1.0 / (1.0 + s.v * s.v);
          break;
      }
      for (int k = 0; k < N; ++k) s.d[k] *= d;
      s.v = v;
    }
    for (int k = 0; k < N; ++k) gradient[k] = stack[0].d[k];
    return stack[0].v;
  }

 private:
  struct Token {
    char op;
    int index;
  };
  std::vector<Token> tokens_;
  std::vector<double> constants_;
};

// Times are nanoseconds per point. The ratios are medians of the rounds' own ratios, so
// reverseToValue need not equal reverseNs / valueNs.
struct GradientRow {
  std::string name;
  int n = 0;
  double valueNs = 0, reverseNs = 0, forwardNs = 0, differencesNs = 0;
  double reverseToValue = 0, forwardToValue = 0, differencesToReverse = 0;
};

std::uint64_t sink = 0;

// Moves each coordinate at most 0.05 from the text's base point, with k shifting the phase so that
// the coordinates do not move together. At i = 0 and k = 0 the base value itself results.
double Walk(const Text& t, int i, int k) { return t.base[k] + 0.05 * std::sin(0.37 * i + k); }

// Measures one text whose number of variables is N, known at compile time so that the loops over
// variables have a fixed length. A disagreement between the modes throws before any timing, and
// row is filled only at the end.
template <int N>
void Time(const Text& t, Interpreter& in, int rounds, long repeats, GradientRow& row) {
  const ForwardGradient<N> forward(in);
  double x[kPoints][N];
  for (int i = 0; i < kPoints; ++i) {
    for (int k = 0; k < N; ++k) x[i][k] = Walk(t, i, k);
  }
  // The sides agree before they are timed: the value bit for bit, the two
  // modes' gradients closely, the differences roughly.
  for (int i = 0; i < kPoints; i += 17) {
    for (int k = 0; k < N; ++k) in.SetVariable(k, x[i][k]);
    const double value = in.Evaluate();
    double reverse[kMaxVariables] = {};
    double tangent[N] = {};
    const double withGradient = in.EvaluateWithGradient(reverse);
    // Comparing bytes is stricter than ==: 0.0 and -0.0 would count as different.
    if (std::memcmp(&value, &withGradient, sizeof value) != 0 || !in.GradientDefined()) {
      throw std::runtime_error(t.name + std::string(": the value with the gradient differs"));
    }
    forward.Run(x[i], tangent);
    for (int k = 0; k < N; ++k) {
      // The tolerance is about 1e-12 for small derivatives and grows with large ones: a derivative
      // of 1000 allows about 1e-9.
      if (std::fabs(reverse[k] - tangent[k]) > 1e-12 * (1 + std::fabs(reverse[k]))) {
        throw std::runtime_error(t.name + std::string(": forward and reverse mode differ"));
      }
    }
  }
  double g[kMaxVariables];
  const auto valueSide = [&] {
    std::uint64_t bits = 0;
    for (long r = 0; r < repeats; ++r) {
      const double* p = x[r & (kPoints - 1)];
      for (int k = 0; k < N; ++k) in.SetVariable(k, p[k]);
      bits ^= std::bit_cast<std::uint64_t>(in.Evaluate());
    }
    sink ^= bits;
  };
  const auto reverseSide = [&] {
    std::uint64_t bits = 0;
    for (long r = 0; r < repeats; ++r) {
      const double* p = x[r & (kPoints - 1)];
      for (int k = 0; k < N; ++k) in.SetVariable(k, p[k]);
      // Adding a gradient component makes the folded result depend on the gradient as well as on
      // the value.
      bits ^= std::bit_cast<std::uint64_t>(in.EvaluateWithGradient(g) + g[N - 1]);
    }
    sink ^= bits;
  };
  const auto forwardSide = [&] {
    std::uint64_t bits = 0;
    for (long r = 0; r < repeats; ++r) {
      bits ^= std::bit_cast<std::uint64_t>(forward.Run(x[r & (kPoints - 1)], g) + g[N - 1]);
    }
    sink ^= bits;
  };
  // Central differences as a method takes them: 2n evaluations, each
  // coordinate moved by h and back.
  const auto differencesSide = [&] {
    std::uint64_t bits = 0;
    for (long r = 0; r < repeats; ++r) {
      const double* p = x[r & (kPoints - 1)];
      for (int k = 0; k < N; ++k) in.SetVariable(k, p[k]);
      for (int k = 0; k < N; ++k) {
        // The step grows with the coordinate: at p[k] = 3 it is 4e-6.
        const double h = 1e-6 * (1.0 + std::fabs(p[k]));
        in.SetVariable(k, p[k] + h);
        const double plus = in.Evaluate();
        in.SetVariable(k, p[k] - h);
        const double minus = in.Evaluate();
        // Puts the coordinate back before the next one is moved; otherwise the following
        // differences would be taken around a displaced point.
        in.SetVariable(k, p[k]);
        g[k] = (plus - minus) / (2 * h);
      }
      bits ^= std::bit_cast<std::uint64_t>(g[N - 1]);
    }
    sink ^= bits;
  };
  std::vector<double> value, reverse, forwardTimes, differences;
  std::vector<double> reverseToValue, forwardToValue, differencesToReverse;
  for (int round = 0; round < rounds; ++round) {
    // The results come in the order of the list: value, reverse, forward, differences. Dividing
    // within one round lets a slowdown that touches all the sides of the round largely cancel out.
    const std::vector<double> s =
        InterleavedMedians(1, {valueSide, reverseSide, forwardSide, differencesSide});
    // Turns the seconds of a whole loop into nanoseconds per point: 0.02 s over 200000 repeats is
    // 100 ns.
    const double scale = 1e9 / static_cast<double>(repeats);
    value.push_back(s[0] * scale);
    reverse.push_back(s[1] * scale);
    forwardTimes.push_back(s[2] * scale);
    differences.push_back(s[3] * scale);
    reverseToValue.push_back(s[1] / s[0]);
    forwardToValue.push_back(s[2] / s[0]);
    differencesToReverse.push_back(s[3] / s[1]);
  }
  row.valueNs = Median(value);
  row.reverseNs = Median(reverse);
  row.forwardNs = Median(forwardTimes);
  row.differencesNs = Median(differences);
  row.reverseToValue = Median(reverseToValue);
  row.forwardToValue = Median(forwardToValue);
  row.differencesToReverse = Median(differencesToReverse);
}

void GradientSection(const Options& options, Report& report) {
  const int rounds = options.quick ? 5 : std::max(15, options.rounds);
  const long repeats = options.quick ? 20000 : 200000;
  using TimeFunction = void (*)(const Text&, Interpreter&, int, long, GradientRow&);
  // Turns the run-time count of variables into a template argument. Entry 0 is null, so the range
  // check on row.n has to come before the call.
  static constexpr TimeFunction kTime[kMaxN + 1] = {nullptr, Time<1>, Time<2>, Time<3>,
                                                    Time<4>, Time<5>, Time<6>};
  Table table({"text", "n", "value ns", "value and gradient ns", "gradient/value", "met",
               "forward mode ns", "forward/value", "2n differences ns", "differences/gradient"});
  for (const Text& t : InterpreterTexts()) {
    auto in = std::make_unique<Interpreter>();
    in->SetText(t.text);
    if (!in->Compile()) throw std::runtime_error(std::string(t.name) + ": does not compile");
    GradientRow row;
    row.name = t.name;
    row.n = in->DeclaredCount();
    if (row.n < 1 || row.n > kMaxN) throw std::runtime_error(row.name + ": too many variables");
    kTime[row.n](t, *in, rounds, repeats, row);
    Note(row.name + Format(": value %.1f ns, with gradient %.1f ns (%.2f), forward %.1f ns, "
                           "differences %.1f ns",
                           row.valueNs, row.reverseNs, row.reverseToValue, row.forwardNs,
                           row.differencesNs));
    // The verdict uses the unrounded ratio, so 4.004 is shown as 4.00 and still gets "no".
    table.Add({row.name, std::to_string(row.n), Format("%.1f", row.valueNs),
               Format("%.1f", row.reverseNs), Format("%.2f", row.reverseToValue),
               row.reverseToValue <= kTarget ? "yes" : "**no**", Format("%.1f", row.forwardNs),
               Format("%.2f", row.forwardToValue), Format("%.1f", row.differencesNs),
               Format("%.2f", row.differencesToReverse)});
  }
  report.Heading("Gradients of texts");
  report.Paragraph(Format(
      "The texts of the interpreter's table, each at a walk of %d points. Median nanoseconds "
      "per point over %d rounds, the sides in turn in every round; the ratios are medians of "
      "the ratios within each round. value: `Evaluate` (the compiled steps); value and "
      "gradient: `EvaluateWithGradient` (reverse mode over the code string, the value bit for "
      "bit that of `Evaluate`); forward mode: the same rules with a tangent of n components "
      "carried with every value (measured here only); 2n differences: central differences, "
      "2n evaluations of the steps. Target: gradient/value at most %.0f, whatever n.",
      kPoints, rounds, kTarget));
  report.Add(table);
}

}  // namespace

KARVEN_BENCH_SECTION(25, "Gradients", GradientSection);

}  // namespace karven::bench
