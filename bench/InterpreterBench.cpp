// Evaluation speed of the expression interpreter against muparser, on a few
// functions of the kind an optimisation problem is written with. Both sides
// get the same point, moved a little at every evaluation, and must agree on
// the value before they are timed.

#include <benchmark/benchmark.h>
#include <muParser.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "eval/Interpreter.h"

namespace {

struct Function {
  const char* name;
  const char* karven;    // the interpreter's text
  const char* muparser;  // the same function in muparser's syntax
  // Must equal the number of parameters declared in karven and may not exceed kMaxBenchVariables,
  // since it bounds the index k passed to Coordinate.
  int variables;
};

const Function kFunctions[] = {
    {"Rosenbrock", "(x0,x1)=100*sqr(x1-sqr(x0))+sqr(1-x0)", "100*sqr(x1-sqr(x0))+sqr(1-x0)", 2},
    {"Quadratic", "(x0,x1,x2)=x0*x1+x1*x2-x2*x0+2*x0-3*x1+0.5*x2",
     "x0*x1+x1*x2-x2*x0+2*x0-3*x1+0.5*x2", 3},
    {"Transcendental", "(x0,x1)=sin(x0)*cos(x1)+exp(-x0*x0)-ln(1+x1*x1)+atan(x0-x1)",
     "sin(x0)*cos(x1)+exp(-x0*x0)-ln(1+x1*x1)+atan(x0-x1)", 2},
    {"FoldedConstants", "(x0)=x0*(2*3+sqrt(16)/4)-sin(1)*x0+exp(1)",
     "x0*(2*3+sqrt(16)/4)-sin(1)*x0+exp(1)", 1},
    {"Constraint", "(x0,x1,x2,x3)=sqr(x0)+sqr(x1)+sqr(x2)+sqr(x3)-1",
     "sqr(x0)+sqr(x1)+sqr(x2)+sqr(x3)-1", 4},
};

// Registered with muparser as "sqr", so there each square is a call through a function pointer.
double Square(double t) { return t * t; }

std::string VariableName(int k) {
  char name[16];
  std::snprintf(name, sizeof name, "x%d", k);
  return name;
}

// The points of evaluation: a small walk around (0.3, 0.7, 1.1, ...), made
// beforehand so that the timed loops only copy them.
constexpr int kPoints = 1024;
// The widest text, "Constraint", uses all four; a text with more variables needs this raised.
constexpr int kMaxBenchVariables = 4;

struct Points {
  double x[kPoints][kMaxBenchVariables];
  Points() {
    for (int i = 0; i < kPoints; ++i) {
      for (int k = 0; k < kMaxBenchVariables; ++k) x[i][k] = 0.3 + 0.4 * k + 1e-6 * i;
    }
  }
};
const Points kWalk;

// The mask wraps i around the walk and works only while kPoints is a power of two: i = 1025 reads
// point 1, whose coordinate for k = 1 is 0.700001.
double Coordinate(int k, long i) { return kWalk.x[i & (kPoints - 1)][k]; }

// Compares both sides at 28 points of the walk, i = 0, 37, ... 999. A text that fails to compile
// or sets an error code counts as disagreement.
bool Agree(const Function& f) {
  karven::Interpreter in;
  in.SetText(f.karven);
  if (!in.Compile()) return false;
  mu::Parser parser;
  std::vector<double> x(f.variables);
  // The parser keeps the addresses of the elements of x, so x has its full size beforehand and
  // must not be resized while the parser is in use.
  for (int k = 0; k < f.variables; ++k) parser.DefineVar(VariableName(k), &x[k]);
  parser.DefineFun("sqr", Square);
  parser.SetExpr(f.muparser);
  for (long i = 0; i < 1000; i += 37) {
    for (int k = 0; k < f.variables; ++k) {
      x[k] = Coordinate(k, i);
      in.SetVariable(k, x[k]);
    }
    const double a = in.Evaluate();
    const double b = parser.Eval();
    // The tolerance is absolute near zero and relative for large values: for b = 1000 it is about
    // 1e-9.
    if (in.ErrorCode() != 0 || std::fabs(a - b) > 1e-12 * (1 + std::fabs(b))) return false;
  }
  return true;
}

void KarvenEvaluate(benchmark::State& state, const Function& f) {
  karven::Interpreter in;
  in.SetText(f.karven);
  if (!in.Compile()) {
    state.SkipWithError("does not compile");
    return;
  }
  long i = 0;
  // Compiling stays outside the timed loop, but setting the variables is inside it, as it is for
  // muparser.
  for (auto _ : state) {
    for (int k = 0; k < f.variables; ++k) in.SetVariable(k, Coordinate(k, i));
    benchmark::DoNotOptimize(in.Evaluate());
    ++i;
  }
  // Lets the library report evaluations per second besides the time per iteration.
  state.SetItemsProcessed(state.iterations());
}

void MuParserEvaluate(benchmark::State& state, const Function& f) {
  mu::Parser parser;
  std::vector<double> x(f.variables);
  // Errors in the definitions or the expression surface here, before timing starts, and mark the
  // benchmark as failed instead of ending the program.
  try {
    for (int k = 0; k < f.variables; ++k) parser.DefineVar(VariableName(k), &x[k]);
    parser.DefineFun("sqr", Square);
    parser.SetExpr(f.muparser);
    parser.Eval();  // muparser compiles its bytecode at the first evaluation
  } catch (const mu::Parser::exception_type& e) {
    state.SkipWithError(e.GetMsg().c_str());
    return;
  }
  long i = 0;
  for (auto _ : state) {
    for (int k = 0; k < f.variables; ++k) x[k] = Coordinate(k, i);
    benchmark::DoNotOptimize(parser.Eval());
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
}

// One interpreter is reused, so an iteration covers setting the text and compiling it, but not
// constructing the object.
void KarvenCompile(benchmark::State& state, const Function& f) {
  karven::Interpreter in;
  for (auto _ : state) {
    in.SetText(f.karven);
    benchmark::DoNotOptimize(in.Compile());
  }
}

void MuParserCompile(benchmark::State& state, const Function& f) {
  std::vector<double> x(f.variables);
  for (auto _ : state) {
    // A new parser in each iteration leaves no bytecode to reuse. The time thus includes
    // construction and the definitions.
    mu::Parser parser;
    for (int k = 0; k < f.variables; ++k) parser.DefineVar(VariableName(k), &x[k]);
    parser.DefineFun("sqr", Square);
    parser.SetExpr(f.muparser);
    // Evaluating is what triggers the compilation, so one evaluation is part of the figure. The
    // variables stay 0, where all the texts have a value.
    benchmark::DoNotOptimize(parser.Eval());
  }
}

}  // namespace

int main(int argc, char** argv) {
  for (const Function& f : kFunctions) {
    // One disagreement stops the program with status 1 before anything is timed.
    if (!Agree(f)) {
      std::fprintf(stderr, "%s: the interpreter and muparser disagree\n", f.name);
      return 1;
    }
    const std::string name = f.name;
    benchmark::RegisterBenchmark(("Evaluate/" + name + "/karven").c_str(), KarvenEvaluate, f);
    benchmark::RegisterBenchmark(("Evaluate/" + name + "/muparser").c_str(), MuParserEvaluate, f);
  }
  // A second loop, so that the compile benchmarks are registered after all the evaluation ones and
  // the two groups stay apart in the report.
  for (const Function& f : kFunctions) {
    const std::string name = f.name;
    benchmark::RegisterBenchmark(("Compile/" + name + "/karven").c_str(), KarvenCompile, f);
    benchmark::RegisterBenchmark(("Compile/" + name + "/muparser").c_str(), MuParserCompile, f);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
