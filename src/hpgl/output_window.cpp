// The input window (IW) and the rotation of the coordinate system (RO), applied
// to every point record as it is written: strokes are clipped to the window,
// then turned within the page (PS, or the sheet's), about the origin when there
// is none.
#include <algorithm>
#include <cmath>

#include "hpgl/hpgl2.h"
#include "hpgl/lo_hpgl.h"

namespace {

HpglSheet sheet;

// Where the record stream stands (unrotated) and whether a move to there is
// still owed because the strokes to it fell outside the window.
HPGL_Pt at{0, 0};
bool owed = false;

// The page's size; its lower left corner is the origin. A plotter turns the
// coordinate system with the origin into the page's next corner, so that the
// drawing stays on the page: RO90 puts it into the lower right one.
HPGL_Pt page() {
  if (!h2.page_given) return sheet.page;
  return {h2.page.x, h2.page.y != 0 ? h2.page.y : sheet.page.y};
}

HPGL_Pt turned(const HPGL_Pt& p) {
  const HPGL_Pt size = page();
  switch (h2.rotation) {
    // size - v rather than -v: without a page a turned 0 stays +0 and is written as "0".
    case 90:
      return {size.x - p.y, p.x};
    case 180:
      return {size.x - p.x, size.y - p.y};
    case 270:
      return {p.y, size.y - p.x};
    default:
      return p;
  }
}

HPGL_Pt unturned(const HPGL_Pt& q) {
  const HPGL_Pt size = page();
  switch (h2.rotation) {
    case 90:
      return {q.y, size.x - q.x};
    case 180:
      return {size.x - q.x, size.y - q.y};
    case 270:
      return {size.y - q.y, q.x};
    default:
      return q;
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

void set_hpgl_sheet(const HpglSheet& given) { sheet = given; }

const HpglSheet& hpgl_sheet() { return sheet; }

bool reach(HPGL_Pt* lo, HPGL_Pt* hi) {
  if (sheet.bounded) {
    const HPGL_Pt a = unturned(sheet.lo), b = unturned(sheet.hi);
    *lo = {std::min(a.x, b.x), std::min(a.y, b.y)};
    *hi = {std::max(a.x, b.x), std::max(a.y, b.y)};
    if (!h2.window) return true;
    *lo = {std::max(lo->x, h2.win_lo.x), std::max(lo->y, h2.win_lo.y)};
    *hi = {std::min(hi->x, h2.win_hi.x), std::min(hi->y, h2.win_hi.y)};
    return true;
  }
  *lo = h2.win_lo;
  *hi = h2.win_hi;
  return h2.window;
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

// PS length, width: the page, in plotter units along x and y. Without
// parameters the page is the sheet's again.
int plot_size(std::FILE* hd) {
  double v[2];
  int k = 0;
  while (k < 2 && read_double(&v[k], hd) == 0) ++k;
  h2.page_given = k > 0;
  h2.page = {k > 0 ? std::fabs(v[0]) : 0, k > 1 ? std::fabs(v[1]) : 0};
  if (h2.rotation != 0) changed();
  return 0;
}
