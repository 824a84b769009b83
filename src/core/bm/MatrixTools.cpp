#include "bm/MatrixTools.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

// The decomposition is compiled twice where the compiler can: for processors
// with AVX2, whose wider vectors make the same additions and multiplications
// (there is no fused multiply-add in that target, so every number is formed
// exactly as in the plain build), and for all others; the loader picks one.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define KARVEN_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define KARVEN_VECTOR_CLONES
#endif

namespace karven {

void MatrixTools::Decompose(double machinePrecision, double tol, Matrix& a, double* q, int n) {
  Factorise(machinePrecision, tol, a, q, n, false);
}

void MatrixTools::DecomposeToRows(double machinePrecision, double tol, Matrix& a, double* q,
                                  int n) {
  Factorise(machinePrecision, tol, a, q, n, true);
}

namespace {

// The steps are those of Golub and Reinsch, each number formed by the same
// operations in the same order; only the memory order differs. The matrix is
// copied into one block of rows, and every loop that the description writes
// down a column runs along rows instead: the sums of a reflection for all
// later columns are gathered row by row (each sum still adds its terms in row
// order, and no update of one column feeds the sum of another), and the QR
// sweeps rotate pairs of columns of the transposed block, where a column is
// contiguous.
//
// The QR sweeps never read the vectors: their rotations follow from q and e
// alone. So from kDeferredRotationsFrom variables on, each rotation of the
// vectors is written a step late, after the next step's divisions and square
// roots, and the processor does the one while it waits for the others; for
// fewer the rotations are too short to gain.
constexpr int kDeferredRotationsFrom = 16;

// sqrt(a^2 + b^2) divided through by the larger magnitude, so that neither
// square can overflow or underflow.
inline double Hypotenuse(double a, double b) {
  const double absA = std::fabs(a);
  const double absB = std::fabs(b);
  if (absA > absB) {
    const double r = b / a;
    return absA * std::sqrt(r * r + 1.0);
  }
  if (absB == 0.0) return 0.0;
  const double r = a / b;
  return absB * std::sqrt(r * r + 1.0);
}

// Cosine and sine of the rotation that maps (f, h) onto (z, 0); a zero
// hypotenuse gives the identity rotation.
inline void Rotation(double f, double h, double z, double& cs, double& sn) {
  if (z == 0.0) {
    cs = 1.0;
    sn = 0.0;
  } else {
    cs = f / z;
    sn = h / z;
  }
}

// The block of n rows of n doubles, row i at b + i n.
struct Block {
  double* b;
  std::size_t size;
  double* row(int i) const { return b + static_cast<std::size_t>(i) * size; }
};

// row[j] += v[j] * a for j < count, row and v apart; inlined into each build
// of its callers.
[[gnu::always_inline]] inline void AddMultiple(double* __restrict row, const double* __restrict v,
                                               double a, int count) {
  for (int j = 0; j < count; ++j) row[j] += v[j] * a;
}

// Householder reduction to bidiagonal form: q the diagonal, e the superdiagonal
// (e[i] couples q[i-1] and q[i]). Returns the norm estimate x; g receives the
// last right reflection's value, where the accumulation starts.
[[gnu::always_inline]] inline double Bidiagonalise(double tol, Block m, double* q, double* e,
                                                   double* sums, int n, double& gOut) {
  double g = 0.0;
  double x = 0.0;
  for (int i = 0; i < n; ++i) {
    double* ri = m.row(i);
    e[i] = g;
    double s = 0.0;
    for (int j = i; j < n; ++j) s += m.row(j)[i] * m.row(j)[i];
    if (s < tol) {
      g = 0.0;
    } else {
      const double f = ri[i];
      g = f < 0.0 ? std::sqrt(s) : -std::sqrt(s);
      const double h = f * g - s;
      ri[i] = f - g;
      // kappa_j = (sum over k >= i of a[k][i] a[k][j]) / h for every j > i.
      for (int j = i + 1; j < n; ++j) sums[j] = 0.0;
      for (int k = i; k < n; ++k) {
        const double* rk = m.row(k);
        const double aki = rk[i];
        for (int j = i + 1; j < n; ++j) sums[j] += aki * rk[j];
      }
      for (int j = i + 1; j < n; ++j) sums[j] /= h;
      for (int k = i; k < n; ++k) {
        double* rk = m.row(k);
        const double aki = rk[i];
        for (int j = i + 1; j < n; ++j) rk[j] += sums[j] * aki;
      }
    }
    q[i] = g;
    s = 0.0;
    for (int j = i + 1; j < n; ++j) s += ri[j] * ri[j];
    if (i + 1 >= n || s < tol) {
      g = 0.0;
    } else {
      const double f = ri[i + 1];
      g = f < 0.0 ? std::sqrt(s) : -std::sqrt(s);
      const double h = f * g - s;
      ri[i + 1] = f - g;
      for (int j = i + 1; j < n; ++j) e[j] = ri[j] / h;
      // kappa_j = sum over k > i of a[j][k] a[i][k]; row j += kappa_j e. The
      // rows are taken four at a time, their sums side by side, so that the
      // additions of one sum need not wait for each other.
      int j = i + 1;
      for (; j + 3 < n; j += 4) {
        double* r0 = m.row(j);
        double* r1 = m.row(j + 1);
        double* r2 = m.row(j + 2);
        double* r3 = m.row(j + 3);
        double k0 = 0.0, k1 = 0.0, k2 = 0.0, k3 = 0.0;
        for (int k = i + 1; k < n; ++k) {
          k0 += r0[k] * ri[k];
          k1 += r1[k] * ri[k];
          k2 += r2[k] * ri[k];
          k3 += r3[k] * ri[k];
        }
        for (int k = i + 1; k < n; ++k) r0[k] += k0 * e[k];
        for (int k = i + 1; k < n; ++k) r1[k] += k1 * e[k];
        for (int k = i + 1; k < n; ++k) r2[k] += k2 * e[k];
        for (int k = i + 1; k < n; ++k) r3[k] += k3 * e[k];
      }
      for (; j < n; ++j) {
        double* rj = m.row(j);
        double kappa = 0.0;
        for (int k = i + 1; k < n; ++k) kappa += rj[k] * ri[k];
        for (int k = i + 1; k < n; ++k) rj[k] += kappa * e[k];
      }
    }
    const double y = std::fabs(q[i]) + std::fabs(e[i]);
    if (y > x) x = y;
  }

  gOut = g;
  return x;
}

// Accumulation of the right-hand transformations from the reflections' vectors
// left in the block and the superdiagonal e of the reduction; the block then
// holds the transpose of V: column j of V at b + j n, so that a rotation of
// two columns walks two contiguous runs.
//
// Step i updates the rows below i and clears column i; step i - 1 sums over
// the same rows, row i first (already final: 1 on the diagonal, 0 after it).
// So one pass over each row does both: the update of step i, the clearing,
// and the row's term of every sum of step i - 1, the terms in row order as
// before. sums holds the sums of the step under way, next those of the next.
[[gnu::always_inline]] inline void Accumulate(Block m, const double* e, double* sums, double* next,
                                              int n, double g) {
  for (int i = n - 1; i >= 0; --i) {
    double* ri = m.row(i);
    const int l = i + 1;
    const bool active = g != 0.0 && l < n;
    if (active) {
      const double h = ri[l] * g;
      for (int j = l; j < n; ++j) m.row(j)[i] = ri[j] / h;
    }
    for (int j = l; j < n; ++j) ri[j] = 0.0;
    ri[i] = 1.0;
    g = e[i];
    // sigma_j = sum over k >= i of a[i-1][k] a[k][j], for every j >= i.
    const bool gather = i > 0 && g != 0.0;
    const double* above = gather ? m.row(i - 1) : nullptr;
    if (gather) {
      // The first term, added to the sum's 0 as the plain form adds it.
      const double a = above[i];
      for (int j = i; j < n; ++j) next[j] = 0.0 + a * ri[j];
    }
    for (int k = l; k < n; ++k) {
      double* rk = m.row(k);
      if (active) AddMultiple(rk + l, sums + l, rk[i], n - l);
      rk[i] = 0.0;
      if (gather) {
        // Column i apart, so that the loads meet the stores just made whole.
        next[i] += above[k] * rk[i];
        AddMultiple(next + l, rk + l, above[k], n - l);
      }
    }
    std::swap(sums, next);
  }
  for (int i = 0; i < n; ++i) {
    for (int j = i + 1; j < n; ++j) std::swap(m.row(i)[j], m.row(j)[i]);
  }
}

// Rotates columns column - 1 and column of V (rows of the transposed block).
[[gnu::always_inline]] inline void RotateColumns(Block v, int column, double cs, double sn, int n,
                                                 int from = 0) {
  double* left = v.row(column - 1);
  double* right = v.row(column);
  for (int j = from; j < n; ++j) {
    const double u = left[j];
    const double w = right[j];
    left[j] = u * cs + w * sn;
    right[j] = w * cs - u * sn;
  }
}

[[gnu::always_inline]] inline void NegateColumn(Block v, int column, int n) {
  double* c = v.row(column);
  for (int j = 0; j < n; ++j) c[j] = -c[j];
}

// Diagonalisation of the bidiagonal form by shifted QR sweeps, the rotations
// and sign changes applied to the columns of V, rows of the block v.
[[gnu::always_inline]] inline void Diagonalise(double eps, double* q, double* e, int n, Block v) {
  const bool deferred = n >= kDeferredRotationsFrom;
  const int half = n / 2 / 4 * 4;  // where a deferred rotation of the vectors is split
  for (int k = n - 1; k >= 0; --k) {
    int sweeps = 0;
    for (;;) {
      if (++sweeps > 30) e[k] = 0.0;
      // Splitting: find the top l of the unreduced block ending at k.
      bool cancel = false;
      int l = k;
      for (; l >= 0; --l) {
        if (std::fabs(e[l]) <= eps) break;
        if (l > 0 && std::fabs(q[l - 1]) <= eps) {
          cancel = true;
          break;
        }
      }
      if (l < 0) l = 0;  // e[0] is always 0; kept for a NaN in the matrix
      if (cancel) {
        // q[l-1] is negligible: chase e[l] out by rotations (U is not formed).
        double cs = 0.0;
        double sn = 1.0;
        for (int i = l; i <= k; ++i) {
          const double f = sn * e[i];
          e[i] = cs * e[i];
          if (std::fabs(f) <= eps) break;
          const double gi = q[i];
          const double h = Hypotenuse(f, gi);
          q[i] = h;
          if (h == 0.0) {
            cs = 1.0;
            sn = 0.0;
          } else {
            cs = gi / h;
            sn = -f / h;
          }
        }
      }
      double z = q[k];
      if (l == k) {
        if (z < 0.0) {
          q[k] = -z;
          NegateColumn(v, k, n);
        }
        break;
      }
      // Shift from the bottom 2 x 2 minor (Golub and Reinsch's form: the whole
      // sum is divided by x and h (y / r - h) subtracts h squared). The variant
      // that divides only the last term by x converges so slowly that the
      // 30-sweep cap cuts values short on 5 x 5 and larger matrices.
      double xs = q[l];
      double y = q[k - 1];
      double gs = e[k - 1];
      double h = e[k];
      double f = ((y - z) * (y + z) + gs * gs) / (2.0 * h * y) - h / (2.0 * y);
      gs = Hypotenuse(f, 1.0);
      const double r = f >= 0.0 ? f + gs : f - gs;
      f = ((xs - z) * (xs + z) + h * (y / r - h)) / xs;
      // One QR sweep by Givens rotations.
      double cs = 1.0;
      double sn = 1.0;
      double pendingCs = 0.0;
      double pendingSn = 0.0;
      for (int i = l + 1; i <= k; ++i) {
        gs = e[i];
        y = q[i];
        h = sn * gs;
        gs = cs * gs;
        z = Hypotenuse(f, h);
        e[i - 1] = z;
        Rotation(f, h, z, cs, sn);
        f = xs * cs + gs * sn;
        gs = gs * cs - xs * sn;
        h = y * sn;
        y = y * cs;
        // The vectors' rotation of the step before, in two parts each written
        // after one of this step's chains of divisions and roots, so that the
        // processor has it to do while they run; the rotations still reach
        // every element in their order.
        if (!deferred) {
          RotateColumns(v, i, cs, sn, n);
        } else if (i > l + 1) {
          RotateColumns(v, i - 1, pendingCs, pendingSn, half);
        }
        const double vectorCs = cs;
        const double vectorSn = sn;
        z = Hypotenuse(f, h);
        q[i - 1] = z;
        Rotation(f, h, z, cs, sn);
        f = cs * gs + sn * y;
        xs = cs * y - sn * gs;
        if (deferred && i > l + 1) RotateColumns(v, i - 1, pendingCs, pendingSn, n, half);
        pendingCs = vectorCs;
        pendingSn = vectorSn;
      }
      if (deferred) RotateColumns(v, k, pendingCs, pendingSn, n);
      e[l] = 0.0;
      e[k] = f;
      q[k] = xs;
    }
  }
}

}  // namespace

// The steps above are inlined here, into each build of the decomposition.
KARVEN_VECTOR_CLONES void MatrixTools::Factorise(double machinePrecision, double tol, Matrix& a,
                                                 double* q, int n, bool rowsOut) {
  if (n <= 0) {
    status = kOk;
    return;
  }
  const std::size_t size = static_cast<std::size_t>(n);
  try {
    decompositionWork.assign(size * size + 3 * size, 0.0);
  } catch (const std::bad_alloc&) {
    decompositionWork = {};
    status = kNoMemory;
    return;
  }
  double* e = decompositionWork.data();
  double* sums = e + size;     // the sums of one reflection, one per later column
  double* next = sums + size;  // the accumulation's sums of the next step
  const Block m{next + size, size};
  for (int i = 0; i < n; ++i) std::copy(a[i].begin(), a[i].begin() + n, m.row(i));

  double g = 0.0;
  const double x = Bidiagonalise(tol, m, q, e, sums, n, g);
  const double eps = machinePrecision * x;

  Accumulate(m, e, sums, next, n, g);
  Diagonalise(eps, q, e, n, m);

  // Column j of the result is the j-th right singular vector: into a's columns,
  // or, for DecomposeToRows, into its rows.
  for (int i = 0; i < n; ++i) {
    if (rowsOut) {
      std::copy(m.row(i), m.row(i) + n, a[i].begin());
    } else {
      for (int j = 0; j < n; ++j) a[i][j] = m.row(j)[i];
    }
  }
  decompositionWork = {};
  status = kOk;
}

namespace {

// Selection sort into non-increasing order; swap(i, p) moves the vectors of the
// values along. An element equal to the current maximum never replaces it.
template <typename Swap>
void SortWith(int n, double* d, Swap swap) {
  for (int i = 0; i < n; ++i) {
    double m = d[i];
    int p = -1;
    for (int j = i + 1; j < n; ++j) {
      if (d[j] > m) {
        m = d[j];
        p = j;
      }
    }
    if (p >= 0) {
      std::swap(d[i], d[p]);
      swap(i, p);
    }
  }
}

}  // namespace

void MatrixTools::SortDescending(int n, double* d, Matrix& v) {
  SortWith(n, d, [&v, n](int i, int p) {
    for (int row = 0; row < n; ++row) std::swap(v[row][i], v[row][p]);
  });
}

void MatrixTools::SortDescendingRows(int n, double* d, Matrix& w) {
  SortWith(n, d, [&w](int i, int p) { std::swap(w[i], w[p]); });
}

void MatrixTools::Transpose(Matrix& v, int n) {
  for (int i = 0; i < n; ++i) {
    for (int j = i + 1; j < n; ++j) std::swap(v[i][j], v[j][i]);
  }
}

int MatrixTools::Sign(double v) {
  if (v < 0.0) return -1;
  if (v == 0.0) return 0;
  return 1;
}

}  // namespace karven
