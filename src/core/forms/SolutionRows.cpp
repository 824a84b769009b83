/*
 * Lays variables, equalities, inequalities and the objective out as one list of rows numbered by
 * t. KindOf finds the group from the counts, and Label, Value and Multiplier ask it before they
 * use t, so a row outside the list reads no array. The caller passes the arrays, which must be as
 * long as the counts require.
 */
#include "forms/SolutionRows.h"

#include <algorithm>
#include <vector>

#include "base/NumberText.h"
#include "base/TextFile.h"
#include "forms/ScrollRule.h"
#include "problem/Limits.h"

namespace karven {

SolutionRows::SolutionRows(int variableCount, int equalityCount, int constraintCount)
    : n_(std::clamp(variableCount, 0, kMaxVariables)),
      a_(0),
      m_(std::clamp(constraintCount, 0, kResultVectorSize - 1)) {
  // Members are initialised in declaration order, a_ before m_, so a_ can take m_ as its limit
  // only here.
  a_ = std::clamp(equalityCount, 0, m_);
}

SolutionRows::Kind SolutionRows::KindOf(int t) const {
  if (t < 0 || t >= Count()) return Kind::kNone;
  if (t < n_) return Kind::kVariable;
  if (t < n_ + a_) return Kind::kEquality;
  // With n = 2, a = 1 and m = 3, row 2 is the equality, rows 3 and 4 are inequalities and row 5 is
  // the objective.
  if (t < n_ + m_) return Kind::kInequality;
  return Kind::kObjective;
}

std::string SolutionRows::Label(int t) const {
  switch (KindOf(t)) {
    case Kind::kVariable:
      return ScrollRule::RowLabel("Variable %2i", t);
    case Kind::kEquality:
      return ScrollRule::RowLabel("Equality %2i", t - n_);
    case Kind::kInequality:
      return ScrollRule::RowLabel("Inequality %2i", t - n_ - a_);
    case Kind::kObjective:
      return "Objective";
    case Kind::kNone:
      break;
  }
  return {};
}

double SolutionRows::Value(int t, const double* working, const double* resultVector,
                           double currentValue) const {
  switch (KindOf(t)) {
    case Kind::kVariable:
      return working[t];
    case Kind::kEquality:
    case Kind::kInequality:
      // Equalities come first in the vector, so one offset serves both kinds.
      return resultVector[t - n_];
    case Kind::kObjective:
      return currentValue;
    case Kind::kNone:
      break;
  }
  return 0.0;
}

bool SolutionRows::Multiplier(int t, const double* multipliers, double* value) const {
  const Kind kind = KindOf(t);
  if (kind != Kind::kEquality && kind != Kind::kInequality) return false;
  *value = multipliers[t - n_];
  return true;
}

std::string SolutionRows::ValueText(double value) { return FormatDouble("%.15g", value); }

bool SolutionRows::ParseField(std::string_view text, double* value) {
  const std::vector<TextWord> words = SplitWords(text);
  return words.size() == 1 && ParseDoubleWord(words[0].text, value);
}

}  // namespace karven
