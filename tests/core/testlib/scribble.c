/* A library that writes into the point it is given and returns x0 as it came. */
double func(double* x) {
  double v = x[0];
  x[0] = 1.0e300;
  x[1] = -1.0e300;
  return v;
}
