#pragma once
// The time the serial line needs: a byte of 10 bits (start, 8 data or 7 and
// parity, stop) takes 10 / baud seconds, and the line carries one at a time.

#include <cstdint>

class Pacer {
 public:
  // fast: no pacing, every byte arrives when it is seen.
  Pacer(long baud, bool fast) : byteNs(fast || baud <= 0 ? 0 : 10'000'000'000LL / baud) {}

  // When a byte that was handed to the line at time seen (ns) has fully arrived:
  // after the bytes before it, and one byte time after the line was free.
  int64_t Arrival(int64_t seen) {
    int64_t start = seen > free ? seen : free;
    free = start + byteNs;
    return free;
  }
  int64_t ByteNs() const { return byteNs; }

 private:
  int64_t byteNs;
  int64_t free = 0;
};

// Monotonic time in nanoseconds.
int64_t NowNs();
