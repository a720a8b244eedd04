/*
 * Checks ConvexClip against shapes whose answers can be worked out by hand: segments cut by a
 * turned square, corners given in either order, and one region cut by another.
 */
#include "svg/convexclip.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The square of side 2 about (0, 0) turned by 45 degrees: corners on the axes at 1.414.
ConvexClip Diamond() {
  const double r = std::sqrt(2.0);
  return ConvexClip({{r, 0}, {0, r}, {-r, 0}, {0, -r}});
}

TEST(ConvexClip, ClipsSegmentsToATurnedSquare) {
  const double r = std::sqrt(2.0);
  struct Case {
    const char* what;
    SvgPoint a, b;
    bool kept;
    double t0, t1;
  };
  // The crossing segment runs from x = -2.828 to 2.828 and meets the square at -1.414 and 1.414, a
  // quarter and three quarters of the way.
  const Case cases[] = {
      {"wholly inside", {-0.5, 0}, {0.5, 0}, true, 0, 1},
      {"across, both ends outside", {-2 * r, 0}, {2 * r, 0}, true, 0.25, 0.75},
      {"from inside out", {0, 0}, {0, 2 * r}, true, 0, 0.5},
      {"from outside in", {0, 2 * r}, {0, 0}, true, 0.5, 1},
      {"outside, beside a corner", {1.2, 1.2}, {2, 2}, false, 0, 0},
      {"outside, parallel to an edge", {2, 0}, {0, 2}, false, 0, 0},
      {"along an edge", {r, 0}, {0, r}, true, 0, 1},
  };
  const ConvexClip clip = Diamond();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    double t0 = -1, t1 = -1;
    ASSERT_EQ(c.kept, clip.Clip(c.a, c.b, t0, t1));
    // A refused segment promises nothing about t0 and t1.
    if (!c.kept) continue;
    EXPECT_NEAR(c.t0, t0, 1e-12);
    EXPECT_NEAR(c.t1, t1, 1e-12);
  }
}

TEST(ConvexClip, TakesCornersEitherWayRound) {
  // The second order has a negative area, so the constructor reverses it; otherwise Inside would
  // refuse the middle.
  const ConvexClip ccw({{0, 0}, {1, 0}, {1, 1}, {0, 1}}), cw({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
  for (const ConvexClip* c : {&ccw, &cw}) {
    EXPECT_TRUE(c->Inside({0.5, 0.5}));
    EXPECT_FALSE(c->Inside({1.5, 0.5}));
  }
}

TEST(ConvexClip, CutByAnOuterRegion) {
  // The unit square in the diamond loses its corner beyond x + y = 1.414.
  const ConvexClip square({{0, 0}, {2, 0}, {2, 2}, {0, 2}});
  const ConvexClip cut = square.Within(Diamond());
  ASSERT_FALSE(cut.Empty());
  // The triangle (0, 0), (1.414, 0), (0, 1.414) is left.
  EXPECT_EQ(3u, cut.Corners().size());
  EXPECT_TRUE(cut.Inside({0.6, 0.6}));
  EXPECT_FALSE(cut.Inside({0.8, 0.8}));
  EXPECT_FALSE(cut.Inside({-0.1, 0.1}));
  // Apart, or flat: nothing can be drawn.
  EXPECT_TRUE(ConvexClip({{5, 5}, {6, 5}, {6, 6}}).Within(Diamond()).Empty());
  // Three corners on one line enclose no area.
  EXPECT_TRUE(ConvexClip({{0, 0}, {1, 1}, {2, 2}}).Empty());
  double t0, t1;
  EXPECT_FALSE(ConvexClip({}).Clip({0, 0}, {1, 1}, t0, t1));
}

}  // namespace
