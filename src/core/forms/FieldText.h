#pragma once

#include <string>
#include <string_view>

namespace karven {

// Reading and showing the numbers of the editing dialogs' fields, independent
// of the process locale: a decimal point, an optional sign, blanks around the
// text allowed. The prompts are the window framework's standard texts.
class FieldText {
 public:
  enum IntegerStatus {
    kInteger = 0,     // *value holds the integer
    kNotInteger = 1,  // "Please enter an integer."
    kTooLarge = 2,    // a run of digits beyond any int: an integer out of every range
  };

  static IntegerStatus ParseInteger(std::string_view text, int* value);
  // A finite number; "nan" and "inf" are not numbers here.
  static bool ParseNumber(std::string_view text, double* value);
  // The shortest text that reads back as value.
  static std::string FormatNumber(double value);
  // The longest text a number takes with the given significant digits, in
  // the exponent form that "%.Ng" and the shortest form both use when the
  // exponent has three digits: "-d.ddd...de-ddd" with every digit d. A field
  // that shows this text whole shows every value of that many digits whole
  // (17 for FormatNumber, which never needs more).
  static std::string LongestNumberText(int significantDigits, char digit = '8');
  static constexpr int kShortestFormDigits = 17;

  static std::string NumberPrompt() { return "Please enter a number."; }
  static std::string IntegerPrompt() { return "Please enter an integer."; }
  // "Please enter an integer between %1 and %2." with the bounds filled in.
  static std::string RangePrompt(int min, int max);
};

}  // namespace karven
