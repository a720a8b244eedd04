// Labels, symbol mode and user-defined characters, drawn with the built-in
// stroke font as unscaled, solid pen actions.
#pragma once

#include <cstdio>

#include "hpgl/hpgl.h"

enum LB_Mode {
  LB_direct = 0,           // LB, CP: drawn straight from the input
  LB_buffered = 1,         // PB: the buffered label
  LB_buffered_in_use = 2,  // the buffered label after a carriage return
};

// Label parameters; lengths in plotter units.
struct TEXTPAR {
  double width;               // glyph body width
  double height;              // cap height
  double space;               // character advance, 1.5 * width
  double line;                // line advance, 2 * height
  double espace;              // extra character space, in advances
  double eline;               // extra line space, in line advances
  double dir;                 // label direction, radians
  double slant;               // tangent of the slant angle
  int font;                   // always 0: one character set
  int orig;                   // label origin 1-9, 11-19
  double Txx, Txy, Tyx, Tyy;  // font grid -> plotter units
  HPGL_Pt chardiff;           // one character cell
  HPGL_Pt linediff;           // one line; points down the page for dir 0
  HPGL_Pt refpoint;           // origin of the next character cell
  HPGL_Pt CR_point;           // start of the current line
  HPGL_Pt offset;             // glyph shift from refpoint for the origin
};
typedef TEXTPAR* TextPar;

extern TEXTPAR TEXTP;
extern TextPar tp;

// Extent of the last measured label; a CR in a buffered label reuses them.
extern double nc, nl, nc_max;

// 128 NUL-terminated strings of stroke bytes, indexed by character code.
extern const char* const charset0[128];

// A stroke byte of charset0 as a point on the font's grid: x 0-4 across the
// glyph body, y 0-6 up its cap height from the baseline; drawn to or moved to.
struct GlyphPoint {
  int x, y;
  bool draw;
};
inline GlyphPoint glyph_point(unsigned char b) {
  return {((b & 0x7F) >> 4) - 1, (b & 15) - 4, (b & 0x80) != 0};
}

void init_text_par();
void adjust_text_par();
void code_to_ucoord(char c, HPGL_Pt* pp);
void ASCII_to_char(int c);
void get_label_offset(const char* txt, LB_Mode mode);
void plot_string(const char* txt, LB_Mode mode);
void plot_symbol_char(char c);
void plot_user_char(FILE* hd);
