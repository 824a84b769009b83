#include "Json.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "CliSupport.h"
#include "base/NumberText.h"
#include "run/RunReport.h"

namespace karven::cli {

namespace {

std::string Number(double value) { return std::isfinite(value) ? FormatExact(value) : "null"; }

std::string Array(const std::vector<double>& values) {
  std::string text = "[";
  for (size_t i = 0; i < values.size(); ++i) {
    if (i > 0) text += ",";
    text += Number(values[i]);
  }
  return text + "]";
}

}  // namespace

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

std::string RunReportJson(const RunReport& report) {
  std::string text = "{";
  text += "\"method\":" + JsonString(std::string(RunMethodName(report.method)));
  text += ",\"status\":" + std::to_string(report.status);
  text += ",\"statusText\":" + JsonString(report.StatusText());
  text += ",\"stopped\":" + std::string(report.stopped ? "true" : "false");
  text += ",\"value\":" + Number(report.value);
  text += ",\"point\":" + Array(report.point);
  text += ",\"resultVector\":" + Array(report.resultVector);
  text += ",\"multipliers\":" + Array(report.multipliers);
  text += ",\"evaluations\":" + std::to_string(report.evaluations);
  text += ",\"seconds\":" + Number(report.seconds);
  return text + "}";
}

}  // namespace karven::cli
