#pragma once

// A value with its partial derivatives by N variables (forward mode): the
// benchmark's functions are written once over a number type, and the same
// body gives the value (double) and the exact gradient (Dual<N>). The value
// part of every operation is the operation on doubles, so a Dual's value is
// the double body's value bit for bit.

#include <cmath>

namespace karven::bench {

template <int N>
struct Dual {
  double v = 0.0;
  double d[N] = {};

  Dual() = default;
  Dual(double value) : v(value) {}  // NOLINT: a constant, no derivatives

  Dual& operator+=(const Dual& o) { return *this = *this + o; }
  Dual& operator-=(const Dual& o) { return *this = *this - o; }
  Dual& operator*=(const Dual& o) { return *this = *this * o; }

  // x with the derivative 1 by itself.
  static Dual Variable(double value, int k) {
    Dual x(value);
    x.d[k] = 1.0;
    return x;
  }
  // The value dv/dt of a function at t: v with the derivatives dv/dt * t.d.
  static Dual Chain(const Dual& t, double value, double slope) {
    Dual r(value);
    for (int k = 0; k < N; ++k) r.d[k] = slope * t.d[k];
    return r;
  }
};

template <int N>
Dual<N> operator+(const Dual<N>& a, const Dual<N>& b) {
  Dual<N> r(a.v + b.v);
  for (int k = 0; k < N; ++k) r.d[k] = a.d[k] + b.d[k];
  return r;
}
template <int N>
Dual<N> operator-(const Dual<N>& a, const Dual<N>& b) {
  Dual<N> r(a.v - b.v);
  for (int k = 0; k < N; ++k) r.d[k] = a.d[k] - b.d[k];
  return r;
}
template <int N>
Dual<N> operator*(const Dual<N>& a, const Dual<N>& b) {
  Dual<N> r(a.v * b.v);
  for (int k = 0; k < N; ++k) r.d[k] = a.d[k] * b.v + a.v * b.d[k];
  return r;
}
template <int N>
Dual<N> operator/(const Dual<N>& a, const Dual<N>& b) {
  Dual<N> r(a.v / b.v);
  for (int k = 0; k < N; ++k) r.d[k] = (a.d[k] - r.v * b.d[k]) / b.v;
  return r;
}
template <int N>
Dual<N> operator-(const Dual<N>& a) {
  return Dual<N>::Chain(a, -a.v, -1.0);
}

// With a plain number on either side.
#define KARVEN_DUAL_MIXED(op)                       \
  template <int N>                                  \
  Dual<N> operator op(const Dual<N>& a, double b) { \
    return a op Dual<N>(b);                         \
  }                                                 \
  template <int N>                                  \
  Dual<N> operator op(double a, const Dual<N>& b) { \
    return Dual<N>(a) op b;                         \
  }
KARVEN_DUAL_MIXED(+)
KARVEN_DUAL_MIXED(-)
KARVEN_DUAL_MIXED(*)
KARVEN_DUAL_MIXED(/)
#undef KARVEN_DUAL_MIXED

template <int N>
bool operator<(const Dual<N>& a, double b) {
  return a.v < b;
}
template <int N>
bool operator==(const Dual<N>& a, double b) {
  return a.v == b;
}
template <int N>
bool operator>=(const Dual<N>& a, double b) {
  return a.v >= b;
}

template <int N>
Dual<N> exp(const Dual<N>& t) {
  const double v = std::exp(t.v);
  return Dual<N>::Chain(t, v, v);
}
template <int N>
Dual<N> sin(const Dual<N>& t) {
  return Dual<N>::Chain(t, std::sin(t.v), std::cos(t.v));
}
template <int N>
Dual<N> cos(const Dual<N>& t) {
  return Dual<N>::Chain(t, std::cos(t.v), -std::sin(t.v));
}
template <int N>
Dual<N> atan(const Dual<N>& t) {
  return Dual<N>::Chain(t, std::atan(t.v), 1.0 / (1.0 + t.v * t.v));
}
template <int N>
Dual<N> sqrt(const Dual<N>& t) {
  const double v = std::sqrt(t.v);
  return Dual<N>::Chain(t, v, 0.5 / v);
}
using std::atan;
using std::cos;
using std::exp;
using std::sin;
using std::sqrt;

}  // namespace karven::bench
