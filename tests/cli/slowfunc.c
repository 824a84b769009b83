/* func(x) = (x0 - 1)^2 + (x1 - 2)^2, taking about ten milliseconds per call, so that
   a run lasts long enough to be interrupted. */
#define _POSIX_C_SOURCE 199309L
#include <time.h>

double func(double* x) {
  struct timespec pause = {0, 10000000};
  nanosleep(&pause, 0);
  return (x[0] - 1.0) * (x[0] - 1.0) + (x[1] - 2.0) * (x[1] - 2.0);
}
