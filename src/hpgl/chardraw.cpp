/*
 * Turns label text, plot symbols and user-defined characters into pen moves and draws. Text sizes
 * and direction are first reduced to a glyph matrix and two step vectors, one per character and
 * one per line, which adjust_text_par must rebuild after a change to size, slant, direction or
 * extra spacing. A label is then measured, its reference point shifted for the label origin, and
 * its glyphs drawn one after another from that point. The shared text parameters carry the
 * reference point and glyph offset between these steps, so their order matters.
 */
#include "hpgl/chardraw.h"

#include <algorithm>
#include <cmath>

#include "hpgl/hpgl2.h"
#include "hpgl/lo_hpgl.h"

TEXTPAR TEXTP;
TextPar tp = &TEXTP;

// Fractional because code 9 steps back half a character. The counts must survive a whole buffered
// label, since LB_buffered_in_use places later lines without measuring again.
double nc = 0, nl = 0, nc_max = 0;

namespace {

// Shift that centres a glyph body on a point, as fractions of chardiff and
// linediff (half a character width and half a character height).
constexpr double dx = 0.166666667;
constexpr double dy = -0.25;

constexpr char CR = 13;

void move_to(const HPGL_Pt& p) { Pen_action_to_tmpfile(MOVE_TO, &p, 0); }

void add(HPGL_Pt& p, const HPGL_Pt& d) {
  p.x = p.x + d.x;
  p.y = p.y + d.y;
}

void sub(HPGL_Pt& p, const HPGL_Pt& d) {
  p.x = p.x - d.x;
  p.y = p.y - d.y;
}

// How a printable or editing character changes the characters-on-a-line count.
double advance_of(unsigned char c) {
  if (c >= 32 && c <= 127) return 1;
  if (c == 8) return -1;
  if (c == 9) return -0.5;
  return 0;
}

void measure_direct(const char* txt) {
  nc = 0;
  for (const char* s = txt; *s && *s != CR; ++s) nc += advance_of(static_cast<unsigned char>(*s));
  nl = 0;
  nc_max = 0;
}

// Leaves the widest line in nc and the net line feeds in nl. For "AB", CR, LF, "CDE" the CR stores
// 2 and restarts the count, so nc ends as 3 and nl as 1.
void measure_buffered(const char* txt) {
  nc = 0;
  nl = 0;
  nc_max = 0;
  for (const char* s = txt; *s; ++s) {
    switch (*s) {
      case 10:
        nl += 1;
        break;
      case 11:
        nl -= 1;
        break;
      case CR:
        nc_max = std::max(nc_max, nc);
        nc = 0;
        break;
      default:
        nc += advance_of(static_cast<unsigned char>(*s));
    }
  }
  nc = std::max(nc_max, nc);
}

// 10 is refused because its last digit less one is -1, which has no place in the grid.
bool valid_origin(int orig) { return orig >= 1 && orig <= 19 && orig != 10; }

// Label origins 1-9 form a 3x3 grid: column 0-2 is left, centre, right and
// row 0-2 is bottom, middle, top. Origins 11-19 are the same points moved
// half a character away from the reference point.
int origin_column(int orig) { return (orig % 10 - 1) / 3; }
int origin_row(int orig) { return (orig % 10 - 1) % 3; }
bool origin_shifted(int orig) { return orig > 10; }

// Fraction of chardiff for the glyph offset; moves refpoint back by none,
// half or all of the measured line.
double place_horizontally(int orig) {
  HPGL_Pt& r = tp->refpoint;
  const HPGL_Pt& c = tp->chardiff;
  switch (origin_column(orig)) {
    case 1:
      // With no extra spacing, four characters move back 3 widths; the returned sixth of a
      // 1.5-width cell adds 0.25. The visible 5.5 widths thus start 2.75 before the point, exactly
      // centred.
      r.x = r.x - c.x * nc / 2;
      r.y = r.y - c.y * nc / 2;
      return 0.166666667;
    case 2:
      r.x = r.x - c.x * nc;
      r.y = r.y - c.y * nc;
      return origin_shifted(orig) ? 0.000000001 : 0.333333334;
    default:
      return origin_shifted(orig) ? 0.333333333 : 0;
  }
}

// Fraction of linediff for the glyph offset; buffered labels also move
// refpoint so that their block of lines stands on the origin.
double place_vertically(int orig, bool buffered) {
  HPGL_Pt& r = tp->refpoint;
  const HPGL_Pt& l = tp->linediff;
  switch (origin_row(orig)) {
    case 1:
      if (buffered) {
        r.x = r.x - l.x * nl / 2;
        r.y = r.y - l.y * nl / 2;
      }
      return -0.25;
    case 2:
      if (buffered) {
        r.x = r.x + l.x * (nl - 1);
        r.y = r.y + l.y * (nl - 1);
      }
      return origin_shifted(orig) ? -0.75 : -0.5;
    default:
      if (buffered) {
        // linediff points down the page for upright text, so subtracting it raises the first line
        // and leaves the last one on the origin.
        r.x = r.x - l.x * nl;
        r.y = r.y - l.y * nl;
      }
      return origin_shifted(orig) ? 0.25 : 0;
  }
}

}  // namespace

void init_text_par() {
  tp->width = 0.005 * (hs.P2.x - hs.P1.x);
  tp->height = 0.0075 * (hs.P2.y - hs.P1.y);
  tp->espace = 0;
  tp->eline = 0;
  tp->dir = 0;
  tp->slant = 0;
  tp->font = 0;
  tp->orig = 1;
  tp->CR_point = hs.HP_pos;
  tp->refpoint = tp->CR_point;
  tp->offset = HPGL_Pt{0, 0};
  // Must come last, as it derives the matrix and steps from the fields set above.
  adjust_text_par();
}

void adjust_text_par() {
  double c = std::cos(tp->dir);
  double s = std::sin(tp->dir);
  tp->space = 1.5 * tp->width;
  tp->line = 2 * tp->height;
  // A glyph body is 4 grid units wide and 6 high, hence the divisors. Slant shifts x in proportion
  // to height before the rotation.
  tp->Txx = tp->width * c / 4;
  tp->Tyx = tp->width * s / 4;
  tp->Txy = tp->height * (tp->slant * c - s) / 6;
  tp->Tyy = tp->height * (tp->slant * s + c) / 6;
  double cell = tp->space * (1 + tp->espace);
  tp->chardiff = HPGL_Pt{cell * c, cell * s};
  double line = tp->line * (1 + tp->eline);
  tp->linediff = HPGL_Pt{line * s, -line * c};
}

// The high four bits give the column plus 1, the low four the row plus 4. Code 0x5A gives (4, 6),
// the top right corner of the body.
void code_to_ucoord(char c, HPGL_Pt* pp) {
  unsigned char u = static_cast<unsigned char>(c);
  double gx = (u >> 4) - 1;
  double gy = (u & 15) - 4;
  pp->x = tp->Txx * gx + tp->Txy * gy + tp->refpoint.x + tp->offset.x;
  pp->y = tp->Tyx * gx + tp->Tyy * gy + tp->refpoint.y + tp->offset.y;
}

void ASCII_to_char(int c) {
  hs.CurrentLineType = LT_solid;
  unsigned code = static_cast<unsigned char>(c);
  if (code & 0x80) {
    hpgl_error_message("Illegal char in string: %c replaced by blank!\n", code);
    code = 32;
  }
  for (const char* s = charset0[code]; *s; ++s) {
    // Bit 7 means draw and the other bits are the grid point. A zero byte ends the glyph.
    unsigned char b = static_cast<unsigned char>(*s);
    HPGL_Pt p;
    code_to_ucoord(static_cast<char>(b & 0x7F), &p);
    Pen_action_to_tmpfile((b & 0x80) ? DRAW_TO : MOVE_TO, &p, 0);
  }
  add(tp->refpoint, tp->chardiff);
  hs.CurrentLineType = hs.GlobalLineType;
}

// Moves refpoint as well as setting the offset, so refpoint must be reset before each call or the
// shift adds up.
void get_label_offset(const char* txt, LB_Mode mode) {
  int orig = valid_origin(tp->orig) ? tp->orig : 1;
  if (mode == LB_direct) measure_direct(txt);
  if (mode == LB_buffered) measure_buffered(txt);
  double fx = place_horizontally(orig);
  double fy = place_vertically(orig, mode != LB_direct);
  tp->offset.x = tp->chardiff.x * fx - tp->linediff.x * fy;
  tp->offset.y = tp->chardiff.y * fx - tp->linediff.y * fy;
}

void plot_string(const char* txt, LB_Mode mode) {
  tp->refpoint = hs.HP_pos;
  get_label_offset(txt, mode);
  for (const char* s = txt; *s; ++s) {
    switch (static_cast<unsigned char>(*s)) {
      case 8:
        sub(tp->refpoint, tp->chardiff);
        break;
      case 9:
        tp->refpoint.x = tp->refpoint.x - 0.5 * tp->chardiff.x;
        tp->refpoint.y = tp->refpoint.y - 0.5 * tp->chardiff.y;
        break;
      case 10:
        add(tp->CR_point, tp->linediff);
        add(tp->refpoint, tp->linediff);
        break;
      case 11:
        sub(tp->CR_point, tp->linediff);
        sub(tp->refpoint, tp->linediff);
        break;
      case 13:
        tp->refpoint = tp->CR_point;
        // Direct labels align each line by its own length, so the rest is measured afresh.
        // Buffered ones reuse the widest line and the line count for the whole block.
        if (mode == LB_direct) get_label_offset(s + 1, LB_direct);
        if (mode == LB_buffered) get_label_offset(txt, LB_buffered_in_use);
        break;
      case 14:
      case 15:
        if (h2.extended) select_font(*s == 14);  // shift out: the alternate font
        break;
      case 32:
        add(tp->refpoint, tp->chardiff);
        break;
      default:
        ASCII_to_char(static_cast<unsigned char>(*s));
    }
    // Also runs after spaces and control characters, so the pen follows refpoint even when nothing
    // is drawn.
    move_to(tp->refpoint);
  }
}

void plot_symbol_char(char c) {
  // Half a cell back, then a sixth forward through the offset, puts half a character width on
  // either side of the point.
  tp->refpoint.x = hs.HP_pos.x - tp->chardiff.x / 2;
  tp->refpoint.y = hs.HP_pos.y - tp->chardiff.y / 2;
  tp->offset.x = tp->chardiff.x * dx - tp->linediff.x * dy;
  tp->offset.y = tp->chardiff.y * dx - tp->linediff.y * dy;
  ASCII_to_char(static_cast<unsigned char>(c));
  move_to(tp->refpoint);
}

// Reads relative steps: 99 or more lowers the pen, -99 or less raises it, and other values are x
// followed by y. The y scale makes 9 units one character height, so 99, 4, 9 draws a diagonal
// across the body. An x without its y ends the character undrawn.
void plot_user_char(FILE* hd) {
  tp->refpoint = hs.HP_pos;
  hs.CurrentLineType = LT_solid;
  bool down = false;
  HPGL_Pt p{tp->refpoint.x + tp->offset.x, tp->refpoint.y + tp->offset.y};
  double v, y;
  while (read_double(&v, hd) == 0) {
    if (v >= 99) {
      down = true;
    } else if (v <= -99) {
      down = false;
    } else {
      if (read_double(&y, hd) != 0) break;
      double fx = v;
      double fy = y * 2 / 3;
      p.x = p.x + (tp->Txx * fx + tp->Txy * fy);
      p.y = p.y + (tp->Tyx * fx + tp->Tyy * fy);
      Pen_action_to_tmpfile(down ? DRAW_TO : MOVE_TO, &p, 0);
    }
  }
  add(tp->refpoint, tp->chardiff);
  move_to(tp->refpoint);
  hs.CurrentLineType = hs.GlobalLineType;
}
