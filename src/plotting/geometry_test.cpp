/*
 * Checks rectangle, sheet and point arithmetic by exact comparison, which works because the
 * expected results are whole numbers or halves that a double holds without rounding.
 */
#include "plotting/geometry.h"

#include <gtest/gtest.h>

#include "plotting/papersize.h"

TEST(DRectangle, OverIsClosed) {
  DRectangle r(1, 2, 10, 20);
  for (Coord c : {Coord(1, 2), Coord(11, 2), Coord(1, 22), Coord(11, 22), Coord(5, 5)})
    EXPECT_TRUE(r.Over(c)) << c.x << "," << c.y;
  for (Coord c : {Coord(0.999, 5), Coord(11.001, 5), Coord(5, 1.999), Coord(5, 22.001)})
    EXPECT_FALSE(r.Over(c)) << c.x << "," << c.y;
  // Without width or height the closed comparisons still let exactly one point through, the
  // origin.
  DRectangle dot(3, 4, 0, 0);
  EXPECT_TRUE(dot.Over(Coord(3, 4)));
  EXPECT_FALSE(dot.Over(Coord(3, 4.001)));
}

TEST(DRectangle, Trim) {
  // The last case cuts the size as measured from the rectangle's own origin: its right edge 1 +
  // 418 = 419 passes 300, which leaves 300 - 1 = 299.
  struct Case { DRectangle r, by, want; } cases[] = {
    {{0, 0, 500, 400}, {0, 0, 420, 297}, {0, 0, 420, 297}},
    {{10, 10, 100, 100}, {0, 0, 420, 297}, {10, 10, 100, 100}},
    {{1, 1, 418, 295}, {0, 0, 300, 200}, {1, 1, 299, 199}},
  };
  for (auto& c : cases) {
    c.r.Trim(c.by);
    EXPECT_EQ(c.r.Origin, c.want.Origin);
    EXPECT_EQ(c.r.Size, c.want.Size);
  }
}

// Both drivers start from A3 lying with 1 mm margins; the centre of a sheet is
// that of the whole sheet, wherever it lies, its margins not counted.
TEST(Paper, WorkingZone) {
  const Paper a3 = DefaultPaper();
  EXPECT_EQ(a3.Origin, Coord(0, 0));
  EXPECT_EQ(a3.Size, Coord(420, 297));
  EXPECT_EQ(a3.Left(), 1);
  EXPECT_EQ(a3.Bottom(), 1);
  EXPECT_EQ(a3.Width(), 418);
  EXPECT_EQ(a3.Height(), 295);
  EXPECT_EQ(a3.Centre(), Coord(210, 148.5));
  EXPECT_EQ(Paper(10, 20, 100, 50, 30, 0, 5, 0).Centre(), Coord(60, 45));

  // Four different margins, so that a mix-up in the constructor's order shows.
  Paper p(0, 0, 100, 100, 5, 6, 7, 8);
  EXPECT_EQ(p.MBottom, 7);
  EXPECT_EQ(p.MTop, 8);
  EXPECT_EQ(p.Bottom(), 7);
  EXPECT_EQ(p.Height(), 85);
  EXPECT_EQ(p.DRectangle::Bottom(), 0);
}

TEST(Coord, ArithmeticAndExactComparison) {
  EXPECT_EQ(Coord(1, 2) + Coord(3, 4), Coord(4, 6));
  // The sign of a zero makes no difference, but there is no tolerance: even 1e-300 counts.
  EXPECT_TRUE(Coord(0, 0) == Coord(0, -0.0));
  EXPECT_TRUE(Coord(0, 0) != Coord(0, 1e-300));
}
