/* A function library for the window tests: a bowl with its minimum at
   (1, -2, 0, ...), which takes a fixed time per call so that a run lasts long
   enough to be stopped from a timer: 1 ms, or the milliseconds that the
   environment variable KARVEN_SLOWFUNC_MS gives (read at every call). */
#define _POSIX_C_SOURCE 199309L
#include <stdlib.h>
#include <time.h>

double func(double* x) {
  const char* ms = getenv("KARVEN_SLOWFUNC_MS");
  const long delay = ms != 0 ? atol(ms) : 1;
  struct timespec pause = {delay / 1000, (delay % 1000) * 1000000L};
  nanosleep(&pause, 0);
  return (x[0] - 1.0) * (x[0] - 1.0) + (x[1] + 2.0) * (x[1] + 2.0) + x[2] * x[2];
}
