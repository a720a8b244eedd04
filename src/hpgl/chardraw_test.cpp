#include "hpgl/chardraw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Rec {
  char op;  // 'M' move, 'D' draw, 'P' dot, 'S' pen
  double x, y;
};

void rec_move(void* a, double x, double y) {
  static_cast<std::vector<Rec>*>(a)->push_back({'M', x, y});
}
void rec_draw(void* a, double x, double y) {
  static_cast<std::vector<Rec>*>(a)->push_back({'D', x, y});
}
void rec_plot(void* a, double x, double y) {
  static_cast<std::vector<Rec>*>(a)->push_back({'P', x, y});
}
void rec_pen(void* a, int pen) {
  static_cast<std::vector<Rec>*>(a)->push_back({'S', double(pen), 0});
}

// Runs a whole plot file through the interpreter from a reset and returns the
// plot commands of every instruction, replayed in order.
std::vector<Rec> run(const std::string& hpgl) {
  std::vector<Rec> out;
  std::FILE* f = fmemopen(const_cast<char*>(hpgl.data()), hpgl.size(), "rb");
  if (!f) return out;
  initialize_hpgl();
  while (prepare_hpgl_cmd(f) != -1) play_cmd_buf(&out, rec_move, rec_draw, rec_plot, rec_pen);
  std::fclose(f);
  return out;
}

// Where the pen stands after `hpgl`: the deferred move that a following
// stroke has to write first.
HPGL_Pt pen_after(const std::string& hpgl) {
  std::vector<Rec> r = run(hpgl + "PD0,0;");
  if (r.size() < 2 || r[r.size() - 2].op != 'M') return {1e300, 1e300};
  return {r[r.size() - 2].x, r[r.size() - 2].y};
}

void expect_points(const std::vector<Rec>& got, const std::vector<Rec>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got[i].op, want[i].op);
    EXPECT_NEAR(got[i].x, want[i].x, 1e-9);
    EXPECT_NEAR(got[i].y, want[i].y, 1e-9);
  }
}

const std::string ETX = "\x03";

TEST(ChardrawFont, HoldsTheWholeTableWithItsTerminators) {
  size_t bytes = 0;
  for (int c = 0; c < 128; ++c) {
    SCOPED_TRACE(c);
    size_t n = std::strlen(charset0[c]);
    bytes += n + 1;
    if (c <= 32 || c == 127) {
      EXPECT_EQ(n, 0u);
    } else {
      EXPECT_GT(n, 0u);
      EXPECT_LE(n, 16u);
    }
  }
  EXPECT_EQ(bytes, 746u);
}

TEST(ChardrawFont, MatchesTheSampleRows) {
  struct Row {
    int code;
    const char* bytes;
  } rows[] = {
      {'!', "\x34\xB5\x36\xBA"},
      {'0', "\x15\xA4\xC4\xD5\xD9\xCA\xAA\x99\x95"},
      {'1', "\x24\xC4\x34\xBA\xA9"},
      {'A', "\x14\x99\xAA\xCA\xD9\xD4\x16\xD6"},
      {'a', "\x54\xA4\x95\x97\xA8\xC8\xC4"},
      {'g', "\x12\xB2\xC3\xC8\xA8\x97\x95\xA4\xC4"},
      {'~', "\x19\xAA\xC8\xD9"},
      {'8', "\x47\xD8\xD9\xCA\xAA\x99\x98\xA7\xC7\xD6\xD5\xC4\xA4\x95\x96\xA7"},
      {'@', "\x43\xA3\x94\x98\xAA\xCA\xD9\xD6\xC5\xB6\xB7\xC8\xD8"},
      {'}', "\x2B\xBB\xCA\xC8\xD7\xC6\xC4\xB3\xA3"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.code);
    EXPECT_STREQ(charset0[r.code], r.bytes);
  }
}

TEST(ChardrawLabel, DrawsTheEightPointsOfAInA75UnitCell) {
  std::vector<Rec> r = run("IN;LBA" + ETX + "PD200,0;");
  // Grid units are 50/4 across and 54/6 up after a reset.
  expect_points(r, {{'M', 0, 0},
                    {'D', 0, 45},
                    {'D', 12.5, 54},
                    {'D', 37.5, 54},
                    {'D', 50, 45},
                    {'D', 50, 0},
                    {'M', 0, 18},
                    {'D', 50, 18},
                    {'M', 75, 0},
                    {'D', 200, 0}});
}

TEST(ChardrawLabel, TurnsAndSlantsTheGlyph) {
  // DI0,1: "A" stands on its left side; the glyph's x axis points up.
  std::vector<Rec> r = run("IN;DI0,1;LBA" + ETX);
  ASSERT_EQ(r.size(), 8u);
  EXPECT_NEAR(r[1].x, -45, 1e-9);  // grid (0,5)
  EXPECT_NEAR(r[1].y, 0, 1e-9);
  EXPECT_NEAR(r[5].x, 0, 1e-9);  // grid (4,0)
  EXPECT_NEAR(r[5].y, 50, 1e-9);

  // SL0.5: the top of the glyph moves right by half its height.
  r = run("IN;SL0.5;LBA" + ETX);
  ASSERT_EQ(r.size(), 8u);
  EXPECT_NEAR(r[2].x, 12.5 + 27, 1e-9);  // grid (1,6)
  EXPECT_NEAR(r[2].y, 54, 1e-9);
  EXPECT_NEAR(r[5].x, 50, 1e-9);  // grid (4,0) stays on the baseline
}

TEST(ChardrawLabel, CentresOnOrigin5) {
  std::vector<Rec> r = run("IN;PA1000,1000;LO5;LBA" + ETX + "PD0,0;");
  ASSERT_EQ(r.size(), 10u);
  double xmin = 1e9, xmax = -1e9, ymin = 1e9, ymax = -1e9;
  for (size_t i = 0; i < 8; ++i) {
    xmin = std::min(xmin, r[i].x), xmax = std::max(xmax, r[i].x);
    ymin = std::min(ymin, r[i].y), ymax = std::max(ymax, r[i].y);
  }
  EXPECT_NEAR((xmin + xmax) / 2, 1000, 1e-6);
  EXPECT_NEAR((ymin + ymax) / 2, 1000, 1e-9);
  EXPECT_NEAR(xmax - xmin, 50, 1e-9);
  EXPECT_NEAR(ymax - ymin, 54, 1e-9);
  // The pen waits one cell after the start of the centred line.
  EXPECT_EQ(r[8].op, 'M');
  EXPECT_NEAR(r[8].x, 1000 - 37.5 + 75, 1e-9);
  EXPECT_NEAR(r[8].y, 1000, 1e-9);
}

// First stroke point of the label's first glyph ("A" starts at grid (0,0)).
double first_x(const std::string& hpgl) {
  std::vector<Rec> r = run(hpgl);
  return r.empty() ? 1e300 : r[0].x;
}

TEST(ChardrawLabel, RightAlignmentMeasuresPrintableAndEditingCodes) {
  const double right = 75 * 0.333333334;  // glyph offset for origin 7
  struct Case {
    const char* text;
    double cells;
  } cases[] = {
      {"A", 1},     {"AB", 2},   {"A\x7f", 2},                 // DEL counts like a glyph
      {"A\x01", 1}, {"AB\b", 1}, {"A\tB", 1.5}, {"AB\rC", 2},  // only up to the first CR
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_NEAR(first_x("IN;LO7;LB" + std::string(c.text) + ETX), -75 * c.cells + right, 1e-9);
  }
}

TEST(ChardrawLabel, PlacesEveryOrigin) {
  // Per origin: glyph shift in cells and lines, how far the reference point
  // moves back along the line (in line lengths) and, for buffered labels,
  // across the lines: bottom line, middle or (nl - 1) lines down.
  enum Block { Bottom, Middle, Top };
  struct Case {
    int orig;
    double fx, back, fy;
    Block block;
  } cases[] = {
      {1, 0, 0, 0, Bottom},
      {2, 0, 0, -0.25, Middle},
      {3, 0, 0, -0.5, Top},
      {4, 0.166666667, 0.5, 0, Bottom},
      {5, 0.166666667, 0.5, -0.25, Middle},
      {6, 0.166666667, 0.5, -0.5, Top},
      {7, 0.333333334, 1, 0, Bottom},
      {8, 0.333333334, 1, -0.25, Middle},
      {9, 0.333333334, 1, -0.5, Top},
      {11, 0.333333333, 0, 0.25, Bottom},
      {12, 0.333333333, 0, -0.25, Middle},
      {13, 0.333333333, 0, -0.75, Top},
      {14, 0.166666667, 0.5, 0.25, Bottom},
      {15, 0.166666667, 0.5, -0.25, Middle},
      {16, 0.166666667, 0.5, -0.75, Top},
      {17, 0.000000001, 1, 0.25, Bottom},
      {18, 0.000000001, 1, -0.25, Middle},
      {19, 0.000000001, 1, -0.75, Top},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.orig);
    std::string lo = "IN;LO" + std::to_string(c.orig) + ";";
    // Two cells on one line; linediff is (0, -108).
    double x = -75 * 2 * c.back + 75 * c.fx;
    double y = 108 * c.fy;
    std::vector<Rec> r = run(lo + "LBAB" + ETX);
    ASSERT_FALSE(r.empty());
    EXPECT_NEAR(r[0].x, x, 1e-9);
    EXPECT_NEAR(r[0].y, y, 1e-9);
    // Buffered, three lines (nl = 2); without a CR the line goes on, so nc
    // is 2 again.
    double lines = c.block == Bottom ? 2 : c.block == Middle ? 1 : -1;
    r = run(lo + "BLA\n\nA" + ETX + "PB;");
    ASSERT_FALSE(r.empty());
    EXPECT_NEAR(r[0].x, x, 1e-9);
    EXPECT_NEAR(r[0].y, 108 * lines + y, 1e-9);
  }
}

TEST(ChardrawLabel, RestartsTheLineAtCarriageReturn) {
  std::vector<Rec> r = run("IN;LBAB\r\nC" + ETX);
  ASSERT_FALSE(r.empty());
  // "C" starts at grid (4,1) of a cell at the line start, one line down.
  EXPECT_EQ(r[r.size() - 8].op, 'M');
  EXPECT_NEAR(r[r.size() - 8].x, 50, 1e-9);
  EXPECT_NEAR(r[r.size() - 8].y, -108 + 9, 1e-9);

  // With LO7 every line is measured again and ends at the pen position.
  r = run("IN;LO7;LBAB\r\nC" + ETX);
  double right_top = -1e9, right_low = -1e9;
  for (const Rec& p : r) {
    double& right = p.y > -30 ? right_top : right_low;
    right = std::max(right, p.x);
  }
  EXPECT_NEAR(right_top, 0, 1e-6);
  EXPECT_NEAR(right_low, 0, 1e-6);
}

TEST(ChardrawLabel, BufferedLabelStacksItsLinesOnTheOrigin) {
  // BL stores, PB draws: "AB" one line up, "CD" on the pen's line after "AB".
  std::vector<Rec> r = run("IN;BLAB\nCD" + ETX + "LO1;PB;");
  ASSERT_EQ(r.size(), 8u + 12u + 8u + 7u);
  EXPECT_EQ(r[0].op, 'M');
  EXPECT_NEAR(r[0].x, 0, 1e-9);  // "A" at grid (0,0)
  EXPECT_NEAR(r[0].y, 108, 1e-9);
  EXPECT_EQ(r[20].op, 'M');
  EXPECT_NEAR(r[20].x, 150 + 50, 1e-9);  // "C" at grid (4,1)
  EXPECT_NEAR(r[20].y, 9, 1e-9);
}

TEST(ChardrawLabel, BufferedMeasurementStartsFromZero) {
  // The first PB leaves a longest line of 6; the second must measure 2.
  std::vector<Rec> r = run("IN;LO7;BLABCDEF\rX" + ETX + "PB;BLAB" + ETX + "PU0,0;PB;");
  size_t n = r.size();
  ASSERT_GE(n, 20u);
  std::vector<Rec> last(r.end() - 20, r.end());  // "A" 8 records, "B" 12
  EXPECT_NEAR(last[0].x, -150 + 75 * 0.333333334, 1e-9);
}

TEST(ChardrawLabel, ControlCharactersMoveThePen) {
  struct Case {
    std::string hpgl;
    double x, y;
  } cases[] = {
      {"LBA" + ETX, 75, 0},
      {"LBAB\bC" + ETX, 150, 0},
      {"LBA\tB" + ETX, 112.5, 0},
      {"LBA\vB" + ETX, 150, 108},
      {"LBA\nB" + ETX, 150, -108},
      {"LBA\x0e\x0f"
       "B" +
           ETX,
       150, 0},
      {"LBA\x7f" + ETX, 150, 0},
      {"LBA\x01\x1f"
       "B" +
           ETX,
       300, 0},
      {std::string("LBA\0B", 5) + ETX, 75, 0},  // NUL ends the text
      {"LBAB" + ETX + "CP;", 0, -108},          // CP: start of the next line
      {"ES1,0;LBA" + ETX, 150, 0},
      {"SI0.25,0.5;LBA" + ETX, 150, 0},
      {"DI0,-1;LBA" + ETX, 0, -75},
      {"PA100,100;LBA" + ETX, 175, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hpgl);
    HPGL_Pt p = pen_after("IN;" + c.hpgl);
    EXPECT_NEAR(p.x, c.x, 1e-9);
    EXPECT_NEAR(p.y, c.y, 1e-9);
  }
}

TEST(ChardrawLabel, TerminatorOtherThanEtxIsDrawn) {
  std::vector<Rec> star = run("IN;LB*" + ETX);
  std::vector<Rec> r = run("IN;DT*;LBA*");
  ASSERT_EQ(r.size(), 8u + star.size());
  EXPECT_NEAR(r[8].x, star[0].x + 75, 1e-9);
  EXPECT_NEAR(r[8].y, star[0].y, 1e-9);
}

TEST(ChardrawLabel, ReplacesBytesAbove127ByABlankOnce) {
  std::vector<Rec> blank = run("IN;LBA B" + ETX + "PD0,0;");
  testing::internal::CaptureStderr();
  std::vector<Rec> r =
      run("IN;LBA\xe9"
          "B" +
          ETX + "PD0,0;");
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "Illegal char in string: \\xe9 replaced by blank!\n");
  expect_points(r, blank);
}

TEST(ChardrawLabel, HugeLabelKeeps150Characters) {
  std::string hpgl = "IN;LB" + std::string(1000000, 'A') + ETX + "PD0,0;";
  std::vector<Rec> r = run(hpgl);
  // "A" writes eight records; then the pen moves from the 151st cell.
  ASSERT_EQ(r.size(), 150u * 8 + 2);
  EXPECT_EQ(r[1200].op, 'M');
  EXPECT_NEAR(r[1200].x, 150 * 75, 1e-6);
  EXPECT_EQ(r[1201].op, 'D');
}

TEST(ChardrawSymbol, CentresTheSymbolOnEveryPoint) {
  std::vector<Rec> r = run("IN;SM*;PU100,100;PD200,200;");
  // "*": M(-1,1) D(5,5) M(5,1) D(-1,5) M(2,6) D(2,0), body centred on the point.
  auto star = [](double cx, double cy) {
    auto at = [&](char op, double gx, double gy) {
      return Rec{op, cx - 25 + 12.5 * gx, cy - 27 + 9 * gy};
    };
    return std::vector<Rec>{at('M', -1, 1), at('D', 5, 5), at('M', 5, 1),
                            at('D', -1, 5), at('M', 2, 6), at('D', 2, 0)};
  };
  std::vector<Rec> want = star(100, 100);
  // Back at (100,100) after the symbol, then the stroke of PD.
  want.push_back({'M', 100, 100});
  want.push_back({'D', 200, 200});
  for (const Rec& p : star(200, 200)) want.push_back(p);
  ASSERT_EQ(r.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(r[i].op, want[i].op);
    EXPECT_NEAR(r[i].x, want[i].x, 1e-6);  // the centring constant is rounded
    EXPECT_NEAR(r[i].y, want[i].y, 1e-9);
  }
}

TEST(ChardrawUserChar, DrawsRelativeStrokesAndAdvances) {
  std::vector<Rec> r = run("IN;PU10,20;UC99,4,0,-99,0,4,99,-4,0;PD0,0;");
  // x in grid units (12.5), y in two thirds of a grid unit (6).
  expect_points(
      r, {{'M', 10, 20}, {'D', 60, 20}, {'M', 60, 44}, {'D', 10, 44}, {'M', 85, 20}, {'D', 0, 0}});
}

TEST(ChardrawUserChar, IncompleteListEndsTheCharacter) {
  // The y of the second pair is missing: one stroke, then the cell advance.
  std::vector<Rec> r = run("IN;PU10,20;UC99,4,0,4;PD0,0;");
  expect_points(r, {{'M', 10, 20}, {'D', 60, 20}, {'M', 85, 20}, {'D', 0, 0}});
  // A truncated file ends the character too.
  r = run("IN;PU10,20;UC99,4,0,4");
  expect_points(r, {{'M', 10, 20}, {'D', 60, 20}});
}

TEST(ChardrawUserChar, StartsFromTheLastLabelOffset) {
  // After an LO5 label the offset centres the grid on the pen, as for glyphs.
  std::vector<Rec> r = run("IN;LO5;LBA" + ETX + "PU0,0;UC-99,0,0,99,4,0;");
  ASSERT_GE(r.size(), 2u);
  Rec m = r[r.size() - 2], d = r.back();
  EXPECT_EQ(m.op, 'M');
  EXPECT_NEAR(m.x, 75 * 0.166666667, 1e-9);
  EXPECT_NEAR(m.y, -27, 1e-9);
  EXPECT_EQ(d.op, 'D');
  EXPECT_NEAR(d.x - m.x, 50, 1e-9);
  EXPECT_NEAR(d.y, m.y, 1e-9);
}

TEST(ChardrawLabel, DrawsSolidInADashedLineType) {
  std::vector<Rec> solid = run("IN;LBA" + ETX);
  std::vector<Rec> dashed = run("IN;LT2,0.1;LBA" + ETX);
  ASSERT_EQ(dashed.size(), solid.size());
  // ...and the dashed type is back for the next stroke.
  std::vector<Rec> after = run("IN;LT2,1;LBA" + ETX + "PD1000,0;");
  EXPECT_GT(after.size(), solid.size() + 2);
}

}  // namespace
