// Pen actions: user units to plotter units, deferred moves, and strokes broken
// into the dashes, gaps and dots of the current line type.
#include <cmath>
#include <cstring>

#include "hpgl/hpgl2.h"
#include "hpgl/lo_hpgl.h"

namespace {

// Element lengths as fractions of one pattern, alternately pen down and pen up,
// starting with pen down, ended by -1. Rows for the types -6 to 7.
constexpr double pattern[14][8] = {
    {0.25, 0.1, 0.1, 0.1, 0.1, 0.1, 0.25, -1},  // -6
    {0.35, 0.1, 0.1, 0.1, 0.35, -1},            // -5
    {0.4, 0.1, 0.0, 0.1, 0.4, -1},              // -4
    {0.35, 0.3, 0.35, -1},                      // -3
    {0.25, 0.5, 0.25, -1},                      // -2
    {0.0, 1.0, -1},                             // -1
    {-1},                                       // 0: dots at stroke ends only
    {0.01, 0.99, -1},                           // 1
    {0.5, 0.5, -1},                             // 2
    {0.7, 0.3, -1},                             // 3
    {0.8, 0.1, 0.0, 0.1, -1},                   // 4
    {0.7, 0.1, 0.1, 0.1, -1},                   // 5
    {0.5, 0.1, 0.1, 0.1, 0.1, 0.1, -1},         // 6
    {-1},                                       // 7: plain strokes
};

bool finite(const HPGL_Pt& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

void step(HPGL_Pt* pa, double f, double dx, double dy) {
  pa->x = pa->x + f * dx;
  pa->y = pa->y + f * dy;
}

// Whether n patterns of a row fit the per-stroke bound and the room left in the
// buffer, so that no dash is ever dropped and no instruction walks patterns
// whose records could not be stored.
bool patterns_allowed(double n, const double* el) {
  if (!(n <= kMaxPatternsPerStroke)) return false;
  int elements = 0;
  while (el[elements] >= 0) ++elements;
  double bytes = (n + 1) * elements * (1 + sizeof(HPGL_Pt));
  return cmd_buf_work() + bytes <= kMaxCmdBuf;
}

void walk_adaptive(HPGL_Pt* pa, const double* e, double dx, double dy) {
  for (;;) {
    double down = *e++;
    if (down < 0) return;
    step(pa, down, dx, dy);
    point_record(down == 0 ? PLOT_AT : DRAW_TO, pa);
    double up = *e++;
    if (up < 0) return;
    step(pa, up, dx, dy);
    point_record(MOVE_TO, pa);
  }
}

// Draws the part of a fixed pattern between the fractions s and e.
void walk_fixed(HPGL_Pt* pa, const double* el, double dx, double dy, double s, double e) {
  double end = 0;
  for (int i = 0;; ++i) {
    double begin = end;
    double length = el[i];
    if (length < 0) return;
    end = begin + length;
    if (end <= s) continue;
    const bool down = i % 2 == 0;
    const bool last = end > e;
    if (s > begin) {
      if (last && !down && e == s) return;
      step(pa, last ? e - s : end - s, dx, dy);
    } else {
      step(pa, last ? e - begin : length, dx, dy);
    }
    PlotCmd cmd = MOVE_TO;
    if (down) {
      bool dot = s > begin ? (last ? e == s : length == 0) : (!last && length == 0);
      cmd = dot ? PLOT_AT : DRAW_TO;
    }
    point_record(cmd, pa);
    if (last) return;
  }
}

}  // namespace

int point_record(PlotCmd cmd, const HPGL_Pt* p) {
  if (output_filtered()) {
    count_windowed_record();
    return filtered_record(cmd, p);
  }
  return point_record_raw(cmd, p);
}

int point_record_raw(PlotCmd cmd, const HPGL_Pt* p) {
  if (!finite(*p)) return 0;
  return add_point_piece(cmd, p);
}

int Pen_action_to_tmpfile(PlotCmd cmd, const HPGL_Pt* p, int scaled) {
  HPGL_Pt P = *p;
  if (scaled) User_to_Plotter_coord(p, &P);
  // An overflowed point would poison the pen position for the rest of the drawing.
  if (!finite(P)) return 0;
  if (h2.polygon_mode && polygon_pen_action(cmd, P)) return 0;
  hs.HP_pos = P;
  if (cmd == MOVE_TO) {
    hs.mv_flag = 1;
  } else if (cmd == DRAW_TO) {
    if (hs.mv_flag) point_record(MOVE_TO, &hs.P_last);
    Line_Generator(&hs.P_last, &P, hs.mv_flag);
    hs.mv_flag = 0;
  } else {
    return 1;
  }
  hs.P_last = P;
  return 0;
}

int Line_Generator(HPGL_Pt* pa, const HPGL_Pt* pb, int mv_flag) {
  if (hs.CurrentLineType == LT_plot_at) {
    point_record(PLOT_AT, pb);
    return 0;
  }
  if (hs.CurrentLineType == LT_solid) {
    point_record(DRAW_TO, pb);
    return 0;
  }
  double dx = pb->x - pa->x, dy = pb->y - pa->y;
  double L = std::sqrt(dx * dx + dy * dy);
  if (L == 0) return 0;
  const double* el = pattern[hs.CurrentLineType + 6];
  if (hs.CurrentLineType < 0) {
    hs.pat_pos = 0;
    double n = std::ceil(L / hs.cur_pat_len);
    // Too many patterns (or a pattern length of 0): the same stroke, solid.
    if (!patterns_allowed(n, el)) {
      point_record(DRAW_TO, pb);
      return 0;
    }
    double vx = dx / n, vy = dy / n;
    for (double i = 0; i < n; i = i + 1) walk_adaptive(pa, el, vx, vy);
    return 0;
  }
  if (mv_flag) hs.pat_pos = 0;
  double q = L / hs.cur_pat_len;
  if (!patterns_allowed(std::ceil(q) + 1, el)) {
    point_record(DRAW_TO, pb);
    return 0;
  }
  double vx = dx / q, vy = dy / q;
  while (q >= 1) {
    walk_fixed(pa, el, vx, vy, hs.pat_pos, 1);
    q = q - (1 - hs.pat_pos);
    hs.pat_pos = 0;
  }
  q = q + hs.pat_pos;
  if (q >= 1) {
    walk_fixed(pa, el, vx, vy, hs.pat_pos, 1);
    q = q - 1;
    hs.pat_pos = 0;
  }
  walk_fixed(pa, el, vx, vy, hs.pat_pos, q);
  hs.pat_pos = q;
  return 0;
}

void LPattern_Generator(HPGL_Pt* pa, double dx, double dy, double start_of_pat, double end_of_pat) {
  const double* el = pattern[hs.CurrentLineType + 6];
  if (hs.CurrentLineType < 0)
    walk_adaptive(pa, el, dx, dy);
  else if (hs.CurrentLineType > 0 && hs.CurrentLineType < LT_solid)
    walk_fixed(pa, el, dx, dy, start_of_pat, end_of_pat);
}
