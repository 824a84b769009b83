/*
 * Builds the test problems that the benchmarks run and puts one of them into a workbench. Two
 * lists are made on first use and then kept: Problems() holds the unconstrained, constrained and
 * global sets, and PopulationProblems() copies the global ones from it and adds ten function
 * families in three sizes. An entry gives its functions as formula text or as library names, and
 * Load turns these into function slots. Libraries are attached from the copies in a LibraryFolder,
 * so that object has to exist before Load is called. Failures come back as text, with an empty
 * string for success.
 */
#include "BenchProblems.h"

#include <dirent.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "BenchFunctions.h"
#include "BenchReport.h"
#include "workbench/Workbench.h"

namespace karven::bench {

// The empty library name marks the definition as a formula: Assign looks at the text first and
// turns to the library when the text is empty.
FunctionDefinition Text(const char* text) { return {text, ""}; }
FunctionDefinition Library(const char* name) { return {"", name}; }

double BenchProblem::Tolerance() const { return 1e-6 * (1.0 + std::fabs(fStar)); }

namespace {

using P = BenchProblem;
constexpr ProblemKind U = ProblemKind::kUnconstrained;
constexpr ProblemKind C = ProblemKind::kConstrained;
constexpr ProblemKind G = ProblemKind::kGlobal;

std::vector<double> Fill(int n, double v) { return std::vector<double>(n, v); }

constexpr double kPiValue = 3.14159265358979323846;

// Makes an entry without constraints, so m() is 0 and the objective is the sole component of its
// problem vector. One low and one high value serve all n coordinates. The start must have n
// entries, since Load reads it by index up to n.
P Unconstrained(const char* name, const char* source, int n, FunctionDefinition f,
                std::vector<double> start, double fStar, double low = -12, double high = 12) {
  return P{name, source, U, n, f, {}, {}, start, Fill(n, low), Fill(n, high), fStar};
}

// The known minimum stands beside each function because runs are judged against it: with a value
// too high, points short of the minimum would count as hits, and with one too low a method that
// succeeds would count as failed.
std::vector<P> MakeProblems() {
  std::vector<P> p;
  // Moré, Garbow and Hillstrom (1981). The box is [-12, 12]^n (the workbench's
  // default bounds) unless the minimiser or the start needs more.
  p.push_back(Unconstrained("Rosenbrock", "MGH 1", 2, Text("(x0,x1)=100*sqr(x1-sqr(x0))+sqr(1-x0)"),
                            {-1.2, 1}, 0));
  // Both squares vanish at (5, 4): 5 - 13 + (1 * 4 - 2) * 4 = 0 and 5 - 29 + (5 * 4 - 14) * 4 = 0,
  // so f* is 0 and the default box holds the minimiser.
  p.push_back(Unconstrained(
      "Freudenstein-Roth", "MGH 2", 2,
      Text("(x0,x1)=sqr(x0-13+((5-x1)*x1-2)*x1)+sqr(x0-29+((x1+1)*x1-14)*x1)"), {0.5, -2}, 0));
  // The first square wants x0*x1 = 0.0001 and the second wants the exponentials to add up to
  // 1.0001, so x0 must be tiny while x1 is about 9.1, still inside the default box.
  p.push_back(Unconstrained("Powell badly scaled", "MGH 3", 2,
                            Text("(x0,x1)=sqr(10000*x0*x1-1)+sqr(exp(-x0)+exp(-x1)-1.0001)"),
                            {0, 1}, 0));
  // All three terms are zero at (3, 0.5): 1.5 - 3 * 0.5, 2.25 - 3 * 0.75 and 2.625 - 3 * 0.875.
  p.push_back(Unconstrained(
      "Beale", "MGH 5", 2,
      Text("(x0,x1)=sqr(1.5-x0*(1-x1))+sqr(2.25-x0*(1-sqr(x1)))+sqr(2.625-x0*(1-x1*sqr(x1)))"),
      {1, 1}, 0));
  p.push_back(Unconstrained("Jennrich-Sampson", "MGH 6", 2, Library("jennrich_sampson"), {0.3, 0.4},
                            124.36218235561473));
  p.push_back(
      Unconstrained("Helical valley", "MGH 7", 3, Library("helical_valley"), {-1, 0, 0}, 0));
  p.push_back(Unconstrained("Bard", "MGH 8", 3, Library("bard"), {1, 1, 1}, 8.2148773065700e-3));
  p.push_back(
      Unconstrained("Gaussian", "MGH 9", 3, Library("gaussian"), {0.4, 1, 0}, 1.1279327696191e-8));
  // The third start coordinate, 20, lies outside [-12, 12], so the box is widened to keep the
  // start inside. Brown-Dennis below needs the same for its 25.
  p.push_back(Unconstrained("Box three-dimensional", "MGH 12", 3, Library("box3d"), {0, 10, 20}, 0,
                            -30, 30));
  p.push_back(Unconstrained(
      "Powell singular", "MGH 13", 4,
      Text("(x0,x1,x2,x3)=sqr(x0+10*x1)+5*sqr(x2-x3)+sqr(sqr(x1-2*x2))+10*sqr(sqr(x0-x3))"),
      {3, -1, 0, 1}, 0));
  p.push_back(Unconstrained("Wood", "MGH 14", 4, Library("wood"), {-3, -1, -3, -1}, 0));
  p.push_back(Unconstrained("Kowalik-Osborne", "MGH 15", 4, Library("kowalik_osborne"),
                            {0.25, 0.39, 0.415, 0.39}, 3.0750560384925e-4));
  p.push_back(Unconstrained("Brown-Dennis", "MGH 16", 4, Library("brown_dennis"), {25, 5, -5, -1},
                            85822.201626356, -30, 30));
  p.push_back(Unconstrained("Osborne 1", "MGH 17", 5, Library("osborne1"),
                            {0.5, 1.5, -1, 0.01, 0.02}, 5.4648946975e-5));
  p.push_back(
      Unconstrained("Biggs EXP6", "MGH 18", 6, Library("biggs_exp6"), {1, 2, 1, 1, 1, 1}, 0));
  p.push_back(Unconstrained("Osborne 2", "MGH 19", 11, Library("osborne2"),
                            {1.3, 0.65, 0.65, 0.7, 0.6, 3, 5, 7, 2, 4.5, 5.5}, 4.0137736293e-2));
  p.push_back(Unconstrained("Watson", "MGH 20", 6, Library("watson"), Fill(6, 0), 2.2876700535e-3));
  {
    std::vector<double> start(10);
    // Even indices get -1.2 and odd ones 1, which repeats the two-variable Rosenbrock start five
    // times.
    for (int i = 0; i < 10; ++i) start[i] = i % 2 == 0 ? -1.2 : 1;
    p.push_back(
        Unconstrained("Extended Rosenbrock", "MGH 21", 10, Library("ext_rosenbrock10"), start, 0));
  }
  {
    const double block[4] = {3, -1, 0, 1};
    std::vector<double> start(8);
    // Lays the four-variable start down twice: 3, -1, 0, 1, 3, -1, 0, 1. The length has to stay a
    // multiple of four for the blocks to be whole.
    for (int i = 0; i < 8; ++i) start[i] = block[i % 4];
    p.push_back(
        Unconstrained("Extended Powell singular", "MGH 22", 8, Library("ext_powell8"), start, 0));
  }
  p.push_back(Unconstrained("Penalty I", "MGH 23", 4, Library("penalty1"), {1, 2, 3, 4},
                            2.2499775008648e-5));
  p.push_back(
      Unconstrained("Penalty II", "MGH 24", 4, Library("penalty2"), Fill(4, 0.5), 9.3762930073e-6));
  {
    std::vector<double> start(10);
    // Runs from 0.9 down to 0. The divisor must be a double: with an integer 10, every j below 10
    // would give 1.
    for (int j = 1; j <= 10; ++j) start[j - 1] = 1.0 - j / 10.0;
    p.push_back(Unconstrained("Variably dimensioned", "MGH 25", 10, Library("variably_dimensioned"),
                              start, 0));
  }
  p.push_back(
      Unconstrained("Trigonometric", "MGH 26", 10, Library("trigonometric"), Fill(10, 0.1), 0));
  p.push_back(Unconstrained("Brown almost-linear", "MGH 27", 10, Library("brown_almost_linear"),
                            Fill(10, 0.5), 0));
  {
    std::vector<double> start(10);
    for (int j = 1; j <= 10; ++j) {
      // t is one of ten inner points that cut (0, 1) into eleven steps. The start t (t - 1) is
      // negative and symmetric: j = 1 and j = 10 both give -10/121, about -0.083. Both problems
      // below use it.
      const double t = j / 11.0;
      start[j - 1] = t * (t - 1);
    }
    p.push_back(Unconstrained("Discrete boundary value", "MGH 28", 10, Library("discrete_boundary"),
                              start, 0));
    p.push_back(Unconstrained("Discrete integral equation", "MGH 29", 10,
                              Library("discrete_integral"), start, 0));
  }
  p.push_back(Unconstrained("Broyden tridiagonal", "MGH 30", 10, Library("broyden_tridiagonal"),
                            Fill(10, -1), 0));
  p.push_back(
      Unconstrained("Broyden banded", "MGH 31", 10, Library("broyden_banded"), Fill(10, -1), 0));
  p.push_back(Unconstrained("Linear function, full rank", "MGH 32", 5, Library("linear_full_rank"),
                            Fill(5, 1), 5));
  {
    std::vector<double> start(8);
    // Spreads the start evenly from 1/9 to 8/9, strictly inside the [0, 1] box that replaces the
    // wide default here.
    for (int j = 1; j <= 8; ++j) start[j - 1] = j / 9.0;
    p.push_back(Unconstrained("Chebyquad", "MGH 35", 8, Library("chebyquad"), start,
                              3.5168737256e-3, 0, 1));
  }

  // Hock and Schittkowski (1981); inequalities written as g(x) <= 0. Where the
  // collection gives no bound the box is [-12, 12].
  auto hs = [&p](const char* name, int n, FunctionDefinition f, std::vector<FunctionDefinition> h,
                 std::vector<FunctionDefinition> g, std::vector<double> start, double fStar,
                 std::vector<double> lower = {}, std::vector<double> upper = {}) {
    // An empty list stands for the default box, so a problem that limits a single coordinate still
    // gives a whole list: HS 15 passes {0.5, 12} to cap x0 and leave x1 as it was.
    if (lower.empty()) lower = Fill(n, -12);
    if (upper.empty()) upper = Fill(n, 12);
    // The name serves as the source too. The order of the constraints matters, since the problem
    // vector holds the equalities, then the inequalities, then the objective.
    p.push_back(P{name, name, C, n, f, h, g, start, lower, upper, fStar});
  };
  hs("HS 6", 2, Text("(x0,x1)=sqr(1-x0)"), {Text("(x0,x1)=10*(x1-sqr(x0))")}, {}, {-1.2, 1}, 0);
  hs("HS 7", 2, Text("(x0,x1)=ln(1+sqr(x0))-x1"), {Text("(x0,x1)=sqr(1+sqr(x0))+sqr(x1)-4")}, {},
     {2, 2}, -std::sqrt(3.0));
  // At (-3, -4) the constraint gives -12 + 12 = 0, and the sine and cosine are about -0.7071 and
  // 0.7071, whose product is the -0.5 given here.
  hs("HS 9", 2, Text("(x0,x1)=sin(3.141592654*x0/12)*cos(3.141592654*x1/16)"),
     {Text("(x0,x1)=4*x0-3*x1")}, {}, {0, 0}, -0.5);
  hs("HS 10", 2, Text("(x0,x1)=x0-x1"), {}, {Text("(x0,x1)=3*sqr(x0)-2*x0*x1+sqr(x1)-1")},
     {-10, 10}, -1);
  hs("HS 11", 2, Text("(x0,x1)=sqr(x0-5)+sqr(x1)-25"), {}, {Text("(x0,x1)=sqr(x0)-x1")}, {4.9, 0.1},
     -8.498464223);
  // At (2, 3) the objective is 2 + 9 - 6 - 14 - 21 = -30 and the constraint is active: 16 + 9 - 25
  // = 0.
  hs("HS 12", 2, Text("(x0,x1)=0.5*sqr(x0)+sqr(x1)-x0*x1-7*x0-7*x1"), {},
     {Text("(x0,x1)=4*sqr(x0)+sqr(x1)-25")}, {0, 0}, -30);
  hs("HS 14", 2, Text("(x0,x1)=sqr(x0-2)+sqr(x1-1)"), {Text("(x0,x1)=x0-2*x1+1")},
     {Text("(x0,x1)=sqr(x0)/4+sqr(x1)-1")}, {2, 2}, 9 - 2.875 * std::sqrt(7.0));
  // The cap x0 <= 0.5 decides the minimum: at (0.5, 2) the objective is 100 * 1.75 * 1.75 + 0.25 =
  // 306.5, and 1 - x0*x1 is exactly 0.
  hs("HS 15", 2, Text("(x0,x1)=100*sqr(x1-sqr(x0))+sqr(1-x0)"), {},
     {Text("(x0,x1)=1-x0*x1"), Text("(x0,x1)=-x0-sqr(x1)")}, {-2, 1}, 306.5, {-12, -12}, {0.5, 12});
  // Conditions of the form "at least" are turned round to fit g <= 0, so x0*x1 >= 25 becomes 25 -
  // x0*x1. With sqr(x0) = 250 and sqr(x1) = 2.5 that bound is met and the objective is 2.5 + 2.5 =
  // 5.
  hs("HS 18", 2, Text("(x0,x1)=0.01*sqr(x0)+sqr(x1)"), {},
     {Text("(x0,x1)=25-x0*x1"), Text("(x0,x1)=25-sqr(x0)-sqr(x1)")}, {2, 2}, 5, {2, 0}, {50, 50});
  hs("HS 21", 2, Text("(x0,x1)=0.01*sqr(x0)+sqr(x1)-100"), {}, {Text("(x0,x1)=10-10*x0+x1")},
     {2, -1}, -99.96, {2, -50}, {50, 50});
  hs("HS 22", 2, Text("(x0,x1)=sqr(x0-2)+sqr(x1-1)"), {},
     {Text("(x0,x1)=x0+x1-2"), Text("(x0,x1)=sqr(x0)-x1")}, {2, 2}, 1);
  hs("HS 23", 2, Text("(x0,x1)=sqr(x0)+sqr(x1)"), {},
     {Text("(x0,x1)=1-x0-x1"), Text("(x0,x1)=1-sqr(x0)-sqr(x1)"),
      Text("(x0,x1)=9-9*sqr(x0)-sqr(x1)"), Text("(x0,x1)=x1-sqr(x0)"), Text("(x0,x1)=x0-sqr(x1)")},
     {3, 1}, 2, Fill(2, -50), Fill(2, 50));
  hs("HS 26", 3, Text("(x0,x1,x2)=sqr(x0-x1)+sqr(sqr(x1-x2))"),
     {Text("(x0,x1,x2)=(1+sqr(x1))*x0+sqr(sqr(x2))-3")}, {}, {-2.6, 2, 2}, 0);
  // The constraint forces x0 <= -1, so the first term cannot reach zero: (-1, 1, 0) gives 0.01 * 4
  // = 0.04.
  hs("HS 27", 3, Text("(x0,x1,x2)=0.01*sqr(x0-1)+sqr(x1-sqr(x0))"),
     {Text("(x0,x1,x2)=x0+sqr(x2)+1")}, {}, {2, 2, 2}, 0.04);
  hs("HS 28", 3, Text("(x0,x1,x2)=sqr(x0+x1)+sqr(x1+x2)"), {Text("(x0,x1,x2)=x0+2*x1+3*x2-1")}, {},
     {-4, 1, 1}, 0);
  hs("HS 29", 3, Text("(x0,x1,x2)=-x0*x1*x2"), {},
     {Text("(x0,x1,x2)=sqr(x0)+2*sqr(x1)+4*sqr(x2)-48")}, {1, 1, 1}, -16 * std::sqrt(2.0));
  hs("HS 35", 3, Text("(x0,x1,x2)=9-8*x0-6*x1-4*x2+2*sqr(x0)+2*sqr(x1)+sqr(x2)+2*x0*x1+2*x0*x2"),
     {}, {Text("(x0,x1,x2)=x0+x1+2*x2-3")}, {0.5, 0.5, 0.5}, 1.0 / 9.0, Fill(3, 0), Fill(3, 12));
  hs("HS 39", 4, Text("(x0,x1,x2,x3)=-x0"),
     {Text("(x0,x1,x2,x3)=x1-x0*sqr(x0)-sqr(x2)"), Text("(x0,x1,x2,x3)=sqr(x0)-x1-sqr(x3)")}, {},
     {2, 2, 2, 2}, -1);
  hs("HS 43", 4, Library("hs43_f"), {},
     {Library("hs43_g1"), Library("hs43_g2"), Library("hs43_g3")}, {0, 0, 0, 0}, -44);
  hs("HS 48", 5, Text("(x0,x1,x2,x3,x4)=sqr(x0-1)+sqr(x1-x2)+sqr(x3-x4)"),
     {Text("(x0,x1,x2,x3,x4)=x0+x1+x2+x3+x4-5"), Text("(x0,x1,x2,x3,x4)=x2-2*(x3+x4)+3")}, {},
     {3, 5, -3, 2, -2}, 0);
  // The start meets the inequality exactly, 25 - 25 = 0, but misses the equality by 1 + 25 + 25 +
  // 1 - 40 = 12, so a method begins at an infeasible point.
  hs("HS 71", 4, Text("(x0,x1,x2,x3)=x0*x3*(x0+x1+x2)+x2"),
     {Text("(x0,x1,x2,x3)=sqr(x0)+sqr(x1)+sqr(x2)+sqr(x3)-40")},
     {Text("(x0,x1,x2,x3)=25-x0*x1*x2*x3")}, {1, 5, 5, 1}, 17.014017289, Fill(4, 1), Fill(4, 5));
  hs("HS 76", 4,
     Text("(x0,x1,x2,x3)=sqr(x0)+0.5*sqr(x1)+sqr(x2)+0.5*sqr(x3)-x0*x2+x2*x3-x0-3*x1+x2-x3"), {},
     {Text("(x0,x1,x2,x3)=x0+2*x1+x2+x3-5"), Text("(x0,x1,x2,x3)=3*x0+x1+2*x2-x3-4"),
      Text("(x0,x1,x2,x3)=1.5-x1-4*x2")},
     Fill(4, 0.5), -103.0 / 22.0, Fill(4, 0), Fill(4, 12));
  hs("HS 100", 7, Library("hs100_f"), {},
     {Library("hs100_g1"), Library("hs100_g2"), Library("hs100_g3"), Library("hs100_g4")},
     {1, 2, 0, 4, 0, 1, 1}, 680.630057374);

  // Dixon and Szegő (1978); the start is the centre of the box.
  auto ds = [&p](const char* name, int n, const char* library, double low, double high,
                 double fStar, std::vector<double> lower = {}, std::vector<double> upper = {}) {
    // low and high count only when no list is given. Branin passes 0, 0 and its own lists, because
    // its two coordinates have different ranges; its start is then (2.5, 7.5).
    if (lower.empty()) lower = Fill(n, low);
    if (upper.empty()) upper = Fill(n, high);
    std::vector<double> start(n);
    for (int i = 0; i < n; ++i) start[i] = 0.5 * (lower[i] + upper[i]);
    p.push_back(P{name, "DS", G, n, Library(library), {}, {}, start, lower, upper, fStar});
  };
  ds("Branin RCOS", 2, "branin", 0, 0, 5 / (4 * 3.14159265358979323846), {-5, 0}, {10, 15});
  ds("Goldstein-Price", 2, "goldstein_price", -2, 2, 3);
  ds("Hartman 3", 3, "hartman3", 0, 1, -3.86278214782076);
  ds("Hartman 6", 6, "hartman6", 0, 1, -3.32236801141551);
  ds("Shekel 5", 4, "shekel5", 0, 10, -10.1531996790582);
  ds("Shekel 7", 4, "shekel7", 0, 10, -10.4029405668187);
  ds("Shekel 10", 4, "shekel10", 0, 10, -10.5364098166920);
  return p;
}

}  // namespace

const std::vector<BenchProblem>& Problems() {
  // Built once, on the first call. The vector is not changed afterwards, so references to its
  // entries stay good while the program runs.
  static const std::vector<BenchProblem> problems = MakeProblems();
  return problems;
}

namespace {

// Gives 37 entries: the seven global problems, then ten families at n = 2, 5 and 10.
std::vector<P> MakePopulationProblems() {
  std::vector<P> p;
  for (const P& problem : Problems())
    if (problem.kind == G) p.push_back(problem);
  // fStar is a plain function pointer, so the lambdas stored in it must not capture anything. A
  // null pointer tells the loop to compute the minimum by calling the native function.
  struct Family {
    const char* name;
    const char* source;
    const char* library;
    double low, high;
    bool offCentre;
    // f* for n variables
    double (*fStar)(int n);
  };
  auto zero = [](int) { return 0.0; };
  // The Michalewicz entry tells n = 2 and n = 5 apart and gives any other n the value for 10, so a
  // new size in the loop below needs a case there as well.
  const Family families[] = {
      {"Ackley", "Ackley 1987", "ackley", -32.768, 32.768, false, zero},
      {"Ackley shifted", "Ackley 1987, CEC 2005 shift", "ackley_shifted", -32.768, 32.768, true,
       zero},
      {"Rastrigin", "Rastrigin 1974", "rastrigin", -5.12, 5.12, false, zero},
      {"Rastrigin shifted", "Rastrigin 1974, CEC 2005 shift", "rastrigin_shifted", -5.12, 5.12,
       true, zero},
      {"Griewank", "Griewank 1981", "griewank", -600, 600, false, zero},
      {"Griewank shifted", "Griewank 1981, CEC 2005 shift", "griewank_shifted", -600, 600, true,
       zero},
      {"Schwefel 2.26", "Schwefel 1981", "schwefel", -500, 500, true, nullptr},
      {"Levy", "Levy and Montalvo 1985", "levy", -10, 10, true, zero},
      // The minima of the literature for m = 10 (n = 2 at (2.2029, 1.5708)).
      {"Michalewicz", "Michalewicz 1992", "michalewicz", 0, kPiValue, true,
       [](int n) { return n == 2   ? -1.8013034101
                          : n == 5 ? -4.687658179
                                   : -9.660151716; }},
      {"Styblinski-Tang", "Styblinski and Tang 1990", "styblinski_tang", -5, 5, true, nullptr},
  };
  for (const Family& f : families) {
    for (int n : {2, 5, 10}) {
      // Makes names such as ackley_shifted_n5, under which the library, and for two families the
      // native function, is looked up.
      const std::string library = std::string(f.library) + "_n" + std::to_string(n);
      double fStar = 0.0;
      if (f.fStar != nullptr) {
        fStar = f.fStar(n);
      } else {
        // The minimum at the known minimiser, every coordinate alike.
        const double xStar = std::string(f.library) == "schwefel" ? 420.968746359982 : -2.903534;
        // Among families with a null fStar, any but schwefel gets the coordinate of
        // Styblinski-Tang, so a further family of that kind needs its own value.
        const std::vector<double> x(n, xStar);
        // The function found is called at once, so the built name has to be a known one. Taking
        // the minimum from the function itself spares a table of values per n.
        fStar = FindNativeFunction(library.c_str())(x.data());
      }
      std::vector<double> start(n, 0.5 * (f.low + f.high));
      P problem{std::string(f.name) + Format(" n=%d", n),
                f.source,
                G,
                n,
                {"", library},
                {},
                {},
                start,
                Fill(n, f.low),
                Fill(n, f.high),
                fStar};
      // Set separately because the braces above end at fStar and leave this member at its default
      // of true.
      problem.offCentre = f.offCentre;
      p.push_back(problem);
    }
  }
  return p;
}

}  // namespace

const std::vector<BenchProblem>& PopulationProblems() {
  static const std::vector<BenchProblem> problems = MakePopulationProblems();
  return problems;
}

// The number n becomes part of the library name, so a library for that very size must have been
// built; a missing one shows up when Load tries to attach it.
BenchProblem ScaleProblem(bool rosenbrock, int n) {
  std::vector<double> start(n);
  // The quadratic starts at -2, -1.9, -1.8 and so on, which gives each coordinate a different
  // distance to travel.
  for (int i = 0; i < n; ++i) start[i] = rosenbrock ? (i % 2 == 0 ? -1.2 : 1.0) : -2.0 + 0.1 * i;
  const std::string library = (rosenbrock ? "rosenbrock_n" : "quadratic_n") + std::to_string(n);
  return P{rosenbrock ? "Extended Rosenbrock" : "Separable quadratic",
           rosenbrock ? "MGH 21" : "",
           U,
           n,
           {"", library},
           {},
           {},
           start,
           Fill(n, -12),
           Fill(n, 12),
           0};
}

LibraryFolder::LibraryFolder() {
  // mkdtemp writes the final name over the X characters, so this must be a writable array and not
  // a pointer to a literal. On failure folder_ stays empty.
  char pattern[] = "/tmp/karven-bench-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return;
  folder_ = pattern;
  std::error_code error;
  // With the error code, a source folder that cannot be opened yields an empty loop, and a failed
  // copy is passed over. Either then appears as a failed attach in Load.
  for (const auto& entry : std::filesystem::directory_iterator(KARVEN_BENCH_LIBRARY_DIR, error)) {
    if (entry.path().extension() != ".so") continue;
    std::filesystem::copy_file(entry.path(), folder_ + "/" + entry.path().filename().string(),
                               error);
  }
}

LibraryFolder::~LibraryFolder() {
  // An empty name means no folder was made, so there is nothing to remove.
  if (folder_.empty()) return;
  std::error_code error;
  std::filesystem::remove_all(folder_, error);
}

std::string LibraryFolder::Path(const std::string& name) const {
  return folder_ + "/" + name + ".so";
}

namespace {

// Returns an empty string on success, which lets Load chain the calls and stop at the first
// message. A text, when present, takes precedence over a library name.
std::string Assign(FunctionSlot& slot, const FunctionDefinition& definition,
                   const LibraryFolder& libraries) {
  slot.active = 1;
  if (!definition.text.empty()) {
    if (slot.AssignText(definition.text)) return "";
    return "the text " + definition.text + " does not compile";
  }
  std::string message;
  if (slot.AttachLibrary(libraries.Path(definition.library), &message)) return "";
  return "the library " + definition.library + ": " + message;
}

}  // namespace

std::string Load(Workbench& workbench, const BenchProblem& bp, const LibraryFolder& libraries,
                 double accuracy) {
  // Starts from a new problem, so that nothing of the previous one is mixed with the sizes, bounds
  // and slots set below.
  workbench.New();
  Problem& problem = workbench.problem;
  problem.variableCount = bp.n;
  problem.equalityCount = bp.a();
  // Counts the equalities as well as the inequalities: HS 14, with one of each, has equalityCount
  // 1 and constraintCount 2.
  problem.constraintCount = bp.m();
  problem.objectiveCount = 1;
  problem.problemType = kSingleObjective;
  problem.selectedObjective = 0;
  problem.accuracy = accuracy;
  for (int i = 0; i < bp.n; ++i) {
    problem.lowerBounds[i] = bp.lower[i];
    problem.upperBounds[i] = bp.upper[i];
    problem.currentPoint[i] = bp.start[i];
  }
  std::string error = Assign(problem.objectives[0], bp.objective, libraries);
  // The test of error in the loop condition keeps the first failure from being overwritten by a
  // later success.
  for (int i = 0; error.empty() && i < bp.a(); ++i)
    error = Assign(problem.equalities[i], bp.equalities[i], libraries);
  for (int i = 0; error.empty() && i < static_cast<int>(bp.inequalities.size()); ++i)
    error = Assign(problem.inequalities[i], bp.inequalities[i], libraries);
  return error.empty() ? "" : bp.name + ": " + error;
}

}  // namespace karven::bench
