#include "plotting/motionmodel.h"

#include <gtest/gtest.h>

namespace {

// Round figures: 10 mm/s down, 20 mm/s up, no acceleration, 1 s per lift,
// 2 s per drop, 10 s per pen change.
MotionParams Plain() {
  MotionParams p;
  p.downSpeed = 10;
  p.upSpeed = 20;
  p.accel = 0;
  p.lift = 1;
  p.drop = 2;
  p.penChange = 10;
  return p;
}

TEST(MotionModelTest, TimesEachLineOfAStream) {
  // 200 steps are 10 mm.
  struct Case {
    const char* line;
    double seconds;
    int pen;
    long x, y;
    bool down;
  } cases[] = {
      {"PS;SO;", 0, 0, 0, 0, false},
      {"SP1;MA400 0;", 10 + 1, 1, 400, 0, false},          // 20 mm up
      {"DA400 200#600 200;", 2 + 1 + 1, 1, 600, 200, true},  // drop, 10 mm, 10 mm
      {"DA600 200;", 0, 1, 600, 200, true},                  // no way to go
      {"MA600 0;", 1 + 0.5, 1, 600, 0, false},               // lift, 10 mm up
      {"SP1;", 0, 1, 600, 0, false},                         // the pen it holds
      {"DA0 0;SP2;", 2 + 3 + 1 + 10, 2, 0, 0, false},        // 30 mm down, lift, change
      {"DA9999 -5;", 2 + 42, 2, 8400, 0, true},              // stops at the reach
      {"XX1;DA1;MA 1,2,3;SP7;;", 0, 2, 8400, 0, true},       // faulty: skipped
      {"PK;", 1 + 10 + 21, 0, 0, 0, false},                  // lift, away, 420 mm up
  };
  MotionModel m(Plain());
  std::string strokes;
  m.OnStroke([&](int pen, long x0, long y0, long x1, long y1) {
    strokes += std::to_string(pen) + ":" + std::to_string(x0) + "," + std::to_string(y0) + "-" +
               std::to_string(x1) + "," + std::to_string(y1) + " ";
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_DOUBLE_EQ(m.Line(c.line), c.seconds);
    EXPECT_EQ(m.Pen(), c.pen);
    EXPECT_EQ(m.X(), c.x);
    EXPECT_EQ(m.Y(), c.y);
    EXPECT_EQ(m.PenDown(), c.down);
  }
  EXPECT_EQ(strokes,
            "1:400,0-400,200 1:400,200-600,200 1:600,200-600,200 1:600,0-0,0 2:0,0-8400,0 ");
  const MotionTotals& t = m.Totals();
  EXPECT_DOUBLE_EQ(t.downMm, 10 + 10 + 30 + 420);
  EXPECT_DOUBLE_EQ(t.upMm, 20 + 10 + 420);
  EXPECT_EQ(t.lifts, 3);
  EXPECT_EQ(t.drops, 3);
  EXPECT_EQ(t.selections, 3);
  EXPECT_EQ(t.penChanges, 3);
}

TEST(MotionModelTest, SpeedsUpAndSlowsDownOnEveryMove) {
  MotionParams p = Plain();
  p.accel = 100;  // 10 mm/s is reached after 0.1 s and 0.5 mm
  MotionModel m(p);
  EXPECT_DOUBLE_EQ(m.MoveSeconds(0, 10), 0);
  EXPECT_DOUBLE_EQ(m.MoveSeconds(1, 10), 0.2);        // just reaches the top speed
  EXPECT_DOUBLE_EQ(m.MoveSeconds(11, 10), 1.1 + 0.1);  // 1 mm of ramps in 0.2 s
  EXPECT_DOUBLE_EQ(m.MoveSeconds(0.25, 10), 0.1);     // never at top speed
}

TEST(MotionModelTest, ReadsItsParameterText) {
  struct Case {
    const char* text;
    bool ok;
    const char* word;  // rejected
    const char* result;
  } cases[] = {
      {"down=50", true, "", "down=50,up=200,accel=2000,lift=0.03,drop=0.03,pen=2,buffer=0"},
      {"up=300,accel=0,lift=0.1,drop=0.2,pen=5,buffer=2", true, "",
       "down=100,up=300,accel=0,lift=0.1,drop=0.2,pen=5,buffer=2"},
      {"down=0", false, "down=0", nullptr},
      {"up=-1", false, "up=-1", nullptr},
      {"lift=1,speed=3", false, "speed=3", nullptr},
      {"pen=", false, "pen=", nullptr},
      {"pen=2s", false, "pen=2s", nullptr},
      {"buffer=1.5", false, "buffer=1.5", nullptr},
      {"down=inf", false, "down=inf", nullptr},
      {"down=1e-320", false, "down=1e-320", nullptr},  // beyond any plotter: no time
      {"accel=0.001", false, "accel=0.001", nullptr},  // could overflow
      {"pen=4000", false, "pen=4000", nullptr},
      {"buffer=65", false, "buffer=65", nullptr},
      {"", false, "", nullptr},
      {"down=50,", false, "", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    MotionParams p;
    MotionParse r = ParseMotion(c.text, &p);
    EXPECT_EQ(r.ok, c.ok);
    EXPECT_EQ(r.word, c.word);
    EXPECT_EQ(FormatMotion(p), c.ok ? c.result : FormatMotion(MotionParams()));
  }
}

}  // namespace
