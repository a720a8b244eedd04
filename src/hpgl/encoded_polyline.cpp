// PE, the encoded polyline: coordinates as base-64 (or base-32) numbers, least
// significant digit first, with flags for pen selection, pen up, fractional bits,
// absolute points and the 7-bit alphabet.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "hpgl/chardraw.h"
#include "hpgl/hpgl2.h"
#include "hpgl/lo_hpgl.h"

namespace {

constexpr int ESC = 27;
// Digits beyond these carry more than 60 bits; they are read and dropped.
constexpr int kMaxDigits = 10;

struct Alphabet {
  int base;
  int digit_lo, digit_hi;  // digits that another digit follows
  int term_lo, term_hi;    // the last digit of a number
};
constexpr Alphabet kBase64{64, 63, 126, 191, 254};
constexpr Alphabet kBase32{32, 63, 94, 95, 126};

enum class Read { Value, End };

// Reads one encoded number whose first character c is already read. The lowest
// bit of the decoded magnitude is the sign. End: the instruction ended first
// (";", ESC or the end of input).
Read read_value(int c, const Alphabet& a, std::FILE* hd, double* value) {
  std::uint64_t n = 0;
  int shift = 0, digits = 0;
  for (;; c = getc_unlocked(hd)) {
    if (c == EOF || c == ';') return Read::End;
    if (c == ESC) {
      ungetc(c, hd);
      return Read::End;
    }
    bool term = c >= a.term_lo && c <= a.term_hi;
    bool digit = c >= a.digit_lo && c <= a.digit_hi;
    if (!term && !digit) continue;  // line breaks and other bytes are not data
    int d = c - (term ? a.term_lo : a.digit_lo);
    if (digits++ < kMaxDigits) n |= static_cast<std::uint64_t>(d) << shift;
    shift += a.base == 64 ? 6 : 5;
    if (term) break;
  }
  double magnitude = static_cast<double>(n >> 1);
  *value = (n & 1) ? -magnitude : magnitude;
  return Read::Value;
}

bool starts_value(int c, const Alphabet& a) {
  return (c >= a.digit_lo && c <= a.digit_hi) || (c >= a.term_lo && c <= a.term_hi);
}

// The first character of the next value, skipping bytes that are not data.
int next_value_char(const Alphabet& a, std::FILE* hd) {
  for (;;) {
    int c = getc_unlocked(hd);
    if (c == EOF || c == ';' || c == ESC || starts_value(c, a)) return c;
  }
}

// The value after a flag, or End.
Read flag_value(const Alphabet& a, std::FILE* hd, double* v) {
  return read_value(next_value_char(a, hd), a, hd, v);
}

void select_encoded_pen(double v) {
  int n = to_int(v);
  if (n < 0 || n > 8) n = n % 8;
  if (n != hs.pen) {
    PlotCmd_to_tmpfile(SET_PEN);
    PlotByte_to_tmpfile(n);
  }
  hs.pen = n;
}

// Reads the flags and points up to the end of the instruction.
void read_points(std::FILE* hd) {
  const Alphabet* a = &kBase64;
  double scale = 1;  // 2^-fractional bits
  bool up = false, absolute = false;
  for (;;) {
    int c = getc_unlocked(hd);
    if (c == EOF || c == ';') return;
    if (c == ESC) {
      ungetc(c, hd);
      return;
    }
    double v, x, y;
    switch (c) {
      case ':':
        if (flag_value(*a, hd, &v) == Read::End) return;
        select_encoded_pen(v);
        continue;
      case '>':
        if (flag_value(*a, hd, &v) == Read::End) return;
        // Beyond 60 bits a coordinate has no integer part left.
        scale = std::ldexp(1.0, -std::min(60, std::max(0, to_int(v))));
        continue;
      case '<':
        up = true;
        continue;
      case '=':
        absolute = true;
        continue;
      case '7':
        a = &kBase32;
        continue;
    }
    if (!starts_value(c, *a)) continue;
    if (read_value(c, *a, hd, &x) == Read::End || flag_value(*a, hd, &y) == Read::End) return;
    x *= scale;
    y *= scale;
    HPGL_Pt p = absolute ? HPGL_Pt{x, y} : HPGL_Pt{hs.p_last.x + x, hs.p_last.y + y};
    Pen_action_to_tmpfile(up ? MOVE_TO : DRAW_TO, &p, hs.scale_flag);
    hs.p_last = p;
    up = absolute = false;
  }
}

}  // namespace

// Points are drawn unless flagged up, whatever PU or PD said; the pen state
// they set stays as it was.
int encoded_polyline(std::FILE* hd) {
  const int pen_down = hs.pen_down;
  read_points(hd);
  hs.pen_down = pen_down;
  tp->CR_point = hs.HP_pos;
  return 0;
}
