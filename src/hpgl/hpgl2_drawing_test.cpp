// What the extended reading draws: polygons and fills, rectangles and wedges,
// rotation and the input window, three-point arcs, Bezier curves and fonts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "hpgl/hpgl_testing.h"

using hpgl_testing::Rec;
using hpgl_testing::run;

namespace {

class Hpgl2Drawing : public ::testing::Test {
  hpgl_testing::ExtendedReading reading;
};

TEST_F(Hpgl2Drawing, TracesOfPolygonsRectanglesAndWindows) {
  struct Case {
    const char* text;
    const char* trace;
  } cases[] = {
      // EP draws the pen-down edges; the closing edge only when the pen was down at PM2.
      {"PA0,0;PM0;PD100,0,100,100;PU;PM2;EP;", "M0,0 D100,0 D100,100"},
      {"PA0,0;PM0;PD100,0,100,100;PM2;EP;", "M0,0 D100,0 D100,100 D0,0"},
      // Pen-up moves and PM1 start subpolygons; nothing is drawn before EP.
      {"PA0,0;PM0;PD10,0;PU50,50;PD60,50;PM1;PD60,60;PM2;",  ""},
      {"PA0,0;PM0;PD10,0;PU50,50;PD60,50;PM1;PD60,60;PM2;EP;",
       "M0,0 D10,0 M50,50 D60,50 D50,50 M60,50 D60,60 D60,50"},
      // A solid fill: strokes a pen width (PW, mm) apart, centred, zigzagging; the pen
      // then goes back (raised) to where it stood.
      {"PW1;PA0,0;PM0;PD100,0,100,100,0,100;PM2;FP;PD200,0;",
       "M0,10 D100,10 M100,50 D0,50 M0,90 D100,90 M0,100 D200,0"},
      {"PW1;FT2;PA0,0;PM0;PD100,0,100,100,0,100;PM2;FP;",
       "M0,10 D100,10 M0,50 D100,50 M0,90 D100,90"},
      // Hatch spacing in plotter units, or in user units (along x) while scaling is on;
      // the lines pass through the anchor corner (AC).
      // (A line on the lower edge is drawn, one on the upper edge is not.)
      {"FT3,40;PA0,0;PM0;PD100,0,100,100,0,100;PM2;FP;",
       "M0,0 D100,0 M100,40 D0,40 M0,80 D100,80"},
      {"AC0,10;FT3,40;PA0,0;PM0;PD100,0,100,100,0,100;PM2;FP;",
       "M0,10 D100,10 M100,50 D0,50 M0,90 D100,90"},
      {"IP0,0,1000,1000;SC0,10,0,10;FT3,4;PA0,0;PM0;PD10,0,10,10,0,10;PM2;FP;",
       "M0,0 D1000,0 M1000,400 D0,400 M0,800 D1000,800"},
      // Even-odd fills leave a hole that non-zero winding fills.
      {"FT3,40;PA0,0;PM0;PD100,0,100,100,0,100,0,0;PM1;PU40,30;PD60,30,60,50,40,50,40,30;"
       "PM2;FP;",
       "M0,0 D100,0 M100,40 D60,40 M40,40 D0,40 M0,80 D100,80"},
      {"FT3,40;PA0,0;PM0;PD100,0,100,100,0,100,0,0;PM1;PU40,30;PD60,30,60,50,40,50,40,30;"
       "PM2;FP1;",
       "M0,0 D100,0 M100,40 D60,40 D40,40 D0,40 M0,80 D100,80"},
      // Rectangles leave the pen where it stood.
      {"PA0,0;EA100,50;PD10,10;", "M0,0 D0,50 D100,50 D100,0 D0,0 M0,0 D10,10"},
      {"PA10,10;ER20,20;", "M10,10 D10,30 D30,30 D30,10 D10,10"},
      {"PW1;PA0,0;RR100,100;", "M0,10 D100,10 M100,50 D0,50 M0,90 D100,90"},
      // Without a page, rotation turns the whole coordinate system about the origin.
      {"RO90;PD100,0;", "M0,0 D0,100"},
      {"RO180;PA10,20;PD30,40;RO;PD50,50;", "M-10,-20 D-30,-40 M30,40 D50,50"},
      // The input window clips, in current units.
      {"IW0,0,50,50;PA0,0;PD100,100;", "M0,0 D50,50"},
      {"IW0,0,50,50;PU0,10;PD100,10,100,20,0,20;", "M0,10 D50,10 M50,20 D0,20"},
      {"SC0,10,0,10;IW0,0,5,5;SC;PU0,1000;PD10000,1000;",
       "M603,1000 D5603,1000"},  // the window stays where SC had it
      {"IW0,0,50,50;PA0,0;PD100,100;IW;PD200,200;", "M0,0 D50,50 M100,100 D200,200"},
      // Isotropic scaling centres the window's spare room, or puts it as asked;
      // point factors give plotter units per user unit.
      {"SC0,100,0,100,1;PD50,50,100,100;", "D5603,4121 D9203,7721"},
      {"SC0,100,0,100,1,0,0;PD100,100;", "D7803,7721"},
      {"SC0,2,0,4,2;PD10,10;", "D623,561"},
      {"SC0,100,0,100,0;PD50,50;", "D5603,4121"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(run(c.text).trace(), c.trace);
  }
}

// The interpreter run on a sheet instead of the default one.
hpgl_testing::Replay run_on(const HpglSheet& sheet, const std::string& text) {
  initialize_hpgl();
  set_hpgl_sheet(sheet);
  return run(text, false);
}

HpglSheet paged(double x, double y) {
  HpglSheet s;
  s.page = {x, y};
  return s;
}

TEST_F(Hpgl2Drawing, RotationTurnsTheDrawingWithinItsPage) {
  struct Case {
    const char* text;
    HpglSheet sheet;
    const char* trace;
  } cases[] = {
      // PS gives the page, its lower left corner at the origin; the origin goes
      // into the page's next corner, and the drawing stays on the page.
      {"PS1000,500;RO90;PA10,20;PD30,40;", {}, "M980,10 D960,30"},
      {"PS1000,500;RO180;PA10,20;PD30,40;", {}, "M990,480 D970,460"},
      {"PS1000,500;RO270;PA10,20;PD30,40;", {}, "M20,490 D40,470"},
      // Without PS the sheet's page; PS without a width takes the sheet's; IN
      // keeps PS, PS; gives the page back to the sheet.
      {"RO90;PA10,20;PD30,40;", paged(2000, 1000), "M1980,10 D1960,30"},
      {"PS1000;RO270;PA10,20;PD30,40;", paged(2000, 1000), "M20,990 D40,970"},
      {"PS1000,500;IN;RO90;PA10,20;PD30,40;", paged(2000, 1000), "M980,10 D960,30"},
      {"PS1000,500;PS;RO90;PA10,20;PD30,40;", paged(2000, 1000), "M1980,10 D1960,30"},
      // A new page while turned: the next stroke starts with a move on it.
      {"RO90;PA10,20;PD30,40;PS1000,500;PD50,60;", {}, "M-20,10 D-40,30 M960,30 D940,50"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(run_on(c.sheet, c.text).trace(), c.trace);
  }
}

// The distance between the first two lines of a fill, and how many there are.
struct Lines {
  double spacing;
  std::size_t count;
};
Lines lines_of(const hpgl_testing::Replay& r) {
  std::vector<double> ys;
  for (const Rec& p : r.all())
    if (p.op == 'D' && (ys.empty() || p.y != ys.back())) ys.push_back(p.y);
  return {ys.size() > 1 ? ys[1] - ys[0] : 0, ys.size()};
}

TEST_F(Hpgl2Drawing, SolidFillsSpaceTheirStrokesByThePenOnThePaper) {
  struct Case {
    double units_per_mm;
    const char* text;
    double spacing;
  } cases[] = {
      {10, "PW1;PA0,0;RR100,100;", 10},
      {400, "PW1;PA0,0;RR4000,4000;", 400},
      {40, "PA0,0;RR120,120;", 12},         // 0.3 mm unless PW says otherwise
      {4, "PW0.01;PA0,0;RR100,100;", 0.4},  // no pen is finer than 0.1 mm
      {10, "WU1;PW0.1;PA0,0;RR100,100;", 0.1 / 100 * 12322.34 / 40 * 10},  // at its own size
      {10, "FT10,50;PW1;PA0,0;RR100,100;", 20},  // half shading: every other line
      {10, "FT3,40;PA0,0;RR100,100;", 40},       // a hatch keeps its spacing in units
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.text);
    HpglSheet s;
    s.units_per_mm = c.units_per_mm;
    EXPECT_NEAR(lines_of(run_on(s, c.text)).spacing, c.spacing, c.spacing * 1e-5);
  }
}

TEST_F(Hpgl2Drawing, FillsDrawOnlyTheLinesThatCanReachThePaper) {
  // A sheet that shows 200 by 120 units round the origin, of a 5 m and a 100 m
  // square: the same lines 0.3 mm apart over what it shows, and none elsewhere.
  HpglSheet sheet;
  sheet.bounded = true;
  sheet.lo = {-100, -60};
  sheet.hi = {100, 60};
  struct Case {
    const char* setup;
    double lo, hi;  // the records' heights (across the lines): what can reach the paper
    bool turned;    // RO90: the lines run up the paper, across x
  } cases[] = {
      {"", -60, 60, false},
      {"IW0,0,1000,1000;", 0, 60, false},  // the window's part of it
      {"RO90;", -100, 100, true},
  };
  for (const char* square : {"PA-100000,-100000;RA100000,100000;",
                             "PA-2000000,-2000000;RA2000000,2000000;"}) {
    for (auto& c : cases) {
      SCOPED_TRACE(std::string(c.setup) + square);
      std::vector<double> heights;
      for (const Rec& p : run_on(sheet, std::string(c.setup) + square).all())
        if (p.op == 'D') heights.push_back(c.turned ? p.x : p.y);
      ASSERT_FALSE(heights.empty());
      std::sort(heights.begin(), heights.end());
      heights.erase(std::unique(heights.begin(), heights.end()), heights.end());
      EXPECT_GE(heights.front(), c.lo - 12);
      EXPECT_LE(heights.front(), c.lo + 12);
      EXPECT_GE(heights.back(), c.hi - 12);
      EXPECT_LE(heights.back(), c.hi + 12);
      for (std::size_t i = 1; i < heights.size(); ++i) EXPECT_LE(heights[i] - heights[i - 1], 12);
    }
  }
}

TEST_F(Hpgl2Drawing, MeasuredFillsAreTheirOutlines) {
  HpglSheet measuring;
  measuring.measuring = true;
  EXPECT_EQ(run_on(measuring, "PA0,0;RA100,50;").trace(), "M0,0 D0,50 D100,50 D100,0 D0,0");
  EXPECT_EQ(run_on(measuring, "PA0,0;PM0;PD100,0,0,50;PM2;FP;").trace(), "M0,0 D100,0 D0,50 D0,0");
  // White shading draws nothing, measured or not.
  EXPECT_EQ(run_on(measuring, "FT10,0;PA0,0;RA100,50;").trace(), "");
  EXPECT_EQ(run("FT10,0;PA0,0;RA100,50;").trace(), "");
}

TEST_F(Hpgl2Drawing, WedgesFollowTheirArc) {
  auto r = run("PA0,0;EW100,0,90;").all();
  ASSERT_EQ(r.size(), 1 + 19 + 1u);  // the centre, 18 chords of 5 degrees, back to the centre
  EXPECT_EQ(hpgl_testing::Replay::text(r[0]), "M0,0");
  EXPECT_EQ(hpgl_testing::Replay::text(r.back()), "D0,0");
  for (std::size_t i = 1; i + 1 < r.size(); ++i) EXPECT_NEAR(std::hypot(r[i].x, r[i].y), 100, 1e-9);
  EXPECT_NEAR(r[1].x, 100, 1e-9);
  EXPECT_NEAR(r[r.size() - 2].y, 100, 1e-9);
  // A full turn has no spokes; a filled wedge stays within its circle.
  for (const Rec& p : run("PA0,0;EW50,0,360;").all()) EXPECT_NEAR(std::hypot(p.x, p.y), 50, 1e-9);
  for (const Rec& p : run("PW0.5;PA0,0;WG100,0,90;").all()) {
    EXPECT_LE(std::hypot(p.x, p.y), 100 + 1e-9);
    EXPECT_GE(std::min(p.x, p.y), -1e-9);
  }
}

TEST_F(Hpgl2Drawing, ArcsThroughThreePoints) {
  struct Case {
    const char* text;
    double cx, cy, r;
  } cases[] = {
      {"PA0,0;PD;AT100,100,200,0;", 100, 0, 100},     // clockwise over the top
      {"PA0,0;PD;AT100,-100,200,0;", 100, 0, 100},    // counter-clockwise under it
      {"PA100,0;PD;RT-100,100,-200,0;", 0, 0, 100},   // relative
      {"PA0,0;PD;AT0,100,100,100,10;", 50, 50, 70.71067811865476},  // 10 degree chords
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto r = run(c.text).all();
    ASSERT_GE(r.size(), 4u);
    for (const Rec& p : r) EXPECT_NEAR(std::hypot(p.x - c.cx, p.y - c.cy), c.r, 1e-6);
  }
  EXPECT_EQ(run("PA0,0;PD;AT100,100,200,0;").all().back().x, 200);
  // The arc passes through the middle point, on the side it names.
  double top = 0;
  for (const Rec& p : run("PA0,0;PD;AT100,100,200,0;").all()) top = std::max(top, p.y);
  EXPECT_NEAR(top, 100, 0.5);
  EXPECT_EQ(run("PA0,0;PD;AT50,0,100,0;").trace(), "M0,0 D100,0");  // in a line
  EXPECT_EQ(run("PA0,0;PD;AT1,1;").log, "HPGL command error (AT): No third parameter");
}

TEST_F(Hpgl2Drawing, BezierCurvesFlattenWithinTheChordTolerance) {
  auto bez = [](double t, double p1, double p2) {
    double u = 1 - t;
    return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * 100;
  };
  for (const char* ct : {"", "CT1;"}) {
    SCOPED_TRACE(ct);
    auto r = run(std::string(ct) + "PA0,0;PD;BZ0,100,100,100,100,0;").all();
    ASSERT_GE(r.size(), 8u);
    EXPECT_EQ(hpgl_testing::Replay::text(r.back()), "D100,0");
    // Each chord end lies on the curve x(t) = bez(t, 0, 100), y(t) = 3ut(u + t) * 100.
    for (const Rec& p : r) {
      double lo = 0, hi = 1;
      for (int i = 0; i < 60; ++i) ((bez((lo + hi) / 2, 0, 100) < p.x) ? lo : hi) = (lo + hi) / 2;
      double t = lo, u = 1 - t;
      EXPECT_NEAR(p.y, 3 * u * t * (u + t) * 100, 1e-3);
    }
  }
  // CT0 bounds the turn of each chord, whatever the size; CT1 keeps the chords within
  // one plotter unit, so a large curve needs many more of them.
  const char* large = "PA0,0;PD;BZ0,10000,10000,10000,10000,0;";
  EXPECT_EQ(run(large).all().size(), run("PA0,0;PD;BZ0,100,100,100,100,0;").all().size());
  EXPECT_GT(run(std::string("CT1;") + large).all().size(), 2 * run(large).all().size());
  // BR: control points relative to the curve's start; several curves in a row.
  EXPECT_EQ(run("PA10,10;PD;BR0,0,0,0,10,0,0,0,0,0,0,10;").all().back().y, 20);
}

// The height (cap, 6 grid units) and width (4 units) of a drawn "H".
struct Size {
  double w, h;
};
Size size_of_H(const std::string& setup) {
  auto r = run(setup + "PA0,0;LBH\x03").all();
  double w = 0, h = 0;
  for (const Rec& p : r) w = std::max(w, p.x), h = std::max(h, p.y);
  return {w, h};
}

TEST_F(Hpgl2Drawing, FontsSizeTheStrokeFont) {
  constexpr double pt = 1016.0 / 72;
  const double cap = 0.269 * 400 / 11.5;  // per point: HP's default font is SI0.187,0.269
  struct Case {
    const char* setup;
    double w, h;
  } cases[] = {
      {"", 1016.0 / 9 / 1.5, 11.5 * cap},                     // 9 pitch, 11.5 point
      {"SD3,10,4,20;", 1016.0 / 10 / 1.5, 20 * cap},           // fixed: the pitch sets the width
      {"SD2,1,4,20;", 20 * pt * 0.55 / 1.5, 20 * cap},         // proportional: the height does
      {"SI0.5,0.4;SD4,20;", 1016.0 / 9 / 1.5, 20 * cap},       // SD after SI takes over
      {"SD4,20;SI0.5,0.4;SS;", 200, 160},                      // SI stays through SS
      {"SD4,20;SI0.5,0.4;SI;", 1016.0 / 9 / 1.5, 20 * cap},    // SI; returns to the font
      {"AD4,30;SA;", 1016.0 / 9 / 1.5, 30 * cap},
      {"SD4,20;IP0,0,5000,5000;", 1016.0 / 9 / 1.5, 20 * cap}, // IP leaves font sizes alone
      {"SR2,4;IP0,0,5000,5000;", 100, 200},                    // but scales SR sizes
      {"SR1.5e-01,2e0;", 15, 144},                             // percent of P1-P2
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.setup);
    Size s = size_of_H(c.setup);
    EXPECT_NEAR(s.w, c.w, 1e-6);
    EXPECT_NEAR(s.h, c.h, 1e-6);
  }
  // Shift out and shift in switch fonts within a label.
  auto r = run("AD4,23;LB\x0eH\x0fH\x03").all();
  double first = 0, second = 0;
  for (const Rec& p : r) (p.x < 150 ? first : second) = std::max(p.x < 150 ? first : second, p.y);
  EXPECT_NEAR(first, 23 * cap, 1e-6);
  EXPECT_NEAR(second, 11.5 * cap, 1e-6);
}

}  // namespace
