/*
 * Reads the monotonic clock, which setting the system time cannot move.
 */
#include "plotsim/pacer.h"

#include <time.h>

int64_t NowNs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1'000'000'000LL + t.tv_nsec;
}
