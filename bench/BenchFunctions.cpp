// The bodies of the benchmark's function libraries. Moré, Garbow and Hillstrom
// (1981), "Testing unconstrained optimization software", ACM TOMS 7, 17-41
// (MGH, numbered as there); Hock and Schittkowski (1981), "Test examples for
// nonlinear programming codes", Lecture Notes in Economics and Mathematical
// Systems 187 (HS); Dixon and Szegő (1978), "The global optimization problem:
// an introduction", in Towards Global Optimisation 2 (DS). Sums of squares are
// written as f = sum f_i^2 of the residuals of the collection.

#include "BenchFunctions.h"

#include <cmath>

#include "Dual.h"

namespace karven::bench {
namespace {

// Computes the benchmark's objective and constraint functions and looks them up by library name.
// Most bodies are templates over the scalar type, so the one formula yields a plain value with
// double and the partial derivatives with Dual<N>. Two macro lists pair each name with its body,
// and FindLibraryFunction expands both into one constant table that the three public lookups
// search. The population functions and the fronts take double alone, and their table entries carry
// a null gradient and dimension 0. Nothing here changes after initialisation, so results depend on
// the arguments alone.
constexpr double kPi = 3.14159265358979323846;

// The argument is evaluated once, which matters where it holds an exponential or a nested Sq.
template <class T>
T Sq(const T& v) {
  return v * v;
}

// MGH 6, n = 2, m = 10.
template <class T>
T JennrichSampson(const T* x) {
  T s = 0;
  // exp is called unqualified so that the type of T selects the overload; std::exp would not serve
  // the dual type that Gradient passes.
  for (int i = 1; i <= 10; ++i) s += Sq(2 + 2 * i - (exp(i * x[0]) + exp(i * x[1])));
  return s;
}

// MGH 7, n = 3.
template <class T>
T HelicalValley(const T* x) {
  T theta = atan(x[1] / x[0]) / (2 * kPi);
  // atan reaches a quarter turn to either side of 0, so the half turn brings in the left half
  // plane. At (-1, 0, 0) theta is 0.5, the first term is (10 * (0 - 5))^2 = 2500 and the other two
  // are 0. The angle jumps by a whole turn across the negative x[1] axis.
  if (x[0] < 0) theta += 0.5;
  if (x[0] == 0) theta = x[1] >= 0 ? 0.25 : -0.25;
  return Sq(10 * (x[2] - 10 * theta)) + Sq(10 * (sqrt(x[0] * x[0] + x[1] * x[1]) - 1)) + Sq(x[2]);
}

// MGH 8, n = 3, m = 15.
template <class T>
T Bard(const T* x) {
  static const double y[15] = {0.14, 0.18, 0.22, 0.25, 0.29, 0.32, 0.35, 0.39,
                               0.37, 0.58, 0.73, 0.96, 1.34, 2.10, 4.39};
  T s = 0;
  for (int i = 1; i <= 15; ++i) {
    // w is the smaller of i and 16 - i, so it rises to 8 and falls again: i = 3 gives u = 3, v =
    // 13, w = 3, and i = 12 gives u = 12, v = 4, w = 4.
    const double u = i, v = 16 - i, w = u < v ? u : v;
    s += Sq(y[i - 1] - (x[0] + u / (v * x[1] + w * x[2])));
  }
  return s;
}

// MGH 9, n = 3, m = 15.
template <class T>
T Gaussian(const T* x) {
  static const double y[15] = {0.0009, 0.0044, 0.0175, 0.0540, 0.1295, 0.2420, 0.3521, 0.3989,
                               0.3521, 0.2420, 0.1295, 0.0540, 0.0175, 0.0044, 0.0009};
  T s = 0;
  for (int i = 1; i <= 15; ++i) {
    // The divisor must stay a double: i = 1 gives 3.5, where integer division would give 3. t runs
    // down to -3.5, in step with the symmetric table y.
    const double t = (8 - i) / 2.0;
    s += Sq(x[0] * exp(-x[1] * Sq(t - x[2]) / 2) - y[i - 1]);
  }
  return s;
}

// MGH 12, n = 3, m = 10.
template <class T>
T BoxThreeDimensional(const T* x) {
  T s = 0;
  for (int i = 1; i <= 10; ++i) {
    const double t = 0.1 * i;
    // Every residual vanishes at (1, 10, 1), and also at (10, 1, -1) and wherever x[0] = x[1] with
    // x[2] = 0, so the minimiser is not unique.
    s += Sq(exp(-t * x[0]) - exp(-t * x[1]) - x[2] * (exp(-t) - exp(-10 * t)));
  }
  return s;
}

// MGH 14, n = 4.
template <class T>
T Wood(const T* x) {
  // With a = x[1] - 1 and b = x[3] - 1, the last two terms are 10 (a + b)^2 + 0.1 (a - b)^2
  // multiplied out: 10.1 on each square and 20 - 0.2 = 19.8 on the product. The product alone may
  // be negative, the whole sum may not.
  return 100 * Sq(x[1] - x[0] * x[0]) + Sq(1 - x[0]) + 90 * Sq(x[3] - x[2] * x[2]) + Sq(1 - x[2]) +
         10.1 * (Sq(x[1] - 1) + Sq(x[3] - 1)) + 19.8 * (x[1] - 1) * (x[3] - 1);
}

// MGH 15, n = 4, m = 11.
template <class T>
T KowalikOsborne(const T* x) {
  static const double y[11] = {0.1957, 0.1947, 0.1735, 0.1600, 0.0844, 0.0627,
                               0.0456, 0.0342, 0.0323, 0.0235, 0.0246};
  // u[i] belongs to y[i]; the two tables and the loop bound must keep the same length.
  static const double u[11] = {4, 2, 1, 0.5, 0.25, 0.167, 0.125, 0.1, 0.0833, 0.0714, 0.0625};
  T s = 0;
  for (int i = 0; i < 11; ++i)
    s += Sq(y[i] - x[0] * (u[i] * u[i] + u[i] * x[1]) / (u[i] * u[i] + u[i] * x[2] + x[3]));
  return s;
}

// MGH 16, n = 4, m = 20.
template <class T>
T BrownDennis(const T* x) {
  T s = 0;
  for (int i = 1; i <= 20; ++i) {
    const double t = i / 5.0;
    // Each residual is itself a sum of two squares of linear terms, so the outer Sq makes f of
    // degree four in x.
    s += Sq(Sq(x[0] + t * x[1] - exp(t)) + Sq(x[2] + x[3] * sin(t) - cos(t)));
  }
  return s;
}

// MGH 17, n = 5, m = 33.
template <class T>
T Osborne1(const T* x) {
  static const double y[33] = {0.844, 0.908, 0.932, 0.936, 0.925, 0.908, 0.881, 0.850, 0.818,
                               0.784, 0.751, 0.718, 0.685, 0.658, 0.628, 0.603, 0.580, 0.558,
                               0.538, 0.522, 0.506, 0.490, 0.478, 0.467, 0.457, 0.448, 0.438,
                               0.431, 0.424, 0.420, 0.414, 0.411, 0.406};
  T s = 0;
  for (int i = 0; i < 33; ++i) {
    const double t = 10.0 * i;
    // Exchanging the pair (x[1], x[3]) with (x[2], x[4]) leaves f unchanged, so minimisers come in
    // mirrored pairs and a check of the solution point has to accept either.
    s += Sq(y[i] - (x[0] + x[1] * exp(-t * x[3]) + x[2] * exp(-t * x[4])));
  }
  return s;
}

// MGH 18, n = 6, m = 13.
template <class T>
T BiggsExp6(const T* x) {
  T s = 0;
  for (int i = 1; i <= 13; ++i) {
    const double t = 0.1 * i;
    // The data come from the model itself, so f is 0 at (1, 10, 1, 5, 4, 3): x[2], x[3] and x[5]
    // are the factors 1, 5 and 3, and x[0], x[1] and x[4] the rates 1, 10 and 4.
    const double y = exp(-t) - 5 * exp(-10 * t) + 3 * exp(-4 * t);
    s += Sq(x[2] * exp(-t * x[0]) - x[3] * exp(-t * x[1]) + x[5] * exp(-t * x[4]) - y);
  }
  return s;
}

// MGH 19, n = 11, m = 65.
template <class T>
T Osborne2(const T* x) {
  static const double y[65] = {
      1.366, 1.191, 1.112, 1.013, 0.991, 0.885, 0.831, 0.847, 0.786, 0.725, 0.746, 0.679, 0.608,
      0.655, 0.616, 0.606, 0.602, 0.626, 0.651, 0.724, 0.649, 0.649, 0.694, 0.644, 0.624, 0.661,
      0.612, 0.558, 0.533, 0.495, 0.500, 0.423, 0.395, 0.375, 0.372, 0.391, 0.396, 0.405, 0.428,
      0.429, 0.523, 0.562, 0.607, 0.653, 0.672, 0.708, 0.633, 0.668, 0.645, 0.632, 0.591, 0.559,
      0.597, 0.625, 0.739, 0.710, 0.729, 0.720, 0.636, 0.581, 0.428, 0.292, 0.162, 0.098, 0.054};
  T s = 0;
  for (int i = 0; i < 65; ++i) {
    const double t = i / 10.0;
    // The model is a decaying exponential plus three bells, with heights x[1] to x[3], sharpnesses
    // x[5] to x[7] and centres x[8] to x[10]. Permuting the bells together with their three
    // parameters leaves f unchanged.
    s += Sq(y[i] - (x[0] * exp(-t * x[4]) + x[1] * exp(-Sq(t - x[8]) * x[5]) +
                    x[2] * exp(-Sq(t - x[9]) * x[6]) + x[3] * exp(-Sq(t - x[10]) * x[7])));
  }
  return s;
}

// MGH 20, n = 6, m = 31.
template <class T>
T Watson(const T* x) {
  const int n = 6;
  T s = 0;
  for (int i = 1; i <= 29; ++i) {
    const double t = i / 29.0;
    T sum1 = 0, sum2 = 0;
    // p holds t^(j-1) at the head of each round, so it starts at 1 and is multiplied by t last.
    double p = 1;
    for (int j = 1; j <= n; ++j) {
      sum2 += x[j - 1] * p;  // x_j t^(j-1)
      // sum1 is the derivative of the polynomial sum2, and p / t is t^(j-2): for j = 3 the term is
      // 2 * x[2] * t. The division is sound because t is at least 1/29.
      if (j >= 2) sum1 += (j - 1) * x[j - 1] * (p / t);
      p *= t;
    }
    s += Sq(sum1 - sum2 * sum2 - 1);
  }
  // These are the last two of the 31 residuals: the polynomial's value at t = 0, and the loop's
  // residual at t = 0, where sum1 is x[1] and sum2 is x[0]. They are written out because p / t
  // cannot be formed there.
  return s + Sq(x[0]) + Sq(x[1] - x[0] * x[0] - 1);
}

// MGH 21, the extended Rosenbrock function of even n; for an odd n the last
// coordinate adds (1 - x)^2 alone, so that the minimum stays 0 at (1, ..., 1).
template <int N, class T>
T ExtendedRosenbrock(const T* x) {
  T s = 0;
  // The pairs do not overlap: N = 5 takes (0, 1) and (2, 3) here and leaves coordinate 4 to the
  // next line.
  for (int i = 0; i + 1 < N; i += 2) s += 100 * Sq(x[i + 1] - x[i] * x[i]) + Sq(1 - x[i]);
  if (N % 2 == 1) s += Sq(1 - x[N - 1]);
  return s;
}

// MGH 22, the extended Powell singular function, n a multiple of 4.
template <int N, class T>
T ExtendedPowell(const T* x) {
  T s = 0;
  // The bound admits whole blocks of four only; with another N the trailing coordinates would not
  // enter f at all. The nested squares are fourth powers, whose curvature vanishes at the
  // minimiser 0, so the Hessian is singular there.
  for (int i = 0; i + 3 < N; i += 4)
    s += Sq(x[i] + 10 * x[i + 1]) + 5 * Sq(x[i + 2] - x[i + 3]) + Sq(Sq(x[i + 1] - 2 * x[i + 2])) +
         10 * Sq(Sq(x[i] - x[i + 3]));
  return s;
}

// MGH 23, n = 4.
template <class T>
T Penalty1(const T* x) {
  T s = 0, q = 0;
  for (int i = 0; i < 4; ++i) {
    // The weak pull towards 1 competes with the strong term below, which wants the squared length
    // of x to be 0.25.
    s += 1e-5 * Sq(x[i] - 1);
    q += x[i] * x[i];
  }
  return s + Sq(q - 0.25);
}

// MGH 24, n = 4.
template <class T>
T Penalty2(const T* x) {
  const int n = 4;
  const double a = 1e-5;
  T s = Sq(x[0] - 0.2);
  for (int i = 2; i <= n; ++i) {
    const double y = exp(i / 10.0) + exp((i - 1) / 10.0);
    // y is the value the two exponentials take at x[i - 1] = i and x[i - 2] = i - 1, and it is a
    // plain double because it does not depend on x.
    s += a * Sq(exp(x[i - 1] / 10) + exp(x[i - 2] / 10) - y);
  }
  // i - n runs from 1 to 3, so this group covers x[1] to x[3] and leaves out x[0], which has the
  // unweighted term of its own above.
  for (int i = n + 1; i <= 2 * n - 1; ++i) s += a * Sq(exp(x[i - n] / 10) - exp(-0.1));
  T q = 0;
  // The weights fall from 4 on x[0] to 1 on x[3].
  for (int j = 1; j <= n; ++j) q += (n - j + 1) * x[j - 1] * x[j - 1];
  return s + Sq(q - 1);
}

// MGH 25, n = 10.
template <class T>
T VariablyDimensioned(const T* x) {
  T s = 0, w = 0;
  for (int j = 1; j <= 10; ++j) {
    s += Sq(x[j - 1] - 1);
    w += j * (x[j - 1] - 1);
  }
  // w is added squared and to the fourth power, so it dominates far from the solution: at x = 0, s
  // = 10 and w = -55, and f = 10 + 3025 + 9150625.
  return s + w * w + w * w * w * w;
}

// MGH 26, n = 10.
template <class T>
T Trigonometric(const T* x) {
  const int n = 10;
  T c = 0;
  // Each residual needs the complete sum of cosines, so it is formed once before the loop over the
  // residuals.
  for (int j = 0; j < n; ++j) c += cos(x[j]);
  T s = 0;
  for (int i = 1; i <= n; ++i) s += Sq(n - c + i * (1 - cos(x[i - 1])) - sin(x[i - 1]));
  return s;
}

// MGH 27, n = 10.
template <class T>
T BrownAlmostLinear(const T* x) {
  const int n = 10;
  T sum = 0, product = 1;
  for (int j = 0; j < n; ++j) {
    sum += x[j];
    product *= x[j];
  }
  T s = 0;
  // The first nine residuals are linear and the tenth is the product of all variables less 1. At
  // (1, ..., 1) the sum is 10, so each linear residual is 1 + 10 - 11 = 0.
  for (int i = 0; i < n - 1; ++i) s += Sq(x[i] + sum - (n + 1));
  return s + Sq(product - 1);
}

// MGH 28, n = 10.
template <class T>
T DiscreteBoundaryValue(const T* x) {
  const int n = 10;
  const double h = 1.0 / (n + 1);
  T s = 0;
  for (int i = 1; i <= n; ++i) {
    const double t = i * h;
    // The solution is held at 0 at both ends of the interval, so the missing neighbours of the
    // first and last points count as 0. T(0.0) gives both arms of the conditional the type T.
    const T left = i > 1 ? x[i - 2] : T(0.0), right = i < n ? x[i] : T(0.0);
    const T u = x[i - 1] + t + 1;
    // This is the central difference for u'' = (u + t + 1)^3 / 2, multiplied through by -h^2.
    s += Sq(2 * x[i - 1] - left - right + h * h * u * u * u / 2);
  }
  return s;
}

// MGH 29, n = 10.
template <class T>
T DiscreteIntegralEquation(const T* x) {
  const int n = 10;
  const double h = 1.0 / (n + 1);
  T s = 0;
  for (int i = 1; i <= n; ++i) {
    const double ti = i * h;
    T below = 0, above = 0;
    for (int j = 1; j <= n; ++j) {
      const double tj = j * h;
      const T u = x[j - 1] + tj + 1;
      // The point j = i counts to the lower sum. For i = 1 that sum has one term and the upper
      // nine; for i = 10 the upper sum stays 0.
      if (j <= i)
        below += tj * u * u * u;
      else
        above += (1 - tj) * u * u * u;
    }
    s += Sq(x[i - 1] + h * ((1 - ti) * below + ti * above) / 2);
  }
  return s;
}

// MGH 30, n = 10.
template <class T>
T BroydenTridiagonal(const T* x) {
  const int n = 10;
  T s = 0;
  for (int i = 0; i < n; ++i) {
    const T left = i > 0 ? x[i - 1] : T(0.0), right = i + 1 < n ? x[i + 1] : T(0.0);
    // At x = (-1, ..., -1) the eight inner residuals are -5 + 1 + 2 + 1 = -1, the first is -2 and
    // the last -3, so f = 8 + 4 + 9 = 21.
    s += Sq((3 - 2 * x[i]) * x[i] - left - 2 * right + 1);
  }
  return s;
}

// MGH 31, n = 10.
template <class T>
T BroydenBanded(const T* x) {
  const int n = 10;
  T s = 0;
  for (int i = 1; i <= n; ++i) {
    T sum = 0;
    // The band reaches five variables below i and one above, clipped to 1..n: i = 1 visits 1 to 2,
    // i = 7 visits 2 to 8 and i = 10 visits 5 to 10. The diagonal is skipped because it has its
    // own cubic term.
    for (int j = (i - 5 > 1 ? i - 5 : 1); j <= (i + 1 < n ? i + 1 : n); ++j)
      if (j != i) sum += x[j - 1] * (1 + x[j - 1]);
    s += Sq(x[i - 1] * (2 + 5 * x[i - 1] * x[i - 1]) + 1 - sum);
  }
  return s;
}

// MGH 32, n = 5, m = 10.
template <class T>
T LinearFullRank(const T* x) {
  const int n = 5, m = 10;
  T sum = 0;
  for (int j = 0; j < n; ++j) sum += x[j];
  T s = 0;
  // Residuals n to m - 1 have no variable of their own. The minimum is therefore m - n = 5 and not
  // 0: at (-1, ..., -1) the first five residuals are -1 and the others 0.
  for (int i = 0; i < m; ++i) s += Sq((i < n ? x[i] : T(0.0)) - 2.0 * sum / m - 1);
  return s;
}

// MGH 35, n = m = 8: shifted Chebyshev polynomials on [0, 1].
template <class T>
T Chebyquad(const T* x) {
  const int n = 8;
  // The entries are accumulated over all x[j], so they have to start at 0.
  T f[n] = {};
  for (int j = 0; j < n; ++j) {
    T t0 = 1, t1 = 2 * x[j] - 1;
    const T y = t1;
    for (int i = 0; i < n; ++i) {
      f[i] += t1;
      // The recurrence T_(k+1) = 2 y T_k - T_(k-1). At the head of round i, t1 is the polynomial
      // of degree i + 1, which is why f[i] belongs to degree i + 1.
      const T t2 = 2 * y * t1 - t0;
      t0 = t1;
      t1 = t2;
    }
  }
  T s = 0;
  for (int i = 1; i <= n; ++i) {
    T v = f[i - 1] / n;
    // The residual is the mean of the polynomial over the points less its integral over [0, 1].
    // That integral is 0 for odd i and -1 / (i^2 - 1) for even i, for example -1/3 for i = 2. The
    // test also keeps i = 1 from dividing by 0.
    if (i % 2 == 0) v += 1.0 / (i * i - 1);
    s += v * v;
  }
  return s;
}

// HS 100, n = 7: objective and the four inequalities (g <= 0 form).
template <class T>
T Hs100Objective(const T* x) {
  // The nested squares are fourth powers, and the square of the cube makes the x[4] term a sixth
  // power.
  return Sq(x[0] - 10) + 5 * Sq(x[1] - 12) + Sq(Sq(x[2])) + 3 * Sq(x[3] - 11) +
         10 * Sq(x[4] * x[4] * x[4]) + 7 * Sq(x[5]) + Sq(Sq(x[6])) - 4 * x[5] * x[6] - 10 * x[5] -
         8 * x[6];
}
template <class T>
T Hs100G1(const T* x) {
  // The bracket is the form that must be at least 0, and the leading minus turns it round: at x =
  // 0 the value is -127, which satisfies the constraint.
  return -(127 - 2 * Sq(x[0]) - 3 * Sq(Sq(x[1])) - x[2] - 4 * Sq(x[3]) - 5 * x[4]);
}
template <class T>
T Hs100G2(const T* x) {
  return -(282 - 7 * x[0] - 3 * x[1] - 10 * Sq(x[2]) - x[3] + x[4]);
}
template <class T>
T Hs100G3(const T* x) {
  return -(196 - 23 * x[0] - Sq(x[1]) - 6 * Sq(x[5]) + 8 * x[6]);
}
template <class T>
T Hs100G4(const T* x) {
  // There is no constant term, so x = 0 lies exactly on this boundary.
  return -(-4 * Sq(x[0]) - Sq(x[1]) + 3 * x[0] * x[1] - 2 * Sq(x[2]) - 5 * x[5] + 11 * x[6]);
}

// HS 43 (Rosen and Suzuki), n = 4.
template <class T>
T Hs43Objective(const T* x) {
  // At (0, 1, 2, -1) this is 10 - 5 - 42 - 7 = -44. There Hs43G1 and Hs43G3 are 0, hence active,
  // and Hs43G2 is -1.
  return Sq(x[0]) + Sq(x[1]) + 2 * Sq(x[2]) + Sq(x[3]) - 5 * x[0] - 5 * x[1] - 21 * x[2] + 7 * x[3];
}
template <class T>
T Hs43G1(const T* x) {
  return -(8 - Sq(x[0]) - Sq(x[1]) - Sq(x[2]) - Sq(x[3]) - x[0] + x[1] - x[2] + x[3]);
}
template <class T>
T Hs43G2(const T* x) {
  return -(10 - Sq(x[0]) - 2 * Sq(x[1]) - Sq(x[2]) - 2 * Sq(x[3]) + x[0] + x[3]);
}
template <class T>
T Hs43G3(const T* x) {
  return -(5 - 2 * Sq(x[0]) - Sq(x[1]) - Sq(x[2]) - 2 * x[0] + x[1] + x[3]);
}

// HS 76, n = 4.
template <class T>
T Hs76Objective(const T* x) {
  // x[2] is coupled with x[0] and x[3], while x[1] stands apart from the others.
  return Sq(x[0]) + 0.5 * Sq(x[1]) + Sq(x[2]) + 0.5 * Sq(x[3]) - x[0] * x[2] + x[2] * x[3] - x[0] -
         3 * x[1] + x[2] - x[3];
}

// HS 35, n = 3.
template <class T>
T Hs35Objective(const T* x) {
  // Without constraints the minimum is 0 at (1, 1, 1), where all three partial derivatives vanish.
  return 9 - 8 * x[0] - 6 * x[1] - 4 * x[2] + 2 * Sq(x[0]) + 2 * Sq(x[1]) + Sq(x[2]) +
         2 * x[0] * x[1] + 2 * x[0] * x[2];
}

// DS: Branin's RCOS on [-5, 10] x [0, 15].
template <class T>
T Branin(const T* x) {
  const double b = 5.1 / (4 * kPi * kPi), c = 5 / kPi, t = 1 / (8 * kPi);
  // At (pi, 2.275) the square is 2.275 - 1.275 + 5 - 6 = 0 and the cosine is -1, which leaves 10 *
  // t, about 0.397887, the global minimum.
  return Sq(x[1] - b * x[0] * x[0] + c * x[0] - 6) + 10 * (1 - t) * cos(x[0]) + 10;
}

// DS: Goldstein and Price on [-2, 2]^2.
template <class T>
T GoldsteinPrice(const T* x) {
  const T a = x[0] + x[1] + 1, b = 2 * x[0] - 3 * x[1];
  // At (0, -1), a = 0 makes the first factor 1, and b = 3 makes the second 30 + 9 * (18 - 48 + 27)
  // = 3, so f = 3.
  return (1 +
          a * a *
              (19 - 14 * x[0] + 3 * x[0] * x[0] - 14 * x[1] + 6 * x[0] * x[1] + 3 * x[1] * x[1])) *
         (30 + b * b *
                   (18 - 32 * x[0] + 12 * x[0] * x[0] + 48 * x[1] - 36 * x[0] * x[1] +
                    27 * x[1] * x[1]));
}

// DS: Hartman's families on [0, 1]^N: -sum_i c_i exp(-sum_j a_ij (x_j - p_ij)^2).
template <class T, int N>
T Hartman(const T* x, const double (&a)[4][N], const double (&p)[4][N]) {
  static const double c[4] = {1, 1.2, 3, 3.2};
  T s = 0;
  for (int i = 0; i < 4; ++i) {
    T e = 0;
    for (int j = 0; j < N; ++j) e += a[i][j] * Sq(x[j] - p[i][j]);
    // Each row of p is the centre of a well of depth c[i], and e is the weighted squared distance
    // from it.
    s -= c[i] * exp(-e);
  }
  return s;
}

// Supplies the tables for three variables. N is deduced from both array types, so tables of
// unequal width do not compile.
template <class T>
T Hartman3(const T* x) {
  static const double a[4][3] = {{3, 10, 30}, {0.1, 10, 35}, {3, 10, 30}, {0.1, 10, 35}};
  static const double p[4][3] = {{0.3689, 0.1170, 0.2673},
                                 {0.4699, 0.4387, 0.7470},
                                 {0.1091, 0.8732, 0.5547},
                                 {0.03815, 0.5743, 0.8828}};
  return Hartman(x, a, p);
}

// Works as Hartman3 does, with tables for six variables.
template <class T>
T Hartman6(const T* x) {
  static const double a[4][6] = {{10, 3, 17, 3.5, 1.7, 8},
                                 {0.05, 10, 17, 0.1, 8, 14},
                                 {3, 3.5, 1.7, 10, 17, 8},
                                 {17, 8, 0.05, 10, 0.1, 14}};
  static const double p[4][6] = {{0.1312, 0.1696, 0.5569, 0.0124, 0.8283, 0.5886},
                                 {0.2329, 0.4135, 0.8307, 0.3736, 0.1004, 0.9991},
                                 {0.2348, 0.1451, 0.3522, 0.2883, 0.3047, 0.6650},
                                 {0.4047, 0.8828, 0.8732, 0.5743, 0.1091, 0.0381}};
  return Hartman(x, a, p);
}

// DS: Shekel's family on [0, 10]^4 with M terms.
template <int M, class T>
T Shekel(const T* x) {
  static const double a[10][4] = {{4, 4, 4, 4}, {1, 1, 1, 1},    {8, 8, 8, 8}, {6, 6, 6, 6},
                                  {3, 7, 3, 7}, {2, 9, 2, 9},    {5, 5, 3, 3}, {8, 1, 8, 1},
                                  {6, 2, 6, 2}, {7, 3.6, 7, 3.6}};
  static const double c[10] = {0.1, 0.2, 0.2, 0.4, 0.4, 0.6, 0.3, 0.7, 0.5, 0.5};
  T s = 0;
  // The first M rows are used, so the families of 5, 7 and 10 terms share one table and M must not
  // exceed 10.
  for (int i = 0; i < M; ++i) {
    // Starting from c[i] > 0 keeps d above 0 at the centre itself, where the term is -1 / c[i]:
    // the first row gives -10 at (4, 4, 4, 4).
    T d = c[i];
    for (int j = 0; j < 4; ++j) d += Sq(x[j] - a[i][j]);
    s -= 1 / d;
  }
  return s;
}

// The separable quadratic of the scale runs: sum (1 + i) (x_i - 1)^2.
template <int N, class T>
T SeparableQuadratic(const T* x) {
  T s = 0;
  // The curvatures are 2 (1 + i), so the condition number equals N, for example 100 for N = 100.
  for (int i = 0; i < N; ++i) s += (1 + i) * Sq(x[i] - 1);
  return s;
}

// The global test functions of the population comparison, each for n = 2, 5
// and 10 variables. Ackley, "A connectionist machine for genetic
// hillclimbing", Kluwer (1987); Rastrigin, "Systems of extremal control",
// Nauka (1974); Griewank, "Generalized descent for global optimization", JOTA
// 34 (1981) 11-39; Schwefel, "Numerical optimization of computer models",
// Wiley (1981), problem 2.26; Levy and Montalvo, "The tunneling algorithm for
// the global minimization of functions", SIAM J. Sci. Stat. Comput. 6 (1985)
// 15-29; Michalewicz, "Genetic algorithms + data structures = evolution
// programs", Springer (1992), m = 10; Styblinski and Tang, "Experiments in
// nonconvex optimization", Neural Networks 3 (1990) 467-483. The shifted
// forms move the minimiser off the centre of the box by kShift (of the box's
// half width), as the CEC 2005 suite shifts its functions (Suganthan et al.,
// "Problem definitions and evaluation criteria for the CEC 2005 special
// session on real-parameter optimization", 2005).
constexpr double kShift[10] = {0.41, -0.27, 0.63, -0.52, 0.18, -0.66, 0.35, -0.09, 0.57, -0.44};

// The minimiser lies at shift * kShift[i]: a shift of 32.768 puts the first coordinate at 32.768 *
// 0.41 = 13.43488, and a shift of 0 leaves it at the origin. kShift has ten entries, so N may be
// at most 10 here and in the two functions below.
template <int N>
double AckleyAt(const double* x, double shift) {
  double s = 0, c = 0;
  for (int i = 0; i < N; ++i) {
    const double z = x[i] - shift * kShift[i];
    s += z * z;
    c += std::cos(2 * kPi * z);
  }
  // At the minimiser s = 0 and c = N, so the exponentials give -20 and -e, and the two constants
  // bring the minimum to 0 up to rounding.
  return -20 * std::exp(-0.2 * std::sqrt(s / N)) - std::exp(c / N) + 20 + std::exp(1.0);
}

template <int N>
double RastriginAt(const double* x, double shift) {
  // Starting at 10 N offsets the -10 that each coordinate contributes at z = 0, so the minimum is
  // 0.
  double s = 10.0 * N;
  for (int i = 0; i < N; ++i) {
    const double z = x[i] - shift * kShift[i];
    s += z * z - 10 * std::cos(2 * kPi * z);
  }
  return s;
}

template <int N>
double GriewankAt(const double* x, double shift) {
  double s = 0, p = 1;
  for (int i = 0; i < N; ++i) {
    const double z = x[i] - shift * kShift[i];
    s += z * z / 4000;
    // The divisor grows with the one-based index, so the ripples lengthen from one coordinate to
    // the next. All cosines are 1 at z = 0, which gives s - p + 1 = 0.
    p *= std::cos(z / std::sqrt(i + 1.0));
  }
  return s - p + 1;
}

// Box [-32.768, 32.768]^N, [-5.12, 5.12]^N, [-600, 600]^N.
template <int N>
double Ackley(const double* x) {
  return AckleyAt<N>(x, 0.0);
}
template <int N>
double AckleyShifted(const double* x) {
  // The shift is the half width of the box; it must change together with the box, or the minimiser
  // may leave it.
  return AckleyAt<N>(x, 32.768);
}
template <int N>
double Rastrigin(const double* x) {
  return RastriginAt<N>(x, 0.0);
}
template <int N>
double RastriginShifted(const double* x) {
  return RastriginAt<N>(x, 5.12);
}
template <int N>
double Griewank(const double* x) {
  return GriewankAt<N>(x, 0.0);
}
template <int N>
double GriewankShifted(const double* x) {
  // With 600 the coordinates of the minimiser range from -396 to 378, inside the box.
  return GriewankAt<N>(x, 600.0);
}

// Box [-500, 500]^N; minimum 0 at x_i = 420.9687.
template <int N>
double Schwefel(const double* x) {
  double s = 418.9828872724338 * N;
  // fabs keeps the root defined for negative coordinates. The amplitude grows with |x[i]|, so f
  // falls below 0 outside the box and the bounds belong to the problem.
  for (int i = 0; i < N; ++i) s -= x[i] * std::sin(std::sqrt(std::fabs(x[i])));
  return s;
}

// Box [-10, 10]^N; minimum 0 at x_i = 1.
template <int N>
double Levy(const double* x) {
  // w maps x = 1 to 1 and the box to [-1.75, 3.25]; at w = 1 every term vanishes, up to the
  // rounding of kPi.
  auto w = [x](int i) { return 1 + (x[i] - 1) / 4; };
  double s = Sq(std::sin(kPi * w(0)));
  for (int i = 0; i + 1 < N; ++i) s += Sq(w(i) - 1) * (1 + 10 * Sq(std::sin(kPi * w(i) + 1)));
  return s + Sq(w(N - 1) - 1) * (1 + Sq(std::sin(2 * kPi * w(N - 1))));
}

// Box [0, pi]^N.
template <int N>
double Michalewicz(const double* x) {
  // Inside the box each term lies between -1 and 0. The even power 20 leaves narrow valleys
  // between wide flat regions, and it leaves them narrower in the later coordinates.
  double s = 0;
  for (int i = 0; i < N; ++i)
    s -= std::sin(x[i]) * std::pow(std::sin((i + 1) * x[i] * x[i] / kPi), 20);
  return s;
}

// Box [-5, 5]^N; minimum -39.16617 N at x_i = -2.903534.
template <int N>
double StyblinskiTang(const double* x) {
  double s = 0;
  for (int i = 0; i < N; ++i) s += x[i] * x[i] * x[i] * x[i] - 16 * x[i] * x[i] + 5 * x[i];
  return s / 2;
}

// The two- and three-objective fronts, each objective a library of its own.
// Zitzler, Deb and Thiele, "Comparison of multiobjective evolutionary
// algorithms: empirical results", Evolutionary Computation 8 (2000) 173-195
// (ZDT1-3, here with 10 variables in [0, 1]); Deb, Thiele, Laumanns and
// Zitzler, "Scalable test problems for evolutionary multiobjective
// optimization", in Evolutionary Multiobjective Optimization, Springer (2005)
// (DTLZ2 with 3 objectives and 10 variables in [0, 1]).
constexpr int kFrontVariables = 10;

// x[0] is left out, so g measures the distance from the front alone: 1 when the other nine
// variables are 0, and 10 when they are all 1.
double ZdtG(const double* x) {
  double s = 0;
  for (int i = 1; i < kFrontVariables; ++i) s += x[i];
  return 1 + 9 * s / (kFrontVariables - 1);
}
double ZdtF0(const double* x) { return x[0]; }
double Zdt1F1(const double* x) {
  const double g = ZdtG(x);
  // For variables in [0, 1], g is at least 1 and x[0] / g stays in [0, 1], so the root is defined.
  // With g = 1, x[0] = 0.25 gives 0.5.
  return g * (1 - std::sqrt(x[0] / g));
}
double Zdt2F1(const double* x) {
  const double g = ZdtG(x);
  return g * (1 - Sq(x[0] / g));
}
double Zdt3F1(const double* x) {
  const double g = ZdtG(x);
  // The sine runs through five periods as x[0] goes from 0 to 1 and breaks the front into separate
  // pieces.
  return g * (1 - std::sqrt(x[0] / g) - x[0] / g * std::sin(10 * kPi * x[0]));
}

// K selects the objective. The three share g and the two angles, and their squares add up to (1 +
// g)^2, so the front is the part of the unit sphere reached at g = 0, where x[2] to x[9] are 0.5.
template <int K>
double Dtlz2(const double* x) {
  double g = 0;
  for (int i = 2; i < kFrontVariables; ++i) g += Sq(x[i] - 0.5);
  const double a = x[0] * kPi / 2, b = x[1] * kPi / 2;
  if (K == 0) return (1 + g) * std::cos(a) * std::cos(b);
  if (K == 1) return (1 + g) * std::cos(a) * std::sin(b);
  return (1 + g) * std::sin(a);
}

}  // namespace

// Each entry gives the library name, the body and its number of variables. The number sizes the
// array that Gradient hands to the body, so it must cover every index the body reads. The body
// must contain no comma outside parentheses, since the preprocessor would split it into two
// arguments.
#define KARVEN_BENCH_FUNCTIONS(X)                    \
  X(jennrich_sampson, JennrichSampson, 2)            \
  X(helical_valley, HelicalValley, 3)                \
  X(bard, Bard, 3)                                   \
  X(gaussian, Gaussian, 3)                           \
  X(box3d, BoxThreeDimensional, 3)                   \
  X(wood, Wood, 4)                                   \
  X(kowalik_osborne, KowalikOsborne, 4)              \
  X(brown_dennis, BrownDennis, 4)                    \
  X(osborne1, Osborne1, 5)                           \
  X(biggs_exp6, BiggsExp6, 6)                        \
  X(osborne2, Osborne2, 11)                          \
  X(watson, Watson, 6)                               \
  X(ext_rosenbrock10, ExtendedRosenbrock<10>, 10)    \
  X(ext_powell8, ExtendedPowell<8>, 8)               \
  X(penalty1, Penalty1, 4)                           \
  X(penalty2, Penalty2, 4)                           \
  X(variably_dimensioned, VariablyDimensioned, 10)   \
  X(trigonometric, Trigonometric, 10)                \
  X(brown_almost_linear, BrownAlmostLinear, 10)      \
  X(discrete_boundary, DiscreteBoundaryValue, 10)    \
  X(discrete_integral, DiscreteIntegralEquation, 10) \
  X(broyden_tridiagonal, BroydenTridiagonal, 10)     \
  X(broyden_banded, BroydenBanded, 10)               \
  X(linear_full_rank, LinearFullRank, 5)             \
  X(chebyquad, Chebyquad, 8)                         \
  X(hs100_f, Hs100Objective, 7)                      \
  X(hs100_g1, Hs100G1, 7)                            \
  X(hs100_g2, Hs100G2, 7)                            \
  X(hs100_g3, Hs100G3, 7)                            \
  X(hs100_g4, Hs100G4, 7)                            \
  X(hs43_f, Hs43Objective, 4)                        \
  X(hs43_g1, Hs43G1, 4)                              \
  X(hs43_g2, Hs43G2, 4)                              \
  X(hs43_g3, Hs43G3, 4)                              \
  X(hs76_f, Hs76Objective, 4)                        \
  X(hs35_f, Hs35Objective, 3)                        \
  X(branin, Branin, 2)                               \
  X(goldstein_price, GoldsteinPrice, 2)              \
  X(hartman3, Hartman3, 3)                           \
  X(hartman6, Hartman6, 6)                           \
  X(shekel5, Shekel<5>, 4)                           \
  X(shekel7, Shekel<7>, 4)                           \
  X(shekel10, Shekel<10>, 4)                         \
  X(rosenbrock_n2, ExtendedRosenbrock<2>, 2)         \
  X(rosenbrock_n5, ExtendedRosenbrock<5>, 5)         \
  X(rosenbrock_n10, ExtendedRosenbrock<10>, 10)      \
  X(rosenbrock_n20, ExtendedRosenbrock<20>, 20)      \
  X(rosenbrock_n50, ExtendedRosenbrock<50>, 50)      \
  X(rosenbrock_n100, ExtendedRosenbrock<100>, 100)   \
  X(quadratic_n2, SeparableQuadratic<2>, 2)          \
  X(quadratic_n5, SeparableQuadratic<5>, 5)          \
  X(quadratic_n10, SeparableQuadratic<10>, 10)       \
  X(quadratic_n20, SeparableQuadratic<20>, 20)       \
  X(quadratic_n50, SeparableQuadratic<50>, 50)       \
  X(quadratic_n100, SeparableQuadratic<100>, 100)

// The test functions of the population methods and the fronts, given by
// their value alone: their libraries export no func_grad.
#define KARVEN_BENCH_VALUE_FUNCTIONS(V)          \
  V(ackley_n2, Ackley<2>)                        \
  V(ackley_n5, Ackley<5>)                        \
  V(ackley_n10, Ackley<10>)                      \
  V(ackley_shifted_n2, AckleyShifted<2>)         \
  V(ackley_shifted_n5, AckleyShifted<5>)         \
  V(ackley_shifted_n10, AckleyShifted<10>)       \
  V(rastrigin_n2, Rastrigin<2>)                  \
  V(rastrigin_n5, Rastrigin<5>)                  \
  V(rastrigin_n10, Rastrigin<10>)                \
  V(rastrigin_shifted_n2, RastriginShifted<2>)   \
  V(rastrigin_shifted_n5, RastriginShifted<5>)   \
  V(rastrigin_shifted_n10, RastriginShifted<10>) \
  V(griewank_n2, Griewank<2>)                    \
  V(griewank_n5, Griewank<5>)                    \
  V(griewank_n10, Griewank<10>)                  \
  V(griewank_shifted_n2, GriewankShifted<2>)     \
  V(griewank_shifted_n5, GriewankShifted<5>)     \
  V(griewank_shifted_n10, GriewankShifted<10>)   \
  V(schwefel_n2, Schwefel<2>)                    \
  V(schwefel_n5, Schwefel<5>)                    \
  V(schwefel_n10, Schwefel<10>)                  \
  V(levy_n2, Levy<2>)                            \
  V(levy_n5, Levy<5>)                            \
  V(levy_n10, Levy<10>)                          \
  V(michalewicz_n2, Michalewicz<2>)              \
  V(michalewicz_n5, Michalewicz<5>)              \
  V(michalewicz_n10, Michalewicz<10>)            \
  V(styblinski_tang_n2, StyblinskiTang<2>)       \
  V(styblinski_tang_n5, StyblinskiTang<5>)       \
  V(styblinski_tang_n10, StyblinskiTang<10>)     \
  V(zdt_f0, ZdtF0)                               \
  V(zdt1_f1, Zdt1F1)                             \
  V(zdt2_f1, Zdt2F1)                             \
  V(zdt3_f1, Zdt3F1)                             \
  V(dtlz2_f0, Dtlz2<0>)                          \
  V(dtlz2_f1, Dtlz2<1>)                          \
  V(dtlz2_f2, Dtlz2<2>)

namespace {

// The gradient of F by forward mode: the value of F<double> and its partial
// derivatives by the N variables.
template <int N, Dual<N> (*F)(const Dual<N>*)>
double Gradient(const double* x, double* g) {
  Dual<N> d[N];
  // Each variable is seeded with its own index, so one evaluation of F carries all N partial
  // derivatives. g must have room for N values.
  for (int k = 0; k < N; ++k) d[k] = Dual<N>::Variable(x[k], k);
  const Dual<N> r = F(d);
  for (int k = 0; k < N; ++k) g[k] = r.d[k];
  return r.v;
}

// Scans the table for an exact match. The table is static, so the returned pointer stays valid,
// and name must be a terminated string. The casts in the entries pick the double or the dual
// instance of each body template.
const LibraryFunction* FindLibraryFunction(const char* name) {
  static const LibraryFunction kFunctions[] = {
#define KARVEN_BENCH_ENTRY(library, function, n)    \
  {#library, static_cast<NativeFunction>(function), \
   Gradient<n, static_cast<Dual<n> (*)(const Dual<n>*)>(function)>, n},
      KARVEN_BENCH_FUNCTIONS(KARVEN_BENCH_ENTRY)
#undef KARVEN_BENCH_ENTRY
#define KARVEN_BENCH_VALUE_ENTRY(library, function) \
  {#library, static_cast<NativeFunction>(function), nullptr, 0},
          KARVEN_BENCH_VALUE_FUNCTIONS(KARVEN_BENCH_VALUE_ENTRY)
#undef KARVEN_BENCH_VALUE_ENTRY
  };
  for (const LibraryFunction& f : kFunctions) {
    // The walk stops at the first difference or at the end of the entry's name, and the characters
    // there are equal only if both strings have ended. "quadratic_n10" thus does not match
    // "quadratic_n100": one is at its end, the other at '0'.
    const char* a = f.name;
    const char* b = name;
    while (*a != '\0' && *a == *b) ++a, ++b;
    if (*a == *b) return &f;
  }
  return nullptr;
}

}  // namespace

NativeFunction FindNativeFunction(const char* name) {
  const LibraryFunction* f = FindLibraryFunction(name);
  return f != nullptr ? f->function : nullptr;
}

// Null has two meanings here: the name is unknown, or the function is given by its value alone, as
// "ackley_n2" is. FindNativeFunction tells the two apart.
NativeGradient FindNativeGradient(const char* name) {
  const LibraryFunction* f = FindLibraryFunction(name);
  return f != nullptr ? f->gradient : nullptr;
}

// Value-only functions are stored with n = 0, so they too return 0 although their names are known.
int NativeDimension(const char* name) {
  const LibraryFunction* f = FindLibraryFunction(name);
  return f != nullptr ? f->n : 0;
}

}  // namespace karven::bench
