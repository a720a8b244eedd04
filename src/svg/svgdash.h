#pragma once
// Cuts a stroke into the dashes of a stroke-dasharray, along its length in the
// element's user units while its points come in page millimetres.

#include <array>
#include <cstddef>
#include <vector>

#include "svg/svgcontent.h"

// How near a segment's end a dash's end is put at it, in page mm: more than a
// fine plotter's step on the slant (0.05 mm square), far less than a pen's trace.
constexpr double kSvgDashSnap = 0.075;

// The dash array as SVG settles it: an odd count is repeated to an even one;
// empty (a solid stroke) for none, any negative or non-number length, or a
// pattern of no length at all.
std::vector<double> SvgDashArray(std::vector<double> given);

class SvgDash {
 public:
  // `pattern` as SvgDashArray gives it (not empty), `offset` into it in user
  // units, `toUser` the linear part of the page-to-user transform (a b c d),
  // `maxSteps` how many ends of the pattern's elements it may pass before it
  // gives up (a dash has two).
  SvgDash(std::vector<double> pattern, double offset, std::array<double, 4> toUser,
          std::size_t maxSteps);

  // A subpath begins at p, the pattern anew; then it runs on to each point.
  // `put(q, starts)` is told each point drawn, starts when it begins a dash.
  template <class Put>
  void Begin(SvgPoint p, Put put) {
    Restart();
    here = p;
    if (On()) put(p, true);
  }
  template <class Put>
  void To(SvgPoint p, Put put);

  // More steps than allowed were asked for: what was put is not all the stroke.
  bool GaveUp() const { return gaveUp; }
  void GiveUp() { gaveUp = true; }
  std::size_t Steps() const { return steps; }

 private:
  void Restart();
  bool On() const { return index % 2 == 0; }
  // The next element of the pattern with a length: one of none is passed over.
  std::size_t Next(std::size_t i) const;
  double UserLength(SvgPoint from, SvgPoint to) const;
  // The point t of the way from `from` to `to`, or the nearer end when it lies
  // within kSnap of it: a dash ending next to a corner leaves no sliver of
  // the next segment, which would come and go as the plotter's steps round it.
  static SvgPoint Along(SvgPoint from, SvgPoint to, double t);

  std::vector<double> pattern;
  double offset;
  std::array<double, 4> toUser;
  std::size_t maxSteps;
  std::size_t steps = 0;
  bool gaveUp = false;
  std::size_t index = 0;
  double left = 0;  // of the pattern's element at `index`, in user units
  SvgPoint here{0, 0};
};

template <class Put>
void SvgDash::To(SvgPoint p, Put put) {
  const double length = UserLength(here, p);
  double done = 0;  // of this segment, in user units
  while (!gaveUp && length - done > left) {
    if (++steps > maxSteps) {
      gaveUp = true;
      return;
    }
    done += left;
    const SvgPoint q = Along(here, p, done / length);
    const bool was = On();
    index = Next(index);
    left = pattern[index];
    if (was && !On()) put(q, false);
    if (!was && On()) put(q, true);
  }
  left -= length - done;
  here = p;
  if (!gaveUp && On()) put(p, false);
}
