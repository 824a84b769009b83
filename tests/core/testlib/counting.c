/* A function of two variables that counts its calls in `calls`; `which` picks it:
   0 the bowl (x0-1)^2 + 2 (x1+0.5)^2 + 3, 1 the bowl (x0-2)^2 + (x1-1)^2,
   2 the six-hump camel back function, 3 the camel taking about 0.2 ms a call. */
#include <time.h>

long calls = 0;
int which = 0;

static double camel(const double* x) {
  const double a = x[0] * x[0], b = x[1] * x[1];
  return (4.0 - 2.1 * a + a * a / 3.0) * a + x[0] * x[1] + (-4.0 + 4.0 * b) * b;
}

double func(double* x) {
  ++calls;
  switch (which) {
    case 0:
      return (x[0] - 1.0) * (x[0] - 1.0) + 2.0 * (x[1] + 0.5) * (x[1] + 0.5) + 3.0;
    case 1:
      return (x[0] - 2.0) * (x[0] - 2.0) + (x[1] - 1.0) * (x[1] - 1.0);
    case 3: {
      struct timespec start, now;
      clock_gettime(CLOCK_MONOTONIC, &start);
      do clock_gettime(CLOCK_MONOTONIC, &now);
      while ((now.tv_sec - start.tv_sec) * 1000000000L + (now.tv_nsec - start.tv_nsec) < 200000L);
      return camel(x);
    }
    default:
      return camel(x);
  }
}
