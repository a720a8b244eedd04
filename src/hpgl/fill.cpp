// Fill types (FT) and the strokes that fill a polygon: a pen plotter fills with
// parallel lines, solid fills at the pen's width, hatches at their spacing.
#include <algorithm>
#include <cmath>
#include <utility>

#include "hpgl/hpgl2.h"
#include "hpgl/lo_hpgl.h"

namespace {

constexpr double kDegree = 0.017453292519943295;
constexpr double kUnitsPerMm = 40;
constexpr double kDefaultPenMm = 0.3;
constexpr double kFinestPenMm = 0.1;
// Bounds one fill to a fixed amount of work, whatever the spacing asks for:
// 4000 of the lines that can reach the paper, which at 0.3 mm fill 1.2 m.
constexpr double kMaxLines = 4000;
// And the crossings of those lines with the edges: a polygon that winds round
// and round (an arc of thousands of turns) crosses every line at every turn. At
// most a span for each crossing, two records each: half the plot-command buffer.
constexpr double kMaxCrossings = 1 << 20;

enum FillType {
  kSolid = 1,
  kSolidOneWay = 2,
  kHatch = 3,
  kCrossHatch = 4,
  kShading = 10,
  kPclHatch = 21,
};

struct Crossing {
  double x;
  int winding;
};

// An edge of the rings in the frame where the hatch lines are horizontal. It
// crosses the lines y with lo <= y < hi: its lower end counts and its upper end
// does not, so that a vertex on a line counts once.
struct Edge {
  HPGL_Pt a, b;
  double lo, hi;
  int winding;
};

// Sweeps the lines upwards: edges join the active ones as the lines reach them
// and leave when the lines pass them, so a fill costs its edges plus its
// crossings, not edges times lines.
class Sweep {
 public:
  explicit Sweep(std::vector<Edge> all) : edges(std::move(all)) {
    std::sort(edges.begin(), edges.end(), [](const Edge& p, const Edge& q) { return p.lo < q.lo; });
  }

  // The spans inside the rings on the line y; y only grows from call to call.
  std::vector<std::pair<double, double>> spans(double y, bool nonzero) {
    while (next < edges.size() && edges[next].lo <= y) active.push_back(&edges[next++]);
    std::erase_if(active, [y](const Edge* e) { return !(e->hi > y); });
    xs.clear();
    for (const Edge* e : active) {
      if (!(e->lo <= y)) continue;
      double t = (y - e->a.y) / (e->b.y - e->a.y);
      xs.push_back({e->a.x + t * (e->b.x - e->a.x), e->winding});
    }
    std::sort(xs.begin(), xs.end(), [](const Crossing& p, const Crossing& q) { return p.x < q.x; });
    std::vector<std::pair<double, double>> out;
    int inside = 0;
    for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
      inside = nonzero ? inside + xs[i].winding : (inside + 1) % 2;
      if (inside != 0 && xs[i + 1].x > xs[i].x) out.push_back({xs[i].x, xs[i + 1].x});
    }
    return out;
  }

 private:
  std::vector<Edge> edges;
  std::size_t next = 0;
  std::vector<const Edge*> active;
  std::vector<Crossing> xs;
};

// Calls fn(a, b) for each edge of the rings, turned by -angle (cos c, sin s) into
// the frame where the lines are horizontal.
template <typename Fn>
void each_edge(const std::vector<Ring>& rings, double c, double s, Fn fn) {
  auto turn = [c, s](const HPGL_Pt& p) { return HPGL_Pt{p.x * c + p.y * s, -p.x * s + p.y * c}; };
  for (const Ring& r : rings) {
    if (r.size() < 3) continue;
    for (std::size_t i = 0; i < r.size(); ++i) fn(turn(r[i].p), turn(r[(i + 1) % r.size()].p));
  }
}

// The lines first + i * spacing, i from `from` to `to`, that a fill draws.
struct Lines {
  double first, spacing, from, to;
  double y(double i) const { return first + i * spacing; }
};

// Whether one of the lines, as the sweep computes them, crosses an edge from lo
// to hi. The lines next to the one found are tried too, so that rounding misses
// none.
bool crossed(double lo, double hi, const Lines& l) {
  if (hi - lo >= 2 * l.spacing) return l.y(l.from - 1) < hi && l.y(l.to + 1) >= lo;
  const double k = std::ceil((lo - l.first) / l.spacing);
  // Counted, not summed: far from the lines k + 1 may be k itself.
  for (int d = -1; d <= 1; ++d) {
    const double i = k + d;
    if (i >= l.from && i <= l.to && lo <= l.y(i) && hi > l.y(i)) return true;
  }
  return false;
}

// The heights (in the frame where the lines are horizontal) of the part that
// can reach the paper, or -inf to inf.
std::pair<double, double> reach_heights(double c, double s) {
  HPGL_Pt lo, hi;
  if (!reach(&lo, &hi)) return {-INFINITY, INFINITY};
  if (lo.x > hi.x || lo.y > hi.y) return {INFINITY, -INFINITY};
  double a = INFINITY, b = -INFINITY;
  for (const HPGL_Pt& p : {lo, hi, HPGL_Pt{lo.x, hi.y}, HPGL_Pt{hi.x, lo.y}}) {
    const double y = -p.x * s + p.y * c;
    a = std::min(a, y);
    b = std::max(b, y);
  }
  return {a, b};
}

// One family of parallel lines at angle `angle` (radians), `spacing` apart,
// through the anchor point unless `centred` asks for lines that start half a
// spacing inside the shape (solid fills). Bidirectional fills turn every other
// line round so that the pen zigzags instead of returning. Only the lines that
// can reach the paper are drawn, and the bounds of the work count those alone,
// so that a background far larger than the sheet is filled on the sheet as
// densely as a small shape; where the lines fall does not depend on the paper.
// The edges are read three times instead of held: a shape of a million short
// edges (a large circle) is mostly edges between two lines, which the sweep
// need not sort for every fill.
void hatch(const std::vector<Ring>& rings, bool nonzero, double spacing, double angle,
           bool centred, bool zigzag) {
  const double c = std::cos(angle), s = std::sin(angle);
  double lo = INFINITY, hi = -INFINITY;
  bool any = false;
  each_edge(rings, c, s, [&](const HPGL_Pt& a, const HPGL_Pt& b) {
    lo = std::min(lo, a.y);
    hi = std::max(hi, a.y);
    any = any || a.y != b.y;
  });
  if (!any || !(hi > lo) || !std::isfinite(hi - lo)) return;
  if (!(spacing > 0)) return;
  const std::pair<double, double> seen = reach_heights(c, s);
  const double seen_lo = std::max(seen.first, lo), seen_hi = std::min(seen.second, hi);
  if (!(seen_hi >= seen_lo)) return;
  spacing = std::max(spacing, (seen_hi - seen_lo) / kMaxLines);
  double crossings = 0;  // each edge crosses the lines its height spans
  each_edge(rings, c, s, [&](const HPGL_Pt& a, const HPGL_Pt& b) {
    const double elo = std::max(std::min(a.y, b.y), seen_lo);
    const double ehi = std::min(std::max(a.y, b.y), seen_hi);
    if (a.y != b.y && ehi >= elo) crossings += (ehi - elo) / spacing + 1;
  });
  if (crossings > kMaxCrossings) spacing *= crossings / kMaxCrossings;
  Lines l;
  l.spacing = spacing;
  if (centred) {
    double n = std::floor((hi - lo) / spacing);
    l.first = lo + ((hi - lo) - n * spacing) / 2;
  } else {
    double anchor = -h2.anchor.x * s + h2.anchor.y * c;
    l.first = anchor + std::ceil((lo - anchor) / spacing) * spacing;
  }
  // Counted, not summed: far from the origin a small spacing may not move y at all.
  l.from = std::max(0.0, std::ceil((seen_lo - l.first) / spacing));
  l.to = std::min({std::floor((hi - l.first) / spacing), std::floor((seen_hi - l.first) / spacing),
                   l.from + kMaxLines});
  std::vector<Edge> edges;
  each_edge(rings, c, s, [&](const HPGL_Pt& a, const HPGL_Pt& b) {
    const double elo = std::min(a.y, b.y), ehi = std::max(a.y, b.y);
    if (a.y != b.y && crossed(elo, ehi, l)) edges.push_back({a, b, elo, ehi, b.y > a.y ? 1 : -1});
  });
  Sweep sweep(std::move(edges));
  bool reverse = false;
  for (double n = 0; l.from + n <= l.to && n <= kMaxLines; n = n + 1) {
    const double y = l.y(l.from + n);
    auto sp = sweep.spans(y, nonzero);
    if (reverse) std::reverse(sp.begin(), sp.end());
    for (auto [x0, x1] : sp) {
      if (reverse) std::swap(x0, x1);
      HPGL_Pt a{x0 * c - y * s, x0 * s + y * c};
      HPGL_Pt b{x1 * c - y * s, x1 * s + y * c};
      move_unless_there(a);
      Pen_action_to_tmpfile(DRAW_TO, &b, 0);
    }
    if (zigzag && !sp.empty()) reverse = !reverse;
  }
}

// While the drawing is only measured, a fill is its outline: the lines that
// fill it on the paper lie within it, at a spacing not known yet.
void outline(const std::vector<Ring>& rings) {
  for (const Ring& r : rings) {
    if (r.size() < 3) continue;
    move_unless_there(r[0].p);
    for (std::size_t i = 1; i < r.size(); ++i) Pen_action_to_tmpfile(DRAW_TO, &r[i].p, 0);
    if (r.back().p.x != r[0].p.x || r.back().p.y != r[0].p.y)
      Pen_action_to_tmpfile(DRAW_TO, &r[0].p, 0);
  }
}

double default_spacing() { return 0.01 * hs.Diag_P1_P2; }

// The pen's width on the paper, in plotter units there: PW in millimetres, or in
// percent of the P1-P2 diagonal at the drawing's own size. A hair less: the
// device truncates to its steps, and strokes exactly a whole number of steps
// apart would now and then come out a step further apart.
double pen_spacing() {
  constexpr double kHair = 1 - 1e-6;
  double mm = kDefaultPenMm;  // PW0, the thinnest line the device can draw, is the pen's own width
  if (h2.pen_width != 0)
    mm = h2.width_relative ? h2.pen_width / 100 * hs.Diag_P1_P2 / kUnitsPerMm : h2.pen_width;
  // No pen is finer than a tenth of a millimetre; this also bounds the strokes of a fill.
  return std::max(mm, kFinestPenMm) * hpgl_sheet().units_per_mm * kHair;
}

}  // namespace

int fill_type(std::FILE* hd) {
  double v[3];
  int k = 0;
  while (k < 3 && read_double(&v[k], hd) == 0) ++k;
  int type = k ? to_int(v[0]) : kSolid;
  switch (type) {
    case kHatch:
    case kCrossHatch: {
      // The spacing is in the units of the x axis: user units while scaling is on.
      double sp = k > 1 ? std::fabs(v[1]) : 0;
      if (hs.scale_flag) sp *= std::fabs(hs.Q.x);
      h2.fill_spacing = sp;
      h2.fill_angle = k > 2 ? v[2] : 0;
      break;
    }
    case kShading:
      h2.fill_level = k > 1 ? v[1] : 100;
      break;
    case kPclHatch:
      h2.fill_pattern = k > 1 ? to_int(v[1]) : 1;
      break;
    case kSolid:
    case kSolidOneWay:
      break;
    default:
      type = kSolid;  // raster and user patterns: drawn solid
  }
  h2.fill_type = type;
  return 0;
}

void fill_rings(const std::vector<Ring>& rings, bool nonzero) {
  if (h2.fill_type == kShading && !(h2.fill_level > 0)) return;  // white: nothing to draw
  const LineType saved = hs.CurrentLineType;
  // Hatches are drawn in the line type in force (programs shade with dashed
  // hatches); solid fills and shading always solid.
  if (h2.fill_type != kHatch && h2.fill_type != kCrossHatch && h2.fill_type != kPclHatch)
    hs.CurrentLineType = LT_solid;
  if (hpgl_sheet().measuring) {
    hs.CurrentLineType = LT_solid;
    outline(rings);
    hs.CurrentLineType = saved;
    return;
  }
  const double pen = pen_spacing();
  const double spacing = h2.fill_spacing > 0 ? h2.fill_spacing : default_spacing();
  const double angle = h2.fill_angle * kDegree;
  switch (h2.fill_type) {
    case kHatch:
      hatch(rings, nonzero, spacing, angle, false, true);
      break;
    case kCrossHatch:
      hatch(rings, nonzero, spacing, angle, false, true);
      hatch(rings, nonzero, spacing, angle + M_PI / 2, false, true);
      break;
    case kShading:
      // Lighter shades are sparser lines of the same pen.
      hatch(rings, nonzero, pen * 100 / std::min(100.0, h2.fill_level), 0, true, true);
      break;
    case kPclHatch: {
      // 1 horizontal, 2 vertical, 3 and 4 diagonal, 5 square and 6 diagonal grid.
      static constexpr double angles[6][2] = {{0, -1}, {90, -1}, {45, -1},
                                              {135, -1}, {0, 90}, {45, 135}};
      int i = std::clamp(h2.fill_pattern, 1, 6) - 1;
      for (double a : angles[i])
        if (a >= 0) hatch(rings, nonzero, default_spacing(), a * kDegree, false, true);
      break;
    }
    default:
      hatch(rings, nonzero, pen, 0, true, h2.fill_type != kSolidOneWay);
  }
  hs.CurrentLineType = saved;
}
