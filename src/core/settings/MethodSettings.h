#pragma once

#include <cstdint>
#include <span>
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
  int ucmMaxIterations = 250;      // iteration limit of every unconstrained minimisation (M_u)
  double powellInitialStep = 1.0;  // initial step of Powell's method
  double powellScaling = 3.0;      // scaling multiplier of Powell's method
  std::int16_t powellVersion = 1;  // 1 or 2: which variant of Powell's method
  int cgRenewalPeriod = 10;        // conjugate gradients restart every this many steps (0: never)
  double dsInitialStep = 0.01;     // initial step of the direct search
  double dsStepDecrement = 0.125;  // direct search step decrement multiplier

  // --- NLP group ("NLP settings") ---
  int nlpMaxIterations = 25;       // outer iterations M of the penalty and Lagrange methods
  int nlpUnconstrainedMethod = 1;  // inner method: 0 conjugate gradients, 1 direct search, 2 Powell
  double penaltyInitial = 3.0;     // r0, the first penalty coefficient
  double penaltyConstraintsWeight = 0.1;   // w, weight of the violation in the convergence measure
  double penaltyAccuracyMultiplier = 0.5;  // U, accuracy of the inner minimisations
  int penaltyMultiplier = 10;              // P, growth factor of the penalty coefficient
  int penaltyVersion = 1;  // 1 smooth penalty, 2 exact penalty, other: objective alone
  double lagrangeConstraintsWeight = 0.1;   // w of the Lagrange method
  double lagrangeAccuracyMultiplier = 0.5;  // U of the Lagrange method
  double lagrangeControl = 10.0;            // c_u, control parameter
  int lagrangeAuxiliary = 1;                // A, auxiliary problem parameter
  int lagrangeVersion = 1;                  // version of function and multiplier update

  // --- Global group ("Global optimization  settings") ---
  int globalMaxIterations = 1000;  // M_g: outer iterations (cluster), boxes (covering; 0 unlimited)
  int globalLocalMethod = 1;       // local search: 0 modified Lagrange method, 1 penalty method
  int clusterSeeds = 40;           // N, samples per outer iteration of the cluster method
  double clusterPenalty = 10.0;    // p of the penalised value F + p*V
  int clusterUcmIterations = 5;    // unconstrained limit of the short local searches
  int clusterNlpIterations = 2;    // outer limit of the short local searches

  // --- More methods group ("More methods": the algorithms of NLopt) ---
  // The two choices index the entries of their fields (NLopt's names). The
  // tolerances take 0 for "from the problem's accuracy e" (x: e relative and e
  // absolute, f: e*e relative, constraints: e) and a negative value for "no
  // such test".
  int nloptAlgorithm = 0;           // the algorithm of a run: LN_COBYLA
  int nloptLocalAlgorithm = 1;      // the local algorithm of AUGLAG and MLSL: LN_BOBYQA
  int nloptMaxEvaluations = 10000;  // NLopt's calls of the function (a gradient adds 2n)
  double nloptXTolRel = 0.0;        // relative tolerance on x
  double nloptXTolAbs = 0.0;        // absolute tolerance on x
  double nloptFTolRel = 0.0;        // relative tolerance on f
  double nloptConstraintTol = 0.0;  // how far a constraint may be violated at the end
  int nloptPopulation = 0;          // points of the population (0: NLopt's own choice)

  // --- Population methods group ("Population methods": the algorithms of
  // pagmo2) ---
  int pagmoAlgorithm = 0;       // the algorithm of a run, an index of its choice: de
  int pagmoPopulation = 20;     // individuals of the population (the first one the start point)
  int pagmoGenerations = 100;   // generations evolved at most (simulated annealing: annealings)
  int pagmoVariant = 2;         // mutation variant of de (1 ... 10) and sade (1 ... 18)
  double pagmoWeight = 0.8;     // de: weight F of the difference vector
  double pagmoCrossover = 0.9;  // de: crossover probability CR
  double pagmoSigma0 = 0.5;     // cmaes: initial step, a share of the box's width (0 < s <= 1)
  double pagmoStartTemperature = 10.0;  // simulated annealing: start temperature Ts
  double pagmoFinalTemperature = 0.1;   // simulated annealing: final temperature, 0 < Tf < Ts

  // --- Budget group ("Budget": the limits of every run, whatever its method) ---
  // A run ends as a stopped run does once it has made this many evaluations
  // (0: no budget); the final evaluations of the run protocol come after it.
  int budgetEvaluations = 0;
  // A run ends as a stopped run does once this many seconds have passed since
  // it started (0: no budget); the clock is read about every millisecond.
  double budgetSeconds = 0.0;

  // --- The accepted ranges, as data (the dialogs and the command line both
  // validate through the table below) ---

  enum class Group { Ucm, Nlp, Global, Nlopt, Budget, Population };
  enum class Type { Int, Int16, Double };

  // One field of the record: its name as in the code, the dialog that edits it,
  // the box inside that dialog ("" for none), the dialog's label, its type, and
  // the accepted range. A field without a range accepts every value that parses
  // as its type. The two method choices list their entries: the setting is the
  // entry's index, and the range is 0 ... entries - 1.
  struct Field {
    std::string_view name;
    Group group;
    std::string_view box;
    std::string_view label;
    Type type;
    bool ranged;
    int min;
    int max;
    std::span<const std::string_view> choices;  // empty for a typed-in field
    int MethodSettings::*intMember;
    std::int16_t MethodSettings::*int16Member;
    double MethodSettings::*doubleMember;
  };

  enum SetStatus {
    kSetOk = 0,
    kUnknownField = 1,  // no field of that name
    kNotInteger = 2,    // "Please enter an integer."
    kNotNumber = 3,     // "Please enter a number."
    kOutOfRange = 4,    // "Please enter an integer between %1 and %2."
  };

  // Every field, in declaration order.
  static std::span<const Field> Fields();
  // The field of that name, or null.
  static const Field* FindField(std::string_view name);
  // The fields of a group in the order its dialog reads (validates) them.
  static std::vector<const Field*> ValidationOrder(Group group);
  // The dialog caption of a group: "UCM Settings", "NLP settings",
  // "Global optimization  settings", "More methods", "Budget",
  // "Population methods".
  static std::string_view GroupCaption(Group group);

  // The entry a choice field holds ("" when it holds none).
  std::string_view ChoiceText(const Field& field) const;

  // Checks text against the field's type and range without storing anything.
  // A choice also takes the text of one of its entries.
  // On refusal *prompt (when given) receives the text the dialogs show.
  static SetStatus Validate(const Field& field, std::string_view text, std::string* prompt);
  // Validates text for the field of that name and, when valid, stores it.
  // Refusals leave the record unchanged. Unknown names get "Unknown setting
  // NAME." in *prompt.
  SetStatus SetFromText(std::string_view name, std::string_view text, std::string* prompt);
  // Applies "NAME=VALUE" (the command line's --set).
  SetStatus SetAssignment(std::string_view assignment, std::string* prompt);
  // The value as a dialog shows it: integers in decimal, doubles with up to 15
  // significant digits.
  std::string FieldText(const Field& field) const;
  // Numeric value of a field, for reports.
  double FieldValue(const Field& field) const;

  // Reads the texts of a group in the dialog's validation order, texts[i]
  // belonging to fields[i] of ValidationOrder(group) with choices left out
  // (the dialogs store a choice themselves, before reading). The first field
  // that fails stops the reading: its index goes into *failedIndex and its
  // prompt into *prompt, and nothing is stored. When all are valid every value
  // is stored at once.
  SetStatus ApplyGroup(Group group, std::span<const std::string> texts, int* failedIndex,
                       std::string* prompt);
  // The typed-in fields of a group in validation order (ValidationOrder
  // without the choices), matching the texts of ApplyGroup.
  static std::vector<const Field*> TypedFields(Group group);
};

}  // namespace karven
