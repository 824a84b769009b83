/* func(x) = x0 + 2 x1 + 3 x2: a library whose value shows each coordinate. */
double func(double* x) { return x[0] + 2.0 * x[1] + 3.0 * x[2]; }
