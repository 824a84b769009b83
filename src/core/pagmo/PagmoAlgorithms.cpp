/*
 * Holds a fixed table of optimisation algorithms with their abilities and population limits, and
 * links it to the method settings. The table is constant and lives as long as the program, so the
 * span and pointers handed out stay valid and are not the caller's to free. The settings store a
 * choice as an index into the field's own list of choices, whereas the table is searched by name.
 * Names are therefore the only link between the two, and a name must be spelt the same in both to
 * be found from the settings.
 */
#include "pagmo/PagmoAlgorithms.h"

#include <array>

#include "settings/MethodSettings.h"

namespace karven {

namespace {

// Short names that keep the rows below readable. Rows with kP work on a population for one
// objective, the three with kS on several objectives. The rows are filled by position, so a new
// one must give its fields in the same order, and the array's size must grow with it: too many
// rows do not compile, while too few would leave blank entries at the end of the span. The last
// three numbers limit the population: nsga2 has 8 and 4, so 8, 12 and 16 individuals fit, but 10
// do not.
constexpr MethodKind kP = MethodKind::kPopulation;
constexpr MethodKind kS = MethodKind::kSeveralObjectives;

// name, {kind, inequalities, equalities, randomised, description, citation},
// fewest variables, fewest individuals, population multiple.
const std::array<PagmoAlgorithm, 14> kAlgorithms = {{
    {"de",
     {kP, false, false, true,
      "Differential evolution: each individual crossed with the scaled difference of others",
      "R. Storn and K. Price, Differential evolution - a simple and efficient heuristic for "
      "global optimization over continuous spaces, Journal of Global Optimization 11 (1997) "
      "341-359"},
     1,
     5,
     1},
    {"sade",
     {kP, false, false, true,
      "Self-adaptive differential evolution: F and CR adapted for each individual (jDE or "
      "iDE)",
      "J. Brest, S. Greiner, B. Bošković, M. Mernik and V. Žumer, Self-adapting control "
      "parameters in differential evolution: a comparative study on numerical benchmark "
      "problems, IEEE Transactions on Evolutionary Computation 10 (2006) 646-657"},
     1,
     7,
     1},
    {"de1220",
     {kP, false, false, true,
      "Self-adaptive differential evolution that also adapts the mutation variant",
      "D. Izzo, K. Rucinski and C. Ampatzis, Parallel global optimisation meta-heuristics "
      "using an asynchronous island-model, IEEE Congress on Evolutionary Computation (2009) "
      "2301-2308; J. Brest et al., IEEE Transactions on Evolutionary Computation 10 (2006) "
      "646-657"},
     1,
     7,
     1},
    {"cmaes",
     {kP, false, false, true,
      "Covariance matrix adaptation evolution strategy: a normal distribution adapted to the "
      "best points",
      "N. Hansen and A. Ostermeier, Completely derandomized self-adaptation in evolution "
      "strategies, Evolutionary Computation 9 (2001) 159-195"},
     1,
     5,
     1},
    {"xnes",
     {kP, false, false, true,
      "Exponential natural evolution strategy: the search distribution moved by its natural "
      "gradient",
      "T. Glasmachers, T. Schaul, S. Yi, D. Wierstra and J. Schmidhuber, Exponential natural "
      "evolution strategies, Genetic and Evolutionary Computation Conference (2010) 393-400"},
     1,
     5,
     1},
    {"pso",
     {kP, false, false, true,
      "Particle swarm: particles drawn to their own best and their neighbours' best points",
      "J. Kennedy and R. Eberhart, Particle swarm optimization, IEEE International Conference "
      "on Neural Networks (1995) 1942-1948; M. Clerc and J. Kennedy, The particle swarm - "
      "explosion, stability, and convergence in a multidimensional complex space, IEEE "
      "Transactions on Evolutionary Computation 6 (2002) 58-73"},
     1,
     5,
     1},
    {"pso_gen",
     {kP, false, false, true,
      "Generational particle swarm: the whole swarm moved, then evaluated, each generation",
      "R. Poli, J. Kennedy and T. Blackwell, Particle swarm optimization: an overview, Swarm "
      "Intelligence 1 (2007) 33-57"},
     1,
     5,
     1},
    {"simulated_annealing",
     {kP, false, false, true,
      "Corana's simulated annealing from the best individual, its step sizes adapted per "
      "variable",
      "A. Corana, M. Marchesi, C. Martini and S. Ridella, Minimizing multimodal functions of "
      "continuous variables with the \"simulated annealing\" algorithm, ACM Transactions on "
      "Mathematical Software 13 (1987) 262-280"},
     1,
     1,
     1},
    {"bee_colony",
     {kP, false, false, true,
      "Artificial bee colony: employed, onlooker and scout bees around food sources",
      "D. Karaboga and B. Basturk, A powerful and efficient algorithm for numerical function "
      "optimization: artificial bee colony (ABC) algorithm, Journal of Global Optimization 39 "
      "(2007) 459-471"},
     1,
     2,
     1},
    {"gaco",
     {kP, true, true, true,
      "Extended ant colony optimisation: a kernel of the best solutions, constraints by an "
      "oracle penalty",
      "M. Schlüter, J. A. Egea and J. R. Banga, Extended ant colony optimization for non-convex "
      "mixed integer nonlinear programming, Computers & Operations Research 36 (2009) "
      "2217-2229"},
     1,
     3,
     1},
    {"ihs",
     {kP, true, true, true,
      "Improved harmony search: pitch adjustment and bandwidth changed over the generations",
      "M. Mahdavi, M. Fesanghary and E. Damangir, An improved harmony search algorithm for "
      "solving optimization problems, Applied Mathematics and Computation 188 (2007) "
      "1567-1579"},
     1,
     1,
     1},
    {"nsga2",
     {kS, false, false, true,
      "Non-dominated sorting genetic algorithm II: fronts ranked, crowding distance kept",
      "K. Deb, A. Pratap, S. Agarwal and T. Meyarivan, A fast and elitist multiobjective "
      "genetic algorithm: NSGA-II, IEEE Transactions on Evolutionary Computation 6 (2002) "
      "182-197"},
     1,
     8,
     4},
    {"moead",
     {kS, false, false, true,
      "Multi-objective evolution by decomposition: Tchebycheff subproblems solved by "
      "differential evolution",
      "H. Li and Q. Zhang, Multiobjective optimization problems with complicated Pareto sets, "
      "MOEA/D and NSGA-II, IEEE Transactions on Evolutionary Computation 13 (2009) 284-302"},
     1,
     5,
     1},
    {"nspso",
     {kS, false, false, true,
      "Non-dominated sorting particle swarm: leaders drawn from the first front",
      "X. Li, A non-dominated sorting particle swarm optimizer for multiobjective optimization, "
      "Genetic and Evolutionary Computation Conference (2003) 37-48"},
     1,
     2,
     1},
}};

}  // namespace

// Gives the rows in table order without copying them.
std::span<const PagmoAlgorithm> PagmoAlgorithms() { return kAlgorithms; }

// Compares whole names, case included: "pso" does not find "pso_gen", and "PSO" finds nothing. An
// unknown or empty name gives null, so the result must be tested before use.
const PagmoAlgorithm* FindPagmoAlgorithm(std::string_view name) {
  // Bound by reference, because the address returned must be that of the table's row and not of a
  // copy local to the loop.
  for (const PagmoAlgorithm& algorithm : kAlgorithms)
    if (algorithm.name == name) return &algorithm;
  return nullptr;
}

// Goes from the stored index to the choice's text and from there to the row, so the choices may be
// listed in another order than the table. Null means that the field was not found or that its text
// names no row.
const PagmoAlgorithm* SelectedPagmoAlgorithm(const MethodSettings& settings) {
  const MethodSettings::Field* choice = MethodSettings::FindField("pagmoAlgorithm");
  return choice != nullptr ? FindPagmoAlgorithm(settings.ChoiceText(*choice)) : nullptr;
}

// The counterpart of SelectedPagmoAlgorithm: it turns a name back into the index that the settings
// store. The name is looked for among the field's choices and not in the table, so only what the
// setting offers can be selected.
bool SelectPagmoAlgorithm(MethodSettings& settings, std::string_view name) {
  const MethodSettings::Field* choice = MethodSettings::FindField("pagmoAlgorithm");
  for (std::size_t i = 0; i < choice->choices.size(); ++i) {
    if (choice->choices[i] == name) {
      // This is the position among the choices, not the row in kAlgorithms: a name found at
      // choices[2] is stored as 2 wherever its row stands.
      settings.pagmoAlgorithm = static_cast<int>(i);
      return true;
    }
  }
  // No choice matched; the settings keep their earlier selection.
  return false;
}

}  // namespace karven
