#pragma once

#include <string>
#include <vector>

namespace karven {
struct RunReport;
}

namespace karven::cli {

// The run report as one JSON object on one line; numbers with 17 significant
// digits, a value that is not finite as null (JSON has no NaN or infinity).
std::string RunReportJson(const RunReport& report);

// The budget that ended the run ("evaluations", "time"), null for none.
std::string JsonBudget(const RunReport& report);

// A JSON string literal for text; a byte that is not UTF-8 becomes the escape of
// the lone surrogate U+DC80 ... U+DCFF, as Python's surrogateescape reads it.
std::string JsonString(const std::string& text);
// A number with 17 significant digits, null when it is not finite; an array of them.
std::string JsonNumber(double value);
std::string JsonArray(const std::vector<double>& values);

}  // namespace karven::cli
