// The input window (IW) and the rotation of the coordinate system (RO), applied
// to every point record as it is written: strokes are clipped to the window,
// then turned about the origin.
#include <algorithm>
#include <cmath>

#include "hpgl/hpgl2.h"
#include "hpgl/lo_hpgl.h"

namespace {

// Where the record stream stands (unrotated) and whether a move to there is
// still owed because the strokes to it fell outside the window.
HPGL_Pt at{0, 0};
bool owed = false;

HPGL_Pt turned(const HPGL_Pt& p) {
  switch (h2.rotation) {
    // 0 - v rather than -v: a turned 0 stays +0 and is written as "0".
    case 90:
      return {0 - p.y, p.x};
    case 180:
      return {0 - p.x, 0 - p.y};
    case 270:
      return {p.y, 0 - p.x};
    default:
      return p;
  }
}

int write(PlotCmd cmd, const HPGL_Pt& p) {
  HPGL_Pt q = turned(p);
  return point_record_raw(cmd, &q);
}

bool inside(const HPGL_Pt& p) {
  return !h2.window || (p.x >= h2.win_lo.x && p.x <= h2.win_hi.x && p.y >= h2.win_lo.y &&
                        p.y <= h2.win_hi.y);
}

// Liang-Barsky: the part of a-b inside the window as parameters t0 <= t1.
bool clip(const HPGL_Pt& a, const HPGL_Pt& b, double* t0, double* t1) {
  *t0 = 0;
  *t1 = 1;
  if (!h2.window) return true;
  const double d[2] = {b.x - a.x, b.y - a.y};
  const double from[2] = {a.x, a.y};
  const double lo[2] = {h2.win_lo.x, h2.win_lo.y};
  const double hi[2] = {h2.win_hi.x, h2.win_hi.y};
  for (int i = 0; i < 2; ++i) {
    const double p[2] = {-d[i], d[i]};
    const double q[2] = {from[i] - lo[i], hi[i] - from[i]};
    for (int k = 0; k < 2; ++k) {
      if (p[k] == 0) {
        if (q[k] < 0) return false;
        continue;
      }
      double t = q[k] / p[k];
      if (p[k] < 0)
        *t0 = std::max(*t0, t);
      else
        *t1 = std::min(*t1, t);
    }
  }
  return *t0 <= *t1;
}

// A new window or rotation: the next stroke starts with a move, written through
// the new transform.
void changed() {
  at = hs.P_last;
  owed = true;
  hs.mv_flag = 1;
}

}  // namespace

void reset_output_window() {
  at = {0, 0};
  owed = false;
}

int filtered_record(PlotCmd cmd, const HPGL_Pt* p) {
  if (!std::isfinite(p->x) || !std::isfinite(p->y)) return 0;
  int r = 0;
  switch (cmd) {
    case MOVE_TO:
      owed = true;
      break;
    case DRAW_TO: {
      double t0, t1;
      if (!clip(at, *p, &t0, &t1)) {
        owed = true;
        break;
      }
      HPGL_Pt a{at.x + t0 * (p->x - at.x), at.y + t0 * (p->y - at.y)};
      HPGL_Pt b{at.x + t1 * (p->x - at.x), at.y + t1 * (p->y - at.y)};
      if (owed || t0 > 0) write(MOVE_TO, a);
      r = write(DRAW_TO, b);
      owed = t1 < 1;
      break;
    }
    case PLOT_AT:
      if (inside(*p)) {
        r = write(PLOT_AT, *p);
        owed = false;
      } else {
        owed = true;
      }
      break;
    default:
      return point_record_raw(cmd, p);
  }
  at = *p;
  return r;
}

int rotate(std::FILE* hd) {
  double v;
  int n = read_double(&v, hd) == 0 ? to_int(v) : 0;
  n = ((n % 360) + 360) % 360;
  if (n % 90 == 0 && n != h2.rotation) {
    h2.rotation = n;
    changed();
  }
  return 0;
}

int input_window(std::FILE* hd) {
  double v[4];
  int k = 0;
  while (k < 4 && read_double(&v[k], hd) == 0) ++k;
  if (k < 4) {
    h2.window = false;
    changed();
    return 0;
  }
  // The corners are in current units, fixed in plotter units from now on.
  HPGL_Pt a{v[0], v[1]}, b{v[2], v[3]};
  if (hs.scale_flag) {
    User_to_Plotter_coord(&a, &a);
    User_to_Plotter_coord(&b, &b);
  }
  h2.win_lo = {std::min(a.x, b.x), std::min(a.y, b.y)};
  h2.win_hi = {std::max(a.x, b.x), std::max(a.y, b.y)};
  h2.window = true;
  changed();
  return 0;
}
