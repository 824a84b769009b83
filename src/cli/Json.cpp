#include "Json.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "CliSupport.h"
#include "base/NumberText.h"
#include "run/RunReport.h"

namespace karven::cli {

std::string JsonNumber(double value) { return std::isfinite(value) ? FormatExact(value) : "null"; }

std::string JsonArray(const std::vector<double>& values) {
  std::string text = "[";
  for (size_t i = 0; i < values.size(); ++i) {
    if (i > 0) text += ",";
    text += JsonNumber(values[i]);
  }
  return text + "]";
}

std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char buffer[8];
          std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
          out += buffer;
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

std::string JsonBudget(const RunReport& report) {
  return report.budget.empty() ? "null" : JsonString(report.budget);
}

std::string RunReportJson(const RunReport& report) {
  std::string text = "{";
  text += "\"method\":" + JsonString(report.MethodName());
  text += ",\"status\":" + std::to_string(report.status);
  text += ",\"statusText\":" + JsonString(report.StatusText());
  text += ",\"stopped\":" + std::string(report.stopped ? "true" : "false");
  text += ",\"value\":" + JsonNumber(report.value);
  text += ",\"point\":" + JsonArray(report.point);
  text += ",\"resultVector\":" + JsonArray(report.resultVector);
  text += ",\"multipliers\":" + JsonArray(report.multipliers);
  text += ",\"evaluations\":" + std::to_string(report.evaluations);
  text += ",\"seconds\":" + JsonNumber(report.seconds);
  text += ",\"budget\":" + JsonBudget(report);
  // What NLopt said beyond its result code.
  if (report.method == RunMethod::kNlopt) text += ",\"detail\":" + JsonString(report.detail);
  return text + "}";
}

}  // namespace karven::cli
