// Drawing instructions: lines, arcs, circles, rectangles, ticks, and the
// transforms between user units and plotter units.
#include <algorithm>
#include <cmath>

#include "hpgl/chardraw.h"
#include "hpgl/lo_hpgl.h"

namespace {

constexpr double kDegree = 0.017453292519943295;
constexpr double kFullTurn = 6.283185307179586;
constexpr double kClosing = 0.01;

// The drawing operations name these in their error lines, whatever was read.
constexpr int kPA = 'P' * 256 + 'A';
constexpr int kAA = 'A' * 256 + 'A';
constexpr int kCI = 'C' * 256 + 'I';
constexpr int kEA = 'E' * 256 + 'A';

void move(const HPGL_Pt& p) { Pen_action_to_tmpfile(MOVE_TO, &p, hs.scale_flag); }
void draw(const HPGL_Pt& p) { Pen_action_to_tmpfile(DRAW_TO, &p, hs.scale_flag); }

// Pattern length that gives every chord of radius r and angle eps one whole
// adaptive pattern. Scaled, the vector is scaled by Q alone: it is a length,
// not a point, so the window offsets do not apply.
double chord_pattern(double r, double eps) {
  HPGL_Pt v{r * std::cos(eps), r * std::sin(eps)};
  if (hs.scale_flag) v = {v.x * hs.Q.x, v.y * hs.Q.y};
  return std::sqrt(v.x * v.x + v.y * v.y);
}

// Widens the chord angle so that a sweep needs at most kMaxChords chords.
double capped_chord(double eps, double sweep) {
  double turn = std::fabs(sweep);
  return turn / eps > kMaxChords ? turn / kMaxChords : eps;
}

}  // namespace

// Widens the chord angle to the smallest that gives chords of kMinChord plotter
// units on radius r (instruction units). Chords shorter than the finest step a
// device can address add work but nothing the paper can show: a 5 cm circle in
// thousandths of a degree would be 360000 chords of 0.0004 mm. Scaled, the
// radius counts along its shorter axis, so no chord comes out shorter.
double visible_chord(double eps, double r) {
  double scale = hs.scale_flag ? std::min(std::fabs(hs.Q.x), std::fabs(hs.Q.y)) : 1;
  double units = std::fabs(r) * scale;
  if (!(units > 0) || !std::isfinite(units)) return eps;
  constexpr double kHalfTurn = kFullTurn / 2;
  double least = units <= kMinChord / 2 ? kHalfTurn : 2 * std::asin(kMinChord / (2 * units));
  return std::max(eps, least);
}

void User_to_Plotter_coord(const HPGL_Pt* p_usr, HPGL_Pt* p_plot) {
  HPGL_Pt p{(p_usr->x - hs.S1.x) * hs.Q.x + hs.P1.x, (p_usr->y - hs.S1.y) * hs.Q.y + hs.P1.y};
  *p_plot = p;
}

void Plotter_to_User_coord(const HPGL_Pt* p_plot, HPGL_Pt* p_usr) {
  HPGL_Pt p{(p_plot->x - hs.P1.x) / hs.Q.x + hs.S1.x, (p_plot->y - hs.P1.y) / hs.Q.y + hs.S1.y};
  *p_usr = p;
}

int lines(int relative, std::FILE* hd) {
  for (;;) {
    // x and y a word apart: side by side, the two were loaded as one piece right
    // after read_double stored each, and such a load waits until both stores are
    // written through, on every point.
    double read[3];
    if (read_double(&read[0], hd) != 0) return 0;
    if (read_double(&read[2], hd) != 0) return par_err_exit(2, kPA);
    const double x = read[0], y = read[2];
    HPGL_Pt p = relative ? HPGL_Pt{hs.p_last.x + x, hs.p_last.y + y} : HPGL_Pt{x, y};
    if (hs.pen_down)
      draw(p);
    else
      move(p);
    if (hs.symbol_char) {
      plot_symbol_char(hs.symbol_char);
      move(p);
    }
    hs.p_last = p;
  }
}

void arc_increment(const HPGL_Pt* pcenter, double r, double phi) {
  HPGL_Pt p{pcenter->x + r * std::cos(phi), pcenter->y + r * std::sin(phi)};
  if (hs.pen_down)
    draw(p);
  else if (p.x != hs.p_last.x || p.y != hs.p_last.y)
    move(p);
  hs.p_last = p;
}

int arcs(int relative, std::FILE* hd) {
  double x, y, sweep, eps;
  if (read_double(&x, hd) != 0) return 0;
  if (read_double(&y, hd) != 0) return par_err_exit(2, kAA);
  if (read_double(&sweep, hd) != 0) return par_err_exit(3, kAA);
  int r = read_double(&eps, hd);
  if (r < 0) return -1;
  if (r == 1) eps = 5;
  // A chord angle of 0 or below would never end the chord loop.
  if (!(eps > 0)) return par_err_exit(0, kAA);
  sweep = sweep * kDegree;
  eps = eps * kDegree;
  HPGL_Pt c = relative ? HPGL_Pt{hs.p_last.x + x, hs.p_last.y + y} : HPGL_Pt{x, y};
  HPGL_Pt d{c.x - hs.p_last.x, c.y - hs.p_last.y};
  double rad = std::sqrt(d.x * d.x + d.y * d.y);
  if (rad == 0 || sweep == 0) return 0;
  double phi0 = std::atan2(-d.y, -d.x);
  eps = capped_chord(visible_chord(eps, rad), sweep);
  if (hs.GlobalLineType < 0) hs.cur_pat_len = chord_pattern(rad, eps);
  // The count also stops angles too small to change a large phi.
  long chords = 0;
  if (sweep > 0) {
    for (double phi = phi0 + std::min(eps, sweep); phi0 + sweep > phi && chords < kMaxChords;
         phi = phi + eps, ++chords)
      arc_increment(&c, rad, phi);
  } else {
    for (double phi = phi0 - std::min(eps, -sweep); phi0 + sweep < phi && chords < kMaxChords;
         phi = phi - eps, ++chords)
      arc_increment(&c, rad, phi);
  }
  arc_increment(&c, rad, phi0 + sweep);
  hs.cur_pat_len = hs.glb_pat_len;
  return 0;
}

namespace {

// CI's chord angle in degrees when none is given; 0 means a dot instead.
double default_chord(double r) {
  if (r >= 100) return 5;
  if (r >= 80) return 10;
  if (r >= 40) return 15;
  if (r >= 20) return 30;
  if (r >= 10) return 90;
  return 0;
}

void dot_at_centre() {
  HPGL_Pt c = hs.p_last;
  if (hs.scale_flag) User_to_Plotter_coord(&c, &c);
  point_record(PLOT_AT, &c);
}

}  // namespace

int circles(std::FILE* hd) {
  double r, eps;
  if (read_double(&r, hd) != 0) return 0;
  int k = read_double(&eps, hd);
  if (k < 0) return -1;
  if (k == 1) {
    eps = default_chord(r);
    if (eps == 0) {
      dot_at_centre();
      return 0;
    }
  } else if (!(eps > 0)) {
    return par_err_exit(0, kCI);
  }
  eps = eps * kDegree;
  HPGL_Pt c = hs.p_last;
  if (r == 0) return 0;
  eps = capped_chord(visible_chord(eps, r), kFullTurn);
  HPGL_Pt start{c.x + r, c.y};
  move(start);
  if (hs.GlobalLineType < 0) hs.cur_pat_len = chord_pattern(r, eps);
  HPGL_Pt last = start;
  long chords = 0;
  for (double phi = eps; phi < kFullTurn && chords < kMaxChords; phi = phi + eps, ++chords) {
    last = {c.x + r * std::cos(phi), c.y + r * std::sin(phi)};
    draw(last);
  }
  if (std::fabs(last.x - start.x) >= kClosing || std::fabs(last.y - start.y) >= kClosing)
    draw(start);
  move(c);
  hs.cur_pat_len = hs.glb_pat_len;
  return 0;
}

int rect(int /*relative*/, std::FILE* hd) {
  for (;;) {
    double x, y;
    if (read_double(&x, hd) != 0) return 0;
    if (read_double(&y, hd) != 0) return par_err_exit(2, kEA);
    HPGL_Pt a = hs.p_last, b{x, y};
    draw({a.x, b.y});
    draw({b.x, b.y});
    draw({b.x, a.y});
    draw({a.x, a.y});
    move(b);
    hs.p_last = b;
  }
}

void ax_ticks(int mode) {
  HPGL_Pt p0 = hs.p_last, p1 = p0, p2 = p0;
  hs.CurrentLineType = LT_solid;
  if (mode == 0) {
    p1.y = p1.y - hs.neg_ticklen * (hs.P2.y - hs.P1.y) / hs.Q.y;
    p2.y = p2.y + hs.pos_ticklen * (hs.P2.y - hs.P1.y) / hs.Q.y;
  } else {
    p1.x = p1.x - hs.neg_ticklen * (hs.P2.x - hs.P1.x) / hs.Q.x;
    p2.x = p2.x + hs.pos_ticklen * (hs.P2.x - hs.P1.x) / hs.Q.x;
  }
  move(p1);
  draw(p2);
  move(p0);
  hs.CurrentLineType = hs.GlobalLineType;
}
