#pragma once

#include <vector>

#include "bm/Objective.h"

namespace karven {

// Square-matrix tools of the method chain: the singular value decomposition with
// which Powell's method finds the principal axes of its quadratic model (the
// Golub-Reinsch method, restricted to the right factor), the sorting of singular
// values with their vectors, transposition in place, and a sign function used by
// the line search. A matrix is n row vectors of n doubles, element [i][j] being
// row i, column j.
class MatrixTools : public Objective {
 public:
  using Matrix = std::vector<std::vector<double>>;

  enum Status {
    kOk = 0,
    kNoMemory = 3,  // the decomposition could not allocate its work vector
  };

  // Decomposes a = U diag(q) W^T and leaves W (right singular vectors in the
  // columns) in a; U is not formed. machinePrecision is the caller's relative
  // precision (scaled by the norm estimate for the convergence test), tol the
  // smallest sum of squares for which a Householder reflection is made. Sets
  // status to 0, or to 3 (a and q untouched) when the work vector cannot be had.
  void Decompose(double machinePrecision, double tol, Matrix& a, double* q, int n);
  // The same decomposition, bit for bit, leaving the right singular vectors in
  // the rows of a instead (a receives W^T): for a caller that keeps its
  // directions as rows.
  void DecomposeToRows(double machinePrecision, double tol, Matrix& a, double* q, int n);

  // Reorders d into non-increasing order and permutes the columns of v alike.
  // An element equal to the current maximum never replaces it.
  static void SortDescending(int n, double* d, Matrix& v);
  // The same permutation applied to the rows of w (the columns of w^T).
  static void SortDescendingRows(int n, double* d, Matrix& w);
  // Swaps v[i][j] and v[j][i] for every i < j.
  static void Transpose(Matrix& v, int n);
  // -1 for v < 0, 0 for +0.0 and -0.0, 1 otherwise (NaN included).
  static int Sign(double v);

  // Number of variables of the current run.
  int n = 0;

 protected:
  // Superdiagonal of the bidiagonal form, the sums of one reflection and of the
  // next, and the matrix in one block of n rows; present only while a
  // decomposition runs.
  std::vector<double> decompositionWork;

 private:
  void Factorise(double machinePrecision, double tol, Matrix& a, double* q, int n, bool rowsOut);
};

}  // namespace karven
