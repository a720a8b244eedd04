#include "plotting/optimiseddrawing6470.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "plotting/drawings.h"
#include "plotting/ink_testing.h"
#include "plotting/plotters.h"
#include "plotting/script_drawing_testing.h"
#include "plotting/segment_stream_testing.h"

namespace {

const Paper kA3(0, 0, 420, 297, 1, 1, 1, 1);

// Strokes over and past the sheet, in pens 0 to 7 (6 and 7 both select "SP6"),
// with dots and runs of points closer than a step.
std::vector<ScriptDrawing::Op> Made(unsigned seed, int n) {
  std::mt19937 rng(seed);
  // x and y overshoot the 420 by 297 mm sheet by at least 30 mm on each side; tiny stays below the
  // 0.05 mm step.
  std::uniform_real_distribution<double> x(-30, 450), y(-30, 330), tiny(-0.04, 0.04);
  std::vector<ScriptDrawing::Op> s;
  for (int i = 0; i < n; ++i) {
    const unsigned kind = rng() % 10;
    if (kind == 0) s.push_back(PenOp(rng() % 8));
    double px = x(rng), py = y(rng);
    s.push_back(MoveOp(px, py));
    if (kind == 1) {
      s.push_back(LineOp(px, py));
      continue;
    }
    for (unsigned k = rng() % 5 + 1; k > 0; --k) {
      // Kinds 0 and 2 to 4 creep along, 5 to 9 jump anywhere; kind 1, the dot, has already moved
      // on.
      if (kind < 5) px += tiny(rng), py += tiny(rng);
      else px = x(rng), py = y(rng);
      s.push_back(LineOp(px, py));
    }
  }
  return s;
}

// What a drawing draws through a Plotter6470, straight or optimised.
struct Output {
  std::map<long, std::multiset<SegmentStream6470::Segment>> segments;
  Ink ink;
  double penUp = 0;
  std::size_t draws = 0, selections = 0, bytes = 0;
};

Output Take(const SegmentStream6470& os) {
  return {os.segments, os.ink, os.penUp, os.draws, os.selections, os.bytes};
}

Output Direct(Drawing& d) {
  SegmentStream6470 os;
  d.Rewind();
  {
    // The plotter closes when destroyed, so its block ends before Take reads the stream.
    Plotter6470 plotter(os, kA3, Coord());
    do d >> plotter;
    while (++d);
  }
  return Take(os);
}

Output Optimised(Drawing& d, std::size_t limit = StrokeStore::kMaxPoints, double tolerance = 0) {
  SegmentStream6470 os;
  d.Rewind();
  OptimisedDrawing6470 o(d, kA3, Coord(), limit, tolerance);
  EXPECT_TRUE(o.Held());
  {
    Plotter6470 plotter(os, kA3, Coord());
    do o >> plotter;
    while (++o);
  }
  return Take(os);
}

TEST(OptimisedDrawing6470, DrawsTheSameInk) {
  for (unsigned seed = 1; seed <= 20; ++seed) {
    SCOPED_TRACE(seed);
    ScriptDrawing d(Made(seed, static_cast<int>(seed * 40)));
    const Output before = Direct(d), after = Optimised(d);
    EXPECT_EQ(SameInk(after.ink, before.ink), "");
    EXPECT_EQ(after.selections, after.segments.size() - after.segments.count(0));
    EXPECT_LE(after.penUp, before.penUp + 1e-9);
    EXPECT_LE(after.bytes, before.bytes);
    EXPECT_LE(after.draws, before.draws);
  }
}

// Within a tolerance the ink moves by no more than it, either way, with fewer draws
// the wider it is.
TEST(OptimisedDrawing6470, SimplifiesWithinTheTolerance) {
  for (unsigned seed = 1; seed <= 10; ++seed) {
    SCOPED_TRACE(seed);
    ScriptDrawing d(Made(seed, 400));
    const Output before = Direct(d), exact = Optimised(d);
    std::size_t draws = exact.draws;
    for (double mm : {0.025, 0.1, 1.0}) {
      SCOPED_TRACE(mm);
      const Output after = Optimised(d, StrokeStore::kMaxPoints, mm);
      EXPECT_EQ(InkWithin(after.ink, before.ink, mm * 20), "");
      EXPECT_LE(after.draws, draws);
      draws = after.draws;
    }
    EXPECT_LT(draws, exact.draws);
  }
}

// A polyline bent by less than the tolerance becomes one segment; bent by more, it
// keeps its corner. Ends stay where they were.
TEST(OptimisedDrawing6470, KeepsCornersBeyondTheTolerance) {
  ScriptDrawing d({PenOp(1), MoveOp(10, 10), LineOp(20, 10.25), LineOp(30, 10), LineOp(40, 15)});
  const Output wide = Optimised(d, StrokeStore::kMaxPoints, 0.5);
  EXPECT_EQ(wide.segments.at(2),
            (std::multiset<SegmentStream6470::Segment>{{{200, 200}, {600, 200}}, {{600, 200}, {800, 300}}}));
  const Output narrow = Optimised(d, StrokeStore::kMaxPoints, 0.2);
  EXPECT_EQ(narrow.segments.at(2).size(), 3u);
}

TEST(OptimisedDrawing6470, DropsDrawsThatStayOnAStep) {
  // 0.01 mm apart: one step; then a dot, and a line back over itself.
  ScriptDrawing d({PenOp(1),
                 MoveOp(10, 10),
                 LineOp(10.01, 10.01),
                 LineOp(10.02, 10.02),
                 LineOp(20, 10),
                 MoveOp(30, 30),
                 LineOp(30, 30)});
  Output after = Optimised(d);
  EXPECT_EQ(after.draws, 2u);
  EXPECT_EQ(after.selections, 1u);
  // Direct also sends the two draws that go nowhere: 4 LineOps, 4 draws.
  EXPECT_EQ(Direct(d).draws, 4u);
}

// A stop while the drawing is read, while it is put in order or right after:
// nothing is held, and nothing is asked on.
TEST(OptimisedDrawing6470, HoldsNothingOnceStopped) {
  ScriptDrawing d(Made(3, 20000));
  int all = 0;
  {
    OptimisedDrawing6470 o(d, kA3, Coord(), StrokeStore::kMaxPoints, 0, [&] { return !++all; });
    ASSERT_FALSE(o.Stopped());
    ASSERT_GT(all, 20);  // 80,000 elements read, and the passes over 20,000 strokes
  }
  for (int yesAt : {1, 3, all - 1, all}) {
    SCOPED_TRACE(yesAt);
    d.Rewind();
    int asked = 0;
    OptimisedDrawing6470 o(d, kA3, Coord(), StrokeStore::kMaxPoints, 0,
                           [&] { return ++asked >= yesAt; });
    EXPECT_TRUE(o.Stopped());
    EXPECT_GE(asked, yesAt);
    EXPECT_LE(asked, yesAt + 8);
    EXPECT_EQ(o.Rewind(), 0);
  }
}

TEST(OptimisedDrawing6470, StopsTakingPastItsLimit) {
  ScriptDrawing d(Made(3, 200));
  d.Rewind();
  OptimisedDrawing6470 o(d, kA3, Coord(), 50);
  EXPECT_FALSE(o.Held());
  EXPECT_EQ(++o, 0);
}

}  // namespace
