#include "plotting/placement.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "hpgl/hpgl_testing.h"
#include "plotting/drawings.h"
#include "plotting/recording_plotter_testing.h"

namespace {

// The margins of 1 leave a working zone from (1, 1) to (419, 296), 418 by 295, on which the
// expected numbers rest.
const Paper kA3(0, 0, 420, 297, 1, 1, 1, 1);

TempFiles temp_files;

std::string Temp(const std::string& text) {
  // The process id keeps test processes running side by side apart, and the count of earlier files
  // keeps the calls within one process apart.
  std::string path = ::testing::TempDir() + "placement_" + std::to_string(getpid()) + "_" +
                     std::to_string(temp_files.paths.size()) + ".plt";
  // The temporary stream closes at the end of this statement, so the file is complete before a
  // drawing opens it.
  std::ofstream(path, std::ios::binary) << text;
  temp_files.paths.push_back(path);
  return path;
}

// Records the device calls, as the drivers' plotters would get them.
struct Recorder : RecordingPlotter {
  explicit Recorder(const Paper& paper = kA3) : RecordingPlotter(paper) {}
};

// The recorder clips to the paper given here, so it should be the one the drawing was placed on.
std::string Calls(DrawingHPGL& d, const Paper& paper = kA3) {
  Recorder r(paper);
  Replay(d, r);
  return r.calls;
}

// A file in memory that counts the bytes read from it, rewinds included.
struct CountedText {
  std::string text;
  std::size_t at = 0;
  std::size_t read = 0;
};

std::FILE* OpenCounted(CountedText& source) {
  cookie_io_functions_t io{};
  io.read = [](void* cookie, char* buf, std::size_t size) -> ssize_t {
    auto* s = static_cast<CountedText*>(cookie);
    const std::size_t n = std::min(size, s->text.size() - s->at);
    s->text.copy(buf, n, s->at);
    s->at += n;
    s->read += n;
    return static_cast<ssize_t>(n);
  };
  io.seek = [](void* cookie, off64_t* offset, int whence) -> int {
    auto* s = static_cast<CountedText*>(cookie);
    if (whence != SEEK_SET) return -1;
    s->at = static_cast<std::size_t>(*offset);
    return 0;
  };
  return fopencookie(&source, "rb", io);
}

// The calls of each element, elements parted by "|", and what Rewind answered.
std::string CallsByElement(DrawingHPGL& d) {
  Recorder r;
  std::string all = "rewind " + std::to_string(d.Rewind()) + "\n";
  do {
    d >> r;
    all += r.calls + "|\n";
    r.calls.clear();
  } while (++d);
  return all;
}

// Where the strokes of a placed drawing really go, nothing clipped.
Extent Landed(DrawingHPGL& d) {
  MeasuringPlotter m;
  Replay(d, m);
  return m.Drawn();
}

TEST(Placement, NamesOfTheModes) {
  struct Case {
    const char* text;
    bool known;
    Placement mode;
  };
  const Case cases[] = {
      {"centre", true, Placement::Centre}, {"center", true, Placement::Centre},
      {"corner", true, Placement::Corner}, {"fit", true, Placement::Fit},
      {"FIT", false, Placement::Corner},   {"", false, Placement::Corner},
      {"fitx", false, Placement::Corner},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Starts at Corner, the mode listed for the unknown texts, so those rows also show that a
    // failed parse leaves mode alone.
    Placement mode = Placement::Corner;
    EXPECT_EQ(ParsePlacement(c.text, mode), c.known);
    EXPECT_EQ(mode, c.mode);
  }
  Placement mode = Placement::Fit;
  EXPECT_FALSE(ParsePlacement(nullptr, mode));
  for (Placement m : {Placement::Centre, Placement::Corner, Placement::Fit}) {
    Placement back = Placement::Centre;
    EXPECT_TRUE(ParsePlacement(PlacementName(m), back));
    EXPECT_EQ(back, m);
  }
}

TEST(MeasuringPlotter, MeasuresStrokesUnclippedAndNotTheMovesAlone) {
  MeasuringPlotter m;
  EXPECT_TRUE(m.Drawn().empty);
  m.MoveTo(Coord(-5000, 7));  // no stroke follows this one
  m.MoveTo(Coord(-20, -30));
  m.LineTo(Coord(900, 40));
  // A move reaches the extent only once a stroke follows it, so this far point must not show in
  // the maximum.
  m.MoveTo(Coord(1e6, 1e6));
  EXPECT_FALSE(m.Drawn().empty);
  EXPECT_EQ(m.Drawn().min, Coord(-20, -30));
  EXPECT_EQ(m.Drawn().max, Coord(900, 40));
  EXPECT_NE(static_cast<int>(m), 0);
}

TEST(MeasuringPlotter, StrokeWithoutAMoveBeforeItCountsFromItsEnd) {
  MeasuringPlotter m;
  // Without a move the stroke starts at the sheet's origin, here (-1e12, -1e12). DoMoveTo leaves
  // that point out, so (3, 4) is the minimum.
  m.LineTo(Coord(3, 4));
  m.LineTo(Coord(5, 6));
  EXPECT_EQ(m.Drawn().min, Coord(3, 4));
  EXPECT_EQ(m.Drawn().max, Coord(5, 6));
}

// The measure taken straight from a reading is the MeasuringPlotter's: random
// moves and draws, points repeated, draws before any move and from (-1, -1).
TEST(UnitExtent, MeasuresWhatAMeasuringPlotterMeasures) {
  std::mt19937 gen(9);
  for (int round = 0; round < 200; ++round) {
    UnitExtent units;
    MeasuringPlotter m;
    const int calls = static_cast<int>(gen() % 12);
    for (int k = 0; k < calls; ++k) {
      const auto value = [&]() -> int32_t {
        if (gen() % 4 == 0) return -1;
        if (gen() % 9 == 0) return gen() % 2 ? INT32_MIN : INT32_MAX;
        return static_cast<int32_t>(gen() % 7) - 3;
      };
      const int32_t x = value(), y = value();
      if (gen() % 2) {
        units.Move(x, y);
        m.MoveTo(Coord(x, y));
      } else {
        units.Draw(x, y);
        m.LineTo(Coord(x, y));
      }
    }
    const Extent a = units.Drawn(), b = m.Drawn();
    ASSERT_EQ(a.empty, b.empty) << round;
    if (a.empty) continue;
    ASSERT_EQ(a.min, b.min) << round;
    ASSERT_EQ(a.max, b.max) << round;
  }
}

TEST(Placement, CornerPutsTheOriginOnTheWorkingZonesLowerLeftCorner) {
  // At 40 units to the millimetre, 400 units end at 1 + 10 = 11. The second stroke leaves the
  // zone's lower edge downwards at once, so nothing of it is recorded.
  DrawingHPGL d(Temp("PU0,0;PD400,0;PD800,-400;").c_str(), Coord(210, 148.5));
  Place(d, Placement::Corner, kA3);
  // What falls below the zone is clipped as ever.
  EXPECT_EQ(Calls(d), "M 1 1\nL 11 1\n");
  // A new paper moves the drawing along: its corner, margins counted.
  d << Paper(0, 0, 210, 297, 10, 1, 20, 1);
  d.Rewind();
  // The corner is now (10, 20), the left and bottom margins, and the 10 mm stroke ends at x = 20.
  EXPECT_EQ(Calls(d, Paper(0, 0, 210, 297, 10, 1, 20, 1)), "M 10 20\nL 20 20\n");
}

TEST(Placement, CentreIsTheClassicRuleAndComesBackAfterAnotherMode) {
  const std::string file = Temp("IN;SP1;PU0,0;PD400,0,400,400;LBAb\x03;CI100;");
  DrawingHPGL plain(file.c_str(), Coord(210, 148.5));
  const std::string before = Calls(plain);
  // Under the centre rule (0, 0) lands 0.025 mm, one plotter unit, past the given centre on both
  // axes. The stroke is still 10 mm long.
  EXPECT_NE(before.find("M 210.025 148.525\nL 220.025 148.525\n"), std::string::npos);

  DrawingHPGL placed(file.c_str(), Coord(210, 148.5));
  Place(placed, Placement::Centre, kA3);
  EXPECT_EQ(Calls(placed), before);
  Place(placed, Placement::Fit, kA3);
  placed << kA3;
  EXPECT_NE(Calls(placed), before);
  Place(placed, Placement::Centre, kA3);
  // Place measures, and so rewinds, only for the first Fit; after a change to Centre the test has
  // to rewind the drawing itself.
  placed.Rewind();
  EXPECT_EQ(Calls(placed), before);
}

// The point that RO puts on p of a page of this size, in the turned system: RO90
// turns the coordinate system a quarter to the left with its origin into the
// page's lower right corner, RO180 into the upper right and RO270 the upper left.
HPGL_Pt TurnedPoint(int rotation, const HPGL_Pt& p, const HPGL_Pt& page) {
  switch (rotation) {
    case 90:
      return {p.y, page.x - p.x};
    case 180:
      return {page.x - p.x, page.y - p.y};
    case 270:
      return {page.y - p.y, p.x};
    default:
      return p;
  }
}

// An export turned on its page (RO) lands as the same picture exported unturned:
// on the page PS gives, else on the working zone (-a corner) or on a page of the
// sheet's size from its centre (the centre rule, where the unturned page lies);
// -a fit scales whatever is drawn.
TEST(Placement, ATurnedPageLandsWhereTheUnturnedOneDoes) {
  hpgl_testing::ExtendedReading extended;
  // An L, in plotter units from the page's lower left corner.
  const HPGL_Pt picture[] = {{1000, 3000}, {1000, 1000}, {4000, 1000}};
  const HPGL_Pt sheet{420 * 40, 297 * 40}, zone{418 * 40, 295 * 40};
  struct Case {
    Placement mode;
    const char* ps;
    HPGL_Pt page;
  } cases[] = {
      {Placement::Centre, "", sheet},
      {Placement::Corner, "", zone},
      {Placement::Fit, "", sheet},
      {Placement::Centre, "PS6000,4000;", {6000, 4000}},
      {Placement::Corner, "PS6000,4000;", {6000, 4000}},
      {Placement::Fit, "PS6000,4000;", {6000, 4000}},
      // PS without a width: the width of the page without PS.
      {Placement::Centre, "PS6000;", {6000, sheet.y}},
      {Placement::Corner, "PS6000;", {6000, zone.y}},
  };
  for (const Case& c : cases) {
    std::string unturned;
    for (int rotation : {0, 90, 180, 270}) {
      SCOPED_TRACE(std::string(PlacementName(c.mode)) + " " + c.ps + " RO" +
                   std::to_string(rotation));
      std::string text = std::string("IN;") + c.ps + "RO" + std::to_string(rotation) + ";";
      for (std::size_t i = 0; i < std::size(picture); ++i) {
        const HPGL_Pt q = TurnedPoint(rotation, picture[i], c.page);
        char point[64];
        std::snprintf(point, sizeof point, "%s%g,%g;", i == 0 ? "PA" : "PD", q.x, q.y);
        text += point;
      }
      DrawingHPGL d(Temp(text + "PU;").c_str(), Coord(210, 148.5));
      Place(d, c.mode, kA3);
      const std::string calls = Calls(d);
      if (rotation == 0)
        unturned = calls;
      else
        EXPECT_EQ(calls, unturned);
    }
    ASSERT_NE(unturned.find("L "), std::string::npos);
  }
  // Upper right of the centre, as the centre rule puts every drawing.
  DrawingHPGL centred(Temp("IN;RO90;PA3000,15800;PD1000,15800,1000,12800;").c_str(),
                      Coord(210, 148.5));
  Place(centred, Placement::Centre, kA3);
  EXPECT_EQ(Calls(centred), "M 235.025 223.525\nL 235.025 173.525\nL 310.025 173.525\n");
}

// Each fitted drawing lands whole inside the zone, fills it between two opposite
// edges, keeps its proportions and is centred across.
TEST(Placement, FitScalesUniformlyToTheLargestSizeInsideTheZone) {
  struct Case {
    const char* what;
    const char* hpgl;
    Coord min, max;  // of the input, in plotter units
  };
  const Case cases[] = {
      {"larger than the sheet", "PU0,0;PD40000,0,40000,20000,0,20000,0,0;", {0, 0}, {40000, 20000}},
      {"smaller, upright", "PU100,100;PD500,100,500,900;", {100, 100}, {500, 900}},
      {"centred on (0, 0)",
       "PU-2000,-1000;PD2000,1000;PU-2000,1000;PD2000,-1000;",
       {-2000, -1000},
       {2000, 1000}},
      {"wholly negative",
       "PU-9000,-7000;PD-5000,-7000;PU-7000,-6000;PD-7000,-6500;",
       {-9000, -7000},
       {-5000, -6000}},
      {"a horizontal line", "PU10,10;PD30,10;", {10, 10}, {30, 10}},
      {"a vertical line", "PU10,10;PD10,-30;", {10, -30}, {10, 10}},
  };
  const double L = kA3.Left(), B = kA3.Bottom(), R = L + kA3.Width(), T = B + kA3.Height();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DrawingHPGL d(Temp(c.hpgl).c_str(), Coord(210, 148.5));
    Place(d, Placement::Fit, kA3);
    const Extent e = Landed(d);
    ASSERT_FALSE(e.empty);
    EXPECT_GE(e.min.x, L);
    EXPECT_GE(e.min.y, B);
    EXPECT_LE(e.max.x, R);
    EXPECT_LE(e.max.y, T);
    // Exact comparison works here because Layout multiplies by the zone's size before dividing by
    // the drawing's, which with these whole numbers gives the zone's size back without rounding.
    const bool wide = (e.min.x == L && e.max.x == R);
    const bool tall = (e.min.y == B && e.max.y == T);
    EXPECT_TRUE(wide || tall);
    // Millimetres per unit on the filled axis. The upright case, 400 by 800 units, is bound by
    // height: 295 / 800 = 0.36875, which makes it 147.5 mm wide. The filled axis is never the one
    // of zero length, so the two straight lines do not divide by zero.
    const double k = wide ? (R - L) / (c.max.x - c.min.x) : (T - B) / (c.max.y - c.min.y);
    EXPECT_NEAR(e.max.x - e.min.x, (c.max.x - c.min.x) * k, 1e-9);
    EXPECT_NEAR(e.max.y - e.min.y, (c.max.y - c.min.y) * k, 1e-9);
    // Equal gaps on opposite sides mean centred; on the filled axis both gaps are 0.
    EXPECT_NEAR(e.min.x - L, R - e.max.x, 1e-9);
    EXPECT_NEAR(e.min.y - B, T - e.max.y, 1e-9);
  }
}

TEST(Placement, FitOfTheLargeBoxInNumbers) {
  // 1000 x 500 mm into 418 x 295: scaled by 418/1000, 209 high, 43 above and below.
  DrawingHPGL d(Temp("PU0,0;PD40000,0,40000,20000;").c_str(), Coord(210, 148.5));
  Place(d, Placement::Fit, kA3);
  EXPECT_EQ(Calls(d), "M 1 44\nL 419 44\nL 419 253\n");
}

TEST(Placement, FitMeasuresOnlyWhatIsDrawnAndStartsFromTheFirstElement) {
  // The label counts; "PD;" and the last move draw nothing.
  DrawingHPGL d(Temp("IN;PU0,0;PD4000,0;PU-4000,400;LBX\x03;PU8000,800;PD;PU90000,-90000;").c_str(),
                Coord(210, 148.5));
  Recorder whole;
  const int elements = Replay(d, whole);
  d.Rewind();
  Place(d, Placement::Fit, kA3);
  Recorder placed;
  // The same element count as before placing shows that measuring left the drawing on its first
  // element.
  EXPECT_EQ(Replay(d, placed), elements);
  d.Rewind();
  const Extent e = Landed(d);
  EXPECT_EQ(e.min.x, kA3.Left());
  // Had the closing move to x = 90000 counted, the strokes would end well short of the right edge.
  EXPECT_EQ(e.max.x, kA3.Left() + kA3.Width());
  EXPECT_GT(e.min.y, kA3.Bottom());
  EXPECT_LT(e.max.y, kA3.Bottom() + kA3.Height());
}

TEST(Placement, FitFollowsANewPaperWithoutMeasuringAgain) {
  const std::string file = Temp("PU0,0;PD4000,4000;");
  DrawingHPGL d(file.c_str(), Coord(210, 148.5));
  Place(d, Placement::Fit, kA3);
  std::remove(file.c_str());  // the extent is kept: no second pass
  const Paper upright(0, 0, 210, 297, 5, 5, 5, 5);
  d << upright;
  // The zone is 200 by 287 and the drawing 4000 units square, so width decides: 200 / 4000 = 0.05
  // mm per unit. The 87 mm left over in height are split into 43.5 below and above, giving y from
  // 48.5 to 248.5.
  EXPECT_DOUBLE_EQ(d.scalex(0), 5);
  EXPECT_DOUBLE_EQ(d.scalex(4000), 205);
  EXPECT_DOUBLE_EQ(d.scaley(0), 5 + (287 - 200) / 2.0);
  EXPECT_DOUBLE_EQ(d.scaley(4000), 5 + (287 - 200) / 2.0 + 200);
}

TEST(Placement, FitOfAnEmptyDrawingIsLeftAsInCorner) {
  for (const char* hpgl : {"", "IN;PU4000,4000;SP2;"}) {
    SCOPED_TRACE(hpgl);
    DrawingHPGL d(Temp(hpgl).c_str(), Coord(210, 148.5));
    Place(d, Placement::Fit, kA3);
    // With no stroke there is no extent to scale by, so Fit falls back to the corner rule: 1 + 400
    // / 40 = 11.
    EXPECT_EQ(d.scalex(400), 11);
    EXPECT_EQ(d.scaley(0), 1);
  }
}

TEST(Placement, FitCentresASinglePointInTheZone) {
  DrawingHPGL d(Temp("PU100,100;PD100,100;").c_str(), Coord(210, 148.5));
  Place(d, Placement::Fit, kA3);
  const Extent e = Landed(d);
  // A stroke of no length still counts as drawn. Both axes are padded by half the zone, 1 + 418 /
  // 2 = 210 and 1 + 295 / 2 = 148.5.
  EXPECT_EQ(e.min, Coord(210, 148.5));
  EXPECT_EQ(e.max, Coord(210, 148.5));
}

// Held while it is measured, a drawing is read once and then replayed from what
// it kept with the same calls, element by element, however often it is rewound;
// past the bound it is read again, to the same calls.
TEST(Placement, FitHeldReadsTheFileOnceAndReplaysTheSameCalls) {
  std::string dots = "IN;SP2;LT0;PU0,0;";
  for (int i = 0; i < 300; ++i) dots += "PD" + std::to_string(i * 37) + "," + std::to_string(-i) + ";";
  // Far more than the block a held drawing keeps in memory by default: short
  // instructions, then one of 20,000 points that runs across several blocks.
  std::string blocks = "IN;SP1;PU0,0;";
  for (int i = 0, x = 0, y = 0; i < 40000; ++i) {
    x = (x * 7 + i * 13) % 4001 - 2000 + i;
    y = (y * 5 + i * 11) % 3001 - 1500;
    blocks += (i < 20000 ? (i % 10 ? "," : ";PD") : i == 20000 ? ";SP2;PD" : ",") +
              std::to_string(x) + "," + std::to_string(y);
  }
  blocks += ";";
  const char* drawings[] = {
      "",
      "PD;",
      "IN;SP1;PU0,0;PD400,0,400,400;LBAb\x03;CI100;SP0;SP3;PA-200,5;",
      "SP1;PD100,100;PU1e11,5;PD-3e10,-7.9;PD 2147483647,-2147483648;PU;",
      "IN;SC0,100,0,100;LT2,3;PA10,10;PD90,90,10,90;SP-3;PD50,0;XT;YT;",
      "IN;LT0;PA0,0;PD0.5,-0.5,-0.5,0.5,7.5,7.5;",
      dots.c_str(),
      blocks.c_str(),
  };
  for (const char* hpgl : drawings) {
    SCOPED_TRACE(std::string(hpgl).substr(0, 80));
    DrawingHPGL plain(Temp(hpgl).c_str(), Coord(210, 148.5));
    Place(plain, Placement::Fit, kA3);
    const std::string want = CallsByElement(plain);
    // Held in memory, held with all but 64 bytes spilled to disk, or past its bound.
    const struct {
      std::size_t bound, block;
    } holds[] = {{DrawingHPGL::kHeldBytes, HeldElements::kBlockBytes},
                 {DrawingHPGL::kHeldBytes, 64},
                 {64, HeldElements::kBlockBytes}};
    for (const auto [bound, block] : holds) {
      SCOPED_TRACE(testing::Message() << bound << " in blocks of " << block);
      CountedText source{hpgl};
      DrawingHPGL held(OpenCounted(source), Coord(210, 148.5));
      held.heldBlock = block;
      source.read = 0;
      Place(held, Placement::Fit, kA3, bound);
      if (bound == DrawingHPGL::kHeldBytes) {
        EXPECT_TRUE(held.Held());
      } else if (hpgl == dots.c_str() || hpgl == blocks.c_str()) {
        EXPECT_FALSE(held.Held());
      }
      EXPECT_EQ(CallsByElement(held), want);
      EXPECT_EQ(CallsByElement(held), want);
      // Read again, it is read at least for the measuring and each replay.
      if (held.Held()) {
        EXPECT_EQ(source.read, std::strlen(hpgl));
      } else {
        EXPECT_GE(source.read, 3 * std::strlen(hpgl));
      }
    }
  }
}

}  // namespace
