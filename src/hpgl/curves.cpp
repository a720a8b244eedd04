// Arcs through three points (AT, RT) and cubic Bezier curves (BZ, BR), drawn as
// chords with the pen up or down as it stands.
#include <cmath>

#include "hpgl/chardraw.h"
#include "hpgl/hpgl2.h"
#include "hpgl/lo_hpgl.h"

namespace {

constexpr int kAT = 'A' * 256 + 'T';
constexpr int kBZ = 'B' * 256 + 'Z';
// Halvings of one Bezier segment at most: 2^12 chords.
constexpr int kMaxDepth = 12;
// A Bezier curve has no chord parameter: with CT0 each chord turns at most by the
// default chord angle, with CT1 it keeps within one plotter unit of the curve.
constexpr double kBezierTurn = 5 * 0.017453292519943295;
constexpr double kBezierDeviation = 1;

void pen_to(const HPGL_Pt& p, int scaled) {
  Pen_action_to_tmpfile(hs.pen_down ? DRAW_TO : MOVE_TO, &p, scaled);
}

HPGL_Pt mid(const HPGL_Pt& a, const HPGL_Pt& b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }

double angle_between(const HPGL_Pt& a, const HPGL_Pt& b, const HPGL_Pt& c) {
  double ux = b.x - a.x, uy = b.y - a.y, vx = c.x - b.x, vy = c.y - b.y;
  if ((ux == 0 && uy == 0) || (vx == 0 && vy == 0)) return 0;
  return std::fabs(std::atan2(ux * vy - uy * vx, ux * vx + uy * vy));
}

// Flat enough to draw as one chord: with CT1 the control points lie within the
// deviation of the chord; with CT0 the control polygon turns by less than the
// chord angle.
bool flat(const HPGL_Pt p[4], double tolerance) {
  if (h2.chord_mode == 1) {
    double dx = p[3].x - p[0].x, dy = p[3].y - p[0].y;
    double len = std::sqrt(dx * dx + dy * dy);
    for (int i = 1; i <= 2; ++i) {
      double d = len > 0 ? std::fabs((p[i].x - p[0].x) * dy - (p[i].y - p[0].y) * dx) / len
                         : std::hypot(p[i].x - p[0].x, p[i].y - p[0].y);
      if (d > tolerance) return false;
    }
    return true;
  }
  return angle_between(p[0], p[1], p[2]) + angle_between(p[1], p[2], p[3]) <= tolerance;
}

void flatten(const HPGL_Pt p[4], double tolerance, int depth) {
  if (depth >= kMaxDepth || flat(p, tolerance)) {
    pen_to(p[3], 0);
    return;
  }
  HPGL_Pt ab = mid(p[0], p[1]), bc = mid(p[1], p[2]), cd = mid(p[2], p[3]);
  HPGL_Pt abc = mid(ab, bc), bcd = mid(bc, cd), m = mid(abc, bcd);
  const HPGL_Pt left[4] = {p[0], ab, abc, m};
  const HPGL_Pt right[4] = {m, bcd, cd, p[3]};
  flatten(left, tolerance, depth + 1);
  flatten(right, tolerance, depth + 1);
}

HPGL_Pt to_plotter(const HPGL_Pt& p) {
  HPGL_Pt q = p;
  if (hs.scale_flag) User_to_Plotter_coord(&p, &q);
  return q;
}

}  // namespace

int three_point_arc(bool relative, std::FILE* hd) {
  double v[5];
  int k = 0;
  while (k < 5 && read_double(&v[k], hd) == 0) ++k;
  if (k == 0) return 0;
  if (k < 4) return par_err_exit(k + 1, kAT);
  const HPGL_Pt a = hs.p_last;
  HPGL_Pt b{v[0], v[1]}, c{v[2], v[3]};
  if (relative) {
    b = {a.x + b.x, a.y + b.y};
    c = {a.x + c.x, a.y + c.y};
  }
  // The centre: where the perpendicular bisectors of a-b and b-c meet.
  double bx = b.x - a.x, by = b.y - a.y, cx = c.x - a.x, cy = c.y - a.y;
  double d = 2 * (bx * cy - by * cx);
  if (d == 0 || !std::isfinite(d)) {
    // In a line (or points that coincide): a straight stroke to the end.
    pen_to(c, hs.scale_flag);
    hs.p_last = c;
    tp->CR_point = hs.HP_pos;
    return 0;
  }
  double b2 = bx * bx + by * by, c2 = cx * cx + cy * cy;
  HPGL_Pt centre{a.x + (cy * b2 - by * c2) / d, a.y + (bx * c2 - cx * b2) / d};
  double r = std::hypot(a.x - centre.x, a.y - centre.y);
  double phi0 = std::atan2(a.y - centre.y, a.x - centre.x);
  double phi_end = std::atan2(c.y - centre.y, c.x - centre.x);
  // Counter-clockwise when b lies to the left of a-c.
  bool ccw = d > 0;
  double sweep = phi_end - phi0;
  if (ccw && sweep <= 0) sweep += 2 * M_PI;
  if (!ccw && sweep >= 0) sweep -= 2 * M_PI;
  double eps = chord_angle(r, k == 5 ? v[4] : 0);
  long n = static_cast<long>(std::ceil(std::fabs(sweep) / eps));
  for (long i = 1; i < n; ++i) {
    double phi = phi0 + sweep * static_cast<double>(i) / static_cast<double>(n);
    pen_to({centre.x + r * std::cos(phi), centre.y + r * std::sin(phi)}, hs.scale_flag);
  }
  pen_to(c, hs.scale_flag);
  hs.p_last = c;
  tp->CR_point = hs.HP_pos;
  return 0;
}

int bezier(bool relative, std::FILE* hd) {
  for (;;) {
    double v[6];
    int k = 0;
    while (k < 6 && read_double(&v[k], hd) == 0) ++k;
    if (k == 0) break;
    if (k < 6) return par_err_exit(k + 1 > 4 ? 4 : k + 1, kBZ);
    const HPGL_Pt a = hs.p_last;
    HPGL_Pt pts[3];
    for (int i = 0; i < 3; ++i) {
      pts[i] = {v[2 * i], v[2 * i + 1]};
      if (relative) pts[i] = {a.x + pts[i].x, a.y + pts[i].y};
    }
    // Flattened in plotter units: the scaling maps the curve to a Bezier curve.
    const HPGL_Pt p[4] = {to_plotter(a), to_plotter(pts[0]), to_plotter(pts[1]),
                          to_plotter(pts[2])};
    flatten(p, h2.chord_mode == 1 ? kBezierDeviation : kBezierTurn, 0);
    hs.p_last = pts[2];
  }
  tp->CR_point = hs.HP_pos;
  return 0;
}
