#include "bm/PowellMethod.h"

#include "bm/RandomSource.h"
#include "settings/MethodSettings.h"

namespace karven {

const char* PowellMethod::StatusText(int code) {
  switch (code) {
    case kOk: return "normal end";
    case kStopped: return "stopped by the user";
    case kEvaluationError: return "function evaluation error";
    case kNoMemory: return "not enough memory";
    case kTooManyVariables: return "more than 100 variables";
    case kBadAccuracy: return "accuracy not greater than 0";
    case kNoVariables: return "no variables";
    default: return "unknown status";
  }
}

PowellMethod::PowellMethod(const MethodSettings& settings, RandomSource& random)
    : DirectSearch(settings), random_(random) {}

void PowellMethod::Release() {
  v_ = {};
  d_ = X_ = Y_ = z_ = q0_ = q1_ = T_ = {};
}

int PowellMethod::Run(int, double*, const double*, const double*, double, double&) {
  // Being written.
  status = kNoMemory;
  return status;
}

}  // namespace karven
