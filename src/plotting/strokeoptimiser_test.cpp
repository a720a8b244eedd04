#include "plotting/strokeoptimiser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <map>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "plotting/ink_testing.h"
#include "plotting/strokeplayback.h"

namespace {

using Segment = std::pair<std::pair<int32_t, int32_t>, std::pair<int32_t, int32_t>>;

// What a playback draws: each pen's segments as unordered pairs of points, its
// ink, and the calls it made.
struct Drawn : StrokeSink {
  std::map<int32_t, std::multiset<Segment>> segments;
  Ink ink;
  std::vector<int32_t> pens;
  std::size_t moves = 0, zero = 0;
  int32_t pen = StrokeStore::kNoPen;
  StepPoint at;
  bool afterMove = false;

  void Pen(int32_t p) override { pens.push_back(pen = p); }
  void Move(StepPoint p) override {
    ++moves;
    at = p;
    afterMove = true;
  }
  void Draw(StepPoint p) override {
    if (p == at && !afterMove) ++zero;
    ink.Draw(pen, {at.x, at.y}, {p.x, p.y});
    if (!(p == at)) {
      auto a = std::make_pair(at.x, at.y), b = std::make_pair(p.x, p.y);
      segments[pen].insert(std::minmax(a, b));
    }
    at = p;
    afterMove = false;
  }
};

Drawn Play(const StrokeStore& s, std::vector<StrokeRef> order) {
  Drawn d;
  StrokePlayback(s, std::move(order)).ReplayAll(d);
  return d;
}

// Random strokes over a field, some pens, some dots, some strokes that meet.
void Scatter(StrokeStore& s, unsigned seed, int strokes, int32_t size) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int32_t> coord(0, size), pen(1, 4), len(1, 4);
  StepPoint last;
  for (int i = 0; i < strokes; ++i) {
    if (rng() % 5 == 0) s.SelectPen(pen(rng));
    StepPoint p{coord(rng), coord(rng)};
    if (rng() % 7 == 0) p = last;  // starts where one ended
    s.MoveTo(p);
    if (rng() % 9 == 0) {
      s.DrawTo(p);  // a dot
      continue;
    }
    const StepPoint first = p;
    for (int k = len(rng); k > 0; --k) {
      p = {std::clamp(p.x + coord(rng) / 20 - size / 40, 0, size), p.y + 1};
      s.DrawTo(p);
    }
    if (rng() % 4 == 0) s.DrawTo(p = first);  // a loop
    last = p;
  }
  s.Finish();
}

// The passes ask every few thousand strokes; once the stop has answered yes each
// of them ends at its next question, and nothing after them asks on.
TEST(StrokeOptimiser, EndsItsPassesOnceToldToStop) {
  StrokeStore s;
  Scatter(s, 5, 200000, 100000);
  int asked = 0;
  StrokeOptimiser::Arrange(s, {}, [&] { return ++asked < 0; });
  ASSERT_GT(asked, 100);  // 200,000 strokes and loops in several passes
  for (int yesAt : {1, 7, asked / 2}) {
    SCOPED_TRACE(yesAt);
    int n = 0;
    StrokeOptimiser::Arrange(s, {}, [&] { return ++n >= yesAt; });
    EXPECT_GE(n, yesAt);
    EXPECT_LE(n, yesAt + 8);
  }
}

TEST(StrokeOptimiser, DrawsTheSameSegmentsWithLessTravel) {
  for (unsigned seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    StrokeStore s;
    Scatter(s, seed, static_cast<int>(seed * 97), seed % 3 ? 8000 : 40);
    const std::vector<StrokeRef> order = StrokeOptimiser::Order(s, {});
    const Drawn before = Play(s, StrokeOptimiser::FileOrder(s));
    const Drawn after = Play(s, order);
    EXPECT_EQ(SameInk(after.ink, before.ink), "");
    EXPECT_EQ(after.zero, 0u);
    // Each pen once, in the order of first use.
    std::vector<int32_t> firstUse;
    for (int32_t p : before.pens)
      if (std::find(firstUse.begin(), firstUse.end(), p) == firstUse.end()) firstUse.push_back(p);
    EXPECT_EQ(after.pens, firstUse);
    EXPECT_LE(StrokeOptimiser::Travel(s, order, {}),
              StrokeOptimiser::Travel(s, StrokeOptimiser::FileOrder(s), {}));
    // Loops turned: the same segments, no more travel, no more moves.
    const double ordered = StrokeOptimiser::Travel(s, order, {});
    const std::vector<StrokeRef> arranged = StrokeOptimiser::Arrange(s, {});
    const Drawn turned = Play(s, arranged);
    EXPECT_EQ(SameInk(turned.ink, before.ink), "");
    EXPECT_EQ(turned.pens, after.pens);
    EXPECT_LE(turned.moves, after.moves);
    EXPECT_LE(StrokeOptimiser::Travel(s, arranged, {}), ordered + 1e-6);
  }
}

// A square between the pen and the next stroke begins at its corner nearest
// the way; one that the stroke before ends on stays as it is.
TEST(StrokeOptimiser, TurnsLoopsToThePointNearestTheWay) {
  const StepPoint square[] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}};
  for (bool joined : {false, true}) {
    SCOPED_TRACE(joined);
    StrokeStore s;
    if (joined) {
      s.MoveTo({-50, -50});
      s.DrawTo({0, 0});
    }
    s.MoveTo(square[0]);
    for (const StepPoint& p : square) s.DrawTo(p);
    s.MoveTo({200, 100});
    s.DrawTo({300, 100});
    s.Finish();
    const std::vector<StrokeRef> order = StrokeOptimiser::FileOrder(s);
    const std::size_t loop = joined ? 1 : 0;
    const StepPoint pen{150, 150};
    const Drawn before = Play(s, order);
    const double travel = StrokeOptimiser::Travel(s, order, pen);
    StrokeOptimiser::TurnLoops(s, order, pen);
    EXPECT_EQ(SameInk(Play(s, order).ink, before.ink), "");
    const StepPoint corner = joined ? StepPoint{0, 0} : StepPoint{100, 100};
    EXPECT_EQ(s.Start(loop), corner);
    EXPECT_EQ(s.Last(loop), corner);
    if (!joined) {
      EXPECT_LT(StrokeOptimiser::Travel(s, order, pen), travel);
    }
  }
}

// A loop that began in the middle of a side, turned to begin at a corner: the
// point where it began is no corner, and is not drawn to.
TEST(StrokeOptimiser, DrawsATurnedLoopWithoutItsOldStart) {
  StrokeStore s;
  s.MoveTo({50, 0});
  for (StepPoint p : {StepPoint{100, 0}, StepPoint{100, 100}, StepPoint{0, 100}, StepPoint{0, 0},
                      StepPoint{50, 0}})
    s.DrawTo(p);
  s.Finish();
  const Drawn before = Play(s, StrokeOptimiser::FileOrder(s));
  const std::vector<StrokeRef> order = StrokeOptimiser::Arrange(s, {0, 0});
  EXPECT_EQ(s.Start(0), (StepPoint{0, 0}));
  const Drawn after = Play(s, order);
  EXPECT_EQ(SameInk(after.ink, before.ink), "");
  EXPECT_EQ(after.segments.at(StrokeStore::kNoPen).size(), 4u);
}

// Hatching written all one way, in a shuffled order: the tour goes back and forth.
TEST(StrokeOptimiser, TurnsStrokesRound) {
  StrokeStore s;
  std::vector<int32_t> rows(200);
  for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<int32_t>(i) * 10;
  std::shuffle(rows.begin(), rows.end(), std::mt19937(7));
  for (int32_t y : rows) {
    s.MoveTo({0, y});
    s.DrawTo({1000, y});
  }
  s.Finish();
  const double travel = StrokeOptimiser::Travel(s, StrokeOptimiser::Order(s, {}), {});
  EXPECT_LE(travel, 199 * 10 * 1.05);
  EXPECT_GT(StrokeOptimiser::Travel(s, StrokeOptimiser::FileOrder(s), {}), 100 * travel);
}

TEST(StrokeOptimiser, JoinsStrokesThatMeet) {
  StrokeStore s;
  // A square drawn side by side in a scrambled order and direction.
  const StepPoint c[] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
  for (int side : {2, 0, 3, 1}) {
    s.MoveTo(c[(side + 1) % 4]);
    s.DrawTo(c[side]);
  }
  s.Finish();
  const Drawn d = Play(s, StrokeOptimiser::Order(s, {}));
  EXPECT_EQ(d.moves, 1u);
  EXPECT_EQ(d.segments.at(StrokeStore::kNoPen).size(), 4u);
}

TEST(StrokeOptimiser, KeepsTheFileOrderWhenItIsBest) {
  StrokeStore s;
  for (int32_t x = 0; x < 50; ++x) {
    s.MoveTo({x * 3, 0});
    s.DrawTo({x * 3 + 1, 0});
  }
  s.Finish();
  EXPECT_EQ(StrokeOptimiser::Order(s, {}), StrokeOptimiser::FileOrder(s));
}

// A pen whose file order is shorter than its tour comes back in that order, each
// stroke forwards, although its strokes lie between another pen's: the greedy
// tour runs along the row and back for the first dot, which the passes cannot
// move so far. The other pen's strokes lie at random, and its tour is kept.
TEST(StrokeOptimiser, PutsAPenBackInTheFileOrderWhereThatIsShorter) {
  constexpr int32_t kDots = 3000;
  std::vector<int32_t> shuffled(kDots);
  for (int32_t i = 0; i < kDots; ++i) shuffled[i] = 3 * i;
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(26));
  StrokeStore s;
  for (int32_t i = 0; i < kDots; ++i) {
    const StepPoint row{i ? 3 * i - 1 : -3, 0}, scattered{shuffled[i], 5000};
    for (auto [pen, p] : {std::pair{1, row}, std::pair{2, scattered}}) {
      s.SelectPen(pen);
      s.MoveTo(p);
      s.DrawTo(p);
    }
  }
  s.Finish();
  const std::vector<StrokeRef> order = StrokeOptimiser::Order(s, {});
  ASSERT_EQ(order.size(), 2u * kDots);
  for (int32_t i = 0; i < kDots; ++i) ASSERT_EQ(order[i], static_cast<StrokeRef>(2 * i)) << i;
  const double file = StrokeOptimiser::Travel(s, StrokeOptimiser::FileOrder(s), {});
  EXPECT_LT(StrokeOptimiser::Travel(s, order, {}), file / 100);
  EXPECT_EQ(SameInk(Play(s, order).ink, Play(s, StrokeOptimiser::FileOrder(s)).ink), "");
}

// vecthin's hundredths span all of 32 bits: distances of 2^32 must not overflow.
TEST(StrokeOptimiser, TakesTheWholeRangeOfCoordinates) {
  StrokeStore s;
  const int32_t lo = INT32_MIN + 1, hi = INT32_MAX;
  for (StepPoint p : {StepPoint{hi, hi}, StepPoint{lo, lo}, StepPoint{hi - 5, hi}, StepPoint{lo, hi}}) {
    s.MoveTo(p);
    s.DrawTo({p.x, p.y == hi ? hi - 3 : lo + 3});
  }
  s.Finish();
  const std::vector<StrokeRef> order = StrokeOptimiser::Order(s, {});
  EXPECT_EQ(SameInk(Play(s, order).ink, Play(s, StrokeOptimiser::FileOrder(s)).ink), "");
  EXPECT_LE(StrokeOptimiser::Travel(s, order, {}),
            StrokeOptimiser::Travel(s, StrokeOptimiser::FileOrder(s), {}));
}

// Ends piled on a few points, as when the same dots are plotted over and over:
// the tour takes each pile whole, and every stroke once, also those that run
// between piles. (Looking ends up among such piles one by one took seconds.)
TEST(StrokeOptimiser, TakesPilesOfEndsOnFewPoints) {
  for (bool between : {false, true}) {
    SCOPED_TRACE(between);
    StrokeStore s;
    std::mt19937 rng(6470);
    std::uniform_int_distribution<int32_t> pile(0, 19);
    auto point = [](int32_t k) { return StepPoint{1000 + 10 * k, 0}; };
    for (int i = 0; i < 12000; ++i) {
      const StepPoint p = point(pile(rng));
      s.MoveTo(p);
      s.DrawTo(between && i % 3 == 0 ? point(pile(rng)) : p);
    }
    s.MoveTo({20000, 0});  // far off: the grid spans it, the piles share few cells
    s.DrawTo({20001, 0});
    s.Finish();
    const std::vector<StrokeRef> order = StrokeOptimiser::Order(s, {});
    std::vector<StrokeRef> strokes = order;
    for (StrokeRef& r : strokes) r &= ~kReversed;
    std::sort(strokes.begin(), strokes.end());
    std::vector<StrokeRef> each(s.Strokes());
    for (std::size_t i = 0; i < each.size(); ++i) each[i] = static_cast<StrokeRef>(i);
    EXPECT_EQ(strokes, each);
    EXPECT_EQ(SameInk(Play(s, order).ink, Play(s, StrokeOptimiser::FileOrder(s)).ink), "");
    // To the first pile, along the piles, out to the far stroke.
    if (!between) {
      EXPECT_DOUBLE_EQ(StrokeOptimiser::Travel(s, order, {}), 20000);
    }
    EXPECT_LE(StrokeOptimiser::Travel(s, order, {}),
              StrokeOptimiser::Travel(s, StrokeOptimiser::FileOrder(s), {}));
  }
}

TEST(StrokeOptimiser, TakesAnEmptyStore) {
  StrokeStore s;
  s.Finish();
  EXPECT_TRUE(StrokeOptimiser::Order(s, {}).empty());
}

}  // namespace
