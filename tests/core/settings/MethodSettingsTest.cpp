/*
 * Pins the behaviour of the method settings: each field's group, label, type, range and default,
 * and how text becomes a stored value or is refused with a prompt. SetFromText handles a single
 * field, SetAssignment takes NAME=VALUE, and ApplyGroup reads the texts of a whole dialog in the
 * order TypedFields gives. A refused text must leave the stored value alone, which the tests
 * confirm by reading fields back. The last test checks that starting or loading a problem leaves
 * the settings untouched.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "problem/LibraryPolicy.h"
#include "problem/ProblemFile.h"
#include "settings/MethodSettings.h"
#include "support/CommaLocale.h"
#include "workbench/Workbench.h"

namespace karven {
namespace {

using MS = MethodSettings;

// The expected table is written out in full, apart from the choices, so a change to a field's
// range, label or default has to be made here as well. Rows are looked up by name, so their order
// need not match that of Fields().
TEST(MethodSettings, TableHoldsEveryFieldWithItsGroupLabelTypeAndRange) {
  struct Row {
    const char* name;
    MS::Group group;
    const char* label;
    MS::Type type;
    // When false, the field has no limits; min and max are then 0 as fillers and are not compared.
    bool ranged;
    int min, max;
    const char* defaultText;
  };
  const Row rows[] = {
      {"ucmMaxIterations", MS::Group::Ucm, "MAXIMUM ITERATIONS NUMBER", MS::Type::Int, true, 0,
       10000, "250"},
      {"powellInitialStep", MS::Group::Ucm, "Initial descent step", MS::Type::Double, false, 0, 0,
       "1"},
      {"powellScaling", MS::Group::Ucm, "Scaling multiplier", MS::Type::Double, false, 0, 0, "3"},
      {"powellVersion", MS::Group::Ucm, "Method version", MS::Type::Int16, true, 1, 2, "1"},
      {"cgRenewalPeriod", MS::Group::Ucm, "Renewal period", MS::Type::Int, true, 0, 10000, "10"},
      {"dsInitialStep", MS::Group::Ucm, "Initial step", MS::Type::Double, false, 0, 0, "0.01"},
      {"dsStepDecrement", MS::Group::Ucm, "Step decrement multiplier", MS::Type::Double, false, 0,
       0, "0.125"},
      {"nlpMaxIterations", MS::Group::Nlp, "Maximum iterations number", MS::Type::Int, true, 0,
       100000, "25"},
      {"nlpUnconstrainedMethod", MS::Group::Nlp, "Unconstarined method for NLP", MS::Type::Int,
       true, 0, 2, "1"},
      {"penaltyInitial", MS::Group::Nlp, "Initial penalty", MS::Type::Double, false, 0, 0, "3"},
      {"penaltyConstraintsWeight", MS::Group::Nlp, "Constraints weight", MS::Type::Double, false, 0,
       0, "0.1"},
      {"penaltyAccuracyMultiplier", MS::Group::Nlp, "UCM accuracy multiplier", MS::Type::Double,
       false, 0, 0, "0.5"},
      {"penaltyMultiplier", MS::Group::Nlp, "Penalty multiplier", MS::Type::Int, false, 0, 0, "10"},
      {"penaltyVersion", MS::Group::Nlp, "Method version", MS::Type::Int, false, 0, 0, "1"},
      {"lagrangeConstraintsWeight", MS::Group::Nlp, "Constraints weight", MS::Type::Double, false,
       0, 0, "0.1"},
      {"lagrangeAccuracyMultiplier", MS::Group::Nlp, "UCM accuracy multiplier", MS::Type::Double,
       false, 0, 0, "0.5"},
      {"lagrangeControl", MS::Group::Nlp, "Control parameter", MS::Type::Double, false, 0, 0, "10"},
      {"lagrangeAuxiliary", MS::Group::Nlp, "Auxiliary problem parameter", MS::Type::Int, false, 0,
       0, "1"},
      {"lagrangeVersion", MS::Group::Nlp, "Method version", MS::Type::Int, false, 0, 0, "1"},
      {"globalMaxIterations", MS::Group::Global, "Maximum iterations number", MS::Type::Int, true,
       0, 100000, "1000"},
      {"globalLocalMethod", MS::Group::Global, "NLP method for global optimization", MS::Type::Int,
       true, 0, 1, "1"},
      {"clusterSeeds", MS::Group::Global, "Seeds number", MS::Type::Int, true, 0, 1000, "40"},
      {"clusterPenalty", MS::Group::Global, "Penalty for NLP", MS::Type::Double, false, 0, 0, "10"},
      {"clusterUcmIterations", MS::Group::Global, "UCM iterations number", MS::Type::Int, true, 0,
       10000, "5"},
      {"clusterNlpIterations", MS::Group::Global, "NLP iterations number", MS::Type::Int, true, 0,
       100000, "2"},
      {"nloptAlgorithm", MS::Group::Nlopt, "Algorithm", MS::Type::Int, true, 0, 14, "0"},
      {"nloptLocalAlgorithm", MS::Group::Nlopt, "Local algorithm (AUGLAG, MLSL)", MS::Type::Int,
       true, 0, 7, "1"},
      {"nloptMaxEvaluations", MS::Group::Nlopt, "Maximum evaluations", MS::Type::Int, true, 1,
       100000000, "10000"},
      {"nloptXTolRel", MS::Group::Nlopt, "Relative tolerance on x (0: accuracy)", MS::Type::Double,
       false, 0, 0, "0"},
      {"nloptXTolAbs", MS::Group::Nlopt, "Absolute tolerance on x (0: accuracy)", MS::Type::Double,
       false, 0, 0, "0"},
      {"nloptFTolRel", MS::Group::Nlopt, "Relative tolerance on f (0: accuracy squared)",
       MS::Type::Double, false, 0, 0, "0"},
      {"nloptConstraintTol", MS::Group::Nlopt, "Constraint tolerance (0: accuracy)",
       MS::Type::Double, false, 0, 0, "0"},
      {"nloptPopulation", MS::Group::Nlopt, "Population (0: NLopt's choice)", MS::Type::Int, true,
       0, 1000000, "0"},
      {"budgetEvaluations", MS::Group::Budget, "Evaluations of a run (0: no budget)", MS::Type::Int,
       true, 0, 2147483647, "0"},
      {"budgetSeconds", MS::Group::Budget, "Seconds of a run (0: no budget)", MS::Type::Double,
       true, 0, 2147483647, "0"},
      {"pagmoAlgorithm", MS::Group::Population, "Algorithm", MS::Type::Int, true, 0, 13, "0"},
      {"pagmoPopulation", MS::Group::Population, "Population size", MS::Type::Int, true, 1, 100000,
       "20"},
      {"pagmoGenerations", MS::Group::Population, "Generations", MS::Type::Int, true, 1, 10000000,
       "100"},
      {"pagmoVariant", MS::Group::Population, "Variant (de 1-10, sade 1-18)", MS::Type::Int, true,
       1, 18, "2"},
      {"pagmoWeight", MS::Group::Population, "Weight F (de)", MS::Type::Double, true, 0, 1, "0.8"},
      {"pagmoCrossover", MS::Group::Population, "Crossover CR (de)", MS::Type::Double, true, 0, 1,
       "0.9"},
      {"pagmoSigma0", MS::Group::Population, "Initial step sigma0 (cmaes)", MS::Type::Double, false,
       0, 0, "0.5"},
      {"pagmoStartTemperature", MS::Group::Population, "Start temperature", MS::Type::Double, false,
       0, 0, "10"},
      {"pagmoFinalTemperature", MS::Group::Population, "Final temperature", MS::Type::Double, false,
       0, 0, "0.1"},
  };
  // Together with the lookups below, this makes the test fail when a field is added without a row
  // here.
  ASSERT_EQ(MS::Fields().size(), std::size(rows));
  const MS settings;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const MS::Field* field = MS::FindField(row.name);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->group, row.group);
    EXPECT_EQ(field->label, row.label);
    EXPECT_EQ(field->type, row.type);
    EXPECT_EQ(field->ranged, row.ranged);
    if (row.ranged) {
      EXPECT_EQ(field->min, row.min);
      EXPECT_EQ(field->max, row.max);
    }
    EXPECT_EQ(settings.FieldText(*field), row.defaultText);
  }
  // An unknown name gives a null pointer, so callers must test the result before using it.
  EXPECT_EQ(MS::FindField("noSuchField"), nullptr);
}

// The position of an entry is the number stored in the field, so reordering a list would change
// what a stored value means.
TEST(MethodSettings, MethodChoicesListTheirEntriesInIndexOrder) {
  const MS::Field* ucm = MS::FindField("nlpUnconstrainedMethod");
  ASSERT_EQ(ucm->choices.size(), 3u);
  EXPECT_EQ(ucm->choices[0], "Conjugate gradient");
  EXPECT_EQ(ucm->choices[1], "Direct search");
  EXPECT_EQ(ucm->choices[2], "Powell method");
  const MS::Field* local = MS::FindField("globalLocalMethod");
  ASSERT_EQ(local->choices.size(), 2u);
  EXPECT_EQ(local->choices[0], "Lagrange function");
  EXPECT_EQ(local->choices[1], "Penalty function");
  MS settings;
  std::string prompt;
  EXPECT_EQ(settings.SetFromText("nlpUnconstrainedMethod", "3", &prompt), MS::kOutOfRange);
  EXPECT_EQ(prompt, "Please enter an integer between 0 and 2.");
  EXPECT_EQ(settings.SetFromText("globalLocalMethod", "2", &prompt), MS::kOutOfRange);
  EXPECT_EQ(prompt, "Please enter an integer between 0 and 1.");
  EXPECT_EQ(settings.SetFromText("globalLocalMethod", "0", &prompt), MS::kSetOk);
  EXPECT_EQ(settings.globalLocalMethod, 0);
  // A choice takes an entry's text as well as its index; other texts get the
  // integer prompt.
  EXPECT_EQ(settings.SetFromText("nloptAlgorithm", " GN_ISRES", &prompt), MS::kSetOk);
  // The blank before the name was skipped, and the stored index turns back into the entry's text.
  EXPECT_EQ(settings.ChoiceText(*MS::FindField("nloptAlgorithm")), "GN_ISRES");
  EXPECT_EQ(settings.SetFromText("nlpUnconstrainedMethod", "Powell method", &prompt), MS::kSetOk);
  EXPECT_EQ(settings.nlpUnconstrainedMethod, 2);
  // GN_ISRES is an entry of nloptAlgorithm but not of this list, so it is taken for a number and
  // fails; the default 1 stays.
  EXPECT_EQ(settings.SetFromText("nloptLocalAlgorithm", "GN_ISRES", &prompt), MS::kNotInteger);
  EXPECT_EQ(prompt, "Please enter an integer.");
  EXPECT_EQ(settings.nloptLocalAlgorithm, 1);
}

// Each case starts from the defaults and checks the status and the field's text afterwards, so a
// refused text must show the default again.
TEST(MethodSettings, SetFromTextStoresValidValuesAndRefusesOthersWithTheDialogPrompt) {
  struct Case {
    const char* name;
    const char* text;
    MS::SetStatus status;
    const char* prompt;  // "" when accepted
    const char* stored;  // FieldText after the call
  };
  // Limits are inclusive: 100000 is stored and 100001 refused. Text too large for an int depends
  // on the field: 99999999999999999999 for the ranged nlpMaxIterations is out of range, while
  // 3000000000 for penaltyMultiplier, which has no range, is not an integer. Blanks around a
  // number are skipped, but the rest must be read in full, so 1e3x fails. The texts inf and nan do
  // not count as numbers, whereas 1e300 does and fails only on the range.
  const Case cases[] = {
      {"nlpMaxIterations", "100000", MS::kSetOk, "", "100000"},
      {"nlpMaxIterations", "100001", MS::kOutOfRange,
       "Please enter an integer between 0 and 100000.", "25"},
      {"nlpMaxIterations", "-1", MS::kOutOfRange, "Please enter an integer between 0 and 100000.",
       "25"},
      {"nlpMaxIterations", "99999999999999999999", MS::kOutOfRange,
       "Please enter an integer between 0 and 100000.", "25"},
      {"nlpMaxIterations", "  0 ", MS::kSetOk, "", "0"},
      {"nlpMaxIterations", "1.5", MS::kNotInteger, "Please enter an integer.", "25"},
      {"nlpMaxIterations", "", MS::kNotInteger, "Please enter an integer.", "25"},
      {"powellVersion", "3", MS::kOutOfRange, "Please enter an integer between 1 and 2.", "1"},
      {"powellVersion", "2", MS::kSetOk, "", "2"},
      {"ucmMaxIterations", "10001", MS::kOutOfRange, "Please enter an integer between 0 and 10000.",
       "250"},
      {"clusterSeeds", "1001", MS::kOutOfRange, "Please enter an integer between 0 and 1000.",
       "40"},
      {"penaltyVersion", "0", MS::kSetOk, "", "0"},  // meaningless but stored
      {"penaltyVersion", "-7", MS::kSetOk, "", "-7"},
      {"penaltyMultiplier", "ten", MS::kNotInteger, "Please enter an integer.", "10"},
      {"penaltyMultiplier", "3000000000", MS::kNotInteger, "Please enter an integer.", "10"},
      {"penaltyInitial", "abc", MS::kNotNumber, "Please enter a number.", "3"},
      {"penaltyInitial", "1e3x", MS::kNotNumber, "Please enter a number.", "3"},
      {"penaltyInitial", "nan", MS::kNotNumber, "Please enter a number.", "3"},
      {"penaltyInitial", "-2.5e-3", MS::kSetOk, "", "-0.0025"},
      {"penaltyInitial", "+4", MS::kSetOk, "", "4"},
      {"dsInitialStep", "0.1", MS::kSetOk, "", "0.1"},
      {"powellScaling", "3.14159265358979", MS::kSetOk, "", "3.14159265358979"},
      {"budgetEvaluations", "2147483647", MS::kSetOk, "", "2147483647"},
      {"budgetEvaluations", "-1", MS::kOutOfRange,
       "Please enter an integer between 0 and 2147483647.", "0"},
      {"budgetSeconds", "0.25", MS::kSetOk, "", "0.25"},
      {"budgetSeconds", "-0.5", MS::kOutOfRange, "Please enter a number between 0 and 2147483647.",
       "0"},
      {"budgetSeconds", "1e300", MS::kOutOfRange, "Please enter a number between 0 and 2147483647.",
       "0"},
      {"budgetSeconds", "inf", MS::kNotNumber, "Please enter a number.", "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + "=" + c.text);
    MS settings;
    std::string prompt;
    EXPECT_EQ(settings.SetFromText(c.name, c.text, &prompt), c.status);
    // The prompt is compared only after a refusal; what it holds after success is left open.
    if (c.status != MS::kSetOk) {
      EXPECT_EQ(prompt, c.prompt);
    }
    EXPECT_EQ(settings.FieldText(*MS::FindField(c.name)), c.stored);
  }
}

// The part before the equals sign names the field and the part after it is the value, held to the
// same range as in SetFromText.
TEST(MethodSettings, AssignmentNamesTheFieldAndUnknownNamesAreRefused) {
  MS settings;
  std::string prompt;
  EXPECT_EQ(settings.SetAssignment("clusterPenalty=2.5", &prompt), MS::kSetOk);
  EXPECT_DOUBLE_EQ(settings.clusterPenalty, 2.5);
  EXPECT_EQ(settings.SetAssignment("clusterpenalty=1", &prompt), MS::kUnknownField);
  EXPECT_EQ(prompt, "Unknown setting clusterpenalty.");
  // A text without an equals sign has the status of an unknown field, but its prompt shows the
  // expected form. Callers that need to tell the two apart have only the prompt.
  EXPECT_EQ(settings.SetAssignment("clusterPenalty", &prompt), MS::kUnknownField);
  EXPECT_NE(prompt.find("NAME=VALUE"), std::string::npos);
  EXPECT_EQ(settings.SetAssignment("clusterSeeds=2000", &prompt), MS::kOutOfRange);
  EXPECT_EQ(prompt, "Please enter an integer between 0 and 1000.");
  EXPECT_EQ(settings.clusterSeeds, 40);
}

// Reduces fields to their names, so that an order can be compared as one vector and a mismatch is
// printed readably.
std::vector<std::string> Names(const std::vector<const MS::Field*>& fields) {
  std::vector<std::string> names;
  for (const MS::Field* f : fields) names.emplace_back(f->name);
  return names;
}

// The validation order differs from the table above: powellVersion is fourth among the Ucm rows
// there but is validated last, after cgRenewalPeriod. The order decides which of several bad
// fields is reported.
TEST(MethodSettings, ValidationOrderFollowsEachDialog) {
  EXPECT_EQ(Names(MS::ValidationOrder(MS::Group::Ucm)),
            (std::vector<std::string>{"ucmMaxIterations", "powellInitialStep", "powellScaling",
                                      "dsInitialStep", "dsStepDecrement", "cgRenewalPeriod",
                                      "powellVersion"}));
  // TypedFields holds the fields filled in as text. The choice nlpUnconstrainedMethod is missing
  // here, though it stands first in ValidationOrder, as checked below.
  EXPECT_EQ(
      Names(MS::TypedFields(MS::Group::Nlp)),
      (std::vector<std::string>{"nlpMaxIterations", "penaltyInitial", "penaltyAccuracyMultiplier",
                                "penaltyVersion", "lagrangeAccuracyMultiplier", "lagrangeControl",
                                "lagrangeAuxiliary", "lagrangeVersion", "penaltyConstraintsWeight",
                                "penaltyMultiplier", "lagrangeConstraintsWeight"}));
  EXPECT_EQ(Names(MS::TypedFields(MS::Group::Global)),
            (std::vector<std::string>{"globalMaxIterations", "clusterSeeds", "clusterPenalty",
                                      "clusterUcmIterations", "clusterNlpIterations"}));
  EXPECT_EQ(MS::ValidationOrder(MS::Group::Nlp).front()->name, "nlpUnconstrainedMethod");
  EXPECT_EQ(MS::GroupCaption(MS::Group::Global), "Global optimization  settings");
  EXPECT_EQ(MS::GroupCaption(MS::Group::Nlopt), "More methods");
  EXPECT_EQ(MS::GroupCaption(MS::Group::Budget), "Budget");
  EXPECT_EQ(MS::GroupCaption(MS::Group::Population), "Population methods");
  // Every field belongs to exactly one dialog's order.
  std::size_t total = 0;
  // The groups are listed by hand; a new group must be added here, or its fields are missing from
  // the total.
  for (MS::Group g : {MS::Group::Ucm, MS::Group::Nlp, MS::Group::Global, MS::Group::Nlopt,
                      MS::Group::Budget, MS::Group::Population})
    for (const MS::Field* f : MS::ValidationOrder(g)) {
      EXPECT_EQ(f->group, g) << f->name;
      ++total;
    }
  // A field left out of its dialog's order makes the total too small, and one listed twice makes
  // it too large.
  EXPECT_EQ(total, MS::Fields().size());
}

// These eleven texts are in the order ApplyGroup expects, so what a dialog shows can be handed
// back unchanged: position 0 is nlpMaxIterations with 25, position 1 is penaltyInitial with 3 and
// position 10 is lagrangeConstraintsWeight with 0.1.
TEST(MethodSettings, NlpDialogShowsTheStartValuesInValidationOrder) {
  const MS settings;
  std::vector<std::string> shown;
  for (const MS::Field* f : MS::TypedFields(MS::Group::Nlp))
    shown.push_back(settings.FieldText(*f));
  EXPECT_EQ(shown, (std::vector<std::string>{"25", "3", "0.5", "1", "0.5", "10", "1", "1", "0.1",
                                             "10", "0.1"}));
  const MS::Field* choice = MS::FindField("nlpUnconstrainedMethod");
  EXPECT_EQ(choice->choices[settings.nlpUnconstrainedMethod], "Direct search");
}

// The dialogs run in the user's locale; a value they show must read back.
TEST(MethodSettings, DoublesAreShownWithADecimalPointInACommaLocale) {
  const test::CommaLocale comma;
  if (!comma.active()) GTEST_SKIP() << "no locale with a decimal comma";
  MS settings;
  const MS::Field* step = MS::FindField("dsInitialStep");
  // The C library's formatting would follow the locale and give 0,01 here; the field's text must
  // not.
  EXPECT_EQ(settings.FieldText(*step), "0.01");
  std::string prompt;
  // The reading is done under the same locale, where strtod would stop at the point and take 0.01
  // as 0.
  EXPECT_EQ(settings.SetFromText("dsInitialStep", settings.FieldText(*step), &prompt), MS::kSetOk)
      << prompt;
}

// ApplyGroup is all or nothing: texts are checked in the order of TypedFields, and values are
// stored only if the whole list is good.
TEST(MethodSettings, ApplyGroupStopsAtTheFirstBadFieldAndStoresNothing) {
  MS settings;
  settings.nlpUnconstrainedMethod = 2;  // a choice stored before the reading stays
  // Validation order: max iterations, initial penalty, ... ; two bad fields, the first wins.
  std::vector<std::string> texts = {"30", "text", "0.25", "x",  "0.5", "10",
                                    "1",  "1",    "0.1",  "10", "0.1"};
  int failed = -1;
  std::string prompt;
  // Position 1 is a bad text for penaltyInitial and position 3 a bad one for penaltyVersion; only
  // the first is reported.
  EXPECT_EQ(settings.ApplyGroup(MS::Group::Nlp, texts, &failed, &prompt), MS::kNotNumber);
  EXPECT_EQ(failed, 1);
  EXPECT_EQ(prompt, "Please enter a number.");
  // The 30 at position 0 was valid and came before the failure, yet the default 25 remains.
  EXPECT_EQ(settings.nlpMaxIterations, 25);
  EXPECT_DOUBLE_EQ(settings.penaltyAccuracyMultiplier, 0.5);
  EXPECT_EQ(settings.nlpUnconstrainedMethod, 2);

  texts[1] = "4";
  texts[3] = "2";
  EXPECT_EQ(settings.ApplyGroup(MS::Group::Nlp, texts, &failed, &prompt), MS::kSetOk);
  EXPECT_EQ(settings.nlpMaxIterations, 30);
  EXPECT_DOUBLE_EQ(settings.penaltyInitial, 4.0);
  EXPECT_DOUBLE_EQ(settings.penaltyAccuracyMultiplier, 0.25);
  EXPECT_EQ(settings.penaltyVersion, 2);

  // Seven texts for the Ucm order; the last is powellVersion, whose range 1 to 2 excludes 3. The
  // failure at position 6 shows that the index counts from 0.
  std::vector<std::string> ucm = {"250", "1", "3", "0.01", "0.125", "10", "3"};
  EXPECT_EQ(settings.ApplyGroup(MS::Group::Ucm, ucm, &failed, &prompt), MS::kOutOfRange);
  EXPECT_EQ(failed, 6);
  EXPECT_EQ(prompt, "Please enter an integer between 1 and 2.");
  EXPECT_EQ(settings.powellVersion, 1);

  // One text for five typed fields is refused as a whole, so the 1 does not reach
  // globalMaxIterations. Which error status is given is left open.
  std::vector<std::string> tooFew = {"1"};
  EXPECT_NE(settings.ApplyGroup(MS::Group::Global, tooFew, &failed, &prompt), MS::kSetOk);
  EXPECT_EQ(settings.globalMaxIterations, 1000);
}

// The settings belong to the running program, not to the problem.
TEST(MethodSettings, NewAndReadingAProblemLeaveEverySettingAsItWas) {
  auto wb = std::make_unique<Workbench>();
  std::string prompt;
  // Each value differs from its default, such as 7 against 250 or 0.5 against 0.125, so a reset to
  // the defaults could not pass unseen.
  for (const char* assignment :
       {"ucmMaxIterations=7", "powellVersion=2", "dsStepDecrement=0.5", "nlpUnconstrainedMethod=0",
        "lagrangeControl=2.5", "globalLocalMethod=0", "clusterNlpIterations=9"})
    ASSERT_EQ(wb->settings.SetAssignment(assignment, &prompt), MS::kSetOk) << assignment;
  std::vector<std::string> before;
  // Takes the text of every field, not just the seven set above, so a field added later is covered
  // as well.
  for (const MS::Field& f : MS::Fields()) before.push_back(wb->settings.FieldText(f));

  wb->New();
  auto other = std::make_unique<Workbench>();
  other->New();
  FixedLibraryPolicy policy(false);
  ASSERT_TRUE(LoadProblemBytes(SerializeProblem(other->problem), wb->problem, policy).ok());

  std::vector<std::string> after;
  for (const MS::Field& f : MS::Fields()) after.push_back(wb->settings.FieldText(f));
  EXPECT_EQ(after, before);
  // The comparison of texts would also hold if the assignments had had no effect; this confirms
  // that 7 was stored and is still there.
  EXPECT_EQ(wb->settings.ucmMaxIterations, 7);
}

}  // namespace
}  // namespace karven
