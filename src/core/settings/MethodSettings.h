#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace karven {

// Every tunable parameter of the methods, in the three groups of the Options
// menu. Starts at the defaults at program start; not saved with the problem and
// not reset by New. The methods read the fields when they are built or when
// they run.
struct MethodSettings {
  // --- UCM group ("UCM Settings") ---
  int ucmMaxIterations = 250;        // iteration limit of every unconstrained minimisation (M_u)
  double powellInitialStep = 1.0;    // initial step of Powell's method
  double powellScaling = 3.0;        // scaling multiplier of Powell's method
  std::int16_t powellVersion = 1;    // 1 or 2: which variant of Powell's method
  int cgRenewalPeriod = 10;          // conjugate gradients restart every this many steps (0: never)
  double dsInitialStep = 0.01;       // initial step of the direct search
  double dsStepDecrement = 0.125;    // direct search step decrement multiplier

  // --- NLP group ("NLP settings") ---
  int nlpMaxIterations = 25;         // outer iterations M of the penalty and Lagrange methods
  int nlpUnconstrainedMethod = 1;    // inner method: 0 conjugate gradients, 1 direct search, 2 Powell
  double penaltyInitial = 3.0;       // r0, the first penalty coefficient
  double penaltyConstraintsWeight = 0.1;   // w, weight of the violation in the convergence measure
  double penaltyAccuracyMultiplier = 0.5;  // U, accuracy of the inner minimisations
  int penaltyMultiplier = 10;        // P, growth factor of the penalty coefficient
  int penaltyVersion = 1;            // 1 smooth penalty, 2 exact penalty, other: objective alone
  double lagrangeConstraintsWeight = 0.1;  // w of the Lagrange method
  double lagrangeAccuracyMultiplier = 0.5; // U of the Lagrange method
  double lagrangeControl = 10.0;     // c_u, control parameter
  int lagrangeAuxiliary = 1;         // A, auxiliary problem parameter
  int lagrangeVersion = 1;           // version of function and multiplier update

  // --- Global group ("Global optimization  settings") ---
  int globalMaxIterations = 1000;    // M_g: outer iterations (cluster), boxes (covering; 0 unlimited)
  int globalLocalMethod = 1;         // local search: 0 modified Lagrange method, 1 penalty method
  int clusterSeeds = 40;             // N, samples per outer iteration of the cluster method
  double clusterPenalty = 10.0;      // p of the penalised value F + p*V
  int clusterUcmIterations = 5;      // unconstrained limit of the short local searches
  int clusterNlpIterations = 2;      // outer limit of the short local searches
};

}  // namespace karven
