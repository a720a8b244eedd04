// plotline -x -a fit on real HP-GL/2 exports, compared with each producer's own
// picture of the same drawing (its SVG, reduced by the fixtures' svgref.py).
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

struct Fixture {
  const char* file;
  const char* ref;
  bool solid_fills;  // the producer fills with solid colour (not shading)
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
  Normalise(drawn, dbox);
  Normalise(ref, rbox);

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

INSTANTIATE_TEST_SUITE_P(Producers, Hpgl2Fixtures,
                         ::testing::Values(Fixture{"gnuplot.pcl", "gnuplot.ref", true},
                                           Fixture{"plotutils.hpgl", "plotutils.ref", false},
                                           Fixture{"plotutils.pcl", "plotutils.ref", false},
                                           Fixture{"pstoedit.hpgl", "pstoedit.ref", true},
                                           Fixture{"fig2dev.ibm", "fig2dev.ref", false},
                                           Fixture{"inkscape.hpgl", "inkscape.ref", false}),
                         [](const auto& info) {
                           std::string n = info.param.file;
                           std::replace(n.begin(), n.end(), '.', '_');
                           return n;
                         });

}  // namespace
