/* Rosenbrock's function of two variables. */
double func(double* x) {
  double a = x[1] - x[0] * x[0];
  double b = 1.0 - x[0];
  return 100.0 * a * a + b * b;
}
