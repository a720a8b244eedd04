#include "plotting/strokestore.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Calls as text: "p3" selects pen 3, "m1,2" moves, "d1,2" draws; the strokes held
// come back as "pen:x,y x,y|...", thinned within `thin` when that is not negative.
std::string Held(const std::string& calls, std::size_t limit = StrokeStore::kMaxPoints,
                 double thin = -1) {
  StrokeStore s(limit);
  for (std::size_t i = 0; i < calls.size();) {
    const char op = calls[i++];
    std::size_t used;
    const int a = std::stoi(calls.substr(i), &used);
    i += used;
    if (op == 'p') {
      s.SelectPen(a);
      continue;
    }
    const int b = std::stoi(calls.substr(i + 1), &used);
    i += used + 1;
    if (op == 'm') s.MoveTo({a, b});
    if (op == 'd') s.DrawTo({a, b});
  }
  s.Finish();
  if (thin >= 0) s.Thin(thin);
  std::string out = s.Overflowed() ? "overflow " : "";
  for (std::size_t k = 0; k < s.Strokes(); ++k) {
    out += (s.Pen(k) == StrokeStore::kNoPen ? "-" : std::to_string(s.Pen(k))) + ":";
    for (std::size_t j = 0; j < s.Count(k); ++j) {
      const StepPoint p = s.First(k)[j];
      if (j) out += ' ';
      out += std::to_string(p.x) + ',' + std::to_string(p.y);
    }
    out += "|";
  }
  return out;
}

TEST(StrokeStore, KeepsOnlyWhatDraws) {
  struct Case {
    const char* calls;
    const char* held;
  } cases[] = {
      {"d5,0", "-:0,0 5,0|"},                       // the pen starts at the origin
      {"m1,1d2,2d2,2d3,3", "-:1,1 2,2 3,3|"},       // a draw to where the pen is
      {"m1,1d1,1d1,1", "-:1,1 1,1|"},               // a dot keeps one draw
      {"m1,1d1,1m1,1d1,1", "-:1,1 1,1|-:1,1 1,1|"}, // two deliberate dots
      {"m1,1m2,2p3p4m5,5", ""},                     // moves and pens that draw nothing
      {"p2m0,0d1,0p2d2,0", "2:0,0 1,0|2:1,0 2,0|"}, // a selection ends the stroke
      {"p1m0,0d1,0d0,0d1,0", "1:0,0 1,0 0,0 1,0|"}, // back and forth is kept
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.calls);
    EXPECT_EQ(Held(c.calls), c.held);
  }
}

TEST(StrokeStore, ThinsToTheSameInk) {
  struct Case {
    const char* calls;
    const char* held;
  } cases[] = {
      {"m0,0d1,0d2,0d5,0d5,3d5,4", "-:0,0 5,0 5,4|"},            // straight on
      {"m0,0d2,2d4,4d3,5", "-:0,0 4,4 3,5|"},                    // diagonal
      {"m0,0d5,0d2,0d9,0", "-:0,0 5,0 2,0 9,0|"},                // back and forth stays
      {"m0,0d5,0m5,0d9,0d9,9", "-:0,0 9,0 9,9|"},                // joined, then straight on
      {"p1m0,0d5,0p2m5,0d9,0", "1:0,0 5,0|2:5,0 9,0|"},          // not across pens
      {"p1m0,0d5,0p1m5,0d9,0", "1:0,0 9,0|"},                    // the same pen again
      {"m0,0d5,0m9,9d9,9m5,0d5,5", "-:0,0 5,0|-:9,9 9,9|-:5,0 5,5|"},  // not joined past another
      {"m0,0d5,0m5,0d5,0m5,0d5,5", "-:0,0 5,0 5,5|"},            // a dot where it ends
      {"m3,3d3,3m3,3d8,3", "-:3,3 8,3|"},                        // a dot where the next starts
      {"m3,3d3,3m3,3d3,3", "-:3,3 3,3|"},                        // a dot on a dot
      {"m0,0d4,0d4,4d0,4d0,0m0,0d2,0", "-:0,0 4,0 4,4 0,4 0,0 2,0|"},  // round and on
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.calls);
    EXPECT_EQ(Held(c.calls, StrokeStore::kMaxPoints, 0), c.held);
  }
}

// Within a tolerance: a point goes when it lies that close to the segment between
// the points kept round it; the ends of a stroke stay, a small loop becomes a dot.
TEST(StrokeStore, SimplifiesWithinATolerance) {
  struct Case {
    const char* calls;
    double tolerance;
    const char* held;
  } cases[] = {
      {"m0,0d10,1d20,0", 1.01, "-:0,0 20,0|"},
      {"m0,0d10,1d20,0", 0.9, "-:0,0 10,1 20,0|"},
      {"m0,0d10,1d20,0d30,5d40,0", 1.5, "-:0,0 20,0 30,5 40,0|"},
      {"m0,0d20,0d10,1", 1, "-:0,0 20,0 10,1|"},  // past the chord's end: kept
      {"m5,5d6,5d6,6d5,5", 2, "-:5,5 5,5|"},
      {"p1m0,0d10,1p2m20,0d30,1d40,0", 2, "1:0,0 10,1|2:20,0 40,0|"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.calls);
    EXPECT_EQ(Held(c.calls, StrokeStore::kMaxPoints, c.tolerance), c.held);
  }
}

TEST(StrokeStore, GivesUpPastItsLimit) {
  EXPECT_EQ(Held("m0,0d1,0d2,0", 3), "-:0,0 1,0 2,0|");
  // What came before stays, in its order; a stroke cut off before its second
  // point goes.
  EXPECT_EQ(Held("m0,0d1,0d2,0d3,0d4,0", 3), "overflow -:0,0 1,0 2,0|");
  EXPECT_EQ(Held("m0,0d1,0m5,5d5,5d6,6", 3), "overflow -:0,0 1,0|");
}

}  // namespace
