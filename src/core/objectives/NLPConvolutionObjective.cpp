#include "objectives/NLPConvolutionObjective.h"

#include "objectives/ProblemFunctions.h"

namespace karven {

void NLPConvolutionObjective::FillVector(const double* x, double* out) {
  ConvolutionProblemVector(workbench_, x, out);
}

}  // namespace karven
