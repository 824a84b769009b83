/* Rosenbrock's function of two variables with its gradient: func and func_grad. */
double func(double* x) {
  double a = x[1] - x[0] * x[0];
  double b = 1.0 - x[0];
  return 100.0 * a * a + b * b;
}

double func_grad(double* x, double* g) {
  double a = x[1] - x[0] * x[0];
  double b = 1.0 - x[0];
  g[0] = -400.0 * x[0] * a - 2.0 * b;
  g[1] = 200.0 * a;
  return 100.0 * a * a + b * b;
}
