#pragma once

#include <string>
#include <string_view>

namespace karven {

// Reading and showing the numbers of the dialogs' fields (the method settings
// and the editing dialogs), with the number texts of base/NumberText.h: a
// decimal point whatever the locale, an optional sign, blanks around the text
// allowed. The prompts are the window framework's standard texts.
class FieldText {
 public:
  enum IntegerStatus {
    kInteger = 0,     // *value holds the integer
    kNotInteger = 1,  // "Please enter an integer."
    kTooLarge = 2,    // a run of digits beyond any int: an integer out of every range
  };

  // The text without the blanks around it.
  static std::string_view Trim(std::string_view text);
  static IntegerStatus ParseInteger(std::string_view text, int* value);
  // A finite number; "nan" and "inf" are not numbers here.
  static bool ParseNumber(std::string_view text, double* value);
  // The shortest text that reads back as value (FormatShortest).
  static std::string FormatNumber(double value);

  static std::string NumberPrompt() { return "Please enter a number."; }
  static std::string IntegerPrompt() { return "Please enter an integer."; }
  // "Please enter an integer between %1 and %2." with the bounds filled in.
  static std::string RangePrompt(int min, int max);
  // "Please enter a number between %1 and %2." with the bounds filled in.
  static std::string NumberRangePrompt(int min, int max);
};

}  // namespace karven
