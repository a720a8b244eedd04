// Polygon mode (PM) and the polygon buffer, with what uses it: edging (EP),
// filling (FP), rectangles (RA, RR, EA, ER) and wedges (WG, EW).
#include <cmath>

#include "hpgl/chardraw.h"
#include "hpgl/hpgl2.h"
#include "hpgl/lo_hpgl.h"

namespace {

constexpr double kDegree = 0.017453292519943295;
constexpr double kDefaultChord = 5;  // degrees
constexpr int kRA = 'R' * 256 + 'A';
constexpr int kWG = 'W' * 256 + 'G';

// Draws from the buffer with the polygon mode off, then puts the pen back
// (raised) where it stood: edging and filling leave the pen position alone.
class DrawAside {
 public:
  DrawAside() : mode(h2.polygon_mode), pos(hs.HP_pos) { h2.polygon_mode = false; }
  ~DrawAside() {
    Pen_action_to_tmpfile(MOVE_TO, &pos, 0);
    h2.polygon_mode = mode;
  }
  DrawAside(const DrawAside&) = delete;
  DrawAside& operator=(const DrawAside&) = delete;

 private:
  bool mode;
  HPGL_Pt pos;
};

void draw_edges(const std::vector<Ring>& rings) {
  DrawAside aside;
  for (const Ring& r : rings) {
    if (r.size() < 2) continue;
    move_unless_there(r[0].p);
    for (std::size_t i = 1; i < r.size(); ++i)
      Pen_action_to_tmpfile(r[i].down ? DRAW_TO : MOVE_TO, &r[i].p, 0);
  }
}

void fill(const std::vector<Ring>& rings, bool nonzero) {
  DrawAside aside;
  fill_rings(rings, nonzero);
}

HPGL_Pt to_plotter(const HPGL_Pt& p) {
  HPGL_Pt q = p;
  if (hs.scale_flag) User_to_Plotter_coord(&p, &q);
  return q;
}

Ring ring_of(const std::vector<HPGL_Pt>& pts) {
  Ring r;
  for (std::size_t i = 0; i < pts.size(); ++i) r.push_back({to_plotter(pts[i]), i > 0});
  return r;
}

void draw_or_fill(Ring r, bool fill_it) {
  h2.polygon_points = static_cast<long>(r.size());
  h2.rings.assign(1, std::move(r));  // the buffer now holds the shape (EP, FP may follow)
  if (fill_it)
    fill(h2.rings, false);
  else
    draw_edges(h2.rings);
}

// PM1 and PM2 close the subpolygon; the closing edge is drawn by EP only when
// the pen is down as it closes (a filled shape is closed in any case).
void close_ring() {
  if (!h2.polygon_mode) return;
  h2.ring_closed = true;
  if (h2.rings.empty() || !hs.pen_down) return;
  Ring& r = h2.rings.back();
  if (r.size() > 1 && (r.back().p.x != r[0].p.x || r.back().p.y != r[0].p.y))
    r.push_back({r[0].p, true});
}

}  // namespace

void move_unless_there(const HPGL_Pt& p) {
  if (!hs.mv_flag && p.x == hs.P_last.x && p.y == hs.P_last.y) return;
  Pen_action_to_tmpfile(MOVE_TO, &p, 0);
}

double chord_angle(double r, double given) {
  double eps = given > 0 ? given * kDegree : kDefaultChord * kDegree;
  if (h2.chord_mode == 1 && given > 0) {
    // CT1: the parameter is the largest distance of a chord from the arc.
    double d = std::fabs(r) > 0 ? given / std::fabs(r) : 2;
    eps = d >= 2 ? M_PI : 2 * std::acos(1 - d);
  }
  // Within the chord bound of one arc: at most kMaxChords chords a full turn.
  double least = 2 * M_PI / kMaxChords;
  return visible_chord(eps < least ? least : eps, r);
}

bool polygon_pen_action(PlotCmd cmd, const HPGL_Pt& P) {
  if (cmd != MOVE_TO && cmd != DRAW_TO) return false;
  if (h2.polygon_points >= kMaxPolygonPoints) {
    if (h2.polygon_points++ == kMaxPolygonPoints)
      hpgl_log("Polygon buffer full: %ld points kept\n", kMaxPolygonPoints);
  } else if (cmd == MOVE_TO) {
    ++h2.polygon_points;
    h2.rings.push_back({{P, false}});
    h2.ring_closed = false;
  } else {
    if (h2.rings.empty() || h2.ring_closed) {
      h2.rings.push_back({{hs.P_last, false}});
      ++h2.polygon_points;
    }
    h2.ring_closed = false;
    h2.rings.back().push_back({P, true});
    ++h2.polygon_points;
  }
  hs.HP_pos = P;
  hs.P_last = P;
  hs.mv_flag = 1;  // after the polygon the next stroke starts with a move
  return true;
}

int polygon_mode(std::FILE* hd) {
  double v;
  int n = read_double(&v, hd) == 0 ? to_int(v) : 0;
  switch (n) {
    case 0:
      h2.rings.clear();
      h2.polygon_points = 1;
      h2.rings.push_back({{hs.HP_pos, false}});
      h2.ring_closed = false;
      h2.polygon_mode = true;
      break;
    case 1:
      close_ring();
      break;
    case 2:
      close_ring();
      h2.polygon_mode = false;
      break;
  }
  return 0;
}

int edge_polygon() {
  draw_edges(h2.rings);
  return 0;
}

int fill_polygon(std::FILE* hd) {
  double v;
  bool nonzero = read_double(&v, hd) == 0 && to_int(v) == 1;
  fill(h2.rings, nonzero);
  return 0;
}

int rectangle(bool relative, bool fill_it, std::FILE* hd) {
  double x, y;
  if (read_double(&x, hd) != 0) return 0;
  if (read_double(&y, hd) != 0) return par_err_exit(2, kRA);
  HPGL_Pt a = hs.p_last;
  HPGL_Pt b = relative ? HPGL_Pt{a.x + x, a.y + y} : HPGL_Pt{x, y};
  draw_or_fill(ring_of({a, {a.x, b.y}, b, {b.x, a.y}, a}), fill_it);
  return 0;
}

int wedge(bool fill_it, std::FILE* hd) {
  double v[4];
  int k = 0;
  while (k < 4 && read_double(&v[k], hd) == 0) ++k;
  if (k < 3) return k ? par_err_exit(k + 1, kWG) : 0;
  double r = v[0], start = v[1] * kDegree, sweep = v[2] * kDegree;
  if (r == 0 || sweep == 0) return 0;
  if (sweep > 2 * M_PI) sweep = 2 * M_PI;
  if (sweep < -2 * M_PI) sweep = -2 * M_PI;
  double eps = chord_angle(r, k == 4 ? v[3] : 0);
  const HPGL_Pt c = hs.p_last;
  bool full = std::fabs(sweep) >= 2 * M_PI;
  std::vector<HPGL_Pt> pts;
  if (!full) pts.push_back(c);
  long n = static_cast<long>(std::ceil(std::fabs(sweep) / eps));
  for (long i = 0; i <= n; ++i) {
    double phi = start + sweep * static_cast<double>(i) / static_cast<double>(n);
    pts.push_back({c.x + r * std::cos(phi), c.y + r * std::sin(phi)});
  }
  pts.push_back(full ? pts.front() : c);
  draw_or_fill(ring_of(pts), fill_it);
  return 0;
}
