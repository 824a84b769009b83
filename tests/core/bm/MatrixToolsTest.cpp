#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "ReferenceDecompose.h"
#include "bm/MatrixTools.h"
#include "bm/RandomSource.h"

namespace karven {
namespace {

using Matrix = MatrixTools::Matrix;

constexpr double kMachep = 2.9802322387695312e-8;  // the precision Powell's method passes
constexpr double kVsmall = 7.888609052210118e-31;
constexpr double kRounding = 1e-12;

Matrix Identity(int n) {
  Matrix a(n, std::vector<double>(n, 0.0));
  for (int i = 0; i < n; ++i) a[i][i] = 1.0;
  return a;
}

TEST(MatrixTools, DecomposeOfTheIdentityGivesUnitValuesAndMinusIdentity) {
  // Every left reflection maps its column to its negative, so each value is -1
  // until the sign correction negates it and its column.
  MatrixTools tools;
  Matrix a = Identity(4);
  std::vector<double> q(4, 7.0);
  tools.Decompose(kMachep, kVsmall, a, q.data(), 4);
  EXPECT_EQ(tools.status, 0);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(q[i], 1.0);
    for (int j = 0; j < 4; ++j) EXPECT_EQ(a[i][j], i == j ? -1.0 : 0.0) << i << "," << j;
  }
}

// W^T W = I, and A W = U diag(q) has columns of length q_j: together they say
// that W and q are a singular value decomposition of A.
void ExpectDecomposition(const Matrix& original, const Matrix& w, const std::vector<double>& q) {
  const int n = static_cast<int>(original.size());
  double scale = 0.0;
  for (double v : q) scale = std::max(scale, v);
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      double dot = 0.0;
      for (int k = 0; k < n; ++k) dot += w[k][i] * w[k][j];
      EXPECT_NEAR(dot, i == j ? 1.0 : 0.0, kRounding) << "W^T W at " << i << "," << j;
    }
  }
  for (int j = 0; j < n; ++j) {
    EXPECT_GE(q[j], 0.0);
    double length = 0.0;
    for (int i = 0; i < n; ++i) {
      double aw = 0.0;
      for (int k = 0; k < n; ++k) aw += original[i][k] * w[k][j];
      length += aw * aw;
    }
    EXPECT_NEAR(std::sqrt(length), q[j], 1e-10 * (1.0 + scale)) << "column " << j;
  }
}

TEST(MatrixTools, DecomposeGivesOrthogonalRightFactorOnRandomMatrices) {
  LcgRandomSource random(7);
  auto uniform = [&random] { return 2.0 * random.Next() / RandomSource::kMax - 1.0; };
  for (int n : {1, 2, 3, 5, 10, 30}) {
    for (int round = 0; round < 3; ++round) {
      Matrix a(n, std::vector<double>(n));
      for (auto& row : a)
        for (double& v : row) v = uniform() * (round == 2 ? 1e6 : 1.0);
      if (round == 1 && n > 1) a[n - 1] = a[0];  // rank deficient
      const Matrix original = a;
      MatrixTools tools;
      std::vector<double> q(n);
      tools.Decompose(kMachep, kVsmall, a, q.data(), n);
      ASSERT_EQ(tools.status, 0);
      SCOPED_TRACE("n = " + std::to_string(n) + ", round " + std::to_string(round));
      ExpectDecomposition(original, a, q);
      if (round == 1 && n > 1) {
        double smallest = q[0];
        for (double v : q) smallest = std::min(smallest, v);
        EXPECT_LT(smallest, 1e-6);
      }
    }
  }
}

TEST(MatrixTools, DecomposeOfKnownDiagonalAndSymmetricMatrices) {
  MatrixTools tools;
  Matrix a = {{0.0, 3.0}, {-2.0, 0.0}};  // singular values 3 and 2
  std::vector<double> q(2);
  tools.Decompose(kMachep, kVsmall, a, q.data(), 2);
  std::vector<double> sorted = q;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_NEAR(sorted[0], 2.0, kRounding);
  EXPECT_NEAR(sorted[1], 3.0, kRounding);

  Matrix s = {{2.0, 1.0, 0.0}, {1.0, 2.0, 1.0}, {0.0, 1.0, 2.0}};  // 2 - sqrt2, 2, 2 + sqrt2
  const Matrix original = s;
  std::vector<double> r(3);
  tools.Decompose(kMachep, kVsmall, s, r.data(), 3);
  std::sort(r.begin(), r.end());
  EXPECT_NEAR(r[0], 2.0 - std::sqrt(2.0), kRounding);
  EXPECT_NEAR(r[1], 2.0, kRounding);
  EXPECT_NEAR(r[2], 2.0 + std::sqrt(2.0), kRounding);
}

TEST(MatrixTools, DecomposeOfTheZeroMatrixGivesZeroValues) {
  MatrixTools tools;
  Matrix a(3, std::vector<double>(3, 0.0));
  std::vector<double> q(3, 5.0);
  tools.Decompose(kMachep, kVsmall, a, q.data(), 3);
  EXPECT_EQ(tools.status, 0);
  for (double v : q) EXPECT_EQ(v, 0.0);
  ExpectDecomposition(Matrix(3, std::vector<double>(3, 0.0)), a, q);
}

// A matrix of one of the kinds the method meets: 0 full, 1 rank deficient, 2
// widely scaled, 3 with zero entries, 4 with a column below the reflection
// threshold, 5 with a NaN entry.
Matrix KindOfMatrix(LcgRandomSource& random, int n, int kind) {
  auto uniform = [&random] { return 2.0 * random.Next() / RandomSource::kMax - 1.0; };
  Matrix a(n, std::vector<double>(n));
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      double v = uniform();
      if (kind == 2) v *= std::pow(10.0, 12.0 * uniform());
      if (kind == 3 && (i + j) % 3 == 0) v = 0.0;
      if (kind == 4 && j == n / 2) v *= 1e-17;
      a[i][j] = v;
    }
  if (kind == 1 && n > 2) a[n - 1] = a[1];
  if (kind == 5) a[n / 2][n - 1] = std::nan("");
  return a;
}

// The numbers of q and of the vectors, by Decompose (vectors in the columns)
// and DecomposeToRows (in the rows), that differ from the first form's in any
// bit. Any NaN matches any NaN: which operand's payload and sign a NaN result
// carries is the compiler's choice, not the algorithm's.
int DifferingFromTheReferenceForm(const Matrix& a, int n) {
  auto sameBits = [](double u, double v) {
    return (std::isnan(u) && std::isnan(v)) || std::memcmp(&u, &v, sizeof u) == 0;
  };
  Matrix expected = a, columns = a, rows = a;
  std::vector<double> expectedQ(n, -1.0), q(n, -1.0), rowsQ(n, -1.0);
  test::ReferenceDecompose(kMachep, kVsmall, expected, expectedQ.data(), n);
  MatrixTools tools;
  tools.Decompose(kMachep, kVsmall, columns, q.data(), n);
  if (tools.status != 0) return -1;
  tools.DecomposeToRows(kMachep, kVsmall, rows, rowsQ.data(), n);
  if (tools.status != 0) return -1;
  int differing = 0;
  for (int i = 0; i < n; ++i) {
    differing += !sameBits(q[i], expectedQ[i]) + !sameBits(rowsQ[i], expectedQ[i]);
    for (int j = 0; j < n; ++j)
      differing += !sameBits(columns[i][j], expected[i][j]) + !sameBits(rows[j][i], expected[i][j]);
  }
  return differing;
}

// The same bits as the decomposition as first written, on matrices of every
// kind the method meets: full, rank deficient, widely scaled, with columns
// below the reflection threshold, zero and NaN entries.
TEST(MatrixTools, DecomposeComputesTheBitsOfTheReferenceForm) {
  LcgRandomSource random(29);
  int matrices = 0;
  for (int n = 1; n <= 40; n += (n < 12 ? 1 : 7)) {
    for (int kind = 0; kind < 6; ++kind) {
      SCOPED_TRACE("n = " + std::to_string(n) + ", kind " + std::to_string(kind));
      EXPECT_EQ(DifferingFromTheReferenceForm(KindOfMatrix(random, n, kind), n), 0);
      ++matrices;
    }
  }
  EXPECT_EQ(matrices, 6 * 16);
}

// Every size up to beyond the method's 100 variables (the passes of the
// reduction take rows four at a time and split a rotation of the vectors in
// two): a full matrix and one of another kind at each.
TEST(MatrixTools, DecomposeKeepsTheReferenceBitsAtEverySizeUpTo120) {
  LcgRandomSource random(31);
  for (int n = 1; n <= 120; ++n) {
    for (int kind : {0, 1 + n % 5}) {
      SCOPED_TRACE("n = " + std::to_string(n) + ", kind " + std::to_string(kind));
      EXPECT_EQ(DifferingFromTheReferenceForm(KindOfMatrix(random, n, kind), n), 0);
    }
  }
}

// Several runs in one process (the Python module solves on several threads)
// decompose at once: each gets its own bits, nothing of one decomposition is
// kept where another could meet it.
TEST(MatrixTools, DecompositionsOnSeveralThreadsAtOnceKeepTheirBits) {
  constexpr int kThreads = 4;
  std::vector<Matrix> matrices;
  LcgRandomSource random(37);
  for (int t = 0; t < kThreads; ++t) matrices.push_back(KindOfMatrix(random, 90 + t, t % 3));
  std::vector<int> differing(kThreads, -2);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      int sum = 0;
      for (int round = 0; round < 3; ++round)
        sum += DifferingFromTheReferenceForm(matrices[t], 90 + t);
      differing[t] = sum;
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(differing, std::vector<int>(kThreads, 0));
}

TEST(MatrixTools, SortDescendingKeepsEqualValuesInOrder) {
  std::vector<double> d = {1, 3, 3, 2};
  // Column j of v holds the label 10 j + row, to follow the columns.
  Matrix v(4, std::vector<double>(4));
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) v[i][j] = 10 * j + i;
  MatrixTools::SortDescending(4, d.data(), v);
  EXPECT_EQ(d, (std::vector<double>{3, 3, 2, 1}));
  // The first column goes last; the two columns of the 3s keep their order.
  const int expectedColumn[4] = {1, 2, 3, 0};
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 4; ++i) EXPECT_EQ(v[i][j], 10 * expectedColumn[j] + i) << i << "," << j;
}

TEST(MatrixTools, SortDescendingRowsPermutesRowsAsTheColumnFormDoesColumns) {
  std::vector<double> d = {1, 3, 3, 2}, dRows = d;
  Matrix v(4, std::vector<double>(4));
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) v[i][j] = 10 * j + i;
  Matrix w = v;
  MatrixTools::Transpose(w, 4);
  MatrixTools::SortDescending(4, d.data(), v);
  MatrixTools::SortDescendingRows(4, dRows.data(), w);
  EXPECT_EQ(dRows, d);
  MatrixTools::Transpose(w, 4);
  EXPECT_EQ(w, v);
}

TEST(MatrixTools, TransposeSwapsAcrossTheDiagonal) {
  Matrix v = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
  MatrixTools::Transpose(v, 3);
  EXPECT_EQ(v, (Matrix{{1, 4, 7}, {2, 5, 8}, {3, 6, 9}}));
}

TEST(MatrixTools, SignOfNegativePositiveAndBothZeros) {
  struct Case {
    double v;
    int sign;
  } cases[] = {{-2.5, -1}, {-1e-300, -1}, {-0.0, 0}, {0.0, 0}, {1e-300, 1}, {4.0, 1}};
  for (const Case& c : cases) EXPECT_EQ(MatrixTools::Sign(c.v), c.sign) << c.v;
}

}  // namespace
}  // namespace karven
