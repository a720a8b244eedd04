// plotline -a: where an HPGL drawing lands on the sheet. The fixtures are gnuplot
// exports, which grow up and to the right from near HPGL (0, 0).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/plotline_texts.h"
#include "support/run.h"

namespace {

const char* const kExports[] = {"sine", "bars", "surface"};

// The working zone of the default sheet in plotter steps: 1 mm margins.
constexpr long kLeft = 20, kBottom = 20, kRight = 8380, kTop = 5920;

std::string Fixture(const std::string& name) {
  return read_file(source_path("tests/fixtures/placement/" + name));
}

RunResult Plotline(const TempDir& dir, std::vector<std::string> args) {
  args.insert(args.begin(), "plotline");
  RunOptions opt;
  opt.env = {"LC_ALL=C.UTF-8"};
  opt.cwd = dir.path();
  return run_program(args, opt);
}

// The .647 text that plotline -o makes of the HPGL, with the options given.
std::string Saved(const std::string& hpgl, std::vector<std::string> options) {
  TempDir dir;
  write_file(dir / "in.plt", hpgl);
  options.insert(options.begin(), "-q");
  options.insert(options.end(), {"-o", "out.647", "in.plt"});
  RunResult r = Plotline(dir, options);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  return read_file(dir / "out.647");
}

// What the moves and strokes of a .647 text reach.
struct Reach {
  long minx = 1L << 30, miny = 1L << 30, maxx = -(1L << 30), maxy = -(1L << 30);
  int points = 0;
};

Reach Measure(const std::string& stream) {
  Reach r;
  std::string mnemonic, text;
  bool repeat = false;  // after "#" the next command has the same mnemonic
  for (char c : stream) {
    if (c == '\r' || c == '\n') continue;
    if (c != ';' && c != '#') {
      text += c;
      continue;
    }
    if (!repeat) {
      mnemonic = text.substr(0, 2);
      text.erase(0, 2);
    }
    repeat = c == '#';
    if (mnemonic == "MA" || mnemonic == "DA") {
      char* end;
      long x = std::strtol(text.c_str(), &end, 10);
      long y = std::strtol(end, nullptr, 10);
      r.minx = std::min(r.minx, x), r.maxx = std::max(r.maxx, x);
      r.miny = std::min(r.miny, y), r.maxy = std::max(r.maxy, y);
      r.points += 1;
    }
    text.clear();
  }
  return r;
}

TEST(Placement, CentreKeepsEveryByteOfTheClassicOutput) {
  for (const char* name : kExports) {
    SCOPED_TRACE(name);
    const std::string hpgl = Fixture(std::string(name) + ".plt");
    const std::string before = Fixture(std::string(name) + ".centre.647");
    EXPECT_EQ(Saved(hpgl, {}), before);
    EXPECT_EQ(Saved(hpgl, {"-a", "centre"}), before);
    EXPECT_EQ(Saved(hpgl, {"-acenter"}), before);
    // Centred, the exports run off the right and top edges of the zone.
    Reach r = Measure(before);
    EXPECT_EQ(r.maxx, kRight);
  }
}

TEST(Placement, CornerPutsHpglOriginOnTheZonesCorner) {
  EXPECT_EQ(Saved("PU0,0;PD400,0;", {"-a", "corner"}), "PS;SO;MA20 20;DA220 20;PK;\r\n");
}

// Corner and fit keep every stroke inside the zone; fit fills it between two
// opposite edges, centred across, in the drawing's proportions.
TEST(Placement, CornerAndFitPutTypicalExportsWholeOnTheSheet) {
  for (const char* name : kExports) {
    SCOPED_TRACE(name);
    const std::string hpgl = Fixture(std::string(name) + ".plt");
    const Reach corner = Measure(Saved(hpgl, {"-a", "corner"}));
    const Reach fit = Measure(Saved(hpgl, {"-afit"}));
    EXPECT_GT(corner.points, 100);
    EXPECT_GT(fit.points, 100);
    for (const Reach& r : {corner, fit}) {
      EXPECT_GE(r.minx, kLeft);
      EXPECT_GE(r.miny, kBottom);
      EXPECT_LE(r.maxx, kRight);
      EXPECT_LE(r.maxy, kTop);
    }
    // Natural size: well away from the zone's upper and right edges.
    EXPECT_LT(corner.maxx, kRight - 100);
    EXPECT_LT(corner.maxy, kTop - 100);
    // Truncation to steps may take one step off an edge.
    const bool wide = fit.minx <= kLeft + 1 && fit.maxx >= kRight - 1;
    const bool tall = fit.miny <= kBottom + 1 && fit.maxy >= kTop - 1;
    EXPECT_TRUE(wide || tall);
    EXPECT_NEAR(fit.minx - kLeft, kRight - fit.maxx, 2);
    EXPECT_NEAR(fit.miny - kBottom, kTop - fit.maxy, 2);
    const double ratio = double(corner.maxx - corner.minx) / (corner.maxy - corner.miny);
    EXPECT_NEAR(double(fit.maxx - fit.minx) / (fit.maxy - fit.miny), ratio, 0.01);
  }
}

TEST(Placement, UnknownModeEndsTheRunWithStatusOne) {
  TempDir dir;
  write_file(dir / "in.plt", "PU0,0;PD400,0;");
  RunResult r = Plotline(dir, {"-a", "middle", "-o", "out.647", "in.plt"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, kBanner);
  EXPECT_EQ(r.err, "Неизвестное положение чертежа `middle' (centre, corner или fit)\n\n");
  EXPECT_FALSE(read_file(dir / "out.647").size());

  // Without its argument -a is a bad option like any other; the drawing is saved centred.
  r = Plotline(dir, {"-q", "-o", "out.647", "in.plt", "-a"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "Неверный ключ или нет аргумента\n\n");
  EXPECT_EQ(read_file(dir / "out.647"), "PS;SO;MA4200 2970;DA4400 2970;PK;\r\n");
}

TEST(Placement, VerboseLineStaysAsItIs) {
  TempDir dir;
  write_file(dir / "in.plt", "PU0,0;PD400,0;");
  RunResult r = Plotline(dir, {"-v", "-a", "fit", "-o", "out.647", "in.plt"});
  EXPECT_EQ(r.status, 0);
  // The report of the stream follows it, then the dots.
  const std::string line = kBanner + "in.plt ->> out.647\nЭлементов HPGL: 2\nСтрок: 1\nБайт: " +
                           std::to_string(read_file(dir / "out.647").size()) + "\n";
  EXPECT_EQ(r.out.substr(0, line.size()), line);
  EXPECT_EQ(r.out.substr(r.out.size() - 4), ")\n..");
}

}  // namespace
