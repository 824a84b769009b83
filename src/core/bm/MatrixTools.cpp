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

namespace {

// sqrt(a^2 + b^2) divided through by the larger magnitude, so that neither
// square can overflow or underflow.
double Hypotenuse(double a, double b) {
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
void Rotation(double f, double h, double z, double& cs, double& sn) {
  if (z == 0.0) {
    cs = 1.0;
    sn = 0.0;
  } else {
    cs = f / z;
    sn = h / z;
  }
}

}  // namespace

void MatrixTools::Decompose(double machinePrecision, double tol, Matrix& a, double* q, int n) {
  Factorise(machinePrecision, tol, a, q, n, false);
}

void MatrixTools::DecomposeToRows(double machinePrecision, double tol, Matrix& a, double* q,
                                  int n) {
  Factorise(machinePrecision, tol, a, q, n, true);
}

// The steps are those of Golub and Reinsch, each number formed by the same
// operations in the same order; only the memory order differs. The matrix is
// copied into one block of rows, and every loop that the description writes
// down a column runs along rows instead: the sums of a reflection for all
// later columns are gathered row by row (each sum still adds its terms in row
// order, and no update of one column feeds the sum of another), and the QR
// sweeps rotate pairs of columns of the transposed block, where a column is
// contiguous.
KARVEN_VECTOR_CLONES void MatrixTools::Factorise(double machinePrecision, double tol, Matrix& a,
                                                 double* q, int n, bool rowsOut) {
  if (n <= 0) {
    status = kOk;
    return;
  }
  const std::size_t size = static_cast<std::size_t>(n);
  try {
    decompositionWork.assign(size * size + 2 * size, 0.0);
  } catch (const std::bad_alloc&) {
    decompositionWork = {};
    status = kNoMemory;
    return;
  }
  double* e = decompositionWork.data();
  double* sums = e + size;  // the sums of one reflection, one per later column
  double* b = sums + size;  // the matrix, row i at b + i n
  for (int i = 0; i < n; ++i) std::copy(a[i].begin(), a[i].begin() + n, b + i * size);
  auto row = [b, size](int i) { return b + static_cast<std::size_t>(i) * size; };

  // Householder reduction to bidiagonal form: q the diagonal, e the superdiagonal
  // (e[i] couples q[i-1] and q[i]); x estimates the norm.
  double g = 0.0;
  double x = 0.0;
  for (int i = 0; i < n; ++i) {
    double* ri = row(i);
    e[i] = g;
    double s = 0.0;
    for (int j = i; j < n; ++j) s += row(j)[i] * row(j)[i];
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
        const double* rk = row(k);
        const double aki = rk[i];
        for (int j = i + 1; j < n; ++j) sums[j] += aki * rk[j];
      }
      for (int j = i + 1; j < n; ++j) sums[j] /= h;
      for (int k = i; k < n; ++k) {
        double* rk = row(k);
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
        double* r0 = row(j);
        double* r1 = row(j + 1);
        double* r2 = row(j + 2);
        double* r3 = row(j + 3);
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
        double* rj = row(j);
        double kappa = 0.0;
        for (int k = i + 1; k < n; ++k) kappa += rj[k] * ri[k];
        for (int k = i + 1; k < n; ++k) rj[k] += kappa * e[k];
      }
    }
    const double y = std::fabs(q[i]) + std::fabs(e[i]);
    if (y > x) x = y;
  }

  // Accumulation of the right-hand transformations.
  int l = n;
  for (int i = n - 1; i >= 0; --i) {
    double* ri = row(i);
    if (g != 0.0 && l < n) {
      const double h = ri[i + 1] * g;
      for (int j = l; j < n; ++j) row(j)[i] = ri[j] / h;
      // sigma_j = sum over k >= l of a[i][k] a[k][j], for every j >= l.
      for (int j = l; j < n; ++j) sums[j] = 0.0;
      for (int k = l; k < n; ++k) {
        const double* rk = row(k);
        const double aik = ri[k];
        for (int j = l; j < n; ++j) sums[j] += aik * rk[j];
      }
      for (int k = l; k < n; ++k) {
        double* rk = row(k);
        const double aki = rk[i];
        for (int j = l; j < n; ++j) rk[j] += sums[j] * aki;
      }
    }
    for (int j = l; j < n; ++j) {
      ri[j] = 0.0;
      row(j)[i] = 0.0;
    }
    ri[i] = 1.0;
    g = e[i];
    l = i;
  }

  // From here on the block holds the transpose: column j of the matrix at
  // b + j n, so that a rotation of two columns walks two contiguous runs.
  for (int i = 0; i < n; ++i) {
    for (int j = i + 1; j < n; ++j) std::swap(row(i)[j], row(j)[i]);
  }

  // Diagonalisation of the bidiagonal form by shifted QR sweeps.
  const double eps = machinePrecision * x;
  for (int k = n - 1; k >= 0; --k) {
    int sweeps = 0;
    for (;;) {
      if (++sweeps > 30) e[k] = 0.0;
      // Splitting: find the top l of the unreduced block ending at k.
      bool cancel = false;
      for (l = k; l >= 0; --l) {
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
          double* ck = row(k);
          for (int j = 0; j < n; ++j) ck[j] = -ck[j];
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
        double* left = row(i - 1);
        double* right = row(i);
        for (int j = 0; j < n; ++j) {
          const double u = left[j];
          const double v = right[j];
          left[j] = u * cs + v * sn;
          right[j] = v * cs - u * sn;
        }
        z = Hypotenuse(f, h);
        q[i - 1] = z;
        Rotation(f, h, z, cs, sn);
        f = cs * gs + sn * y;
        xs = cs * y - sn * gs;
      }
      e[l] = 0.0;
      e[k] = f;
      q[k] = xs;
    }
  }

  // Column j of the result is the j-th right singular vector: into a's columns,
  // or, for DecomposeToRows, into its rows.
  for (int i = 0; i < n; ++i) {
    if (rowsOut) {
      std::copy(row(i), row(i) + n, a[i].begin());
    } else {
      for (int j = 0; j < n; ++j) a[i][j] = row(j)[i];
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
