#include "Json.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "CliSupport.h"
#include "base/NumberText.h"
#include "run/RunReport.h"

namespace karven::cli {

// JSON has no NaN or infinity, so both become null.
std::string JsonNumber(double value) { return std::isfinite(value) ? FormatExact(value) : "null"; }

std::string JsonArray(const std::vector<double>& values) {
  std::string text = "[";
  for (size_t i = 0; i < values.size(); ++i) {
    if (i > 0) text += ",";
    text += JsonNumber(values[i]);
  }
  return text + "]";
}

namespace {

// The length of the well-formed UTF-8 sequence at text[at] (1 ... 4), or 0
// when the byte there does not start one: the lead byte's range decides the
// length and the range of the second byte (no overlong forms, no surrogates,
// nothing above U+10FFFF), the others are continuation bytes.
std::size_t Utf8SequenceLength(const std::string& text, std::size_t at) {
  const auto byte = [&](std::size_t i) {
    return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u;
  };
  const unsigned lead = byte(at);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned low = 0x80, high = 0xbf;  // the second byte's range
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3;
    if (lead == 0xe0) low = 0xa0;
    if (lead == 0xed) high = 0x9f;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4;
    if (lead == 0xf0) low = 0x90;
    if (lead == 0xf4) high = 0x8f;
  } else {
    return 0;
  }
  if (byte(at + 1) < low || byte(at + 1) > high) return 0;
  for (std::size_t k = 2; k < length; ++k)
    if (byte(at + k) < 0x80 || byte(at + k) > 0xbf) return 0;
  return length;
}

}  // namespace

std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (std::size_t at = 0; at < text.size();) {
    const char c = text[at];
    const std::size_t length = Utf8SequenceLength(text, at);
    if (length == 0) {
      // A byte that is no UTF-8 (a file name in another encoding): JSON text
      // is Unicode, so it becomes the lone surrogate U+DC80 + (byte - 0x80),
      // as Python's surrogateescape reads it; os.fsencode gives the byte back.
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\u%04x", 0xdc00u + static_cast<unsigned char>(c));
      out += buffer;
      ++at;
      continue;
    }
    if (length > 1) {
      out.append(text, at, length);
      at += length;
      continue;
    }
    ++at;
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
  // The note on a failed end point; a Lipschitz estimate made by the run.
  text += ",\"note\":" + JsonString(report.note);
  text += ",\"estimateEvaluations\":" + std::to_string(report.estimateEvaluations);
  text += ",\"estimatePoint\":" + JsonArray(report.estimatePoint);
  text += ",\"estimateValue\":" +
          (report.estimatePoint.empty() ? std::string("null") : JsonNumber(report.estimateValue));
  // What NLopt said beyond its result code, and the points it proposed outside the box.
  if (report.method == RunMethod::kNlopt) {
    text += ",\"detail\":" + JsonString(report.detail);
    text += ",\"clampedPoints\":" + std::to_string(report.clampedPoints);
  }
  // pagmo's algorithm and parameters, the generations evolved, and the front
  // of a run of several objectives (hypervolume up to its reference point).
  if (report.method == RunMethod::kPagmo) {
    text += ",\"detail\":" + JsonString(report.detail);
    text += ",\"generations\":" + std::to_string(report.iterations);
    if (report.frontSize > 0 || !report.frontReference.empty()) {
      text += ",\"front\":{\"size\":" + std::to_string(report.frontSize);
      text += ",\"added\":" + std::to_string(report.frontPointsAdded);
      text += ",\"hypervolume\":" + JsonNumber(report.frontHypervolume);
      text += ",\"reference\":" + JsonArray(report.frontReference) + "}";
    }
  }
  text += ",\"seed\":" + std::to_string(report.seed);
  text += ",\"violation\":" + JsonNumber(report.violation);
  text += ",\"feasible\":" + std::string(report.feasible ? "true" : "false");
  text += ",\"budget\":" + JsonBudget(report);
  return text + "}";
}

}  // namespace karven::cli
