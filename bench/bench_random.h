#pragma once
// A small deterministic generator, so that a generated drawing does not depend
// on the C library: the same seed gives the same drawing everywhere.

#include <cstdint>

class Random {
 public:
  explicit Random(std::uint64_t seed) : s(seed * 0x9E3779B97F4A7C15ULL + 1) {}
  std::uint64_t Next() {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return s;
  }
  int Int(int lo, int hi) {
    return lo + static_cast<int>(Next() % static_cast<unsigned>(hi - lo + 1));
  }
  double Real(double lo, double hi) { return lo + (hi - lo) * (Next() >> 11) * 0x1.0p-53; }
  bool Chance(int percent) { return Int(1, 100) <= percent; }

 private:
  std::uint64_t s;
};
