#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace karven {

// The number texts of the workbench, written and read with the decimal point
// "." whatever locale the process runs in: a windowed program takes the user's
// locale, whose mark may be ",", and the files, dialog fields, messages and the
// command line's words are read back with ".".

// --- Writing ---

// One double formatted by a printf format (one conversion, such as "%6.4lf",
// with any text around it) in the "C" locale.
std::string FormatDouble(const char* format, double value);
// "%.17g": every double reads back as itself.
std::string FormatExact(double value);
// The "%.Ng" text with the fewest significant digits N that reads back as
// value, so that 0.1 shows as "0.1", not as 0.10000000000000001.
std::string FormatShortest(double value);
// The shortest text that reads back as value in the plain or the exponent
// form, whichever is shorter ("0.0001" is "1e-04"), as std::to_chars writes it.
std::string FormatShortestPlainOrExponent(double value);

// The longest text a number takes with the given significant digits, in the
// exponent form that "%.Ng" and FormatShortest both use when the exponent has
// three digits: "-d.ddd...de-ddd" with every digit d. A field that shows this
// text whole shows every value of that many digits whole (17 for
// FormatShortest, which never needs more).
std::string LongestNumberText(int significantDigits, char digit = '8');
inline constexpr int kShortestFormDigits = 17;

// --- Reading ---

// The number at the start of text as "%lf" reads it: optional sign, decimal
// digits with fraction and exponent, or inf/nan. Returns the number of
// characters read, 0 when text does not start with a number. A number beyond
// the doubles reads as the infinity or the zero of the overflow.
std::size_t ScanDouble(std::string_view text, double* value);
// A whole word as "%lf" reads it. A word with anything after the number is refused.
bool ParseDoubleWord(std::string_view word, double* value);
// A whole word that is a finite number: optional sign, decimal digits with
// fraction and exponent. "nan", "inf" and a number beyond the doubles (whose
// text would not read back) are refused. No blanks around it.
bool ParseNumberWord(std::string_view word, double* value);

// How a whole word reads as an integer.
enum class IntegerWord {
  kInteger,     // *value holds it
  kNotInteger,  // not an integer at all
  kOutOfRange,  // an optional sign and digits, but outside the range asked for
};
// A whole word as an integer from min to max: an optional sign and decimal
// digits ("%d"); with anyBase also 0x... as hexadecimal and a leading 0 as
// octal ("%i"). No blanks around it. *value is changed only for kInteger.
IntegerWord ReadIntegerWord(std::string_view word, long long min, long long max, long long* value,
                            bool anyBase = false);
// A whole word as an int (ReadIntegerWord over the range of int).
bool ParseIntWord(std::string_view word, int* value, bool anyBase = false);

}  // namespace karven
