/*
 * Holds a fixed table that ties the name of each offered NLopt algorithm to its library code, the
 * constraints it takes, whether it draws random numbers and whether it runs a local algorithm
 * inside. Settings reach the table by text: a choice field is found by its name, the settings give
 * the text chosen in it, and that text is looked up among the algorithm names. Selecting goes the
 * other way and stores the position of a name in the field's choices. The run refuses unsuitable
 * problems from these facts and creates its NLopt object from the code, so a wrong flag here
 * changes which problems are accepted.
 */
#include "nlopt/NloptAlgorithms.h"

#include <nlopt.h>

#include <array>

#include "settings/MethodSettings.h"

namespace karven {

namespace {

using K = MethodKind;

// name, code, {kind, inequalities, equalities, randomised, description,
// citation}, runs a local algorithm, fewest variables.
const std::array<NloptAlgorithm, 15> kAlgorithms = {{
    {"LN_COBYLA",
     NLOPT_LN_COBYLA,
     {K::kLocal, true, true, false,
      "Constrained optimisation by linear approximations of the objective and the "
      "constraints in a trust region",
      "M. J. D. Powell, A direct search optimization method that models the objective and "
      "constraint functions by linear interpolation, in S. Gomez and J.-P. Hennart (eds.), "
      "Advances in Optimization and Numerical Analysis, Kluwer (1994) 51-67"},
     false,
     1},
    {"LN_BOBYQA",
     NLOPT_LN_BOBYQA,
     {K::kLocal, false, false, false,
      "Trust-region method on quadratic interpolation models, bounded by the box",
      "M. J. D. Powell, The BOBYQA algorithm for bound constrained optimization without "
      "derivatives, Report DAMTP 2009/NA06, University of Cambridge (2009)"},
     false,
     1},
    {"LN_SBPLX",
     NLOPT_LN_SBPLX,
     {K::kLocal, false, false, false,
      "Subplex: Nelder-Mead simplex searches on a sequence of subspaces",
      "T. Rowan, Functional Stability Analysis of Numerical Algorithms, PhD thesis, "
      "University of Texas at Austin (1990)"},
     false,
     1},
    {"LN_NELDERMEAD",
     NLOPT_LN_NELDERMEAD,
     {K::kLocal, false, false, false, "The Nelder-Mead simplex method, its points kept in the box",
      "J. A. Nelder and R. Mead, A simplex method for function minimization, The Computer "
      "Journal 7 (1965) 308-313"},
     false,
     1},
    {"LN_PRAXIS",
     NLOPT_LN_PRAXIS,
     {K::kLocal, false, false, true,
      "Brent's principal-axis method, with random steps when it stalls",
      "R. P. Brent, Algorithms for Minimization without Derivatives, Prentice-Hall (1973), "
      "chapter 7"},
     false,
     1},
    {"LD_SLSQP",
     NLOPT_LD_SLSQP,
     {K::kGradient, true, true, false,
      "Sequential quadratic programming with least-squares subproblems",
      "D. Kraft, A software package for sequential quadratic programming, Technical Report "
      "DFVLR-FB 88-28, DLR Oberpfaffenhofen (1988)"},
     false,
     1},
    {"LD_LBFGS",
     NLOPT_LD_LBFGS,
     {K::kGradient, false, false, false,
      "Limited-memory BFGS quasi-Newton method, bounded by the box",
      "D. C. Liu and J. Nocedal, On the limited memory BFGS method for large scale "
      "optimization, Mathematical Programming 45 (1989) 503-528"},
     false,
     1},
    {"LD_MMA",
     NLOPT_LD_MMA,
     {K::kGradient, true, false, false,
      "Method of moving asymptotes: conservative convex separable approximations",
      "K. Svanberg, A class of globally convergent optimization methods based on "
      "conservative convex separable approximations, SIAM Journal on Optimization 12 (2002) "
      "555-573"},
     false,
     1},
    {"LN_AUGLAG",
     NLOPT_LN_AUGLAG,
     {K::kLocal, true, true, false,
      "Augmented Lagrangian: the local algorithm minimises a sequence of penalised problems",
      "E. G. Birgin and J. M. Martínez, Improving ultimate convergence of an augmented "
      "Lagrangian method, Optimization Methods and Software 23 (2008) 177-195"},
     true,
     1},
    {"LD_AUGLAG",
     NLOPT_LD_AUGLAG,
     {K::kGradient, true, true, false,
      "Augmented Lagrangian with gradients: the local algorithm minimises a sequence of "
      "penalised problems",
      "E. G. Birgin and J. M. Martínez, Improving ultimate convergence of an augmented "
      "Lagrangian method, Optimization Methods and Software 23 (2008) 177-195"},
     true,
     1},
    {"GN_DIRECT_L",
     NLOPT_GN_DIRECT_L,
     {K::kGlobal, false, false, false,
      "DIRECT-L: division of the box into rectangles, biased towards local search",
      "J. M. Gablonsky and C. T. Kelley, A locally-biased form of the DIRECT algorithm, "
      "Journal of Global Optimization 21 (2001) 27-37"},
     false,
     1},
    {"GN_CRS2_LM",
     NLOPT_GN_CRS2_LM,
     {K::kGlobal, false, false, true, "Controlled random search with local mutation",
      "P. Kaelo and M. M. Ali, Some variants of the controlled random search algorithm for "
      "global optimization, Journal of Optimization Theory and Applications 130 (2006) "
      "253-264"},
     false,
     1},
    {"GN_MLSL_LDS",
     NLOPT_GN_MLSL_LDS,
     {K::kGlobal, false, false, false,
      "Multi-level single-linkage: local searches from a low-discrepancy sample",
      "S. Kucherenko and Yu. Sytsko, Application of deterministic low-discrepancy sequences "
      "in global optimization, Computational Optimization and Applications 30 (2005) "
      "297-318"},
     true,
     1},
    {"GN_ISRES",
     NLOPT_GN_ISRES,
     {K::kGlobal, true, true, true,
      "Improved stochastic ranking evolution strategy, ranking by value and violation",
      "T. P. Runarsson and X. Yao, Search biases in constrained evolutionary optimization, "
      "IEEE Transactions on Systems, Man, and Cybernetics C 35 (2005) 233-243"},
     false,
     1},
    {"GN_ESCH",
     NLOPT_GN_ESCH,
     {K::kGlobal, false, false, true,
      "Evolutionary algorithm with a population of points in the box",
      "C. H. da Silva Santos, M. S. Gonçalves and H. E. Hernández-Figueroa, Designing novel "
      "photonic devices by bio-inspired computing, IEEE Photonics Technology Letters 22 "
      "(2010) 1177-1179"},
     false,
     1},
}};

// Resolves a choice in two steps, first the field's descriptor and then the table entry whose name
// equals the chosen text. Null comes back when either step finds nothing, and callers have to test
// for it before they read any facts. As the text is the link, the position of an entry in
// kAlgorithms plays no part here.
const NloptAlgorithm* Chosen(const MethodSettings& settings, std::string_view field) {
  const MethodSettings::Field* choice = MethodSettings::FindField(field);
  return choice != nullptr ? FindNloptAlgorithm(settings.ChoiceText(*choice)) : nullptr;
}

}  // namespace

// The span views the constant table itself, so nothing is copied, and pointers to its entries stay
// valid for as long as the program runs.
std::span<const NloptAlgorithm> NloptAlgorithms() { return kAlgorithms; }

// Compares whole names, case included, so "LN_AUGLAG" and "LD_AUGLAG" are separate entries and
// "auglag" finds neither. The names in the table are distinct, which makes the first match the
// only one. The pointer returned leads into the table and must not be freed.
const NloptAlgorithm* FindNloptAlgorithm(std::string_view name) {
  for (const NloptAlgorithm& algorithm : kAlgorithms)
    if (algorithm.name == name) return &algorithm;
  // An empty name ends here as well, since no entry has one.
  return nullptr;
}

// NloptMethod::Run dereferences this result without a test of its own; it may do so because
// Refusal has already turned a null into a refusal text.
const NloptAlgorithm* SelectedNloptAlgorithm(const MethodSettings& settings) {
  return Chosen(settings, "nloptAlgorithm");
}

// Answers from the local setting alone, whether or not the main algorithm runs a local one.
// Callers look at runsLocal first and leave this choice unread when it is false.
const NloptAlgorithm* SelectedNloptLocalAlgorithm(const MethodSettings& settings) {
  return Chosen(settings, "nloptLocalAlgorithm");
}

// Searches the field's own choices rather than kAlgorithms, because the setting is an index into
// those choices. A name standing third among them is stored as 2, and SelectedNloptAlgorithm then
// gets the same text back through ChoiceText.
bool SelectNloptAlgorithm(MethodSettings& settings, std::string_view name) {
  const MethodSettings::Field* choice = MethodSettings::FindField("nloptAlgorithm");
  for (std::size_t i = 0; i < choice->choices.size(); ++i) {
    if (choice->choices[i] == name) {
      settings.nloptAlgorithm = static_cast<int>(i);
      return true;
    }
  }
  // Nothing has been written on this path, so the previous choice stays in force.
  return false;
}

}  // namespace karven
