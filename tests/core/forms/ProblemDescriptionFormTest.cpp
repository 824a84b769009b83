/*
 * Drives the form that edits a problem's accuracy and four counts as text. Read takes all five
 * texts in one call, stores each value it gets through and stops at the first bad one, after which
 * the status, the failed field and the prompt describe that failure. The values stay inside the
 * form until ApplyTo copies them into a Problem. BoxVariables has a wider range of its own for the
 * number of variables than Read accepts.
 */
#include <gtest/gtest.h>

#include <memory>

#include "forms/ProblemDescriptionForm.h"
#include "problem/Problem.h"

namespace karven {
namespace {

using F = ProblemDescriptionForm;

// The order is accuracy, variables, equalities, constraints, objectives. The tests below rely on
// the 3 variables as the value that remains when the variables text is not read.
ProblemDescription Opened() { return {0.01, 3, 0, 0, 2}; }

F::Texts Typed(std::string accuracy, std::string variables, std::string equalities,
               std::string constraints, std::string objectives) {
  // This is the order of the members in Texts, not the order in which Read checks them.
  return {accuracy, variables, equalities, constraints, objectives};
}

TEST(ProblemDescriptionForm, ShowsTheOpeningValues) {
  const F form({0.01, 3, 1, 4, 2});
  const F::Texts t = form.ShownTexts();
  EXPECT_EQ(t.accuracy, "0.01");
  EXPECT_EQ(t.variables, "3");
  EXPECT_EQ(t.equalities, "1");
  EXPECT_EQ(t.constraints, "4");
  EXPECT_EQ(t.objectives, "2");
}

// The upper limit for equalities is the constraints number just read: 3 equalities with 2
// constraints fail with the range 0 to 2, while 100 with 100 pass. Twelve digits, too many for a
// 32-bit int, must still count as out of range and not as text that is no integer.
TEST(ProblemDescriptionForm, EachFieldIsCheckedAgainstItsRange) {
  struct Case {
    const char* name;
    F::Texts texts;
    F::Status status;
    F::Field field;
    const char* prompt;
  } cases[] = {
      {"accepted", Typed("-0.5", "5", "3", "7", "10"), F::kAccepted, F::kNoField, ""},
      {"accuracy text", Typed("abc", "3", "0", "0", "0"), F::kNotNumber, F::kAccuracy,
       "Please enter a number."},
      {"variables 6", Typed("0.01", "6", "0", "0", "0"), F::kOutOfRange, F::kVariables,
       "Please enter an integer between 1 and 5."},
      {"variables 0", Typed("0.01", "0", "0", "0", "0"), F::kOutOfRange, F::kVariables,
       "Please enter an integer between 1 and 5."},
      {"variables text", Typed("0.01", "two", "0", "0", "0"), F::kNotInteger, F::kVariables,
       "Please enter an integer."},
      {"objectives 11", Typed("0.01", "3", "0", "0", "11"), F::kOutOfRange, F::kObjectives,
       "Please enter an integer between 0 and 10."},
      {"objectives 0", Typed("0.01", "3", "0", "0", "0"), F::kAccepted, F::kNoField, ""},
      {"constraints 100", Typed("0.01", "3", "100", "100", "0"), F::kAccepted, F::kNoField, ""},
      {"constraints 101", Typed("0.01", "3", "0", "101", "0"), F::kOutOfRange, F::kConstraints,
       "Please enter an integer between 0 and 100."},
      {"constraints 999", Typed("0.01", "3", "0", "999", "0"), F::kOutOfRange, F::kConstraints,
       "Please enter an integer between 0 and 100."},
      {"constraints negative", Typed("0.01", "3", "0", "-1", "0"), F::kOutOfRange, F::kConstraints,
       "Please enter an integer between 0 and 100."},
      {"more equalities than constraints", Typed("0.01", "3", "3", "2", "0"), F::kOutOfRange,
       F::kEqualities, "Please enter an integer between 0 and 2."},
      {"huge digits", Typed("0.01", "123456789012", "0", "0", "0"), F::kOutOfRange, F::kVariables,
       "Please enter an integer between 1 and 5."},
  };
  for (const Case& c : cases) {
    // Each case needs a new form, because Read keeps the values it accepted before a failure.
    F form(Opened());
    EXPECT_EQ(form.Read(c.texts), c.status) << c.name;
    EXPECT_EQ(form.FailedField(), c.field) << c.name;
    EXPECT_EQ(form.Prompt(), c.prompt) << c.name;
  }
}

TEST(ProblemDescriptionForm, ReadingStopsAtTheFirstFailureInTheReadingOrder) {
  // Accuracy, constraints, equalities, variables, objectives: every field is bad
  // here, the first one named is the accuracy.
  F form(Opened());
  EXPECT_EQ(form.Read(Typed("x", "9", "x", "x", "x")), F::kNotNumber);
  EXPECT_EQ(form.FailedField(), F::kAccuracy);
  EXPECT_EQ(form.Values().variableCount, 3) << "the variables number was not read";

  // A bad constraints number stops before the variables number.
  EXPECT_EQ(form.Read(Typed("0.5", "8", "0", "x", "0")), F::kNotInteger);
  EXPECT_EQ(form.FailedField(), F::kConstraints);
  EXPECT_EQ(form.Values().accuracy, 0.5) << "fields before the failure are read";
  EXPECT_EQ(form.Values().variableCount, 3);
  // The typed 8 was never reached, so the box is still sized by the 3 from opening.
  int n = 0;
  ASSERT_TRUE(form.BoxVariables(&n));
  EXPECT_EQ(n, 3);
}

// Read accepts 1 to 5 variables, but the box opens for 8 and even 100. So Read has to store the
// number although it reports kOutOfRange; 101, 0 and -3 open nothing.
TEST(ProblemDescriptionForm, AnOutOfRangeVariablesNumberStillSizesTheBox) {
  struct Case {
    const char* variables;
    bool opens;
    int count;
  } cases[] = {
      {"8", true, 8}, {"100", true, 100}, {"101", false, 0}, {"0", false, 0}, {"-3", false, 0}};
  for (const Case& c : cases) {
    F form(Opened());
    EXPECT_EQ(form.Read(Typed("0.01", c.variables, "0", "0", "0")), F::kOutOfRange);
    int n = -1;
    EXPECT_EQ(form.BoxVariables(&n), c.opens) << c.variables;
    if (c.opens) {
      EXPECT_EQ(n, c.count);
    }
  }
}

// Read changes only the form: the problem still has its 3 variables afterwards, and ApplyTo then
// writes all five values. The constraint count includes the equalities, so 6 constraints with 2
// equalities leave 4 inequalities.
TEST(ProblemDescriptionForm, AcceptedValuesGoIntoTheProblemOnlyWhenApplied) {
  auto problem = std::make_unique<Problem>();
  problem->New();
  F form(ProblemDescription::FromProblem(*problem));
  ASSERT_EQ(form.Read(Typed("1e-4", "5", "2", "6", "4")), F::kAccepted);
  EXPECT_EQ(problem->variableCount, 3);
  form.Values().ApplyTo(*problem);
  EXPECT_EQ(problem->accuracy, 1e-4);
  EXPECT_EQ(problem->variableCount, 5);
  EXPECT_EQ(problem->equalityCount, 2);
  EXPECT_EQ(problem->constraintCount, 6);
  EXPECT_EQ(problem->objectiveCount, 4);
  EXPECT_EQ(problem->InequalityCount(), 4);
}

}  // namespace
}  // namespace karven
