/*
 * Settles a dash array and holds the arithmetic behind the walk along a stroke: Restart finds the
 * place in the pattern where a subpath begins, and Next, UserLength and Along serve each step from
 * there.
 */
#include "svg/svgdash.h"

#include <cmath>
#include <utility>

std::vector<double> SvgDashArray(std::vector<double> given) {
  double total = 0;
  for (double v : given) {
    // Written as a negation so that NaN, which fails every comparison, is refused too.
    if (!(v >= 0) || !std::isfinite(v)) return {};
    total += v;
  }
  if (!(total > 0) || !std::isfinite(total)) return {};
  if (given.size() % 2) given.insert(given.end(), given.begin(), given.end());
  return given;
}

SvgDash::SvgDash(std::vector<double> pattern, double offset, std::array<double, 4> toUser,
                 std::size_t maxSteps)
    : pattern(std::move(pattern)), offset(offset), toUser(toUser), maxSteps(maxSteps) {}

// The offset taken into the pattern's period, a negative one from its end.
void SvgDash::Restart() {
  double period = 0;
  for (double v : pattern) period += v;
  double phase = std::fmod(offset, period);
  // An infinite offset makes fmod return NaN.
  if (!std::isfinite(phase)) phase = 0;
  if (phase < 0) phase += period;
  index = 0;
  while (index < pattern.size() && phase >= pattern[index]) phase -= pattern[index++];
  // Rounding may leave the phase at the period's very end: that is its start.
  if (index == pattern.size()) index = 0, phase = 0;
  // With pattern 4 2 and offset -1 the phase is 5: index 1, a gap with 1 left.
  left = pattern[index] - phase;
}

std::size_t SvgDash::Next(std::size_t i) const {
  // Ends only because SvgDashArray refuses a pattern without a positive length.
  do i = (i + 1) % pattern.size();
  while (pattern[i] == 0);
  return i;
}

double SvgDash::UserLength(SvgPoint from, SvgPoint to) const {
  const double dx = to.x - from.x, dy = to.y - from.y;
  return std::hypot(toUser[0] * dx + toUser[2] * dy, toUser[1] * dx + toUser[3] * dy);
}

SvgPoint SvgDash::Along(SvgPoint from, SvgPoint to, double t) {
  const double length = std::hypot(to.x - from.x, to.y - from.y);
  if (t * length < kSvgDashSnap) return from;
  if ((1 - t) * length < kSvgDashSnap) return to;
  return {from.x + t * (to.x - from.x), from.y + t * (to.y - from.y)};
}
