// HPGL interpreter internals: graphics state, reader, geometry and pen actions.
#pragma once

#include <cstdio>

#include "hpgl/hpgl.h"

enum LineType {
  LT_lgsgs_ada = -6,
  LT_lgs_ada = -5,
  LT_lgd_ada = -4,
  LT_ls_ada = -3,
  LT_l_ada = -2,
  LT_d_ada = -1,
  LT_plot_at = 0,
  LT_d_fix = 1,
  LT_l_fix = 2,
  LT_ls_fix = 3,
  LT_lgd_fix = 4,
  LT_lgs_fix = 5,
  LT_lgsgs_fix = 6,
  LT_solid = 7,
  LT_default = 7
};

// Label text: 150 characters, a stored terminator and the closing NUL.
constexpr int kMaxLabel = 150;
constexpr int kStrBufSize = kMaxLabel + 2;

// The whole graphics state of the interpreter (the label parameters TEXTP live
// with the label code in chardraw.h). Plotter units unless noted.
struct HpglState {
  HPGL_Pt p_last;  // last point named, in user units while scaling is on
  HPGL_Pt HP_pos;  // target of the last pen action
  HPGL_Pt P1, P2;  // scaling points
  HPGL_Pt S1, S2;  // user window (xmin, ymin), (xmax, ymax)
  HPGL_Pt Q;       // plotter units per user unit
  int scale_flag;
  int plot_rel;
  int pen_down;
  int pen;  // -1: none selected yet
  LineType GlobalLineType;
  LineType CurrentLineType;  // labels and ticks switch it to solid while they draw
  double Diag_P1_P2;
  double glb_pat_len;
  double cur_pat_len;
  double pat_pos;  // fraction 0..1 into the current fixed pattern
  double pos_ticklen, neg_ticklen;
  int StrTerm;  // label terminator, a byte value 0..255
  char strbuf[kStrBufSize];
  char symbol_char;  // 0: symbol mode off
  int mv_flag;       // a move is pending (not yet written)
  HPGL_Pt P_last;    // pen position after the last pen action; survives resets
};
extern HpglState hs;

// Bounds that keep any input within a fixed time and memory per instruction.
constexpr long kMaxChords = 360000;  // per arc or circle
// Shortest chord of an arc or circle, in plotter units (0.025 mm): the finest
// step an HPGL device can address. Chord angles grow to keep chords this long.
constexpr double kMinChord = 1;
// A stroke needing more patterns, or more than the buffer has room for, is drawn solid.
constexpr double kMaxPatternsPerStroke = 100000;

// Reader and dispatcher.
int read_HPGL_cmd(int c, std::FILE* hd);
int read_ESC_cmd(std::FILE* hd);
// 0 a number was read into *x, 1 no further parameter, -1 end of input.
int read_double(double* x, std::FILE* hd);
// Skips the separators before a number and answers its first character: a
// digit, ".", "+" or "-". EOF at the end of input; kNoParameter at ";" (taken)
// or at a letter or ESC (left in the input).
constexpr int kNoParameter = -2;
int number_start(std::FILE* hd);
// buf holds at least kStrBufSize bytes.
void read_string(char* buf, std::FILE* hd);
void read_symbol_char(std::FILE* hd);
void reset_HPGL();
// The interpreter's own messages, bounded and escaped as hpgl.h describes:
// hpgl_warn into the log (always 200), hpgl_error_message on the error stream.
int hpgl_warn(const char* format, ...) __attribute__((format(printf, 1, 2)));
void hpgl_error_message(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The byte as a message shows it: itself when printable (or a line feed or a
// tab), else "\xNN"; answers buf.
const char* shown_byte(unsigned char c, char (&buf)[5]);
// Number text to its value, as strtod reads it in the C locale.
double text_to_double(const char* s);
double strtod_c(const char* s);
// Truncates toward zero; huge values saturate at the int range.
int to_int(double x);
// SC with k of the values xmin, xmax, ymin, ymax (k = 0: scaling off).
int user_scaling(int cmd, const double* v, int k);
// Logs "HPGL command error (%c%c): ..." for cmd = first letter * 256 + second; 100 + code.
int par_err_exit(int code, int cmd);

// Geometry.
void User_to_Plotter_coord(const HPGL_Pt* p_usr, HPGL_Pt* p_plot);
void Plotter_to_User_coord(const HPGL_Pt* p_plot, HPGL_Pt* p_usr);
int lines(int relative, std::FILE* hd);
int arcs(int relative, std::FILE* hd);
// The chord angle eps (radians), widened where needed so that chords on radius
// r (instruction units) are at least kMinChord plotter units long.
double visible_chord(double eps, double r);
void arc_increment(const HPGL_Pt* pcenter, double r, double phi);
int circles(std::FILE* hd);
int rect(int relative, std::FILE* hd);
void ax_ticks(int mode);

// Pen actions: cmd MOVE_TO or DRAW_TO; p in user units when scaled is set.
int Pen_action_to_tmpfile(PlotCmd cmd, const HPGL_Pt* p, int scaled);
// Writes one whole record (or none) of a point command; a point that is not
// finite is dropped.
int point_record(PlotCmd cmd, const HPGL_Pt* p);
// The same without the extended reading's window and rotation.
int point_record_raw(PlotCmd cmd, const HPGL_Pt* p);
int Line_Generator(HPGL_Pt* pa, const HPGL_Pt* pb, int mv_flag);
void LPattern_Generator(HPGL_Pt* pa, double dx, double dy, double start_of_pat, double end_of_pat);
