#pragma once

#include <string>

namespace karven {

class Problem;

// The sizes and the accuracy edited in the problem description dialog.
struct ProblemDescription {
  double accuracy = 0.0;
  int variableCount = 0;
  int equalityCount = 0;
  int constraintCount = 0;
  int objectiveCount = 0;

  static ProblemDescription FromProblem(const Problem& problem);
  void ApplyTo(Problem& problem) const;
};

// Reading the fields of the problem description dialog. The fields are read in
// a fixed order (accuracy, constraints, equalities, variables, objectives) and
// the reading stops at the first field that fails; every field read before it,
// and an integer field whose integer was read but lies out of its range, keeps
// its new value, as the box dialog needs the variables number as far as it
// could be read.
//
// The model holds at most 100 constraints in all with 0 <= a <= m, so the
// constraints number takes 0 ... 100 and the equalities number 0 ... m (the
// constraints number just read); the variables number 1 ... 5, the objectives
// number 0 ... 10.
class ProblemDescriptionForm {
 public:
  enum Field { kNoField = -1, kAccuracy, kConstraints, kEqualities, kVariables, kObjectives };
  enum Status {
    kAccepted = 0,
    kNotNumber = 1,   // "Please enter a number."
    kNotInteger = 2,  // "Please enter an integer."
    kOutOfRange = 3,  // "Please enter an integer between %1 and %2."
  };
  // The range of the "Variables number" field (the problem itself holds up
  // to kMaxVariables).
  static constexpr int kFieldMinVariables = 1;
  static constexpr int kFieldMaxVariables = 5;
  static constexpr int kMaxObjectives = 10;

  struct Texts {
    std::string accuracy;
    std::string variables;
    std::string equalities;
    std::string constraints;
    std::string objectives;
  };

  explicit ProblemDescriptionForm(const ProblemDescription& values) : values_(values) {}

  // The texts of the fields for the current values.
  Texts ShownTexts() const;
  // Reads the texts in the reading order; see the class comment.
  Status Read(const Texts& texts);
  Field FailedField() const { return failed_; }
  // The prompt of the last failed read, empty after an accepted one.
  const std::string& Prompt() const { return prompt_; }
  const ProblemDescription& Values() const { return values_; }

  // The number of variables the box dialog edits after a read: the variables
  // number as far as it was read, when it lies in 1 ... 100; false otherwise.
  bool BoxVariables(int* count) const;

 private:
  Status Refuse(Field field, Status status, std::string prompt);
  Status ReadInteger(Field field, const std::string& text, int min, int max, int* value);

  ProblemDescription values_;
  Field failed_ = kNoField;
  std::string prompt_;
};

}  // namespace karven
