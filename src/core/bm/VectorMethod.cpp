/*
 * Evaluates m + 1 values and their Jacobian through evaluator, counting the work and offering each
 * point that leaves status at 0 to best_. Prepare must size the buffers first; EvaluateAt then
 * fills values_ at a point, and DerivativesAt completes jacobian_ for that same point if it is not
 * yet valid.
 */
#include "bm/VectorMethod.h"

#include <algorithm>

namespace karven {

void VectorMethod::EvaluateVector(const double* point, double* out) {
  evaluator->EvaluateVector(point, out);
  status = evaluator->status;
  ++evaluations;
  if (status == 0) best_.Offer(point, out);
}

void VectorMethod::ResetCounts() {
  evaluations = gradientEvaluations = exactEvaluations = differenceFallbacks = reevaluations = 0;
  status = 0;
}

void VectorMethod::Prepare(int variables, int m, int a, const double* lower, const double* upper,
                           bool exact, double tolerance) {
  n = variables;
  m_ = m;
  lower_ = lower;
  upper_ = upper;
  exact_ = exact;
  values_.assign(m + 1, 0.0);
  jacobian_.assign(static_cast<std::size_t>(m + 1) * n, 0.0);
  work_.assign(m + 1, 0.0);
  displaced_.assign(n, 0.0);
  best_.Reset(n, m, a, tolerance);
  jacobianValid_ = exactTried_ = false;
}

void VectorMethod::ReleaseVectors() {
  for (std::vector<double>* store : {&values_, &jacobian_, &work_, &displaced_}) {
    store->clear();
    store->shrink_to_fit();
  }
  best_.Release();
}

void VectorMethod::EvaluateWithGradient(const double* x) {
  exactTried_ = true;
  jacobianValid_ = evaluator->EvaluateVectorGradient(x, values_.data(), jacobian_.data());
  status = evaluator->status;
  ++evaluations;
  if (jacobianValid_ && status == 0) ++exactEvaluations;
  if (status == 0) best_.Offer(x, values_.data());
}

void VectorMethod::EvaluateAt(const double* x, bool withDerivatives) {
  jacobianValid_ = exactTried_ = false;
  if (withDerivatives && exact_)
    EvaluateWithGradient(x);
  else
    EvaluateVector(x, values_.data());
}

bool VectorMethod::DerivativesAt(const double* x) {
  if (status != 0) return false;
  // The flags and values_ describe the point last given to EvaluateAt; x is not compared with it,
  // so the caller must pass the same point.
  if (jacobianValid_) return true;
  // A point first evaluated without its derivatives is evaluated again with them.
  if (exact_ && !exactTried_) {
    ++reevaluations;
    EvaluateWithGradient(x);
    if (status != 0) return false;
    if (jacobianValid_) return true;
  }
  if (exact_) ++differenceFallbacks;
  // Jacobian displaces coordinates in place, so it works on a copy and x stays untouched.
  std::copy_n(x, n, displaced_.begin());
  // The differences run through EvaluateVector, which already raises evaluations: 10 before and 16
  // after adds 6 here, a share of the total.
  const long long before = evaluations;
  Jacobian(displaced_.data(), values_.data(), m_ + 1, lower_, upper_, jacobian_.data(),
           work_.data());
  gradientEvaluations += evaluations - before;
  if (status != 0) return false;
  jacobianValid_ = true;
  return true;
}

}  // namespace karven
