// HPGL reader and dispatcher: frames instructions, reads their parameters and
// keeps the graphics state that they change.
#include "hpgl/lo_hpgl.h"

#include <locale.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "hpgl/chardraw.h"
#include "hpgl/hpgl2.h"
#include "hpgl/read_ahead.h"

// The one interpreter state of the process: two drawings can't be interpreted side by side.
// initialize_hpgl has to fill it before the first instruction is read.
HpglState hs;

namespace {

constexpr int ESC = 27;
constexpr int ETX = 3;
// Numbers are collected in a buffer of 80 characters; longer runs of digits
// lose their surplus characters.
constexpr int kNumBuf = 80;

// The default scaling points span 10000 by 7200 plotter units. IP without parameters returns to
// them, and SC without parameters uses them as the user window.
constexpr HPGL_Pt kP1{603, 521};
constexpr HPGL_Pt kP2{10603, 7721};

// Being constexpr, it can form case labels: key('P', 'A') is 80 * 256 + 65 = 20545, or 0x5041.
constexpr int key(char a, char b) { return a * 256 + b; }

constexpr bool is_letter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
constexpr bool is_digit(int c) { return c >= '0' && c <= '9'; }
constexpr bool starts_number(int c) { return is_digit(c) || c == '.' || c == '+' || c == '-'; }

// strtod in the C locale, whatever locale the program has set (a windowed
// program takes the user's, which may use a decimal comma).
}  // namespace

double strtod_c(const char* s) {
  // Created once on first use and kept for the life of the process. If newlocale fails, the
  // conversion falls back to plain strtod and the program's own locale.
  static locale_t c_locale = newlocale(LC_ALL_MASK, "C", nullptr);
  return c_locale ? strtod_l(s, nullptr, c_locale) : std::strtod(s, nullptr);
}

namespace {

}  // namespace

namespace {

// The value of the number text s[0, n) when it is a short decimal, which has a
// fast path that is correctly rounded, as strtod is: an integer mantissa below
// 2^53 divided by an exact power of ten (at most 10^22) is one rounding of the
// exact quotient. False for any other text, which strtod has to convert.
bool short_decimal(const char* s, std::size_t n, double* value) {
  static constexpr double pow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                     1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                     1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  const char* t = s;
  const char* const end = s + n;
  bool neg = false;
  if (t < end && (*t == '+' || *t == '-')) neg = *t++ == '-';
  std::uint64_t m = 0;
  int digits = 0, frac = 0;
  bool any = false, point = false;
  for (; t < end; ++t) {
    if (*t == '.') {
      if (point) break;
      point = true;
      continue;
    }
    any = true;
    if (point) ++frac;
    if (m == 0 && *t == '0') continue;
    if (++digits > 15) return false;
    m = m * 10 + static_cast<unsigned>(*t - '0');
  }
  if (frac > 22) return false;
  // A lone sign or point converts nothing.
  double v = any ? static_cast<double>(m) : 0.0;
  if (frac) v = v / pow10[frac];
  *value = neg && any ? -v : v;
  return true;
}

}  // namespace

// Converts collected number text exactly as strtod does.
double text_to_double(const char* s) {
  double v;
  return short_decimal(s, std::strlen(s), &v) ? v : strtod_c(s);
}

// Truncates toward zero into the int range (huge parameters saturate).
int to_int(double x) {
  // Written as a negated comparison so that a NaN is caught here too. The lower limit is one above
  // the smallest int, so the result can be negated without overflow.
  if (!(x > -2147483647.0)) return -2147483647;
  if (!(x < 2147483647.0)) return 2147483647;
  return static_cast<int>(x);
}

namespace {

// Reads up to n parameters; returns how many were read.
int read_params(double* v, int n, std::FILE* hd) {
  // The count stops at the end of the list and at the end of input alike. After n numbers nothing
  // more is read: surplus parameters stay in the input, and prepare_hpgl_cmd skips them on its way
  // to the next letter.
  int k = 0;
  while (k < n && read_double(&v[k], hd) == 0) ++k;
  return k;
}

// A carriage return in a later label goes back to this point, so instructions that place the pen
// anew call it after their last pen action.
void set_cr_point() { tp->CR_point = hs.HP_pos; }

double span_x() { return hs.P2.x - hs.P1.x; }
double span_y() { return hs.P2.y - hs.P1.y; }

int select_pen(std::FILE* hd) {
  int old = hs.pen;
  double x;
  int n = read_double(&x, hd) == 0 ? to_int(x) : 0;
  if (n < 0 || n > 8) {
    hpgl_warn("Illegal pen number %d: replaced by %d\n", n, n % 8);
    // The remainder keeps its sign: 9 becomes 1, 16 becomes 0 and -3 stays -3.
    n = n % 8;
  }
  // A pen that is already selected writes nothing. After a reset hs.pen is -1, so the first SP
  // with a number from 0 to 8 is always written.
  if (n != old) {
    const unsigned char rec[2] = {SET_PEN, static_cast<unsigned char>(n & 0xFF)};
    add_piece(rec, 2);
  }
  hs.pen = n;
  return 0;
}

int line_type(std::FILE* hd) {
  double t;
  if (read_double(&t, hd) != 0) {
    hs.GlobalLineType = LT_solid;
  } else {
    int n = to_int(t);
    // 7 is LT_solid but is refused as a parameter; solid is chosen by LT without one.
    if (n >= -6 && n <= 6)
      hs.GlobalLineType = static_cast<LineType>(n);
    else
      hpgl_warn("Illegal line type:\t%d\n", n);
    double len;
    // The length is read even after an illegal type and is a percentage of the P1-P2 diagonal: 2
    // gives 2 * 12322.34 / 100 = 246.4468 units. Without it the earlier length stays.
    if (read_double(&len, hd) == 0) {
      if (len < 0)
        hpgl_warn("Illegal pattern length:\t%g\n", len);
      else
        hs.glb_pat_len = len * hs.Diag_P1_P2 / 100;
    }
  }
  // The pen actions draw with the current values; the global ones are what LT asked for, and stay
  // put while labels and ticks switch the current type.
  hs.CurrentLineType = hs.GlobalLineType;
  hs.cur_pat_len = hs.glb_pat_len;
  return 0;
}

int tick_length(std::FILE* hd) {
  double v[2];
  int k = read_params(v, 2, hd);
  if (k == 0) {
    hs.pos_ticklen = hs.neg_ticklen = 0.005;
  } else {
    hs.pos_ticklen = v[0] / 100;
    // A single parameter sets the positive part and turns the negative one off: TL5 gives 0.05 and
    // 0.
    hs.neg_ticklen = k == 2 ? v[1] / 100 : 0;
  }
  return 0;
}

// SI (relative 0) and SR (relative 1).
int char_size(int relative, int cmd, std::FILE* hd) {
  double v[2];
  int k = read_params(v, 2, hd);
  if (k == 0) {
    v[0] = relative ? 0.75 : 0.187;
    v[1] = relative ? 1.5 : 0.269;
  } else if (k == 1) {
    // Both error exits come before tp is touched, so a rejected SI or SR leaves the old size in
    // force.
    return par_err_exit(2, cmd);
  } else if (v[0] == 0 || v[1] == 0) {
    return par_err_exit(0, cmd);
  }
  if (relative) {
    // Percentages of the P1-P2 span: with the default points, SR's 0.75 and 1.5 become 75 and 108
    // units.
    tp->width = v[0] * span_x() / 100;
    tp->height = v[1] * span_y() / 100;
  } else {
    // SI takes centimetres; at 0.025 mm per plotter unit, one centimetre is 400 units.
    tp->width = v[0] * 400;
    tp->height = v[1] * 400;
  }
  adjust_text_par();
  return 0;
}

int extra_space(int cmd, std::FILE* hd) {
  double v[2];
  int k = read_params(v, 2, hd);
  if (k == 1) return par_err_exit(2, cmd);
  // k is 0 or 2 here, so v is read only when both values were filled in.
  tp->espace = k ? v[0] : 0;
  tp->eline = k ? v[1] : 0;
  adjust_text_par();
  return 0;
}

int label_origin(std::FILE* hd) {
  double x;
  int n = read_double(&x, hd) == 0 ? to_int(x) : 1;
  // Valid origins are 1 to 9 and 11 to 19; 0, 10, negative numbers and those above 19 fall back to
  // 1.
  if (n < 1 || n == 10 || n > 19) n = 1;
  tp->orig = n;
  adjust_text_par();
  return 0;
}

// DI (relative 0) and DR (relative 1).
int direction(int relative, int cmd, std::FILE* hd) {
  double v[2];
  int k = read_params(v, 2, hd);
  if (k == 0) {
    // Without parameters the direction goes back to horizontal, but the carriage return point
    // stays where it was.
    tp->dir = 0;
    adjust_text_par();
    return 0;
  }
  if (k == 1) return par_err_exit(2, cmd);
  double run = v[0], rise = v[1];
  if (run == 0 && rise == 0) return par_err_exit(0, cmd);
  // DR weighs run and rise with the spans, so DR1,1 follows the P1-P2 diagonal: atan2(7200, 10000)
  // with the default points. DI takes them as they are.
  tp->dir = relative ? std::atan2(rise * span_y(), run * span_x()) : std::atan2(rise, run);
  set_cr_point();
  adjust_text_par();
  return 0;
}

int char_plot(int cmd, std::FILE* hd) {
  double v[2];
  int k = read_params(v, 2, hd);
  if (k == 0) {
    // CP without parameters is a line feed and carriage return, drawn as a label so that it
    // follows the text direction.
    plot_string("\n\r", LB_direct);
    return 0;
  }
  if (k == 1) return par_err_exit(2, cmd);
  // v[0] counts character cells along the text and v[1] counts lines upwards. linediff points to
  // the next line down, hence the minus.
  HPGL_Pt p{hs.HP_pos.x + v[0] * tp->chardiff.x - v[1] * tp->linediff.x,
            hs.HP_pos.y + v[0] * tp->chardiff.y - v[1] * tp->linediff.y};
  // The 0 marks p as plotter units, which HP_pos and the cell sizes are even while SC is on.
  Pen_action_to_tmpfile(MOVE_TO, &p, 0);
  return 0;
}

int label(std::FILE* hd) {
  read_string(hs.strbuf, hd);
  plot_string(hs.strbuf, LB_direct);
  // Makes the next relative plot start at the end of the label. p_last is kept in user units while
  // scaling is on, so it has to be converted.
  if (hs.scale_flag)
    Plotter_to_User_coord(&hs.HP_pos, &hs.p_last);
  else
    hs.p_last = hs.HP_pos;
  return 0;
}

int terminator(std::FILE* hd) {
  // The byte directly after DT is taken whatever it is, a ";" included. At the end of input the
  // old terminator stays.
  int c = getc_unlocked(hd);
  if (c != EOF) hs.StrTerm = c;
  return 0;
}

int input_p1_p2(int cmd, std::FILE* hd) {
  // The character size as a fraction of the span, taken before P1 and P2 change.
  double fw = tp->width / span_x();
  double fh = tp->height / span_y();
  double v[4];
  HPGL_Pt p1 = kP1, p2 = kP2;
  switch (read_params(v, 4, hd)) {
    case 0:
      break;
    case 1:
      return par_err_exit(2, cmd);
    case 2:
      p1 = {v[0], v[1]};
      // With only P1 given, P2 moves along and the span stays: IP1000,1000 shifts the default P2
      // by (397, 479) to (11000, 8200).
      p2 = {hs.P2.x + (v[0] - hs.P1.x), hs.P2.y + (v[1] - hs.P1.y)};
      break;
    case 3:
      return par_err_exit(4, cmd);
    default:
      p1 = {v[0], v[1]};
      p2 = {v[2], v[3]};
  }
  // A span of 0 would divide by zero in the scale factors and the character size.
  if (p1.x == p2.x || p1.y == p2.y) return par_err_exit(0, cmd);
  hs.P1 = p1;
  hs.P2 = p2;
  // The user window stays the same and is mapped onto the new rectangle, so Q must follow whenever
  // P1 or P2 changes.
  hs.Q = {span_x() / (hs.S2.x - hs.S1.x), span_y() / (hs.S2.y - hs.S1.y)};
  hs.Diag_P1_P2 = std::sqrt(span_x() * span_x() + span_y() * span_y());
  hs.glb_pat_len = hs.cur_pat_len = 0.04 * hs.Diag_P1_P2;
  // Applies the fractions saved above to the new span: a width of 50 on 10000 units becomes 25 on
  // 5000.
  tp->width = fw * span_x();
  tp->height = fh * span_y();
  adjust_text_par();
  return 0;
}

int scale(int cmd, std::FILE* hd) {
  double v[4];
  // read_params fills v while the arguments are evaluated, which is finished before user_scaling
  // looks at it.
  return user_scaling(cmd, v, read_params(v, 4, hd));
}

}  // namespace

int user_scaling(int cmd, const double* v, int k) {
  HPGL_Pt plot;
  // The last point is taken to plotter units under the old scaling and back under the new one at
  // the end, so it stays at the same place on paper. This has to happen before S1, S2 or Q change.
  User_to_Plotter_coord(&hs.p_last, &plot);
  switch (k) {
    case 0:
      hs.S1 = kP1;
      hs.S2 = kP2;
      hs.scale_flag = 0;
      hs.Q = {1, 1};
      hs.p_last = plot;
      return 0;
    case 1:
      return par_err_exit(2, cmd);
    case 2:
      return par_err_exit(3, cmd);
    case 3:
      return par_err_exit(4, cmd);
  }
  double xmin = v[0], xmax = v[1], ymin = v[2], ymax = v[3];
  if (xmin == xmax || ymin == ymax) return par_err_exit(0, cmd);
  hs.S1 = {xmin, ymin};
  hs.S2 = {xmax, ymax};
  // SC0,100,0,100 on the default points gives Q = (100, 72); plotter point (5603, 4121) then is
  // user point (50, 50).
  hs.Q = {span_x() / (xmax - xmin), span_y() / (ymax - ymin)};
  hs.scale_flag = 1;
  Plotter_to_User_coord(&plot, &hs.p_last);
  return 0;
}

namespace {

int slant(std::FILE* hd) {
  double s;
  tp->slant = read_double(&s, hd) == 0 ? s : 0;
  adjust_text_par();
  return 0;
}

// PA, PD, PR, PU after the dispatcher has set the plotting mode and the pen.
int plot(int relative, std::FILE* hd) {
  lines(relative, hd);
  set_cr_point();
  return 0;
}

}  // namespace

void reset_HPGL() {
  // Relative plotting straight after a reset counts from this point and not from the pen: PR1,1
  // goes to (4.14159, 4.14159).
  hs.p_last = {3.141592653589793, 3.141592653589793};
  hs.HP_pos = {0, 0};
  hs.P1 = kP1;
  hs.P2 = kP2;
  hs.S1 = kP1;
  hs.S2 = kP2;
  hs.Q = {1, 1};
  hs.scale_flag = 0;
  hs.plot_rel = 0;
  hs.pen_down = 0;
  hs.pen = -1;
  hs.GlobalLineType = LT_solid;
  hs.CurrentLineType = LT_solid;
  // The diagonal of the default 10000 by 7200 span, rounded; IP replaces it with a computed one.
  hs.Diag_P1_P2 = 12322.34;
  hs.glb_pat_len = 0.04 * hs.Diag_P1_P2;
  hs.cur_pat_len = hs.glb_pat_len;
  hs.pat_pos = 0;
  hs.pos_ticklen = hs.neg_ticklen = 0.005;
  hs.StrTerm = ETX;
  hs.strbuf[0] = 0;
  hs.symbol_char = 0;
  // Drops a move that was asked for but not yet written.
  hs.mv_flag = 0;
  init_text_par();
}

// A drawing starts with the pen where a program start has it, so that the first
// dashed stroke of a file does not depend on the drawing replayed before it (a
// rewound drawing, the previous file): every replay of a file is the same. IN and
// DF inside a drawing still keep the pen position.
void initialize_hpgl() {
  reset_HPGL();
  hs.P_last = {0, 0};
  reset_hpgl2();
  set_hpgl_sheet(HpglSheet{});
}

int prepare_hpgl_cmd(std::FILE* hd) {
  if (h2.extended) return prepare_hpgl2_cmd(hd);
  int c = getc_unlocked(hd);
  // Cleared before the end of input is tested, so the buffer holds the records of one instruction
  // at most and is empty after -1.
  clean_cmd_buf();
  if (c == EOF) return -1;
  if (c == ESC) return read_ESC_cmd(hd);
  // Also skips what the previous instruction left unread, such as the "12,34;" after an unknown
  // "ZZ".
  while (!is_letter(c)) {
    c = getc_unlocked(hd);
    if (c == EOF) return -1;
  }
  return read_HPGL_cmd(c, hd);
}

int read_ESC_cmd(std::FILE* hd) {
  int c = getc_unlocked(hd);
  if (c == EOF) return -1;
  if (c != '.') {
    note_classic_escape(c);
    return 1;
  }
  switch (c = getc_unlocked(hd)) {
    case EOF:
      return -1;
    // These sequences are complete with this character.
    case '(':
    case ')':
    case 'A':
    case 'B':
    case 'E':
    case 'J':
    case 'K':
    case 'L':
    case 'O':
    case 'U':
    case 'Y':
      return 0;
    // These take parameters up to a colon. A ";" in between belongs to them, as in ".I81;;17:".
    case 0x40:
    case 'H':
    case 'I':
    case 'M':
    case 'N':
    case 'P':
    case 'Q':
    case 'S':
    case 'T':
      while ((c = getc_unlocked(hd)) != ':')
        if (c == EOF) return -1;
      return 0;
    default:
      return 1;
  }
}

int read_HPGL_cmd(int c, std::FILE* hd) {
  int c2 = getc_unlocked(hd);
  if (c2 == EOF) return -1;
  const int cmd = c * 256 + c2;  // as read, for the error line
  // The mask clears bit 0x20 in both bytes and so folds lower case to upper: "pa", 0x7061, becomes
  // 0x5041.
  switch (cmd & 0xDFDF) {
    case key('A', 'A'):
    case key('A', 'R'):
      arcs((cmd & 0xDF) == 'R', hd);
      set_cr_point();
      return 0;
    case key('A', 'F'):
    case key('A', 'H'):
    case key('P', 'G'):
    case key('O', 'P'):
      // Accepted without effect; parameters, if there are any, are skipped by the next call.
      return 0;
    case key('B', 'L'):
    case key('W', 'D'):
      // BL and WD only store the text; PB draws it later. LB uses the same buffer, so the latest
      // of the three wins.
      read_string(hs.strbuf, hd);
      return 0;
    case key('C', 'I'):
      circles(hd);
      return 0;
    case key('C', 'P'):
      return char_plot(cmd, hd);
    case key('D', 'F'):
    case key('I', 'N'):
      reset_HPGL();
      set_cr_point();
      return 0;
    case key('D', 'I'):
      return direction(0, cmd, hd);
    case key('D', 'R'):
      return direction(1, cmd, hd);
    case key('D', 'T'):
      return terminator(hd);
    case key('E', 'A'):
      // EA switches to absolute plotting, and that stays in force for a later PD or PU.
      hs.plot_rel = 0;
      rect(0, hd);
      set_cr_point();
      return 0;
    case key('E', 'S'):
      return extra_space(cmd, hd);
    case key('I', 'P'):
      return input_p1_p2(cmd, hd);
    case key('L', 'B'):
      return label(hd);
    case key('L', 'O'):
      return label_origin(hd);
    case key('L', 'T'):
      return line_type(hd);
    case key('P', 'A'):
      hs.plot_rel = 0;
      return plot(0, hd);
    case key('P', 'B'):
      plot_string(hs.strbuf, LB_buffered);
      return 0;
    case key('P', 'D'):
      // The pen state is set before the coordinates are read, because the plotting of this same
      // instruction depends on it.
      hs.pen_down = 1;
      return plot(hs.plot_rel, hd);
    case key('P', 'R'):
      hs.plot_rel = 1;
      return plot(1, hd);
    case key('P', 'U'):
      hs.pen_down = 0;
      return plot(hs.plot_rel, hd);
    case key('S', 'C'):
      return scale(cmd, hd);
    case key('S', 'I'):
      return char_size(0, cmd, hd);
    case key('S', 'L'):
      return slant(hd);
    case key('S', 'M'):
      read_symbol_char(hd);
      return 0;
    case key('S', 'P'):
      return select_pen(hd);
    case key('S', 'R'):
      return char_size(1, cmd, hd);
    case key('T', 'L'):
      return tick_length(hd);
    case key('U', 'C'):
      plot_user_char(hd);
      return 0;
    case key('X', 'T'):
      ax_ticks(0);
      return 0;
    case key('Y', 'T'):
      ax_ticks(1);
      return 0;
    default:
      note_classic_key(cmd);
      return 0;
  }
}

int number_start(std::FILE* hd) {
  for (;;) {
    int c = getc_unlocked(hd);
    if (c == EOF) return EOF;
    if (starts_number(c)) return c;
    if (c == ';') return kNoParameter;
    if (is_letter(c) || c == ESC) {
      ungetc(c, hd);
      return kNoParameter;
    }
  }
}

namespace {

// The number text s[0, n) as the byte-by-byte reading converts it: its first
// kNumBuf - 1 characters. Apart, as read_double_bytewise below.
__attribute__((noinline)) double number_value(const char* s, std::size_t n) {
  if (n > kNumBuf - 1) n = kNumBuf - 1;
  double v;
  if (short_decimal(s, n, &v)) return v;
  char buf[kNumBuf];
  std::memcpy(buf, s, n);
  buf[n] = 0;
  return strtod_c(buf);
}

// Digits from p on into m, answering the first byte past them (end at most).
const unsigned char* digits_into(std::uint64_t& m, const unsigned char* p, const unsigned char* end) {
  for (; p < end && is_digit(*p); ++p) m = m * 10 + static_cast<unsigned>(*p - '0');
  return p;
}

// The number text at p (its first character starts a number) converted in place,
// as number_value would: a short decimal in one pass, any other through it.
// Answers the end of the text, or end when it may go on past the read-ahead.
const unsigned char* scan_number(const unsigned char* p, const unsigned char* end, double* x) {
  const unsigned char* q = p;
  const bool neg = *q == '-';
  if (*q == '+' || *q == '-') ++q;
  std::uint64_t m = 0;
  const unsigned char* whole = q;
  q = digits_into(m, q, end);
  std::ptrdiff_t digits = q - whole, frac = 0;
  if (q < end && *q == '.') {
    const unsigned char* point = ++q;
    q = digits_into(m, q, end);
    frac = q - point;
    digits += frac;
  }
  if (q == end) return end;
  // Beyond 19 digits m may have wrapped; a second point ends the value early.
  if (digits <= 19 && *q != '.' && m < 1000000000000000 && frac <= 22) {
    static constexpr double pow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                       1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    double v = static_cast<double>(m);
    if (frac) v = v / pow10[frac];
    // A lone sign or point is a plain 0.
    *x = neg && digits ? -v : v;
    return q;
  }
  while (q < end && (is_digit(*q) || *q == '.')) ++q;
  if (q == end) return end;
  *x = number_value(reinterpret_cast<const char*>(p), static_cast<std::size_t>(q - p));
  return q;
}

// read_double within the stream's read-ahead: the separators, and the parameter
// when it ends there. kNoParameter when the parameter list ends; EOF when the
// read-ahead ran out first (the separators taken), which leaves the rest to the
// byte-by-byte reading.
// What each byte means in front of a parameter, looked up once a byte.
enum ParameterByte : unsigned char { kSeparator, kNumber, kListEnd, kNext };
constexpr auto kParameterBytes = [] {
  std::array<ParameterByte, 256> kind{};
  for (int c = 0; c < 256; ++c) {
    if (starts_number(c)) kind[c] = kNumber;
    if (is_letter(c) || c == ESC) kind[c] = kNext;
  }
  kind[';'] = kListEnd;
  return kind;
}();

int read_ahead_double(double* x, std::FILE* hd) {
  const ReadAhead r = read_ahead(hd);
  for (const unsigned char* p = r.begin; p < r.end; ++p) {
    switch (kParameterBytes[*p]) {
      case kSeparator:
        continue;
      case kNumber: {
        const unsigned char* q = scan_number(p, r.end, x);
        // The number may go on in the next block: read it from its start.
        take_read_ahead(hd, q == r.end ? p : q);
        return q == r.end ? EOF : 0;
      }
      case kListEnd:
        take_read_ahead(hd, p + 1);
        return kNoParameter;
      case kNext:
        take_read_ahead(hd, p);
        return kNoParameter;
    }
  }
  take_read_ahead(hd, r.end);
  return EOF;
}

// The byte-by-byte reading, where a number reaches the end of the read-ahead.
// Apart, so that the common case needs no number buffer (nor its stack guard).
__attribute__((noinline)) int read_double_bytewise(double* x, std::FILE* hd) {
  int c = number_start(hd);
  if (c == EOF) return -1;
  if (c == kNoParameter) return 1;
  char buf[kNumBuf];
  int n = 0;
  buf[n++] = static_cast<char>(c);
  while (is_digit(c = getc_unlocked(hd)) || c == '.')
    if (n < kNumBuf - 1) buf[n++] = static_cast<char>(c);
  if (c != EOF) ungetc(c, hd);
  buf[n] = 0;
  *x = text_to_double(buf);
  return 0;
}

}  // namespace

int read_double(double* x, std::FILE* hd) {
  if (h2.extended) return read_double2(x, hd);
  switch (read_ahead_double(x, hd)) {
    case 0:
      return 0;
    case kNoParameter:
      return 1;
  }
  return read_double_bytewise(x, hd);
}

void read_string(char* buf, std::FILE* hd) {
  int n = 0;
  int c;
  while ((c = getc_unlocked(hd)) != EOF && c != hs.StrTerm)
    if (n < kMaxLabel) buf[n++] = static_cast<char>(c);
  // Any terminator but ETX is part of the stored text. With 150 characters kept, it lands at index
  // 150 and the NUL at 151, which fills kStrBufSize exactly.
  if (c != EOF && hs.StrTerm != ETX) buf[n++] = static_cast<char>(c);
  buf[n] = 0;
}

void read_symbol_char(std::FILE* hd) {
  for (;;) {
    int c = getc_unlocked(hd);
    if (c == EOF || c == '\r' || c == ';') {
      hs.symbol_char = 0;
      return;
    }
    // Blanks, control characters and bytes above 0x7E are passed over until a printable character,
    // ";" or carriage return comes.
    if (c >= 0x21 && c <= 0x7E) {
      hs.symbol_char = static_cast<char>(c);
      return;
    }
  }
}

int par_err_exit(int code, int cmd) {
  const char* text;
  switch (code) {
    case 0:
      text = "Illegal parameters";
      break;
    case 1:
      text = "Error in first parameter";
      break;
    case 2:
      text = "No second parameter";
      break;
    case 3:
      text = "No third parameter";
      break;
    case 4:
      text = "No fourth parameter";
      break;
    case 98:
      text = "sscanf error: corrupted file?";
      break;
    default:
      text = "Internal error";
  }
  // Each code is a message of its own for the repeat count.
  const std::string format = std::string("HPGL command error (%c%c): ") + text;
  hpgl_warn(format.c_str(), (cmd >> 8) & 0xFF, cmd & 0xFF);
  // Gives the caller a result apart from 0, 1 and -1: a missing second parameter answers 102.
  return 100 + code;
}
