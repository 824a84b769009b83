/*
 * Builds the table of selectable methods once and answers lookups in it. MakeCatalogue writes the
 * workbench's own entries by hand, then appends one entry per NLopt and pagmo algorithm under a
 * prefixed name. FindMethod turns a name into a pointer into that table, and SelectMethod turns an
 * entry into the settings and the RunMethod that a run needs.
 */
#include "run/MethodCatalogue.h"

#include <vector>

#include "nlopt/NloptAlgorithms.h"
#include "pagmo/PagmoAlgorithms.h"
#include "settings/MethodSettings.h"

namespace karven {

namespace {

using K = MethodKind;

std::vector<MethodEntry> MakeCatalogue() {
  std::vector<MethodEntry> entries = {
      {"powell",
       RunMethod::kPowell,
       "",
       "Powell method",
       {K::kLocal, false, false, true,
        "Powell's method in Brent's principal-axis form, with random steps, every point in "
        "the box",
        "R. P. Brent, Algorithms for Minimization without Derivatives, Prentice-Hall (1973), "
        "chapter 7"}},
      {"cg",
       RunMethod::kConjugateGradients,
       "",
       "Conjugative gradients",
       {K::kGradient, false, false, false,
        "Polak-Ribière conjugate gradients on the free variables of the box",
        "E. Polak and G. Ribière, Note sur la convergence de méthodes de directions conjuguées, "
        "Revue française d'informatique et de recherche opérationnelle 16 (1969) 35-43"}},
      {"direct",
       RunMethod::kDirectSearch,
       "",
       "Direct search",
       {K::kLocal, false, false, false, "Hooke and Jeeves' pattern search over the box",
        "R. Hooke and T. A. Jeeves, \"Direct search\" solution of numerical and statistical "
        "problems, Journal of the ACM 8 (1961) 212-229"}},
      {"penalty",
       RunMethod::kPenalty,
       "",
       "Penalty functions",
       {K::kLocal, true, true, false,
        "Sequential penalty functions, each minimised by the NLP settings' unconstrained method",
        "A. V. Fiacco and G. P. McCormick, Nonlinear Programming: Sequential Unconstrained "
        "Minimization Techniques, Wiley (1968)"}},
      {"lagrange",
       RunMethod::kLagrange,
       "",
       "Lagrange functions",
       {K::kLocal, true, true, false,
        "Method of multipliers: a sequence of modified Lagrange functions",
        "M. R. Hestenes, Multiplier and gradient methods, Journal of Optimization Theory and "
        "Applications 4 (1969) 303-320; M. J. D. Powell, A method for nonlinear constraints in "
        "minimization problems, in R. Fletcher (ed.), Optimization, Academic Press (1969) "
        "283-298"}},
      {"cluster",
       RunMethod::kCluster,
       "",
       "Cluster",
       {K::kGlobal, true, true, true,
        "Random samples, clustering and local searches by the global settings' NLP method",
        "A. Törn, A search-clustering approach to global optimization, in L. C. W. Dixon and "
        "G. P. Szegö (eds.), Towards Global Optimisation 2, North-Holland (1978) 49-62"}},
      {"covering",
       RunMethod::kCovering,
       "",
       "Triple sheme",
       {K::kGlobal, true, true, false,
        "Covering of the box by Lipschitz bounds in a ternary subdivision",
        "Yu. G. Evtushenko, Numerical methods for finding global extrema (case of a non-uniform "
        "mesh), USSR Computational Mathematics and Mathematical Physics 11(6) (1971) 38-54"}},
  };
  for (const NloptAlgorithm& algorithm : NloptAlgorithms()) {
    // The name is a string of its own, but algorithm and title are views of the algorithm's name,
    // so the characters behind them must outlive the catalogue. LN_COBYLA, for example, is looked
    // up as "nlopt:LN_COBYLA" and handed to the settings without the prefix.
    entries.push_back({"nlopt:" + std::string(algorithm.name), RunMethod::kNlopt, algorithm.name,
                       algorithm.name, algorithm.facts});
  }
  for (const PagmoAlgorithm& algorithm : PagmoAlgorithms()) {
    entries.push_back({"pagmo:" + std::string(algorithm.name), RunMethod::kPagmo, algorithm.name,
                       algorithm.name, algorithm.facts});
  }
  return entries;
}

}  // namespace

std::span<const MethodEntry> MethodCatalogue() {
  // Built on the first call, and only once even if several threads arrive together. The vector is
  // const and does not move afterwards, so the spans and entry pointers given out stay valid until
  // the program's statics are destroyed.
  static const std::vector<MethodEntry> entries = MakeCatalogue();
  return entries;
}

// The match is exact, including case and prefix. An empty name finds nothing, since each entry's
// name has text; ParseMethods relies on this to refuse it.
const MethodEntry* FindMethod(std::string_view name) {
  for (const MethodEntry& entry : MethodCatalogue())
    if (entry.name == name) return &entry;
  return nullptr;
}

std::string_view ConstraintsText(const MethodEntry& entry) {
  // Equalities are tested first: an entry with both facts set would otherwise stop at the shorter
  // text.
  if (entry.facts.equalities) return "inequalities and equalities";
  if (entry.facts.inequalities) return "inequalities";
  return "box only";
}

RunMethod SelectMethod(const MethodEntry& entry, MethodSettings& settings) {
  // The settings change only for these two kinds; for the others the returned RunMethod says it
  // all. Select before calling ConstrainedRun::Make, which reads the chosen pagmo algorithm from
  // the settings.
  if (entry.method == RunMethod::kNlopt) SelectNloptAlgorithm(settings, entry.algorithm);
  if (entry.method == RunMethod::kPagmo) SelectPagmoAlgorithm(settings, entry.algorithm);
  return entry.method;
}

}  // namespace karven
