/*
 * Carries a problem's sizes and accuracy to the texts of a dialog and back. FromProblem copies
 * them out, ShownTexts formats them, Read parses the edited texts into values_, and ApplyTo writes
 * a description into a Problem. Read changes only the form's own copy, so a Problem stays as it
 * was until ApplyTo is called on it.
 */
#include "forms/ProblemDescriptionForm.h"

#include "problem/Limits.h"
#include "problem/Problem.h"
#include "settings/FieldText.h"

namespace karven {

ProblemDescription ProblemDescription::FromProblem(const Problem& problem) {
  ProblemDescription values;
  values.accuracy = problem.accuracy;
  values.variableCount = problem.variableCount;
  values.equalityCount = problem.equalityCount;
  values.constraintCount = problem.constraintCount;
  values.objectiveCount = problem.objectiveCount;
  return values;
}

void ProblemDescription::ApplyTo(Problem& problem) const {
  problem.accuracy = accuracy;
  problem.variableCount = variableCount;
  problem.equalityCount = equalityCount;
  problem.constraintCount = constraintCount;
  problem.objectiveCount = objectiveCount;
}

ProblemDescriptionForm::Texts ProblemDescriptionForm::ShownTexts() const {
  Texts texts;
  texts.accuracy = FieldText::FormatNumber(values_.accuracy);
  texts.variables = std::to_string(values_.variableCount);
  texts.equalities = std::to_string(values_.equalityCount);
  texts.constraints = std::to_string(values_.constraintCount);
  texts.objectives = std::to_string(values_.objectiveCount);
  return texts;
}

// Keeps the field and its prompt for the dialog and hands the status back, so that a failing read
// can end in one return statement.
ProblemDescriptionForm::Status ProblemDescriptionForm::Refuse(Field field, Status status,
                                                              std::string prompt) {
  failed_ = field;
  prompt_ = std::move(prompt);
  return status;
}

ProblemDescriptionForm::Status ProblemDescriptionForm::ReadInteger(Field field,
                                                                   const std::string& text, int min,
                                                                   int max, int* value) {
  int parsed = 0;
  switch (FieldText::ParseInteger(text, &parsed)) {
    case FieldText::kNotInteger:
      return Refuse(field, kNotInteger, FieldText::IntegerPrompt());
    // Nothing is stored in this case, unlike an integer that parses but lies outside min ... max.
    case FieldText::kTooLarge:
      return Refuse(field, kOutOfRange, FieldText::RangePrompt(min, max));
    case FieldText::kInteger:
      break;
  }
  // The integer is taken before its range is checked.
  *value = parsed;
  if (parsed < min || parsed > max)
    return Refuse(field, kOutOfRange, FieldText::RangePrompt(min, max));
  return kAccepted;
}

ProblemDescriptionForm::Status ProblemDescriptionForm::Read(const Texts& texts) {
  failed_ = kNoField;
  prompt_.clear();
  double accuracy = 0.0;
  if (!FieldText::ParseNumber(texts.accuracy, &accuracy))
    return Refuse(kAccuracy, kNotNumber, FieldText::NumberPrompt());
  values_.accuracy = accuracy;
  // The constraints number comes before the equalities number because it is the upper limit of the
  // next read.
  Status status =
      ReadInteger(kConstraints, texts.constraints, 0, kMaxConstraints, &values_.constraintCount);
  if (status != kAccepted) return status;
  // An out-of-range constraints number has already returned, so this limit is never negative. With
  // 3 constraints, 4 equalities are refused, yet the 4 stays in values_.
  status = ReadInteger(kEqualities, texts.equalities, 0, values_.constraintCount,
                       &values_.equalityCount);
  if (status != kAccepted) return status;
  status = ReadInteger(kVariables, texts.variables, kFieldMinVariables, kFieldMaxVariables,
                       &values_.variableCount);
  if (status != kAccepted) return status;
  return ReadInteger(kObjectives, texts.objectives, 0, kMaxObjectives, &values_.objectiveCount);
}

bool ProblemDescriptionForm::BoxVariables(int* count) const {
  // Read can leave an out-of-range integer behind, so the count is checked again: 7 variables are
  // refused by Read but pass here, while 0 gives false and leaves count unwritten.
  if (values_.variableCount < 1 || values_.variableCount > kMaxVariables) return false;
  *count = values_.variableCount;
  return true;
}

}  // namespace karven
