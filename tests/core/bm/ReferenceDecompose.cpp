#include "ReferenceDecompose.h"

#include <cmath>

namespace karven::test {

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

void ReferenceDecompose(double machinePrecision, double tol, std::vector<std::vector<double>>& a,
                        double* q, int n) {
  if (n <= 0) return;
  std::vector<double> work(static_cast<std::size_t>(n), 0.0);
  double* e = work.data();

  // Householder reduction to bidiagonal form: q the diagonal, e the superdiagonal
  // (e[i] couples q[i-1] and q[i]); x estimates the norm.
  double g = 0.0;
  double x = 0.0;
  for (int i = 0; i < n; ++i) {
    e[i] = g;
    double s = 0.0;
    for (int j = i; j < n; ++j) s += a[j][i] * a[j][i];
    if (s < tol) {
      g = 0.0;
    } else {
      const double f = a[i][i];
      g = f < 0.0 ? std::sqrt(s) : -std::sqrt(s);
      const double h = f * g - s;
      a[i][i] = f - g;
      for (int j = i + 1; j < n; ++j) {
        double sum = 0.0;
        for (int k = i; k < n; ++k) sum += a[k][i] * a[k][j];
        const double kappa = sum / h;
        for (int k = i; k < n; ++k) a[k][j] += kappa * a[k][i];
      }
    }
    q[i] = g;
    s = 0.0;
    for (int j = i + 1; j < n; ++j) s += a[i][j] * a[i][j];
    if (i + 1 >= n || s < tol) {
      g = 0.0;
    } else {
      const double f = a[i][i + 1];
      g = f < 0.0 ? std::sqrt(s) : -std::sqrt(s);
      const double h = f * g - s;
      a[i][i + 1] = f - g;
      for (int j = i + 1; j < n; ++j) e[j] = a[i][j] / h;
      for (int j = i + 1; j < n; ++j) {
        double kappa = 0.0;
        for (int k = i + 1; k < n; ++k) kappa += a[j][k] * a[i][k];
        for (int k = i + 1; k < n; ++k) a[j][k] += kappa * e[k];
      }
    }
    const double y = std::fabs(q[i]) + std::fabs(e[i]);
    if (y > x) x = y;
  }

  // Accumulation of the right-hand transformations.
  int l = n;
  for (int i = n - 1; i >= 0; --i) {
    if (g != 0.0 && l < n) {
      const double h = a[i][i + 1] * g;
      for (int j = l; j < n; ++j) a[j][i] = a[i][j] / h;
      for (int j = l; j < n; ++j) {
        double sigma = 0.0;
        for (int k = l; k < n; ++k) sigma += a[i][k] * a[k][j];
        for (int k = l; k < n; ++k) a[k][j] += sigma * a[k][i];
      }
    }
    for (int j = l; j < n; ++j) {
      a[i][j] = 0.0;
      a[j][i] = 0.0;
    }
    a[i][i] = 1.0;
    g = e[i];
    l = i;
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
          for (int j = 0; j < n; ++j) a[j][k] = -a[j][k];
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
        for (int j = 0; j < n; ++j) {
          const double left = a[j][i - 1];
          const double right = a[j][i];
          a[j][i - 1] = left * cs + right * sn;
          a[j][i] = right * cs - left * sn;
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
}

}  // namespace karven::test
