#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "hpgl/chardraw.h"
#include "hpgl/hpgl_testing.h"
#include "hpgl/lo_hpgl.h"

using hpgl_testing::Rec;
using hpgl_testing::Replay;
using hpgl_testing::run;

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kDeg = kPi / 180;

int count(const std::vector<Rec>& v, char op) {
  int n = 0;
  for (auto& r : v) n += r.op == op;
  return n;
}

TEST(Geometry, TraceTable) {
  struct Case {
    const char* text;
    const char* trace;
  };
  const Case cases[] = {
      {"PA;PD;", ""},
      {"PA0,0;EA100,50;PD200,200", "M0,0 D0,50 D100,50 D100,0 D0,0 M100,50 D200,200"},
      {"PA0,0;PR;EA10,10;PD0,0", "M0,0 D0,10 D10,10 D10,0 D0,0 M10,10 D0,0"},
      {"PA0,0;XT;PD0,0", "M0,-36 D0,36 M0,0 D0,0"},
      {"PA0,0;YT;", "M-50,0 D50,0"},
      {"PA0,0;TL1,2;XT;", "M0,-144 D0,72"},
      {"PA0,0;LT2;XT;", "M0,-36 D0,36"},
      {"SC0,100,0,100;PA50,50;XT;", "M5603,4085 D5603,4157"},
      {"PA0,0;CI5;", "P0,0"},
      {"PA0,0;CI-5;", "P0,0"},
      {"SC0,100,0,100;PA50,50;CI5;", "P5603,4121"},
      {"PA0,0;CI0,10;", ""},
      {"PA0,0;PD;AA0,100,0;", ""},
      {"PA0,100;PD;AA0,100,90;", ""},
      {"PA0,0;PU;AA0,100,90;PD0,0", "M100,100 D0,0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(run(c.text).trace(), c.trace);
  }
}

// Checks chord points of an arc about c with radius r starting at angle a0 in steps.
void expect_on_arc(const std::vector<Rec>& v, std::size_t first, std::size_t n, HPGL_Pt c, double r,
                   double a0, double step) {
  for (std::size_t k = 0; k < n; ++k) {
    SCOPED_TRACE(k);
    double a = a0 + step * (k + 1);
    EXPECT_NEAR(v[first + k].x, c.x + r * std::cos(a), 1e-9);
    EXPECT_NEAR(v[first + k].y, c.y + r * std::sin(a), 1e-9);
  }
}

TEST(Geometry, QuarterArcEndsExactlyAtItsEndPoint) {
  for (const char* text : {"PA0,0;PD;AA0,100,90;", "PA0,0;PD;AR0,100,90;"}) {
    SCOPED_TRACE(text);
    auto v = run(text).all();
    ASSERT_GE(v.size(), 19u);
    EXPECT_EQ(Replay::text(v[0]), "M0,0");
    expect_on_arc(v, 1, 17, {0, 100}, 100, -kPi / 2, 5 * kDeg);
    // Exactly the end point, perhaps after a chord point a residue away from it.
    EXPECT_EQ(v.back().x, 100);
    EXPECT_EQ(v.back().y, 100);
    EXPECT_LE(v.size(), 20u);
    EXPECT_EQ(hs.p_last.x, 100);
    EXPECT_EQ(tp->CR_point.x, 100);
  }
}

TEST(Geometry, ArcAnglesStartFromTheCurrentPointAndAccumulateByAddition) {
  // For this centre atan2(d.y, d.x) - pi differs from atan2(-d.y, -d.x) in the
  // last bits, and phi0 + k * eps differs from the running sum.
  const HPGL_Pt c{123.25, -47.5};
  const double r = std::sqrt(c.x * c.x + c.y * c.y);
  const double phi0 = std::atan2(-(c.y - 0), -(c.x - 0));
  const double eps = 5 * 0.017453292519943295, sweep = 270 * 0.017453292519943295;
  auto v = run("PA0,0;PD;AA123.25,-47.5,270;").all();
  ASSERT_EQ(v.size(), 56u);  // the move, 54 chord points, the end point
  double phi = phi0 + eps;
  for (std::size_t k = 1; k + 1 < v.size(); ++k, phi = phi + eps) {
    SCOPED_TRACE(k);
    EXPECT_EQ(v[k].x, c.x + r * std::cos(phi));
    EXPECT_EQ(v[k].y, c.y + r * std::sin(phi));
  }
  EXPECT_EQ(v.back().x, c.x + r * std::cos(phi0 + sweep));
  EXPECT_EQ(v.back().y, c.y + r * std::sin(phi0 + sweep));
}

TEST(Geometry, ClockwiseArcWithChordAngle) {
  auto v = run("PA0,0;PD;AA0,100,-90,10;").all();
  ASSERT_GE(v.size(), 10u);
  expect_on_arc(v, 1, 8, {0, 100}, 100, -kPi / 2, -10 * kDeg);
  EXPECT_NEAR(v.back().x, -100, 1e-9);
  EXPECT_NEAR(v.back().y, 100, 1e-9);
}

TEST(Geometry, SweepBelowOneChordDrawsOnlyTheEndPoint) {
  auto v = run("PA100,0;PD;AA0,0,3;").all();
  ASSERT_EQ(v.size(), 2u);
  EXPECT_NEAR(v[1].x, 100 * std::cos(3 * kDeg), 1e-9);
}

TEST(Geometry, CircleChordsAndClosingStroke) {
  struct Case {
    const char* text;
    int draws;
    bool closing;  // the last draw goes exactly back to the start
  };
  const Case cases[] = {
      // Chords of 0.87 units widen to one unit: 31 and the closing stroke.
      {"PA0,0;CI5,10;", 32, true},  {"PA0,0;CI30;", 12, true},    {"PA0,0;CI200;", 72, false},
      {"PA0,0;CI90;", 36, false},   {"PA0,0;CI100,8;", 45, true}, {"PA0,0;CI50;", 24, false},
      {"PA0,0;CI15;", 4, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto v = run(std::string(c.text) + "PD1,1").all();
    // The move back to the centre is written in front of the next stroke.
    ASSERT_GE(v.size(), 3u);
    EXPECT_EQ(Replay::text(v[v.size() - 2]), "M0,0");
    v.resize(v.size() - 2);
    EXPECT_EQ(v[0].op, 'M');
    EXPECT_EQ(count(v, 'D'), c.draws);
    const Rec& last = v.back();
    EXPECT_EQ(last.x == v[0].x && last.y == v[0].y, c.closing);
    EXPECT_NEAR(last.x, v[0].x, 0.01);
    EXPECT_NEAR(last.y, v[0].y, 0.01);
    EXPECT_EQ(hs.p_last.x, 1);  // set by the PD, the CI left it at the centre
  }
}

TEST(Geometry, NegativeRadiusStartsOnTheLeft) {
  auto v = run("PA0,0;CI-50,10;").all();
  ASSERT_FALSE(v.empty());
  EXPECT_EQ(Replay::text(v[0]), "M-50,0");
  EXPECT_EQ(count(v, 'D'), 36);
}

TEST(Geometry, AdaptiveTypesFitOnePatternToEachChord) {
  for (const char* text : {"LT-2;PA0,0;CI100,10;", "SC0,100,0,100;LT-2;PA50,50;CI10,10;"}) {
    SCOPED_TRACE(text);
    auto v = run(text).all();
    // Start move, then a dash, a gap and a dash on each of the 36 chords.
    EXPECT_EQ(v.size(), 1u + 36 * 3);
    EXPECT_EQ(hs.cur_pat_len, hs.glb_pat_len);
  }
}

TEST(Geometry, UserUnitsReachThePenActions) {
  auto v = run("SC0,100,0,100;PA0,0;PD;AA50,0,180;").all();
  ASSERT_FALSE(v.empty());
  EXPECT_EQ(Replay::text(v[0]), "M603,521");
  EXPECT_DOUBLE_EQ(v.back().x, 10603);
  EXPECT_NEAR(v.back().y, 521, 1e-9);
}

}  // namespace
