// Fill types (FT) and the strokes that fill a polygon: a pen plotter fills with
// parallel lines, solid fills at the pen's width, hatches at their spacing.
#include <algorithm>
#include <cmath>

#include "hpgl/hpgl2.h"
#include "hpgl/lo_hpgl.h"

namespace {

constexpr double kDegree = 0.017453292519943295;
constexpr double kUnitsPerMm = 40;
constexpr double kDefaultPenMm = 0.3;
constexpr double kFinestPenMm = 0.1;
// Bounds one fill to a fixed amount of work, whatever the spacing asks for: at
// 0.3 mm, 4000 lines fill 1.2 m.
constexpr double kMaxLines = 4000;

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

// The spans of the rings on the line y, in a frame where the hatch lines are
// horizontal; edges take their lower end and not their upper one, so that a
// vertex on the line counts once.
std::vector<std::pair<double, double>> spans(const std::vector<std::vector<HPGL_Pt>>& rings,
                                             double y, bool nonzero) {
  std::vector<Crossing> xs;
  for (const auto& r : rings) {
    for (std::size_t i = 0; i < r.size(); ++i) {
      const HPGL_Pt& a = r[i];
      const HPGL_Pt& b = r[(i + 1) % r.size()];
      if ((a.y <= y) == (b.y <= y)) continue;
      double t = (y - a.y) / (b.y - a.y);
      xs.push_back({a.x + t * (b.x - a.x), b.y > a.y ? 1 : -1});
    }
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

// One family of parallel lines at angle `angle` (radians), `spacing` apart,
// through the anchor point unless `centred` asks for lines that start half a
// spacing inside the shape (solid fills). Bidirectional fills turn every other
// line round so that the pen zigzags instead of returning.
void hatch(const std::vector<Ring>& rings, bool nonzero, double spacing, double angle,
           bool centred, bool zigzag) {
  const double c = std::cos(angle), s = std::sin(angle);
  // Into the frame where the lines are horizontal: rotate by -angle.
  std::vector<std::vector<HPGL_Pt>> rot;
  double lo = INFINITY, hi = -INFINITY;
  for (const Ring& r : rings) {
    if (r.size() < 3) continue;
    std::vector<HPGL_Pt> v;
    for (const PolyPt& p : r) {
      HPGL_Pt q{p.p.x * c + p.p.y * s, -p.p.x * s + p.p.y * c};
      lo = std::min(lo, q.y);
      hi = std::max(hi, q.y);
      v.push_back(q);
    }
    rot.push_back(std::move(v));
  }
  if (rot.empty() || !(hi > lo) || !std::isfinite(hi - lo)) return;
  if (!(spacing > 0)) return;
  spacing = std::max(spacing, (hi - lo) / kMaxLines);
  double first;
  if (centred) {
    double n = std::floor((hi - lo) / spacing);
    first = lo + ((hi - lo) - n * spacing) / 2;
  } else {
    double anchor = -h2.anchor.x * s + h2.anchor.y * c;
    first = anchor + std::ceil((lo - anchor) / spacing) * spacing;
  }
  bool reverse = false;
  for (double y = first; y <= hi; y += spacing) {
    auto sp = spans(rot, y, nonzero);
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

double default_spacing() { return 0.01 * hs.Diag_P1_P2; }

}  // namespace

double pen_width_units() {
  // PW0, the thinnest line the device can draw, is the pen's own width here.
  if (h2.pen_width == 0) return kDefaultPenMm * kUnitsPerMm;
  double w = h2.width_relative ? h2.pen_width / 100 * hs.Diag_P1_P2 : h2.pen_width * kUnitsPerMm;
  // No pen is finer than a tenth of a millimetre; this also bounds the strokes of a fill.
  return std::max(w, kFinestPenMm * kUnitsPerMm);
}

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
  const LineType saved = hs.CurrentLineType;
  // Hatches are drawn in the line type in force (programs shade with dashed
  // hatches); solid fills and shading always solid.
  if (h2.fill_type != kHatch && h2.fill_type != kCrossHatch && h2.fill_type != kPclHatch)
    hs.CurrentLineType = LT_solid;
  const double pen = pen_width_units();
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
      if (h2.fill_level > 0)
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
