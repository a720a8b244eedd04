// plotline -x -a fit on real HP-GL/2 exports, compared with each producer's own
// picture of the same drawing (its SVG, reduced by the fixtures' svgref.py); a
// turned export and fills on the paper.
//
// Both pictures are brought into the unit square by their bounding boxes (the
// producers' canvases differ in shape, so x and y are scaled apart; the texts
// are not counted, every fixture keeps them inside its frame). Then, with a
// tolerance of kTol of the box:
//  - every point along the producer's strokes has a plotted stroke near it;
//  - every plotted point lies near a producer's stroke, inside or on one of its
//    filled areas, or in the box of one of its texts;
//  - the inside of each solid fill is covered: no point deeper than kTol in it
//    lies farther than kCover from a plotted stroke;
//  - every text has plotted strokes in its box.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "support/picture.h"
#include "support/run.h"

namespace {

constexpr double kTol = 0.004;
constexpr double kCover = 0.01;

struct Pt {
  double x, y;
};
struct Seg {
  Pt a, b;
};
struct Text {
  Pt at;
  double size;
  int chars;
};

struct Shapes {
  std::vector<Seg> strokes;
  std::vector<std::vector<Pt>> fills;
  std::vector<Text> texts;
};

double dist(const Pt& p, const Seg& s) {
  double dx = s.b.x - s.a.x, dy = s.b.y - s.a.y;
  double len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? ((p.x - s.a.x) * dx + (p.y - s.a.y) * dy) / len2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(p.x - (s.a.x + t * dx), p.y - (s.a.y + t * dy));
}

double nearest(const Pt& p, const std::vector<Seg>& segs) {
  double d = INFINITY;
  for (const Seg& s : segs) d = std::min(d, dist(p, s));
  return d;
}

bool inside(const Pt& p, const std::vector<Pt>& ring) {
  bool in = false;
  for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
    const Pt &a = ring[i], &b = ring[j];
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
      in = !in;
  }
  return in;
}

std::vector<Seg> edges(const std::vector<Pt>& ring) {
  std::vector<Seg> e;
  for (std::size_t i = 0; i + 1 < ring.size(); ++i) e.push_back({ring[i], ring[i + 1]});
  if (ring.size() > 2) e.push_back({ring.back(), ring.front()});
  return e;
}

// The strokes of a .647 text, every pen's.
std::vector<Seg> Strokes647(const std::string& stream) {
  std::vector<Seg> segs;
  auto pt = [](const Picture::Point& p) { return Pt{double(p.first), double(p.second)}; };
  for (auto& [pen, set] : Read647(stream).segments)
    for (auto& [a, b] : set) segs.push_back({pt(a), pt(b)});
  return segs;
}

Shapes Reference(const std::string& text) {
  Shapes pic;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream l(line);
    char kind;
    l >> kind;
    if (kind == 'T') {
      Text t;
      l >> t.at.x >> t.at.y >> t.size >> t.chars;
      pic.texts.push_back(t);
      continue;
    }
    std::vector<Pt> pts;
    Pt p;
    while (l >> p.x >> p.y) pts.push_back(p);
    if (kind == 'F') pic.fills.push_back(pts);
    for (std::size_t i = 0; kind == 'L' && i + 1 < pts.size(); ++i)
      pic.strokes.push_back({pts[i], pts[i + 1]});
  }
  return pic;
}

struct Box {
  double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  void add(const Pt& p) {
    x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
  }
  Pt unit(const Pt& p) const { return {(p.x - x0) / (x1 - x0), (p.y - y0) / (y1 - y0)}; }
};

// Both pictures in their unit squares; text sizes along with them.
void Normalise(Shapes& pic, Box box) {
  double sx = box.x1 - box.x0, sy = box.y1 - box.y0;
  for (Seg& s : pic.strokes) s = {box.unit(s.a), box.unit(s.b)};
  for (auto& f : pic.fills)
    for (Pt& p : f) p = box.unit(p);
  for (Text& t : pic.texts) {
    t.at = box.unit(t.at);
    t.size = t.size / std::min(sx, sy);
  }
}

// A generous box round a text anchor: its height above and below, its length
// (a character at most a size wide) either side, whatever its alignment.
bool in_text(const Pt& p, const Text& t) {
  return std::fabs(p.y - t.at.y) <= 1.5 * t.size && std::fabs(p.x - t.at.x) <= t.chars * t.size;
}

// The widest gap between the strokes that cross a solid fill, plotter steps, on
// vertical lines across the drawing 0.5 mm apart: each gap between two strokes
// one above the other whose middle lies well inside a fill of the reference.
// `steps` are the drawn strokes on the paper, `box` maps them to the reference's
// unit square.
long WidestGapInFills(const std::vector<Seg>& steps, const Box& box, const Shapes& ref) {
  std::vector<std::vector<Seg>> fill_edges;
  for (auto& fill : ref.fills) fill_edges.push_back(edges(fill));
  long widest = 0;
  for (double x = box.x0; x <= box.x1; x += 10) {
    std::vector<double> ys;
    for (const Seg& s : steps) {
      const double lo = std::min(s.a.x, s.b.x), hi = std::max(s.a.x, s.b.x);
      if (x < lo || x > hi || s.a.x == s.b.x) continue;
      ys.push_back(s.a.y + (x - s.a.x) * (s.b.y - s.a.y) / (s.b.x - s.a.x));
    }
    std::sort(ys.begin(), ys.end());
    for (std::size_t i = 0; i + 1 < ys.size(); ++i) {
      const Pt mid = box.unit({x, (ys[i] + ys[i + 1]) / 2});
      for (std::size_t f = 0; f < ref.fills.size(); ++f)
        if (inside(mid, ref.fills[f]) && nearest(mid, fill_edges[f]) > 2 * kTol)
          widest = std::max(widest, std::lround(ys[i + 1] - ys[i]));
    }
  }
  return widest;
}

struct Fixture {
  const char* file;
  const char* ref;
  bool solid_fills;  // the producer fills with solid colour (not shading)
  double pen_mm;     // the pen (PW) of its solid fills; 0: not checked on the paper
};

class Hpgl2Fixtures : public ::testing::TestWithParam<Fixture> {};

TEST_P(Hpgl2Fixtures, FitDrawingMatchesTheProducersPicture) {
  const Fixture& f = GetParam();
  TempDir dir;
  write_file(dir / "in.plt", read_file(source_path(std::string("tests/fixtures/hpgl2/") + f.file)));
  RunOptions opt;
  opt.cwd = dir.path();
  RunResult r = run_program({"plotline", "-x", "-q", "-a", "fit", "-o", "out.647", "in.plt"}, opt);
  ASSERT_EQ(r.status, 0) << r.err;
  Shapes drawn;
  drawn.strokes = Strokes647(read_file(dir / "out.647"));
  ASSERT_GT(drawn.strokes.size(), 10u);
  Shapes ref = Reference(read_file(source_path(std::string("tests/fixtures/hpgl2/") + f.ref)));

  Box dbox, rbox;
  for (const Seg& s : drawn.strokes) dbox.add(s.a), dbox.add(s.b);
  for (const Seg& s : ref.strokes) rbox.add(s.a), rbox.add(s.b);
  for (auto& fill : ref.fills)
    for (const Pt& p : fill) rbox.add(p);
  const std::vector<Seg> on_paper = drawn.strokes;
  Normalise(drawn, dbox);
  Normalise(ref, rbox);

  // However far the drawing is scaled up, a solid fill stays solid on the paper:
  // its strokes are at most the pen's width apart.
  if (f.pen_mm > 0) {
    EXPECT_LE(WidestGapInFills(on_paper, dbox, ref), std::lround(f.pen_mm * 20));
  }

  std::vector<Seg> ref_edges = ref.strokes;
  for (auto& fill : ref.fills) {
    auto e = edges(fill);
    ref_edges.insert(ref_edges.end(), e.begin(), e.end());
  }

  // The producer's strokes are all drawn.
  int missed = 0;
  for (const Seg& s : ref.strokes)
    for (double t : {0.0, 0.5, 1.0}) {
      Pt p{s.a.x + t * (s.b.x - s.a.x), s.a.y + t * (s.b.y - s.a.y)};
      if (nearest(p, drawn.strokes) > kTol && missed++ < 3)
        ADD_FAILURE() << "nothing drawn near the producer's stroke point " << p.x << "," << p.y;
    }
  EXPECT_EQ(missed, 0);

  // Nothing is drawn where the producer's picture has nothing.
  int stray = 0;
  for (const Seg& s : drawn.strokes)
    for (double t : {0.0, 0.5, 1.0}) {
      Pt p{s.a.x + t * (s.b.x - s.a.x), s.a.y + t * (s.b.y - s.a.y)};
      bool ok = nearest(p, ref_edges) <= kTol;
      for (auto& fill : ref.fills) ok = ok || inside(p, fill);
      for (auto& text : ref.texts) ok = ok || in_text(p, text);
      if (!ok && stray++ < 3) ADD_FAILURE() << "stray stroke point " << p.x << "," << p.y;
    }
  EXPECT_EQ(stray, 0);

  // Solid fills are covered.
  if (f.solid_fills) {
    for (auto& fill : ref.fills) {
      auto e = edges(fill);
      int holes = 0, samples = 0;
      for (double x = 0; x <= 1; x += 0.005)
        for (double y = 0; y <= 1; y += 0.005) {
          Pt p{x, y};
          if (!inside(p, fill) || nearest(p, e) < kTol) continue;
          ++samples;
          if (nearest(p, drawn.strokes) > kCover) ++holes;
        }
      EXPECT_EQ(holes, 0) << "of " << samples << " points inside a fill";
    }
  }

  // Every text is drawn in its place.
  for (const Text& t : ref.texts) {
    bool found = false;
    for (const Seg& s : drawn.strokes) found = found || in_text(s.a, t) || in_text(s.b, t);
    EXPECT_TRUE(found) << "no label at " << t.at.x << "," << t.at.y;
  }
}

// The working zone of the default sheet in plotter steps: 1 mm margins.
constexpr double kLeft = 20, kBottom = 20, kRight = 8380, kTop = 5920;

std::vector<Seg> Plotted(const std::string& hpgl, const std::vector<std::string>& options) {
  TempDir dir;
  write_file(dir / "in.plt", hpgl);
  std::vector<std::string> args = {"plotline", "-x", "-q"};
  args.insert(args.end(), options.begin(), options.end());
  args.insert(args.end(), {"-o", "out.647", "in.plt"});
  RunOptions opt;
  opt.cwd = dir.path();
  RunResult r = run_program(args, opt);
  EXPECT_EQ(r.status, 0) << r.err;
  return Strokes647(read_file(dir / "out.647"));
}

// A plotter turns a drawing within its page, so that it stays there: -a corner
// draws a turned export whole on the sheet, the picture -a fit draws, at its own
// size.
TEST(Hpgl2Rotation, CornerDrawsTheTurnedPageWhatFitDrawsScaled) {
  const std::string hpgl = read_file(source_path("tests/fixtures/hpgl2/plotutils-rotated.hpgl"));
  const std::vector<Seg> corner = Plotted(hpgl, {"-a", "corner"});
  const std::vector<Seg> fit = Plotted(hpgl, {"-a", "fit"});
  ASSERT_GT(corner.size(), 100u);
  Box cb, fb;
  for (const Seg& s : corner) cb.add(s.a), cb.add(s.b);
  for (const Seg& s : fit) fb.add(s.a), fb.add(s.b);
  // Clear of the zone's edges: nothing was clipped.
  EXPECT_GT(cb.x0, kLeft);
  EXPECT_GT(cb.y0, kBottom);
  EXPECT_LT(cb.x1, kRight);
  EXPECT_LT(cb.y1, kTop);
  const double scale = (fb.x1 - fb.x0) / (cb.x1 - cb.x0);
  EXPECT_NEAR((fb.y1 - fb.y0) / (cb.y1 - cb.y0), scale, 0.005 * scale);
  auto to_fit = [&](const Pt& p) {
    return Pt{fb.x0 + (p.x - cb.x0) * scale, fb.y0 + (p.y - cb.y0) * scale};
  };
  auto to_corner = [&](const Pt& p) {
    return Pt{cb.x0 + (p.x - fb.x0) / scale, cb.y0 + (p.y - fb.y0) / scale};
  };
  // Each end of a stroke lies on the other picture's strokes, within a step of
  // the smaller one.
  int off = 0;
  for (const Seg& s : corner)
    for (const Pt& p : {s.a, s.b})
      if (nearest(to_fit(p), fit) > 1.5 * scale && off++ < 3)
        ADD_FAILURE() << "-a corner drew " << p.x << "," << p.y << ", -a fit nothing there";
  for (const Seg& s : fit)
    for (const Pt& p : {s.a, s.b})
      if (nearest(to_corner(p), corner) > 1.5 && off++ < 3)
        ADD_FAILURE() << "-a fit drew " << p.x << "," << p.y << ", -a corner nothing there";
  EXPECT_EQ(off, 0);
}

// A background far larger than the sheet is filled on the sheet as densely as a
// small shape: with the pen of 0.3 mm (6 steps), lines across the whole zone at
// most 6 steps apart, from its bottom to its top.
TEST(Hpgl2Fills, ABackgroundFarLargerThanTheSheetIsSolidOnIt) {
  struct Case {
    const char* hpgl;
    const char* placement;
  } cases[] = {
      {"IN;PA-100000,-100000;RA100000,100000;", "centre"},  // 5 m
      {"IN;PA-100000,-100000;RA100000,100000;", "corner"},
      {"IN;PA-2000000,-2000000;RA2000000,2000000;", "centre"},  // 100 m
  };
  for (auto& c : cases) {
    SCOPED_TRACE(std::string(c.hpgl) + " -a " + c.placement);
    std::vector<double> ys;
    for (const Seg& s : Plotted(c.hpgl, {"-a", c.placement})) {
      ASSERT_EQ(s.a.y, s.b.y);
      EXPECT_EQ(std::min(s.a.x, s.b.x), kLeft);
      EXPECT_EQ(std::max(s.a.x, s.b.x), kRight);
      ys.push_back(s.a.y);
    }
    ASSERT_FALSE(ys.empty());
    std::sort(ys.begin(), ys.end());
    EXPECT_LE(ys.front() - kBottom, 6);
    EXPECT_LE(kTop - ys.back(), 6);
    double widest = 0;
    for (std::size_t i = 1; i < ys.size(); ++i) widest = std::max(widest, ys[i] - ys[i - 1]);
    EXPECT_LE(widest, 6);
  }
}

INSTANTIATE_TEST_SUITE_P(Producers, Hpgl2Fixtures,
                         ::testing::Values(Fixture{"gnuplot.pcl", "gnuplot.ref", true, 0.25},
                                           Fixture{"gnuplot-solid.pcl", "gnuplot-solid.ref", true,
                                                   0.25},
                                           Fixture{"plotutils.hpgl", "plotutils.ref", false, 0},
                                           Fixture{"plotutils.pcl", "plotutils.ref", false, 0},
                                           Fixture{"pstoedit.hpgl", "pstoedit.ref", true, 0},
                                           Fixture{"fig2dev.ibm", "fig2dev.ref", false, 0},
                                           Fixture{"inkscape.hpgl", "inkscape.ref", false, 0}),
                         [](const auto& info) {
                           std::string n = info.param.file;
                           std::replace(n.begin(), n.end(), '.', '_');
                           std::replace(n.begin(), n.end(), '-', '_');
                           return n;
                         });

}  // namespace
