#include "bm/ConjugateGradients.h"

#include "settings/MethodSettings.h"

namespace karven {

const char* ConjugateGradients::StatusText(int code) {
  switch (code) {
    case kOk: return "normal end";
    case kStopped: return "stopped by the user, evaluation error during an iteration, or no step found twice";
    case kEvaluationError: return "function evaluation error";
    case kNoMemory: return "not enough memory";
    default: return "unknown status";
  }
}

ConjugateGradients::ConjugateGradients(const MethodSettings& settings) : DirectSearch(settings) {}

void ConjugateGradients::Release() {
  xw_ = g_ = gOld_ = d_ = dNew_ = {};
  a_ = b_ = {};
}

double ConjugateGradients::EvaluateAlong(double) { return 0.0; }

int ConjugateGradients::Run(int, double*, const double*, const double*, double, double&) {
  // Being written.
  status = kNoMemory;
  return status;
}

}  // namespace karven
