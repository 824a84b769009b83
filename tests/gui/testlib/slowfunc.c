/* A function library for the window tests: a bowl with its minimum at
   (1, -2, 0, ...), which takes a fixed time per call so that a run lasts long
   enough to be stopped from a timer. */
#include <time.h>

double func(double* x) {
  struct timespec pause = {0, 1000000L}; /* 1 ms */
  nanosleep(&pause, 0);
  return (x[0] - 1.0) * (x[0] - 1.0) + (x[1] + 2.0) * (x[1] + 2.0) + x[2] * x[2];
}
