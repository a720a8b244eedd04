#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "hpgl/hpgl_testing.h"
#include "hpgl/lo_hpgl.h"

using hpgl_testing::Replay;
using hpgl_testing::replay_buffer;
using hpgl_testing::run;

namespace {

// IP0,0,3000,4000 makes the diagonal 5000, so LTn,2 gives patterns of exactly 100.
constexpr const char* kRound = "IP0,0,3000,4000;";

TEST(PenActions, MovesAreDeferredUntilSomethingIsDrawn) {
  auto r = run("PU0,0;PU10,10;PD20,20;PU50,50;");
  ASSERT_EQ(r.per_cmd.size(), 4u);
  EXPECT_TRUE(r.per_cmd[0].empty());
  EXPECT_TRUE(r.per_cmd[1].empty());
  ASSERT_EQ(r.per_cmd[2].size(), 2u);
  EXPECT_EQ(Replay::text(r.per_cmd[2][0]), "M10,10");
  EXPECT_EQ(Replay::text(r.per_cmd[2][1]), "D20,20");
  EXPECT_TRUE(r.per_cmd[3].empty());
  EXPECT_EQ(hs.HP_pos.x, 50);
}

TEST(PenActions, EveryDrawingStartsFromTheSamePenPosition) {
  // A dashed stroke drawn before any move starts where the pen stands: at (0, 0)
  // in every drawing, whatever the drawing before it ended on.
  run("PA5000,5000;PD5000,6000;");
  EXPECT_EQ(run("LT2;PD800,0;").trace(), run("LT2;PD800,0;").trace());
  EXPECT_EQ(run("LT2;PD800,0;").trace(), "D246.447,0 M492.894,0 D739.34,0 M800,0");
}

TEST(PenActions, LineTypes) {
  struct Case {
    std::string text;
    const char* trace;
  };
  const Case cases[] = {
      {"LT0;PA0,0;PD100,0,200,0;", "M0,0 P100,0 P200,0"},
      {"LT2;PA5,5;PD5,5;", "M5,5"},
      {"PA5,5;PD5,5;", "M5,5 D5,5"},
      // Fixed pattern: continues along a polyline, restarts after a move; a walk
      // that stops on an element boundary writes a command of zero length.
      {std::string(kRound) + "LT2,2;PA0,0;PD150,0,300,0;PU400,0;PD500,0;",
       "M0,0 D50,0 M100,0 D150,0 M150,0 M200,0 D250,0 M300,0 D300,0 M400,0 D450,0 M500,0 "
       "D500,0"},
      {std::string(kRound) + "LT4,2;PA0,0;PD100,0;", "M0,0 D80,0 M90,0 P90,0 M100,0 D100,0"},
      {std::string(kRound) + "LT1,2;PA0,0;PD30,0;", "M0,0 D1,0 M30,0"},
      // Adaptive patterns: a whole number of patterns stretched to the stroke.
      {"LT-3;PA0,0;PD1000,0;",
       "M0,0 D116.667,0 M216.667,0 D333.333,0 D450,0 M550,0 D666.667,0 D783.333,0 M883.333,0 "
       "D1000,0"},
      {"LT-1;PA0,0;PD1000,0;", "M0,0 P0,0 M333.333,0 P333.333,0 M666.667,0 P666.667,0 M1000,0"},
      {"LT-2;PA0,0;PD400,0;", "M0,0 D100,0 M300,0 D400,0"},
      // Patterns too short to walk: the same stroke, solid.
      {"LT2,0;PA0,0;PD100,0;", "M0,0 D100,0"},
      {"LT-4,0;PA0,0;PD100,0;", "M0,0 D100,0"},
      {"LT2,0.00001;PA0,0;PD1000000,0;", "M0,0 D1e+06,0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(run(c.text).trace(), c.trace);
  }
}

TEST(PenActions, DashExampleOfOnePercentPattern) {
  // LT2,1 after a reset: 123.2234 units; a stroke of 1.5 patterns after a move.
  auto v = run("LT2,1;PA0,0;PD184.8351,0;").all();
  // A fifth, zero-length move appears when the walk stops on the dash's end.
  ASSERT_GE(v.size(), 4u);
  ASSERT_LE(v.size(), 5u);
  EXPECT_NEAR(v[1].x, 61.6117, 1e-9);
  EXPECT_EQ(v[2].op, 'M');
  EXPECT_NEAR(v[2].x, 123.2234, 1e-9);
  EXPECT_EQ(v[3].op, 'D');
  EXPECT_NEAR(v[3].x, 184.8351, 1e-9);
  EXPECT_NEAR(hs.pat_pos, 0.5, 1e-12);
}

TEST(PenActions, LabelsAndTicksStaySolidAndRestoreTheLineType) {
  run("LT3;PA0,0;XT;");
  EXPECT_EQ(hs.CurrentLineType, LT_ls_fix);
}

TEST(PenActions, TargetsThatAreNotFiniteAreIgnored) {
  run("PA10,10;");
  clean_cmd_buf();
  HPGL_Pt bad{std::numeric_limits<double>::infinity(), 0};
  EXPECT_EQ(Pen_action_to_tmpfile(DRAW_TO, &bad, 0), 0);
  bad = {0, std::nan("")};
  EXPECT_EQ(Pen_action_to_tmpfile(MOVE_TO, &bad, 0), 0);
  EXPECT_EQ(cmd_buf_used(), 0u);
  EXPECT_EQ(hs.HP_pos.x, 10);
  HPGL_Pt p{1, 2};
  EXPECT_EQ(Pen_action_to_tmpfile(PLOT_AT, &p, 0), 1);
  EXPECT_EQ(hs.HP_pos.x, 1);
  EXPECT_EQ(cmd_buf_used(), 0u);
}

}  // namespace
