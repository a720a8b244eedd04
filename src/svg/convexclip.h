#pragma once
// A convex region of the page that strokes are clipped to: a viewport's
// rectangle as the current transform maps it (a parallelogram once it is rotated
// or skewed), cut by the viewports around it.

#include <vector>

#include "svg/svgcontent.h"

class ConvexClip {
 public:
  // The convex polygon of these corners, in order, either way round.
  explicit ConvexClip(std::vector<SvgPoint> corners);

  // The part of this region that also lies in `outer`.
  ConvexClip Within(const ConvexClip& outer) const;

  // Nothing can be drawn in it (fewer than three corners, or no area).
  bool Empty() const { return empty; }
  bool Inside(SvgPoint p) const;
  // The part of the segment from a to b inside, as the parameters t0 <= t1 of
  // a + t (b - a); false when no part is.
  bool Clip(SvgPoint a, SvgPoint b, double& t0, double& t1) const;

  const std::vector<SvgPoint>& Corners() const { return corners; }

 private:
  std::vector<SvgPoint> corners;  // turning left: the inside lies left of every edge
  bool empty = true;
};
