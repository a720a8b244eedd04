#include "plotting/optimiseddrawing6470.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "plotting/drawings.h"
#include "plotting/plotters.h"
#include "plotting/segment_stream_testing.h"

namespace {

const Paper kA3(0, 0, 420, 297, 1, 1, 1, 1);

// A drawing made up in the test: one element per pen selection, move or line, in mm.
class MadeDrawing : public Drawing {
 public:
  struct Step {
    char op;  // 'p', 'm', 'l'
    double x, y;
  };
  explicit MadeDrawing(std::vector<Step> s) : Drawing("/dev/null"), steps(std::move(s)) {}

  int Rewind() override {
    at = 0;
    return !steps.empty();
  }
  MadeDrawing& operator>>(Plotter& p) override {
    if (at >= steps.size()) return *this;
    const Step& s = steps[at];
    if (s.op == 'p') p.SelectPen(static_cast<unsigned>(s.x));
    if (s.op == 'm') p.MoveTo(Coord(s.x, s.y));
    if (s.op == 'l') p.LineTo(Coord(s.x, s.y));
    return *this;
  }
  int operator++() override { return ++at < steps.size(); }

 private:
  std::vector<Step> steps;
  std::size_t at = 0;
};

// Strokes over and past the sheet, in pens 0 to 7 (6 and 7 both select "SP6"),
// with dots and runs of points closer than a step.
std::vector<MadeDrawing::Step> Made(unsigned seed, int n) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> x(-30, 450), y(-30, 330), tiny(-0.04, 0.04);
  std::vector<MadeDrawing::Step> s;
  for (int i = 0; i < n; ++i) {
    const unsigned kind = rng() % 10;
    if (kind == 0) s.push_back({'p', static_cast<double>(rng() % 8), 0});
    double px = x(rng), py = y(rng);
    s.push_back({'m', px, py});
    if (kind == 1) {
      s.push_back({'l', px, py});
      continue;
    }
    for (unsigned k = rng() % 5 + 1; k > 0; --k) {
      if (kind < 5) px += tiny(rng), py += tiny(rng);
      else px = x(rng), py = y(rng);
      s.push_back({'l', px, py});
    }
  }
  return s;
}

// What a drawing draws through a Plotter6470, straight or optimised.
struct Output {
  std::map<long, std::multiset<SegmentStream6470::Segment>> segments;
  double penUp = 0;
  std::size_t draws = 0, selections = 0, bytes = 0;
};

Output Take(const SegmentStream6470& os) {
  return {os.segments, os.penUp, os.draws, os.selections, os.bytes};
}

Output Direct(Drawing& d) {
  SegmentStream6470 os;
  d.Rewind();
  {
    Plotter6470 plotter(os, kA3, Coord());
    do d >> plotter;
    while (++d);
  }
  return Take(os);
}

Output Optimised(Drawing& d, std::size_t limit = StrokeStore::kMaxPoints) {
  SegmentStream6470 os;
  d.Rewind();
  OptimisedDrawing6470 o(d, kA3, Coord(), limit);
  EXPECT_TRUE(o.Held());
  {
    Plotter6470 plotter(os, kA3, Coord());
    do o >> plotter;
    while (++o);
  }
  return Take(os);
}

TEST(OptimisedDrawing6470, DrawsTheSamePicture) {
  for (unsigned seed = 1; seed <= 20; ++seed) {
    SCOPED_TRACE(seed);
    MadeDrawing d(Made(seed, static_cast<int>(seed * 40)));
    const Output before = Direct(d), after = Optimised(d);
    EXPECT_EQ(after.segments, before.segments);
    EXPECT_EQ(after.selections, after.segments.size() - after.segments.count(0));
    EXPECT_LE(after.penUp, before.penUp + 1e-9);
    EXPECT_LE(after.bytes, before.bytes);
  }
}

TEST(OptimisedDrawing6470, DropsDrawsThatStayOnAStep) {
  // 0.01 mm apart: one step; then a dot, and a line back over itself.
  MadeDrawing d({{'p', 1, 0},
                 {'m', 10, 10},
                 {'l', 10.01, 10.01},
                 {'l', 10.02, 10.02},
                 {'l', 20, 10},
                 {'m', 30, 30},
                 {'l', 30, 30}});
  Output after = Optimised(d);
  EXPECT_EQ(after.draws, 2u);
  EXPECT_EQ(after.selections, 1u);
  EXPECT_EQ(Direct(d).draws, 4u);
}

TEST(OptimisedDrawing6470, StopsTakingPastItsLimit) {
  MadeDrawing d(Made(3, 200));
  d.Rewind();
  OptimisedDrawing6470 o(d, kA3, Coord(), 50);
  EXPECT_FALSE(o.Held());
  EXPECT_EQ(++o, 0);
}

}  // namespace
