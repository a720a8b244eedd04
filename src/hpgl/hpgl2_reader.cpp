// The extended reading's front end: the PCL wrapper around HP-GL/2, numbers
// with exponents, and the dispatch of the instructions that HP-GL/2 adds. Every
// mnemonic it does not handle goes to the classic dispatcher unchanged.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>

#include "hpgl/chardraw.h"
#include "hpgl/hpgl2.h"
#include "hpgl/lo_hpgl.h"

Hpgl2State h2;

namespace {

constexpr int ESC = 27;
constexpr int kNumBuf = 80;
// Longest binary payload skipped for one PCL escape (a raster row, a download);
// anything claiming more is taken as the rest of the input.
constexpr long kMaxPayload = 1L << 30;

constexpr int key(char a, char b) { return a * 256 + b; }

bool is_letter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_digit(int c) { return c >= '0' && c <= '9'; }

// The classic reading's notes for the -v hint: names in the order first met.
constexpr int kMaxNotes = 8;
char notes[kMaxNotes][8];
int nnotes = 0;

void note(const char* name) {
  for (int i = 0; i < nnotes; ++i)
    if (std::strcmp(notes[i], name) == 0) return;
  if (nnotes == kMaxNotes) return;
  std::snprintf(notes[nnotes++], sizeof notes[0], "%s", name);
}

// Mnemonics that the extended reading draws and the classic one skips.
constexpr const char* kDrawnOnlyExtended[] = {"PE", "PM", "EP", "FP", "FT", "RA", "RR", "ER",
                                              "EW", "WG", "RO", "IW", "AT", "RT", "BZ", "BR",
                                              "SD", "AD", "SS", "SA"};

int next_char(std::FILE* hd) {
  if (h2.pending >= 0) {
    int c = h2.pending;
    h2.pending = -1;
    return c;
  }
  return getc_unlocked(hd);
}

// Reads a PCL value field: an optional sign, digits and a point. Answers the
// first character after it.
int pcl_value(std::FILE* hd, long* value) {
  int c = getc_unlocked(hd);
  bool neg = false;
  if (c == '+' || c == '-') {
    neg = c == '-';
    c = getc_unlocked(hd);
  }
  long v = 0;
  while (is_digit(c) || c == '.') {
    if (c != '.' && v < kMaxPayload) v = v * 10 + (c - '0');
    if (c == '.') {  // the fraction does not count for a byte count
      while (is_digit(c = getc_unlocked(hd)) || c == '.') {
      }
      break;
    }
    c = getc_unlocked(hd);
  }
  *value = neg ? -v : v;
  return c;
}

void skip_bytes(std::FILE* hd, long n) {
  while (n-- > 0)
    if (getc_unlocked(hd) == EOF) return;
}

// Whether a PJL line is "@PJL ENTER LANGUAGE = HPGL2" (spaces and case aside).
bool enters_hpgl2(const std::string& line) {
  std::string words;
  for (char c : line)
    if (c != ' ' && c != '\t' && c != '\r') words += static_cast<char>(std::toupper(c));
  return words == "@PJLENTERLANGUAGE=HPGL2";
}

// After the universal exit come PJL lines, "@PJL ..." each up to its line feed.
// "@PJL ENTER LANGUAGE=HPGL2" (a DesignJet's) has HP-GL/2 right after its line;
// with any other, or none, what follows is PCL until ESC % n B.
int pjl_lines(std::FILE* hd) {
  constexpr std::size_t kLongestKept = 80;  // longer lines are no ENTER
  for (;;) {
    int c = getc_unlocked(hd);
    while (c == '\r' || c == '\n') c = getc_unlocked(hd);
    if (c != '@') {
      if (c == EOF) return -1;
      ungetc(c, hd);
      return 0;
    }
    std::string line(1, '@');
    while ((c = getc_unlocked(hd)) != EOF && c != '\n' && c != ESC)
      if (line.size() <= kLongestKept) line += static_cast<char>(c);
    if (enters_hpgl2(line)) {
      h2.pcl = false;
      if (c == ESC) ungetc(c, hd);
      return c == EOF ? -1 : 0;
    }
    if (c == EOF) return -1;
    if (c == ESC) {
      ungetc(c, hd);
      return 0;
    }
  }
}

// ESC % n B enters HP-GL/2, ESC % n A leaves it, ESC % -12345 X is the universal
// exit, which PJL lines may follow.
int percent_escape(std::FILE* hd) {
  long n;
  int c = pcl_value(hd, &n);
  if (c == EOF) return -1;
  if (c == 'B') h2.pcl = false;
  if (c == 'A' || c == 'X') h2.pcl = true;
  if (c == 'X' && n == -12345) return pjl_lines(hd);
  return 0;
}

// A parameterised PCL escape: ESC, a character 0x21-0x2F, an optional group
// character, then value fields each ended by a parameter character (lower case
// continues the sequence, upper case ends it). W, and X after "&p", carry that
// many bytes of data, which are skipped.
int pcl_escape(int first, std::FILE* hd) {
  int c = getc_unlocked(hd);
  if (c == EOF) return -1;
  int group = 0;
  if (c >= 0x60 && c <= 0x7E) {
    group = c;
  } else {
    ungetc(c, hd);
  }
  for (;;) {
    long n;
    c = pcl_value(hd, &n);
    if (c == EOF) return -1;
    int upper = c & 0xDF;
    bool data = upper == 'W' || (first == '&' && group == 'p' && upper == 'X');
    if (data) skip_bytes(hd, n);
    if (c >= 0x40 && c <= 0x5E) return 0;
    if (!(c >= 0x60 && c <= 0x7E)) {
      ungetc(c, hd);  // not a parameter character: the sequence ends here
      return 1;
    }
  }
}

// After ESC: the plotter's own ESC . sequences as the classic reader knows them,
// and the PCL sequences, which draw nothing.
int escape(std::FILE* hd) {
  int c = getc_unlocked(hd);
  if (c == EOF) return -1;
  if (c == '.') {
    ungetc(c, hd);
    return read_ESC_cmd(hd);
  }
  if (c == '%') return percent_escape(hd);
  if (c == 'E') {  // printer reset: PCL until HP-GL/2 is entered again
    h2.pcl = true;
    return 0;
  }
  if (c >= 0x21 && c <= 0x2F) return pcl_escape(c, hd);
  return c >= 0x30 && c <= 0x7E ? 0 : 1;
}

// PCL text between escapes is not HP-GL/2: passed over up to the next ESC.
int skip_pcl(int c, std::FILE* hd) {
  while (c != ESC) {
    c = getc_unlocked(hd);
    if (c == EOF) return -1;
  }
  return escape(hd);
}

// Skips the parameters of an instruction whose parameters may hold a quoted
// text (CO, BP, MG, ...), so that letters inside the quotes start nothing.
void skip_quoted_params(std::FILE* hd) {
  bool quoted = false;
  for (;;) {
    int c = getc_unlocked(hd);
    if (c == EOF) return;
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == ';') return;
    if (is_letter(c) || c == ESC) {
      ungetc(c, hd);
      return;
    }
  }
}

// Classic instructions whose reading changes with the extended one. They run
// in the classic dispatcher, with this around them.
int classic(int c, int c2, std::FILE* hd) {
  ungetc(c2, hd);
  return read_HPGL_cmd(c, hd);
}

int reset(int c, int c2, std::FILE* hd) {
  int r = classic(c, c2, hd);
  reset_hpgl2(true);
  return r;
}

// IP keeps the character size in proportion to P1-P2 only for SR sizes.
int scaling_points(int c, int c2, std::FILE* hd) {
  double w = tp->width, h = tp->height;
  int r = classic(c, c2, hd);
  if (h2.size_by != LabelSize::Relative) {
    tp->width = w;
    tp->height = h;
    adjust_text_par();
  }
  return r;
}

// SI and SR: sizes given override the font; none given return to it.
int char_size(int c, int c2, bool relative, std::FILE* hd) {
  double v;
  if (read_double2(&v, hd) != 0) {
    h2.size_by = LabelSize::Font;
    apply_font_size();
    return 0;
  }
  double w = v, hgt;
  if (read_double2(&hgt, hd) != 0) return par_err_exit(2, c * 256 + c2);
  if (w == 0 || hgt == 0) return par_err_exit(0, c * 256 + c2);
  if (relative) {
    tp->width = w * (hs.P2.x - hs.P1.x) / 100;
    tp->height = hgt * (hs.P2.y - hs.P1.y) / 100;
  } else {
    tp->width = w * 400;
    tp->height = hgt * 400;
  }
  h2.size_by = relative ? LabelSize::Relative : LabelSize::Absolute;
  adjust_text_par();
  return 0;
}

// SC with HP-GL/2's scaling types: 0 anisotropic (the classic one); 1 isotropic,
// equal units on both axes, the spare room split by left and bottom (percent,
// 50 unless given); 2 point factor: xmin, plotter units per user unit, ymin, the
// same for y. Types 1 and 2 come down to the window that type 0 would take.
int scale(int cmd, std::FILE* hd) {
  double v[7];
  int k = 0;
  while (k < 7 && read_double2(&v[k], hd) == 0) ++k;
  const int type = k >= 5 ? to_int(v[4]) : 0;
  if (type == 0 || k < 5) return user_scaling(cmd, v, std::min(k, 4));
  const double px = hs.P2.x - hs.P1.x, py = hs.P2.y - hs.P1.y;
  double w[4] = {v[0], v[1], v[2], v[3]};
  if (type == 2) {
    if (v[1] == 0 || v[3] == 0) return par_err_exit(0, cmd);
    w[1] = v[0] + px / v[1];
    w[3] = v[2] + py / v[3];
  } else if (type == 1) {
    const double dx = v[1] - v[0], dy = v[3] - v[2];
    if (dx == 0 || dy == 0) return par_err_exit(0, cmd);
    const double q = std::min(std::fabs(px / dx), std::fabs(py / dy));
    const double left = k > 5 ? v[5] / 100 : 0.5, bottom = k > 6 ? v[6] / 100 : 0.5;
    const double wx = dx * std::fabs(px / dx) / q, wy = dy * std::fabs(py / dy) / q;
    w[0] = v[0] - (wx - dx) * left;
    w[1] = w[0] + wx;
    w[2] = v[2] - (wy - dy) * bottom;
    w[3] = w[2] + wy;
  }
  return user_scaling(cmd, w, 4);
}

int dispatch(int c, int c2, std::FILE* hd) {
  switch ((c * 256 + c2) & 0xDFDF) {
    case key('I', 'N'):
    case key('D', 'F'):
      return reset(c, c2, hd);
    case key('I', 'P'):
      return scaling_points(c, c2, hd);
    case key('S', 'C'):
      return scale(c * 256 + c2, hd);
    case key('S', 'I'):
      return char_size(c, c2, false, hd);
    case key('S', 'R'):
      return char_size(c, c2, true, hd);
    case key('P', 'E'):
      return encoded_polyline(hd);
    case key('P', 'M'):
      return polygon_mode(hd);
    case key('E', 'P'):
      return edge_polygon();
    case key('F', 'P'):
      return fill_polygon(hd);
    case key('F', 'T'):
      return fill_type(hd);
    case key('R', 'A'):
      return rectangle(false, true, hd);
    case key('R', 'R'):
      return rectangle(true, true, hd);
    case key('E', 'A'):
      return rectangle(false, false, hd);
    case key('E', 'R'):
      return rectangle(true, false, hd);
    case key('W', 'G'):
      return wedge(true, hd);
    case key('E', 'W'):
      return wedge(false, hd);
    case key('R', 'O'):
      return rotate(hd);
    case key('I', 'W'):
      return input_window(hd);
    case key('P', 'S'):
      return plot_size(hd);
    case key('A', 'T'):
      return three_point_arc(false, hd);
    case key('R', 'T'):
      return three_point_arc(true, hd);
    case key('B', 'Z'):
      return bezier(false, hd);
    case key('B', 'R'):
      return bezier(true, hd);
    case key('S', 'D'):
      return define_font(false, hd);
    case key('A', 'D'):
      return define_font(true, hd);
    case key('S', 'S'):
      select_font(false);
      return 0;
    case key('S', 'A'):
      select_font(true);
      return 0;
    case key('P', 'W'): {
      double v[2];
      int k = 0;
      while (k < 2 && read_double2(&v[k], hd) == 0) ++k;
      // One width for every pen: fills are drawn with the pen in hand.
      h2.pen_width = k ? std::fabs(v[0]) : (h2.width_relative ? 0.1 : 0.3);
      return 0;
    }
    case key('W', 'U'): {
      double v;
      h2.width_relative = read_double2(&v, hd) == 0 && to_int(v) == 1;
      h2.pen_width = h2.width_relative ? 0.1 : 0.3;
      return 0;
    }
    case key('C', 'T'): {
      double v;
      h2.chord_mode = read_double2(&v, hd) == 0 && to_int(v) == 1;
      return 0;
    }
    case key('A', 'C'): {
      double v[2];
      int k = 0;
      while (k < 2 && read_double2(&v[k], hd) == 0) ++k;
      HPGL_Pt a{0, 0};
      if (k == 2) {
        a = {v[0], v[1]};
        if (hs.scale_flag) User_to_Plotter_coord(&a, &a);
      }
      h2.anchor = a;
      return 0;
    }
    case key('C', 'O'):
    case key('B', 'P'):
    case key('M', 'G'):
    case key('D', 'L'):
      skip_quoted_params(hd);
      return 0;
    default:
      return classic(c, c2, hd);
  }
}

}  // namespace

void set_hpgl_reading(HpglReading reading) { h2.extended = reading == HpglReading::Extended; }

HpglReading hpgl_reading() { return h2.extended ? HpglReading::Extended : HpglReading::Classic; }

std::string hpgl_extended_only(int max) {
  std::string s;
  for (int i = 0; i < nnotes && i < max; ++i) {
    if (i) s += ", ";
    s += notes[i];
  }
  return s;
}

void note_classic_key(int cmd) {
  if (h2.extended) return;
  int first = (cmd >> 8) & 0xDF, second = cmd & 0xFF;
  // "1e5" reads as 1 and the unknown mnemonic "E5": an exponent.
  if (first == 'E' && (is_digit(second) || second == '+' || second == '-')) {
    note("1e5");
    return;
  }
  char name[3] = {static_cast<char>(first), static_cast<char>(second & 0xDF), 0};
  for (const char* m : kDrawnOnlyExtended)
    if (std::strcmp(m, name) == 0) note(m);
}

void note_classic_escape(int c) {
  if (h2.extended) return;
  // ESC % and ESC E: the PCL wrapper.
  if (c == '%' || c == 'E') note("PCL");
}

void reset_hpgl2(bool keep_reader) {
  Hpgl2State fresh;
  fresh.extended = h2.extended;
  // IN inside the input keeps the reader where it stands.
  if (keep_reader) {
    fresh.pcl = h2.pcl;
    fresh.pending = h2.pending;
    fresh.page_given = h2.page_given;
    fresh.page = h2.page;
  }
  h2 = fresh;
  nnotes = 0;
  reset_output_window();
  if (!h2.extended) return;
  hs.p_last = {0, 0};  // HP-GL/2 starts at the origin: relative points count from there
  apply_font_size();
}

int prepare_hpgl2_cmd(std::FILE* hd) {
  int c = next_char(hd);
  clean_cmd_buf();
  if (c == EOF) return -1;
  if (h2.pcl) return skip_pcl(c, hd);
  while (!is_letter(c)) {
    if (c == ESC) return escape(hd);
    c = getc_unlocked(hd);
    if (c == EOF) return -1;
  }
  int c2 = getc_unlocked(hd);
  if (c2 == EOF) return -1;
  return dispatch(c, c2, hd);
}

int read_double2(double* x, std::FILE* hd) {
  if (h2.pending >= 0) return 1;  // a letter is next
  int c = number_start(hd);
  if (c == EOF) return -1;
  if (c == kNoParameter) return 1;
  char buf[kNumBuf];
  int n = 0;
  bool exponent = false;
  buf[n++] = static_cast<char>(c);
  while (is_digit(c = getc_unlocked(hd)) || c == '.')
    if (n < kNumBuf - 8) buf[n++] = static_cast<char>(c);
  if (c == 'e' || c == 'E') {
    int e = getc_unlocked(hd);
    if (is_digit(e) || e == '+' || e == '-') {
      exponent = true;
      buf[n++] = 'e';
      int digits = 0;
      if (!is_digit(e)) {
        buf[n++] = static_cast<char>(e);
        e = getc_unlocked(hd);
      }
      // Leading zeros of the exponent are dropped; four digits are beyond any double.
      for (; is_digit(e); e = getc_unlocked(hd)) {
        if (digits == 0 && e == '0') continue;
        if (digits < 4) buf[n++] = static_cast<char>(e);
        ++digits;
      }
      if (digits == 0) buf[n++] = '0';
      c = e;
    } else {
      // A letter after the number: the start of the next mnemonic.
      if (e != EOF) ungetc(e, hd);
      h2.pending = c;
      c = EOF;
    }
  }
  if (c != EOF) ungetc(c, hd);
  buf[n] = 0;
  *x = exponent ? strtod_c(buf) : text_to_double(buf);
  if (!std::isfinite(*x)) *x = *x > 0 ? 1e300 : -1e300;
  return 0;
}
