// Damaged and hostile plot files end quickly, within bounded memory, and
// replay only finite points.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "hpgl/hpgl_testing.h"
#include "hpgl/lo_hpgl.h"

using hpgl_testing::Rec;
using hpgl_testing::Replay;
using hpgl_testing::run;

namespace {

void expect_finite(const Replay& r) {
  for (auto& cmd : r.per_cmd)
    for (auto& x : cmd) {
      ASSERT_TRUE(std::isfinite(x.x)) << Replay::text(x);
      ASSERT_TRUE(std::isfinite(x.y)) << Replay::text(x);
    }
}

// Sends the standard error stream to /dev/null while it lives (labels report
// every byte above 127 there).
class QuietStderr {
 public:
  QuietStderr() : saved(dup(2)) {
    std::fflush(stderr);
    int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
      dup2(null, 2);
      close(null);
    }
  }
  ~QuietStderr() {
    std::fflush(stderr);
    if (saved >= 0) {
      dup2(saved, 2);
      close(saved);
    }
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved;
};

std::size_t largest_instruction(const Replay& r) {
  std::size_t n = 0;
  for (auto& cmd : r.per_cmd) n = std::max(n, cmd.size());
  return n;
}

TEST(HostileInput, HugeNumbersInEveryInstruction) {
  const std::string n(1000, '9');
  const std::string t = "0." + std::string(1000, '0') + "1";  // reads as 0
  const std::string text =
      "PA" + n + "," + n + ";PD-" + n + ",-" + n + ";PR" + n + "," + n + ";CI" + n + ";AA" + n +
      ",0," + n + ";AR1,1," + n + "," + t + ";EA" + n + ",1;LT2," + n + ";PD1,1,-" + n +
      ",0;LT-2,0." + n + ";PD" + n + ",1;SC0," + n + ",0,1;PA1,1;PD" + n + ",-" + n + ";IP0,0," +
      n + ",1;SI" + n + "," + n + ";ES" + n + "," + n + ";LBABC\x03;SR" + n + ",1;DR" + n + "," +
      n + ";LBX\x03;XT;YT;TL" + n + ";XT;UC99," + n + ",1;SP" + n + ";LO" + n + ";CP" + n + ",1;";
  auto r = run(text, true, 1000);
  ASSERT_LT(r.results.size(), 1000u);
  expect_finite(r);
}

TEST(HostileInput, ChordCountIsCapped) {
  for (const char* text : {"PA0,0;PD;CI1,0.0000001;", "PA0,0;PD;AA100,0,1000000000000;",
                           "PA0,0;PD;AA100,0,-1000000000000,0.0000001;",
                           // A chord angle too small to change the start angle at all.
                           "PA0,0;PD;AA0,1,0.0000000000001,0.000000000000001;"}) {
    SCOPED_TRACE(text);
    auto r = run(text);
    EXPECT_LE(largest_instruction(r), static_cast<std::size_t>(kMaxChords) + 3);
    EXPECT_GT(largest_instruction(r), 1u);
    expect_finite(r);
  }
}

// The shortest distance between two points one after the other, the closing
// stroke of a circle (back to the first point) not counted.
double shortest_chord(const std::vector<Rec>& v) {
  double least = 1e300;
  for (std::size_t i = 2; i + 1 < v.size(); ++i)
    least = std::min(least, std::hypot(v[i].x - v[i - 1].x, v[i].y - v[i - 1].y));
  return least;
}

TEST(HostileInput, ChordsAreAtLeastOnePlotterUnit) {
  struct Case {
    const char* text;
    std::size_t most;  // records at most: the length in units, and a few
  };
  const Case cases[] = {
      // 2000 units of radius: 12567 units around, not 360000 chords.
      {"PA0,0;PD;CI2000,0.001;", 12570},
      {"PA0,0;PD;AA0,3000,-180,0.0001;", 9430},
      {"PA0,0;PD;AR0,2,90,1;", 6},
      // Scaled 10000 by 7200 units per user unit: the shorter axis counts.
      {"SC0,1,0,1;PA0.5,0.5;PD;CI0.1,0.01;", 4530},
      // Smaller than a unit across: two points and the way back.
      {"PA0,0;PD;CI0.3,1;", 6},
  };
  // slack: the extended reading divides a sweep into equal chords, each a
  // little shorter than the chord angle.
  auto check = [](const Case& c, double slack) {
    SCOPED_TRACE(c.text);
    auto v = run(c.text).all();
    EXPECT_LE(v.size(), c.most);
    EXPECT_GE(v.size(), 3u);
    if (v.size() > 8) {
      EXPECT_GE(shortest_chord(v), 1 - slack);
    }
    expect_finite(run(c.text));
  };
  for (const auto& c : cases) check(c, 1e-9);
  // The extended reading's arcs through three points and wedges.
  const Case extended[] = {
      {"PA0,0;PD;AT2000,2000,4000,0,0.001;", 6290},
      {"PA0,0;EW2000,0,360,0.001;", 12575},
  };
  set_hpgl_reading(HpglReading::Extended);
  for (const auto& c : extended) check(c, 0.001);
  set_hpgl_reading(HpglReading::Classic);
}

TEST(HostileInput, ShortPatternsOnLongStrokesAreDrawnSolid) {
  auto r = run("LT2,0.00001;PA0,0;PD1000000,0,0,0;");
  EXPECT_EQ(r.trace(), "M0,0 D1e+06,0 D0,0");
}

TEST(HostileInput, DashesOfOneInstructionStayWithinTheBuffer) {
  // Patterns of one unit, six records each, on strokes of 10000: the buffer
  // fills after some dozens of strokes; the rest are drawn solid, none is lost.
  std::string text = "IP0,0,3000,4000;LT6,0.02;PA0,0;PD";
  for (int i = 0; i < 200; ++i) text += "10000,0,0,0,";
  auto r = run(text + ";");
  const auto& recs = r.per_cmd.back();
  EXPECT_LE(recs.size() * 17, kMaxCmdBuf);
  EXPECT_GT(recs.size(), 1000000u);
  // About 65 strokes carry dashes; the last 150 pairs are certainly solid.
  ASSERT_GE(recs.size(), 300u);
  for (std::size_t i = recs.size() - 2; i > recs.size() - 300; i -= 2) {
    EXPECT_EQ(Replay::text(recs[i]), "D10000,0");
    EXPECT_EQ(Replay::text(recs[i + 1]), "D0,0");
  }
}

TEST(HostileInput, DashesOutsideAWindowCountAgainstTheInstructionsBound) {
  // The strokes of the test above through a window that shows only their first
  // hundred units: walking the dashes that fall outside costs as much as storing
  // them, so after about 65 strokes the rest are drawn solid here too.
  hpgl_testing::ExtendedReading reading;
  std::string text = "IP0,0,3000,4000;IW0,-10,100,10;LT6,0.02;PA0,0;PD";
  for (int i = 0; i < 200; ++i) text += "10000,0,0,0,";
  auto r = run(text + ";");
  const auto& recs = r.per_cmd.back();
  // Dashed inside the window, every stroke would leave some 600 records.
  EXPECT_LT(recs.size(), 200u * 600 / 2);
  ASSERT_GE(recs.size(), 300u);
  for (std::size_t i = recs.size() - 3; i > recs.size() - 300; i -= 3) {
    EXPECT_EQ(Replay::text(recs[i]), "D100,0");
    EXPECT_EQ(Replay::text(recs[i + 1]), "M100,0");
    EXPECT_EQ(Replay::text(recs[i + 2]), "D0,0");
  }
}

TEST(HostileInput, AFillOfAShapeThatWindsRoundAndRoundStaysWithinTheBuffer) {
  // 10000 turns of a circle: every hatch line crosses each turn twice, which
  // filled the buffer (the top of the shape left empty) and took seconds a line.
  hpgl_testing::ExtendedReading reading;
  auto r = run("PA4000,0;PM0;PD;AA0,0,3599999,1;PU;PM2;FT1;FP1;");
  const auto& recs = r.per_cmd.back();
  EXPECT_LT(recs.size() * 17, kMaxCmdBuf);
  double top = -1e300, bottom = 1e300;
  for (const Rec& x : recs) top = std::max(top, x.y), bottom = std::min(bottom, x.y);
  EXPECT_GT(top, 3900);
  EXPECT_LT(bottom, -3900);
  expect_finite(r);
}

TEST(HostileInput, ArbitraryBytesEnd) {
  std::string text;
  unsigned s = 12345;
  for (int i = 0; i < 200000; ++i) {
    s = s * 1103515245 + 12345;
    // Mostly instruction letters, digits and separators, some of everything else.
    const char pool[] = "PAPDPUPRCIAAAREALTSCIPSISRDIDRLBPBUCSMXTYTCPDT0123456789.,;-+\x03\x1b";
    unsigned v = (s >> 16) & 0xFF;
    text += v < 200 ? pool[v % (sizeof pool - 1)] : static_cast<char>(v);
  }
  QuietStderr quiet;
  auto r = run(text, true, 1000000);
  ASSERT_LT(r.results.size(), 1000000u);
  expect_finite(r);
}

}  // namespace
