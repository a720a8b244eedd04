#include "plotting/tolerance.h"

#include <charconv>
#include <cmath>
#include <cstring>

bool ParseTolerance(const char* text, double* mm) {
  const char* end = text + std::strlen(text);
  double v = 0;
  // from_chars takes no sign, no blanks and no hexadecimal, and reads "." in any
  // locale.
  if (text == end || *text == '-' || *text == '+') return false;
  const auto [last, error] = std::from_chars(text, end, v, std::chars_format::fixed);
  if (error != std::errc() || last != end || !std::isfinite(v) || v > kMaxToleranceMm) return false;
  *mm = v;
  return true;
}
