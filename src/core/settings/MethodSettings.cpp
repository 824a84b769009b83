/*
 * Sets and shows the method parameters through one table, kFields, whose rows tie a setting's name
 * to its type, its bounds and a pointer to the member that holds it. Text goes through Check,
 * which parses it into a Parsed, and then through Store, which writes that value by the row's
 * pointer; Validate stops after the first step. SetAssignment splits its text and hands on to
 * SetFromText, while ApplyGroup checks a whole group before it stores anything. The order arrays
 * name the table's fields again, so a new field needs a row and an entry in its group's array.
 */
#include "settings/MethodSettings.h"

#include <algorithm>
#include <array>
#include <limits>

#include "base/NumberText.h"
#include "settings/FieldText.h"

namespace karven {

namespace {

using G = MethodSettings::Group;
using T = MethodSettings::Type;
using F = MethodSettings::Field;
using MS = MethodSettings;

// The entries of the two drop-down lists, in their alphabetical order: the
// setting is the index of the selected entry.
constexpr std::array<std::string_view, 3> kUnconstrainedChoices = {
    "Conjugate gradient", "Direct search", "Powell method"};
constexpr std::array<std::string_view, 2> kLocalChoices = {"Lagrange function", "Penalty function"};
// The algorithms of NLopt a run can use, by NLopt's names, and the local ones
// among them, which AUGLAG and MLSL run inside.
// LN_NEWUOA_BOUND is not among them: NLopt can spin in its bounded trust-region
// subproblem without calling the function, where no stop reaches it (BOBYQA is
// its successor).
constexpr std::array<std::string_view, 15> kNloptChoices = {
    "LN_COBYLA",   "LN_BOBYQA",  "LN_SBPLX",    "LN_NELDERMEAD", "LN_PRAXIS",
    "LD_SLSQP",    "LD_LBFGS",   "LD_MMA",      "LN_AUGLAG",     "LD_AUGLAG",
    "GN_DIRECT_L", "GN_CRS2_LM", "GN_MLSL_LDS", "GN_ISRES",      "GN_ESCH"};
// These are the first eight entries of kNloptChoices in the same order, so an index below 8 names
// the same algorithm in both lists. The position is what the setting stores: inserting an entry
// shifts the meaning of the later indices, the defaults in the header included.
constexpr std::array<std::string_view, 8> kNloptLocalChoices = {
    "LN_COBYLA", "LN_BOBYQA", "LN_SBPLX", "LN_NELDERMEAD",
    "LN_PRAXIS", "LD_SLSQP",  "LD_LBFGS", "LD_MMA"};

// The algorithms of pagmo2 a run can use, by pagmo's names: the
// single-objective ones, then those for several objectives.
constexpr std::array<std::string_view, 14> kPagmoChoices = {
    "de",         "sade", "de1220", "cmaes", "xnes",  "pso",  "pso_gen", "simulated_annealing",
    "bee_colony", "gaco", "ihs",    "nsga2", "moead", "nspso"};

// Each builder sets the one member pointer that fits its type and leaves the other two null, which
// Store, FieldText and FieldValue rely on when they pick the pointer by type. The bounds 0, 0 here
// mean nothing, because ranged is false.
constexpr F IntField(std::string_view name, G group, std::string_view box, std::string_view label,
                     int MS::*member) {
  return F{name, group, box, label, T::Int, false, 0, 0, {}, member, nullptr, nullptr};
}
constexpr F RangedInt(std::string_view name, G group, std::string_view box, std::string_view label,
                      int min, int max, int MS::*member) {
  return F{name, group, box, label, T::Int, true, min, max, {}, member, nullptr, nullptr};
}
constexpr F DoubleField(std::string_view name, G group, std::string_view box,
                        std::string_view label, double MS::*member) {
  return F{name, group, box, label, T::Double, false, 0, 0, {}, nullptr, nullptr, member};
}
// Takes no box, so a ranged double inside a box, such as pagmoWeight, is written out as a full
// row. The bounds are ints even for a double: 0 to 1 can be expressed, 0 to 0.5 cannot.
constexpr F RangedDouble(std::string_view name, G group, std::string_view label, int min, int max,
                         double MS::*member) {
  return F{name, group, "", label, T::Double, true, min, max, {}, nullptr, nullptr, member};
}
// The range comes from the list, so it follows when an entry is added: three choices give 0 to 2.
// The list must outlive the table, since the row holds only a span over it; the constexpr arrays
// above do.
constexpr F ChoiceField(std::string_view name, G group, std::string_view label,
                        std::span<const std::string_view> choices, int MS::*member) {
  return F{name,    group,  "",      label,  T::Int, true, 0, static_cast<int>(choices.size()) - 1,
           choices, member, nullptr, nullptr};
}

constexpr std::string_view kPowellBox = "Powell method";
constexpr std::string_view kCgBox = "Conjugative gradients";
constexpr std::string_view kDsBox = "Direct search";
constexpr std::string_view kPenaltyBox = "Penalty function method";
constexpr std::string_view kLagrangeBox = "Modified lagrange function method";
constexpr std::string_view kClusterBox = "Cluster method";
constexpr std::string_view kToleranceBox = "Stopping tests";
constexpr std::string_view kDeBox = "Differential evolution";
constexpr std::string_view kCmaesBox = "CMA-ES";
constexpr std::string_view kAnnealingBox = "Simulated annealing";

// The size must match the number of rows: with more rows it does not compile, but with fewer the
// rest would be filled with nameless Int rows whose member pointers are null. FindField hands out
// pointers into this array, which stay valid because it lives as long as the program.
const std::array<F, 44> kFields = {
    // UCM group
    RangedInt("ucmMaxIterations", G::Ucm, "", "MAXIMUM ITERATIONS NUMBER", 0, 10000,
              &MS::ucmMaxIterations),
    DoubleField("powellInitialStep", G::Ucm, kPowellBox, "Initial descent step",
                &MS::powellInitialStep),
    DoubleField("powellScaling", G::Ucm, kPowellBox, "Scaling multiplier", &MS::powellScaling),
    F{"powellVersion",
      G::Ucm,
      kPowellBox,
      "Method version",
      T::Int16,
      true,
      1,
      2,
      {},
      nullptr,
      &MS::powellVersion,
      nullptr},
    RangedInt("cgRenewalPeriod", G::Ucm, kCgBox, "Renewal period", 0, 10000, &MS::cgRenewalPeriod),
    DoubleField("dsInitialStep", G::Ucm, kDsBox, "Initial step", &MS::dsInitialStep),
    DoubleField("dsStepDecrement", G::Ucm, kDsBox, "Step decrement multiplier",
                &MS::dsStepDecrement),
    // NLP group
    RangedInt("nlpMaxIterations", G::Nlp, "", "Maximum iterations number", 0, 100000,
              &MS::nlpMaxIterations),
    ChoiceField("nlpUnconstrainedMethod", G::Nlp, "Unconstarined method for NLP",
                kUnconstrainedChoices, &MS::nlpUnconstrainedMethod),
    DoubleField("penaltyInitial", G::Nlp, kPenaltyBox, "Initial penalty", &MS::penaltyInitial),
    DoubleField("penaltyConstraintsWeight", G::Nlp, kPenaltyBox, "Constraints weight",
                &MS::penaltyConstraintsWeight),
    DoubleField("penaltyAccuracyMultiplier", G::Nlp, kPenaltyBox, "UCM accuracy multiplier",
                &MS::penaltyAccuracyMultiplier),
    IntField("penaltyMultiplier", G::Nlp, kPenaltyBox, "Penalty multiplier",
             &MS::penaltyMultiplier),
    IntField("penaltyVersion", G::Nlp, kPenaltyBox, "Method version", &MS::penaltyVersion),
    DoubleField("lagrangeConstraintsWeight", G::Nlp, kLagrangeBox, "Constraints weight",
                &MS::lagrangeConstraintsWeight),
    DoubleField("lagrangeAccuracyMultiplier", G::Nlp, kLagrangeBox, "UCM accuracy multiplier",
                &MS::lagrangeAccuracyMultiplier),
    DoubleField("lagrangeControl", G::Nlp, kLagrangeBox, "Control parameter", &MS::lagrangeControl),
    IntField("lagrangeAuxiliary", G::Nlp, kLagrangeBox, "Auxiliary problem parameter",
             &MS::lagrangeAuxiliary),
    IntField("lagrangeVersion", G::Nlp, kLagrangeBox, "Method version", &MS::lagrangeVersion),
    // Global group
    RangedInt("globalMaxIterations", G::Global, "", "Maximum iterations number", 0, 100000,
              &MS::globalMaxIterations),
    ChoiceField("globalLocalMethod", G::Global, "NLP method for global optimization", kLocalChoices,
                &MS::globalLocalMethod),
    RangedInt("clusterSeeds", G::Global, kClusterBox, "Seeds number", 0, 1000, &MS::clusterSeeds),
    DoubleField("clusterPenalty", G::Global, kClusterBox, "Penalty for NLP", &MS::clusterPenalty),
    // The limits of the short local searches take the ranges of the limits they
    // stand for: an outer limit near the largest int would never be reached by
    // a local search that cannot converge (a problem without a feasible point).
    RangedInt("clusterUcmIterations", G::Global, kClusterBox, "UCM iterations number", 0, 10000,
              &MS::clusterUcmIterations),
    RangedInt("clusterNlpIterations", G::Global, kClusterBox, "NLP iterations number", 0, 100000,
              &MS::clusterNlpIterations),
    // More methods group
    ChoiceField("nloptAlgorithm", G::Nlopt, "Algorithm", kNloptChoices, &MS::nloptAlgorithm),
    ChoiceField("nloptLocalAlgorithm", G::Nlopt, "Local algorithm (AUGLAG, MLSL)",
                kNloptLocalChoices, &MS::nloptLocalAlgorithm),
    RangedInt("nloptMaxEvaluations", G::Nlopt, kToleranceBox, "Maximum evaluations", 1, 100000000,
              &MS::nloptMaxEvaluations),
    DoubleField("nloptXTolRel", G::Nlopt, kToleranceBox, "Relative tolerance on x (0: accuracy)",
                &MS::nloptXTolRel),
    DoubleField("nloptXTolAbs", G::Nlopt, kToleranceBox, "Absolute tolerance on x (0: accuracy)",
                &MS::nloptXTolAbs),
    DoubleField("nloptFTolRel", G::Nlopt, kToleranceBox,
                "Relative tolerance on f (0: accuracy squared)", &MS::nloptFTolRel),
    DoubleField("nloptConstraintTol", G::Nlopt, kToleranceBox, "Constraint tolerance (0: accuracy)",
                &MS::nloptConstraintTol),
    RangedInt("nloptPopulation", G::Nlopt, "", "Population (0: NLopt's choice)", 0, 1000000,
              &MS::nloptPopulation),
    // Budget group
    RangedInt("budgetEvaluations", G::Budget, "", "Evaluations of a run (0: no budget)", 0,
              std::numeric_limits<int>::max(), &MS::budgetEvaluations),
    RangedDouble("budgetSeconds", G::Budget, "Seconds of a run (0: no budget)", 0,
                 std::numeric_limits<int>::max(), &MS::budgetSeconds),
    // Population methods group
    ChoiceField("pagmoAlgorithm", G::Population, "Algorithm", kPagmoChoices, &MS::pagmoAlgorithm),
    RangedInt("pagmoPopulation", G::Population, "", "Population size", 1, 100000,
              &MS::pagmoPopulation),
    RangedInt("pagmoGenerations", G::Population, "", "Generations", 1, 10000000,
              &MS::pagmoGenerations),
    RangedInt("pagmoVariant", G::Population, kDeBox, "Variant (de 1-10, sade 1-18)", 1, 18,
              &MS::pagmoVariant),
    F{"pagmoWeight",
      G::Population,
      kDeBox,
      "Weight F (de)",
      T::Double,
      true,
      0,
      1,
      {},
      nullptr,
      nullptr,
      &MS::pagmoWeight},
    F{"pagmoCrossover",
      G::Population,
      kDeBox,
      "Crossover CR (de)",
      T::Double,
      true,
      0,
      1,
      {},
      nullptr,
      nullptr,
      &MS::pagmoCrossover},
    DoubleField("pagmoSigma0", G::Population, kCmaesBox, "Initial step sigma0 (cmaes)",
                &MS::pagmoSigma0),
    DoubleField("pagmoStartTemperature", G::Population, kAnnealingBox, "Start temperature",
                &MS::pagmoStartTemperature),
    DoubleField("pagmoFinalTemperature", G::Population, kAnnealingBox, "Final temperature",
                &MS::pagmoFinalTemperature),
};

// The order in which each dialog reads its fields on "OK"; the method choice
// is stored before the reading and comes first.
constexpr std::array<std::string_view, 7> kUcmOrder = {
    "ucmMaxIterations", "powellInitialStep", "powellScaling", "dsInitialStep",
    "dsStepDecrement",  "cgRenewalPeriod",   "powellVersion"};
// This order differs from the table's: penaltyConstraintsWeight follows penaltyInitial there but
// comes tenth here. ApplyGroup matches texts by this order with the choice left out, so that
// field's text is texts[8]. Moving a name here means moving the text in every caller.
constexpr std::array<std::string_view, 12> kNlpOrder = {
    "nlpUnconstrainedMethod",    "nlpMaxIterations",  "penaltyInitial",
    "penaltyAccuracyMultiplier", "penaltyVersion",    "lagrangeAccuracyMultiplier",
    "lagrangeControl",           "lagrangeAuxiliary", "lagrangeVersion",
    "penaltyConstraintsWeight",  "penaltyMultiplier", "lagrangeConstraintsWeight"};
constexpr std::array<std::string_view, 6> kGlobalOrder = {
    "globalLocalMethod", "globalMaxIterations",  "clusterSeeds",
    "clusterPenalty",    "clusterUcmIterations", "clusterNlpIterations"};
constexpr std::array<std::string_view, 8> kNloptOrder = {
    "nloptAlgorithm", "nloptLocalAlgorithm", "nloptMaxEvaluations", "nloptXTolRel",
    "nloptXTolAbs",   "nloptFTolRel",        "nloptConstraintTol",  "nloptPopulation"};
constexpr std::array<std::string_view, 2> kBudgetOrder = {"budgetEvaluations", "budgetSeconds"};
constexpr std::array<std::string_view, 9> kPopulationOrder = {
    "pagmoAlgorithm", "pagmoPopulation",       "pagmoGenerations",
    "pagmoVariant",   "pagmoWeight",           "pagmoCrossover",
    "pagmoSigma0",    "pagmoStartTemperature", "pagmoFinalTemperature"};

// A validated value, held until it is stored.
struct Parsed {
  // The field's type decides which of the two counts: Int and Int16 use integer, Double uses
  // number, and the other keeps its zero.
  int integer = 0;
  double number = 0.0;
};

// Parses by the field's type, then tests the range. The value in *parsed may be used only after
// kSetOk, since a number that parses but lies out of range has already been written there. *prompt
// is touched only on a refusal.
MS::SetStatus Check(const F& field, std::string_view text, Parsed* parsed, std::string* prompt) {
  // The prompt may be null, for callers that want the status alone.
  const auto refuse = [prompt](MS::SetStatus status, std::string text) {
    if (prompt) *prompt = std::move(text);
    return status;
  };
  if (field.type == T::Double) {
    if (!FieldText::ParseNumber(text, &parsed->number))
      return refuse(MS::kNotNumber, FieldText::NumberPrompt());
    // Both bounds belong to the range: pagmoWeight takes 0 and 1 and refuses 1.5. Written as "not
    // inside", the test also refuses a value that compares false with everything, as a NaN does.
    if (field.ranged && !(parsed->number >= field.min && parsed->number <= field.max))
      return refuse(MS::kOutOfRange, FieldText::NumberRangePrompt(field.min, field.max));
    return MS::kSetOk;
  }
  // A choice takes the text of an entry as well as its index.
  for (std::size_t i = 0; i < field.choices.size(); ++i) {
    // The match is exact once the blanks are trimmed: " LN_BOBYQA " gives index 1, while
    // "ln_bobyqa" matches nothing, goes on to the integer parser and ends as kNotInteger. A
    // typed-in field has no choices and skips the loop.
    if (FieldText::Trim(text) == field.choices[i]) {
      parsed->integer = static_cast<int>(i);
      return MS::kSetOk;
    }
  }
  int value = 0;
  switch (FieldText::ParseInteger(text, &value)) {
    case FieldText::kNotInteger:
      return refuse(MS::kNotInteger, FieldText::IntegerPrompt());
    case FieldText::kTooLarge:
      // A run of digits too long for any integer still deserves the range
      // prompt when the field has a range.
      if (field.ranged)
        return refuse(MS::kOutOfRange, FieldText::RangePrompt(field.min, field.max));
      // Without a range there are no bounds to quote, so 99999999999 for penaltyMultiplier gets
      // the same prompt as a word would.
      return refuse(MS::kNotInteger, FieldText::IntegerPrompt());
    case FieldText::kInteger:
      break;
  }
  // A choice given by its index is held to its list here: "3" for nlpUnconstrainedMethod, with its
  // three entries, is refused with the bounds 0 and 2. A ranged Int16 field is not tested against
  // the 16-bit limits, so its own bounds must lie within them, as the 1 and 2 of powellVersion do.
  if (field.ranged) {
    if (value < field.min || value > field.max)
      return refuse(MS::kOutOfRange, FieldText::RangePrompt(field.min, field.max));
  } else if (field.type == T::Int16 && (value < std::numeric_limits<std::int16_t>::min() ||
                                        value > std::numeric_limits<std::int16_t>::max())) {
    return refuse(MS::kNotInteger, FieldText::IntegerPrompt());
  }
  parsed->integer = value;
  return MS::kSetOk;
}

// Expects a value that Check accepted for this same field, and tests nothing itself. The type
// selects the pointer, so a row whose type and non-null pointer disagree would be written through
// a null member pointer.
void Store(MS& settings, const F& field, const Parsed& parsed) {
  switch (field.type) {
    case T::Int:
      settings.*field.intMember = parsed.integer;
      break;
    case T::Int16:
      // The narrowing loses nothing, because Check has already held the value to the field's
      // bounds or to the 16-bit limits.
      settings.*field.int16Member = static_cast<std::int16_t>(parsed.integer);
      break;
    case T::Double:
      settings.*field.doubleMember = parsed.number;
      break;
  }
}

}  // namespace

std::span<const MS::Field> MethodSettings::Fields() { return kFields; }

// Scans the table for an exact, case-sensitive match. The caller does not own the result, and must
// test it for null when the name comes from outside.
const MS::Field* MethodSettings::FindField(std::string_view name) {
  for (const F& field : kFields)
    if (field.name == name) return &field;
  return nullptr;
}

std::vector<const MS::Field*> MethodSettings::ValidationOrder(Group group) {
  std::span<const std::string_view> names;
  switch (group) {
    case G::Ucm:
      names = kUcmOrder;
      break;
    case G::Nlp:
      names = kNlpOrder;
      break;
    case G::Global:
      names = kGlobalOrder;
      break;
    case G::Nlopt:
      names = kNloptOrder;
      break;
    case G::Budget:
      names = kBudgetOrder;
      break;
    case G::Population:
      names = kPopulationOrder;
      break;
  }
  std::vector<const F*> order;
  // A name in an order array that has no row in kFields would put a null pointer into the list,
  // and TypedFields reads through each pointer without a test. The names in both places must
  // therefore agree to the letter.
  for (std::string_view name : names) order.push_back(FindField(name));
  return order;
}

// Leaves out the choices but keeps the order of the rest, so its indices are those of ApplyGroup's
// texts and of *failedIndex. For Group::Nlopt the eight fields lose their two choices and six
// remain.
std::vector<const MS::Field*> MethodSettings::TypedFields(Group group) {
  std::vector<const F*> typed;
  for (const F* field : ValidationOrder(group))
    if (field->choices.empty()) typed.push_back(field);
  return typed;
}

std::string_view MethodSettings::GroupCaption(Group group) {
  switch (group) {
    case G::Ucm:
      return "UCM Settings";
    case G::Nlp:
      return "NLP settings";
    case G::Global:
      return "Global optimization  settings";
    case G::Nlopt:
      return "More methods";
    case G::Budget:
      return "Budget";
    case G::Population:
      return "Population methods";
  }
  return "";
}

// The parsed value is dropped here. Since this is the same Check that the setters use, a text
// accepted here is accepted by SetFromText as well.
MS::SetStatus MethodSettings::Validate(const Field& field, std::string_view text,
                                       std::string* prompt) {
  Parsed parsed;
  return Check(field, text, &parsed, prompt);
}

MS::SetStatus MethodSettings::SetFromText(std::string_view name, std::string_view text,
                                          std::string* prompt) {
  const F* field = FindField(name);
  if (!field) {
    if (prompt) *prompt = "Unknown setting " + std::string(name) + ".";
    return kUnknownField;
  }
  Parsed parsed;
  const SetStatus status = Check(*field, text, &parsed, prompt);
  // The record is written only after the check has passed, so a refused text leaves the old value
  // in place.
  if (status == kSetOk) Store(*this, *field, parsed);
  return status;
}

// Splits at the first '=', so a further one stays in the value and is left for Check to refuse. A
// text without any '=' is reported as kUnknownField, the same status as a name that is not in the
// table.
MS::SetStatus MethodSettings::SetAssignment(std::string_view assignment, std::string* prompt) {
  const std::size_t eq = assignment.find('=');
  if (eq == std::string_view::npos) {
    if (prompt) *prompt = "Expected NAME=VALUE, got \"" + std::string(assignment) + "\".";
    return kUnknownField;
  }
  // Only the name is trimmed here, because the parsing trims the value: "nlpMaxIterations = 50"
  // works. Before "::" the language looks up only types and namespaces, so FieldText means the
  // class here and not the member function of that name.
  return SetFromText(FieldText::Trim(assignment.substr(0, eq)), assignment.substr(eq + 1), prompt);
}

std::string MethodSettings::FieldText(const Field& field) const {
  switch (field.type) {
    case T::Int:
      return std::to_string(this->*field.intMember);
    case T::Int16:
      return std::to_string(this->*field.int16Member);
    case T::Double:
      // Fifteen digits show 0.1 as "0.1" without its binary tail, but they do not tell all doubles
      // apart: a third shows as 0.333333333333333, which reads back as a slightly different value.
      return FormatDouble("%.15g", this->*field.doubleMember);
  }
  return {};
}

std::string_view MethodSettings::ChoiceText(const Field& field) const {
  if (field.choices.empty() || field.intMember == nullptr) return "";
  const int index = this->*field.intMember;
  // The members are public and can be assigned without passing Check, so the index is tested
  // before it is used; one outside the list gives an empty text instead of a read past its end.
  if (index < 0 || index >= static_cast<int>(field.choices.size())) return "";
  return field.choices[index];
}

// Integers convert to double without loss. A choice gives its index; ChoiceText gives its name.
double MethodSettings::FieldValue(const Field& field) const {
  switch (field.type) {
    case T::Int:
      return this->*field.intMember;
    case T::Int16:
      return this->*field.int16Member;
    case T::Double:
      return this->*field.doubleMember;
  }
  return 0.0;
}

// Works in two passes, checking every text into a list of its own and then storing, so that a
// group is applied as a whole or not at all. If the third text fails, *failedIndex is 2 and the
// first two values are not stored either.
MS::SetStatus MethodSettings::ApplyGroup(Group group, std::span<const std::string> texts,
                                         int* failedIndex, std::string* prompt) {
  const std::vector<const F*> fields = TypedFields(group);
  if (texts.size() != fields.size()) {
    // The index names the first place without a partner: five texts for six fields give 5, the
    // field that got no text, and seven texts give 6, one past the last field. A caller must not
    // take it for a valid field index without a test.
    if (failedIndex) *failedIndex = static_cast<int>(std::min(texts.size(), fields.size()));
    if (prompt) *prompt = "Expected " + std::to_string(fields.size()) + " values.";
    return kUnknownField;
  }
  std::vector<Parsed> parsed(fields.size());
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const SetStatus status = Check(*fields[i], texts[i], &parsed[i], prompt);
    if (status != kSetOk) {
      if (failedIndex) *failedIndex = static_cast<int>(i);
      return status;
    }
  }
  // Reached only when each text has passed, and Store cannot refuse, so no failure can leave the
  // group half applied.
  for (std::size_t i = 0; i < fields.size(); ++i) Store(*this, *fields[i], parsed[i]);
  return kSetOk;
}

}  // namespace karven
