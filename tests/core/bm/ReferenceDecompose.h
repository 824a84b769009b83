#pragma once

#include <vector>

namespace karven::test {

// The singular value decomposition as it was first written: the Golub-Reinsch
// steps on the matrix of row vectors, column by column as the description
// reads. MatrixTools computes the same numbers in another memory order; the
// tests compare the two bit for bit, and the benchmark times them side by side.
void ReferenceDecompose(double machinePrecision, double tol, std::vector<std::vector<double>>& a,
                        double* q, int n);

}  // namespace karven::test
