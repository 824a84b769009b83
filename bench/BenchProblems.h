#pragma once

// The problems of the comparisons: each with its collection and number, its
// functions as the workbench holds them (a function text, or a function
// library of BenchFunctions.cpp), its start, its box and its known minimum.

#include <string>
#include <vector>

namespace karven {
class Workbench;
}

namespace karven::bench {

enum class ProblemKind { kUnconstrained, kConstrained, kGlobal };

// A function slot's content: a text '(x0,...)=...' or the name of a library.
struct FunctionDefinition {
  std::string text;
  std::string library;
};
FunctionDefinition Text(const char* text);
FunctionDefinition Library(const char* name);

struct BenchProblem {
  std::string name;
  std::string source;  // "MGH 1", "HS 71", "DS"
  ProblemKind kind;
  int n;
  FunctionDefinition objective;
  std::vector<FunctionDefinition> equalities;    // h(x) = 0
  std::vector<FunctionDefinition> inequalities;  // g(x) <= 0
  std::vector<double> start, lower, upper;
  double fStar;
  // The minimiser lies away from the centre of the box (the start of every
  // global run), so that no method finds it by its first point.
  bool offCentre = true;

  int m() const { return static_cast<int>(equalities.size() + inequalities.size()); }
  int a() const { return static_cast<int>(equalities.size()); }
  // The tolerance of a success: a value within 1e-6 (1 + |f*|) of f*.
  double Tolerance() const;
};

// Every problem of the comparisons.
const std::vector<BenchProblem>& Problems();

// The global test functions of the population comparison: each function of
// the literature (BenchFunctions.cpp) for n = 2, 5 and 10, started at the
// centre of its box; the centred ones beside shifted forms.
const std::vector<BenchProblem>& PopulationProblems();

// The extended Rosenbrock function and the separable quadratic of n
// variables, for the scale runs (libraries rosenbrock_nN, quadratic_nN).
BenchProblem ScaleProblem(bool rosenbrock, int n);

// Where the function libraries are: a short temporary folder holding a copy
// of each (a slot takes a path of at most 99 characters).
class LibraryFolder {
 public:
  LibraryFolder();  // copies the built libraries
  ~LibraryFolder();
  std::string Path(const std::string& name) const;

 private:
  std::string folder_;
};

// Puts the problem into the workbench: sizes, box, accuracy, start point and
// the function slots. Returns "" or the reason it could not.
std::string Load(Workbench& workbench, const BenchProblem& problem, const LibraryFolder& libraries,
                 double accuracy);

}  // namespace karven::bench
