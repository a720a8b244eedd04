#include "vecthin/vecthin.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "hpgl/hpgl.h"
#include "platform/console_text.h"
#include "platform/file_id.h"
#include "platform/l10n.h"
#include "platform/spooled_input.h"
#include "platform/version_text.h"
#include "plotting/drawingkind.h"
#include "plotting/drawingsvg.h"
#include "plotting/plotters.h"
#include "plotting/strokeoptimiser.h"
#include "plotting/strokeplayback.h"
#include "plotting/strokestore.h"
#include "plotting/tolerance.h"

int nopen = 1;
bool reorder = false;
double toleranceMm = 0;

namespace {

constexpr std::size_t kNumber = 20;
constexpr std::size_t kPair = 30;
constexpr std::size_t kName = 256;
constexpr std::size_t kStreamBuffer = 1 << 16;

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

double Bounded(double x) {
  if (x != x) return 0;
  if (x > kMaxCoord) return kMaxCoord;
  if (x < -kMaxCoord) return -kMaxCoord;
  return x;
}

// "00" to "99", for writing two digits at a time.
constexpr char kPairs[] =
    "00010203040506070809101112131415161718192021222324"
    "25262728293031323334353637383940414243444546474849"
    "50515253545556575859606162636465666768697071727374"
    "75767778798081828384858687888990919293949596979899";

char* Digits(unsigned long long v, char* end) {
  while (v >= 100) {
    const char* d = kPairs + 2 * (v % 100);
    v /= 100;
    *--end = d[1];
    *--end = d[0];
  }
  if (v >= 10) {
    *--end = kPairs[2 * v + 1];
    *--end = kPairs[2 * v];
  } else {
    *--end = static_cast<char>('0' + v);
  }
  return end;
}

// |x| <= kMaxCoord in whole hundredths, rounded as "%0.2f" rounds: the exact
// x * 100 is the rounded product plus its error e (Dekker's product, exact without
// fused multiply-add; 100 needs no split), so the rounding to whole hundredths, ties
// to even, is the one printf makes from the exact value.
unsigned long long Hundredths(double x) {
  const double a = std::fabs(x);
  // Whole numbers, the most common coordinates, need no rounding.
  const auto whole = static_cast<unsigned long long>(a);
  if (static_cast<double>(whole) == a) return whole * 100;
  // Below 0.004 the hundredths round to 0, and the split cannot lose bits to underflow.
  if (a < 0.004) return 0;
  double hundredths = a * 100;
  double c = 134217729.0 * a;
  double high = c - (c - a), low = a - high;
  double e = -((hundredths - high * 100) - low * 100);
  double floor = static_cast<double>(static_cast<long long>(hundredths));
  double rest = ((hundredths - floor) - 0.5) + e;  // the sign of the exact rest - 0.5
  auto n = static_cast<unsigned long long>(floor);
  if (rest > 0 || (rest == 0 && (n & 1))) ++n;
  return n;
}

// n hundredths with trailing zeros and a bare point dropped, written backwards so
// that it ends at `end`; answers its start.
char* HundredthsBack(unsigned long long n, bool negative, char* end) {
  char* p = end;
  if (unsigned cents = static_cast<unsigned>(n % 100)) {
    if (cents % 10) *--p = kPairs[2 * cents + 1];
    *--p = kPairs[2 * cents];
    *--p = '.';
  }
  p = Digits(n / 100, p);
  if (negative) *--p = '-';
  return p;
}

// x, |x| <= kMaxCoord, as "%0.2f" would print it with trailing zeros and a bare
// point dropped, written backwards so that it ends at `end`; answers its start.
char* FormatBack(double x, char* end) {
  return HundredthsBack(Hundredths(x), std::signbit(x), end);
}

// "x,y" ending at `end`; answers its start.
char* PairBack(double x, double y, char* end) {
  char* p = FormatBack(Bounded(y), end);
  *--p = ',';
  return FormatBack(Bounded(x), p);
}

void Copy(char* out, const char* from, const char* end) {
  std::size_t n = static_cast<std::size_t>(end - from);
  std::memcpy(out, from, n);
  out[n] = '\0';
}

// One output line: two prefix letters, the pair, the suffix, written in one go.
void Emit(std::FILE* f, const char* prefix, double x, double y, const char* suffix) {
  char line[2 + kPair + 4];
  char* end = line + sizeof line;
  char* p = end;
  std::size_t m = std::strlen(suffix);
  p -= m;
  std::memcpy(p, suffix, m);
  p = PairBack(x, y, p);
  *--p = prefix[1];
  *--p = prefix[0];
  // One thread writes the output: the stream's lock is not needed.
  fwrite_unlocked(p, 1, static_cast<std::size_t>(end - p), f);
}

void move_to(void* arg, double x, double y) {
  Emit(static_cast<std::FILE*>(arg), "PU", x, y, ";\n");
}
void draw_to(void* arg, double x, double y) {
  Emit(static_cast<std::FILE*>(arg), "PD", x, y, ";\n");
}

void plot_at(void* arg, double x, double y) {
  auto* f = static_cast<std::FILE*>(arg);
  Emit(f, "PU", x - 1, y, ";");
  Emit(f, "PD", x + 1, y, ";\n");
}

void set_pen(void* arg, int pen) {
  auto* f = static_cast<std::FILE*>(arg);
  nopen = pen == 0;
  if (pen == 0)
    std::fputs("SP;\n", f);
  else
    std::fprintf(f, "SP%d;\n", pen);
}

// -O: the strokes are held in hundredths of a unit, the resolution vecthin writes,
// and written in an order with less pen-up travel. A point further out than 32 bits
// of hundredths (about 21 million units), or a drawing past what a StrokeStore
// holds, ends the reordering: what was held goes out in the file's order and the
// rest as it comes.
class Reordering : public StrokeSink {
 public:
  explicit Reordering(std::FILE* f) : out(f) {}

  void Move(double x, double y) {
    StepPoint p;
    if (!direct && !Held(x, y, p)) Direct(store.At(), kFarOut);
    if (direct) return move_to(out, x, y);
    store.MoveTo(p);
    drawing = false;
  }
  void Draw(double x, double y) {
    StepPoint p;
    const StepPoint from = store.At();
    if (!direct && Held(x, y, p)) {
      store.DrawTo(p);
      drawing = true;
      if (!store.Overflowed()) return;
    }
    if (!direct) Direct(from, store.Overflowed() ? kTooMany : kFarOut);
    draw_to(out, x, y);
  }
  void SelectPen(int pen) {
    if (direct) return set_pen(out, pen);
    store.SelectPen(pen);
  }
  // Writes what is held, thinned and reordered.
  void Finish() {
    if (direct) return;
    store.Finish();
    store.Thin(toleranceMm * kHundredthsPerMm);
    StrokePlayback(store, StrokeOptimiser::Arrange(store, StepPoint{})).ReplayAll(*this);
  }

  void Pen(int32_t pen) override { set_pen(out, pen); }
  void Move(StepPoint p) override { Emit("PU", p); }
  void Draw(StepPoint p) override { Emit("PD", p); }

 private:
  static bool Held(double x, double y, StepPoint& p) {
    return Hundredths32(x, p.x) && Hundredths32(y, p.y);
  }
  static bool Hundredths32(double v, int32_t& h) {
    v = Bounded(v);
    const unsigned long long n = Hundredths(v);
    if (n > INT32_MAX) return false;
    h = std::signbit(v) ? -static_cast<int32_t>(n) : static_cast<int32_t>(n);
    return true;
  }

  // 40 plotter units a millimetre.
  static constexpr double kHundredthsPerMm = 4000;
  static constexpr const char* kFarOut = N_("a point too far out");
  static constexpr const char* kTooMany = N_("too many points");

  // From here on everything is written as it comes, the pen first put where it
  // stands in the drawing, unless the stroke the file draws goes on from where the
  // last one written ends: a pen-up move there would lift the pen in its middle.
  void Direct(StepPoint at, const char* why) {
    std::fputs(TrFormat("vecthin: %s to reorder, the file's order is kept\n", Tr(why)).c_str(),
               stderr);
    store.Finish();
    StrokePlayback(store, StrokeOptimiser::FileOrder(store)).ReplayAll(*this);
    const std::size_t n = store.Strokes();
    const int32_t pen = store.CurrentPen();
    if (pen != StrokeStore::kNoPen && (n == 0 || store.Pen(n - 1) != pen)) set_pen(out, pen);
    if (!drawing || n == 0 || !(store.Last(n - 1) == at)) Emit("PU", at);
    direct = true;
  }

  void Emit(const char* prefix, StepPoint p) {
    char line[2 + kPair + 4];
    char* end = line + sizeof line;
    char* q = end - 2;
    std::memcpy(q, ";\n", 2);
    q = HundredthsBack(static_cast<unsigned long long>(std::llabs(p.y)), p.y < 0, q);
    *--q = ',';
    q = HundredthsBack(static_cast<unsigned long long>(std::llabs(p.x)), p.x < 0, q);
    *--q = prefix[1];
    *--q = prefix[0];
    fwrite_unlocked(q, 1, static_cast<std::size_t>(end - q), out);
  }

  std::FILE* out;
  StrokeStore store;
  bool direct = false;
  bool drawing = false;  // the last point held was drawn to
};

void opt_move_to(void* arg, double x, double y) { static_cast<Reordering*>(arg)->Move(x, y); }
void opt_draw_to(void* arg, double x, double y) { static_cast<Reordering*>(arg)->Draw(x, y); }
void opt_plot_at(void* arg, double x, double y) {
  auto* r = static_cast<Reordering*>(arg);
  r->Move(x - 1, y);
  r->Draw(x + 1, y);
}
void opt_set_pen(void* arg, int pen) { static_cast<Reordering*>(arg)->SelectPen(pen); }

int usage() {
  std::fputs(
      Tr("HPGL simplifier.\n"
      "=============================================================\n"
      "\n"
      " Usage: vecthin [file] [file] ..\n"
      "\n"
      " When runned without arguments vecthin reads stdin and writes\n"
      "stdout. If file names supplied, results will be stored in\n"
      "files with `.vth' extensions.\n"),
      stderr);
  return 1;
}

int cant_read(const char* name) {
  std::fputs(TrFormat("Can't read file `%s'!\n\n", ShownName(name).c_str()).c_str(), stderr);
  return usage();
}

// A read that failed part-way, or a directory: the reason is worth telling.
int cant_read(const char* name, int error) {
  std::fputs(TrFormat("Can't read file `%s': %s!\n\n", ShownName(name).c_str(),
                      std::strerror(error)).c_str(),
             stderr);
  return usage();
}

// An SVG document that could not be read: where and why.
int cant_read(const char* name, const SvgContent& svg) {
  std::string why = svg.failure.Shown(Tr);
  if (svg.failureLine > 0) why = Tr("line ") + std::to_string(svg.failureLine) + ": " + why;
  std::fputs(TrFormat("Can't read file `%s': %s!\n\n", ShownName(name).c_str(), why.c_str()).c_str(),
             stderr);
  return usage();
}

int cant_write(const char* name) {
  std::fputs(TrFormat("Can't write file `%s'!\n\n", ShownName(name).c_str()).c_str(), stderr);
  return usage();
}

// True when `name` is the file already open as `in` (the same file under any name).
bool SameFile(std::FILE* in, const char* name) {
  FileId a, b;
  return FileIdOf(fileno(in), &a) && FileIdOf(name, &b) && a == b;
}

// The extension rule over the whole name; answers where ".vth" goes.
std::size_t StemLength(const char* in) {
  std::size_t n = std::strlen(in);
  for (std::size_t i = n; i > 0; --i) {
    char c = in[i - 1];
    if (c == '/' || c == '\\') break;
    if (c == '.') return i - 1;
  }
  return n;
}

// The outputs written in this run, so that a later input with the same output
// name ("a.plt a.hpgl") cannot overwrite an earlier result.
struct Written {
  FileId id;
  std::string input;
};

const Written* WrittenAs(const std::vector<Written>& written, const char* name) {
  FileId id;
  if (!FileIdOf(name, &id)) return nullptr;
  for (const Written& w : written)
    if (w.id == id) return &w;
  return nullptr;
}

// Opens the input once; one that cannot be read twice is read to its end first
// (platform/spooled_input.h), so nothing is written while it is still coming.
File OpenInput(SpooledInput& input, int& status, const char* name) {
  if (int error = input.Error()) {
    bool opening = input.FailedStep() == SpooledInput::Step::Open && error != EISDIR;
    status = opening ? cant_read(name) : cant_read(name, error);
    return nullptr;
  }
  File in(fdopen(input.Descriptor(), "rb"));
  if (!in) {
    status = cant_read(name, errno);
    return nullptr;
  }
  input.Release();
  return in;
}

bool IsStdout(const char* name) { return name && std::strcmp(name, "-") == 0; }

// The input `in` (read as `name`) into the file `outname`, or into the standard
// output for "-"; a result whose input failed part-way is removed.
int convert_into(std::FILE* in, const char* name, const char* outname,
                 std::vector<Written>& written) {
  if (IsStdout(outname)) {
    int readError = 0;
    SvgContent svg;
    if (simplify(stdout, in, &readError, name, &svg)) return cant_write("stdout");
    if (svg.Failed()) return cant_read(name, svg);
    return readError ? cant_read(name, readError) : 0;
  }
  if (SameFile(in, outname)) return cant_write(outname);
  if (const Written* w = WrittenAs(written, outname)) {
    std::fputs(TrFormat("Can't write file `%s': it holds the result of `%s'!\n\n",
                        ShownName(outname).c_str(), ShownName(w->input).c_str()).c_str(),
               stderr);
    return usage();
  }
  File out(std::fopen(outname, "w"));
  if (!out) return cant_write(outname);
  hpgl_log("%s ->> %s\n", ShownName(name).c_str(), ShownName(outname).c_str());
  FileId id;
  if (FileIdOf(fileno(out.get()), &id)) written.push_back({id, name});
  int readError = 0;
  SvgContent svg;
  int failed = simplify(out.get(), in, &readError, name, &svg);
  if (std::fclose(out.release()) != 0) failed = 1;
  if (svg.Failed()) {
    std::remove(outname);
    return cant_read(name, svg);
  }
  if (readError) {
    // What was read looks like a whole result: none is better than a part.
    std::remove(outname);
    return cant_read(name, readError);
  }
  return failed ? cant_write(outname) : 0;
}

// output: the name -o gave, or null for the input's .vth name.
int convert_file(const char* name, std::vector<Written>& written, const char* output) {
  SpooledInput input(name);
  int status = 0;
  File in = OpenInput(input, status, name);
  if (!in) return status;
  if (output) return convert_into(in.get(), name, output, written);
  char outname[kName];
  if (!vth_name(name, outname, sizeof outname)) {
    std::fputs(TrFormat("Can't write file `%s.vth'!\n\n",
                        ShownName(std::string_view(name, StemLength(name))).c_str()).c_str(),
               stderr);
    return usage();
  }
  return convert_into(in.get(), name, outname, written);
}

// The standard input to the standard output, or to the file -o names; refuses
// an output that is the input.
int convert_stdin(const char* output) {
  FileId a, b;
  struct stat st;
  if (!output && FileIdOf(STDIN_FILENO, &a) && FileIdOf(STDOUT_FILENO, &b) && a == b &&
      fstat(STDOUT_FILENO, &st) == 0 && S_ISREG(st.st_mode)) {
    std::fputs(Tr("Can't write file `stdout': it is the input file!\n\n"), stderr);
    return usage();
  }
  SpooledInput input(STDIN_FILENO, "stdin");
  int status = 0;
  File in = OpenInput(input, status, "stdin");
  if (!in) return status;
  std::vector<Written> written;
  return convert_into(in.get(), "stdin", output ? output : "-", written);
}

int bad_tolerance(const char* text) {
  std::fputs(TrFormat("Bad tolerance `%s' for -T (0 to 10 mm)!\n\n", ShownName(text).c_str()).c_str(),
             stderr);
  return usage();
}

// The leading words of options: flags "x" and "O", "T MM" and "o NAME" taking
// the rest of their word or the next one, grouped in a word as in "-xO" or
// "-xOT0.5". A word with any other letter is a file name, as every word was.
bool IsOptionWord(const char* word) {
  if (word[0] != '-' || !word[1]) return false;
  for (const char* p = word + 1; *p; ++p) {
    if (*p == 'T' || *p == 'o') return true;
    if (*p != 'x' && *p != 'O') return false;
  }
  return true;
}

int missing_argument(char letter) {
  std::fputs(letter == 'T' ? Tr("Option -T needs its argument (0 to 10 mm)!\n\n")
                           : Tr("Option -o needs its argument (a file name, - for stdout)!\n\n"),
             stderr);
  return usage();
}

int convert_all(int argc, char** argv) {
  // -x (the extended reading), -O (strokes reordered for less pen-up travel),
  // -T MM (-O simplifying within MM millimetres) and -o NAME (the output) are
  // additions, left out of the usage text.
  int first = 1;
  const char* output = nullptr;
  for (; first < argc && IsOptionWord(argv[first]); ++first) {
    for (const char* p = argv[first] + 1; *p; ++p) {
      if (*p == 'x') {
        set_hpgl_reading(HpglReading::Extended);
      } else if (*p == 'O') {
        reorder = true;
      } else {
        const char letter = *p;
        if (!p[1] && first + 1 >= argc) return missing_argument(letter);
        const char* text = p[1] ? p + 1 : argv[++first];
        if (letter == 'o') {
          output = text;
        } else {
          if (!ParseTolerance(text, &toleranceMm)) return bad_tolerance(text);
          reorder = true;
        }
        break;
      }
    }
  }
  if (first == argc) return convert_stdin(output);
  if (output && argc - first > 1) {
    std::fputs(TrFormat("Can't write %d files into `%s': -o takes one input file!\n\n",
                        argc - first, ShownName(output).c_str()).c_str(),
               stderr);
    return usage();
  }
  std::vector<Written> written;
  for (int i = first; i < argc; ++i)
    if (int status = convert_file(argv[i], written, output)) return status;
  return 0;
}

}  // namespace

const char* str_double(double x) {
  static char buf[kNumber];
  char tmp[kNumber];
  Copy(buf, FormatBack(Bounded(x), tmp + sizeof tmp), tmp + sizeof tmp);
  return buf;
}

const char* str_xy(double x, double y) {
  static char buf[kPair];
  char tmp[kPair];
  Copy(buf, PairBack(x, y, tmp + sizeof tmp), tmp + sizeof tmp);
  return buf;
}

bool vth_name(const char* in, char* out, std::size_t size) {
  std::size_t stem = StemLength(in);
  if (stem + sizeof ".vth" > size) {
    if (size) out[0] = '\0';
    return false;
  }
  std::memcpy(out, in, stem);
  std::memcpy(out + stem, ".vth", sizeof ".vth");
  return true;
}

namespace {

using PointCallback = void (*)(void*, double, double);
using PenCallback = void (*)(void*, int);

// Hands what a drawing draws to the callbacks of the interpreter's plot
// commands, in plotter units; nothing is clipped.
class CallbackPlotter : public Plotter {
 public:
  CallbackPlotter(void* arg, PointCallback move, PointCallback draw, PenCallback pen)
      : Plotter(Paper(-1e12, -1e12, 2e12, 2e12, 0, 0, 0, 0), Coord(0, 0)),
        arg(arg), move(move), draw(draw), pen(pen) {}

  // Pens counted from 0, 65535 for none: HPGL's count from 1, 0 for none.
  int SelectPen(unsigned p) override {
    pen(arg, static_cast<std::uint16_t>(p + 1));
    return 0;
  }

 protected:
  int DoMoveTo(const Coord& c) override {
    move(arg, c.x * DrawingHPGL::kUnitsPerMm, c.y * DrawingHPGL::kUnitsPerMm);
    return 0;
  }
  int DoLineTo(const Coord& c) override {
    draw(arg, c.x * DrawingHPGL::kUnitsPerMm, c.y * DrawingHPGL::kUnitsPerMm);
    return 0;
  }

 private:
  void* arg;
  PointCallback move, draw;
  PenCallback pen;
};

// A .647 drawing on the caller's file, which it leaves open.
class Borrowed6470 : public Drawing6470 {
 public:
  using Drawing6470::Drawing6470;
  ~Borrowed6470() { file = nullptr; }
};

// The commands of a .647 file through the callbacks; answers the read error
// that ended it early, or 0.
int Replay6470(std::FILE* in, std::FILE* out, void* arg, PointCallback move, PointCallback draw,
               PenCallback pen) {
  Borrowed6470 drawing(in);
  CallbackPlotter plotter(arg, move, draw, pen);
  do drawing >> plotter;
  while (!std::ferror(out) && ++drawing);
  return drawing.ReadError();
}

// An SVG document's strokes through the callbacks, its page's lower-left corner
// on (0, 0).
void ReplaySvg(SvgContent content, void* arg, PointCallback move, PointCallback draw,
               PenCallback pen) {
  DrawingSVG drawing(std::move(content));
  CallbackPlotter plotter(arg, move, draw, pen);
  do drawing >> plotter;
  while (++drawing);
}

}  // namespace

int simplify(std::FILE* out, std::FILE* in, int* readError, const char* name, SvgContent* svg) {
  // glibc keeps its own block size (4 KB) for a buffer it is not handed. One
  // input and one output are open at a time, each closed before the next opens;
  // the standard output keeps its buffer to the end of the program.
  static char inBuffer[kStreamBuffer], outBuffer[kStreamBuffer];
  std::setvbuf(in, inBuffer, _IOFBF, kStreamBuffer);
  std::setvbuf(out, outBuffer, _IOFBF, kStreamBuffer);
  initialize_hpgl();
  // A saved stream of CM-6470 commands, or an SVG document, becomes the same
  // strokes in HPGL.
  const DrawingKind kind = name ? DrawingKindOf(name, in) : DrawingKind::HPGL;
  const bool commands = kind == DrawingKind::Cm6470;
  const bool isSvg = svg && kind == DrawingKind::SVG;
  int failedRead = 0;
  if (isSvg) {
    *svg = LoadSvg(in, failedRead);
    if (svg->Failed()) {
      if (readError) *readError = 0;
      return 0;
    }
    for (const SvgNote& notice : svg->notices)
      std::fputs(TrFormat("Drawing `%s': %s\n", ShownName(name).c_str(), notice.Shown(Tr).c_str()).c_str(),
                 stderr);
  }
  std::fputs("IN;PU;PA0,0;", out);
  if (isSvg) {
    Reordering r(out);
    if (reorder)
      ReplaySvg(std::move(*svg), &r, opt_move_to, opt_draw_to, opt_set_pen);
    else
      ReplaySvg(std::move(*svg), out, move_to, draw_to, set_pen);
    *svg = SvgContent();
    if (reorder && !std::ferror(out)) r.Finish();
  } else if (reorder) {
    Reordering r(out);
    if (commands) {
      failedRead = Replay6470(in, out, &r, opt_move_to, opt_draw_to, opt_set_pen);
    } else {
      while (!std::ferror(out) && prepare_hpgl_cmd(in) != -1)
        play_cmd_buf(&r, opt_move_to, opt_draw_to, opt_plot_at, opt_set_pen);
    }
    if (!std::ferror(out)) r.Finish();
  } else if (commands) {
    failedRead = Replay6470(in, out, out, move_to, draw_to, set_pen);
  } else {
    while (!std::ferror(out) && prepare_hpgl_cmd(in) != -1)
      play_cmd_buf(out, move_to, draw_to, plot_at, set_pen);
  }
  // The interpreter reads nothing after a failed read: errno still tells why.
  if (!commands && !isSvg) failedRead = std::ferror(in) ? (errno ? errno : EIO) : 0;
  if (readError) *readError = failedRead;
  if (!nopen) std::fputs("SP;\n", out);
  return std::fflush(out) != 0 || std::ferror(out) ? 1 : 0;
}

namespace {

int help() {
  std::fputs(
      Tr("Usage: vecthin [-x] [-O] [-T mm] [-o output] [file ...]\n"
         "Rewrites HPGL or SVG as plain strokes: IN, PU, PD, PA and SP instructions\n"
         "only, in HPGL plotter units. Without a file, reads the standard input and\n"
         "writes the standard output; each file is written into a file of the same\n"
         "name with the extension .vth.\n"
         "\n"
         "  -x         read HP-GL/2 as well: encoded polylines, polygons, fills\n"
         "             (default: the classic instructions only)\n"
         "  -O         write each pen's strokes together, in an order with less\n"
         "             pen-up travel (default: the file's order)\n"
         "  -T mm      with -O, simplify each stroke within mm millimetres, 0 to 10\n"
         "             (default 0: the same ink)\n"
         "  -o output  write the result of the one file (or of the standard input)\n"
         "             into output, - for the standard output; flags may be grouped\n"
         "             (-xO)\n"
         "  -h, -?     show the classic usage text\n"
         "  --help     show this help\n"
         "  --version  show the version and the licence\n"),
      stdout);
  return 0;
}

// --help and --version anywhere answer alone, as in GNU programs; -1 when neither
// is there.
int HelpOrVersion(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) return help();
    if (std::strcmp(argv[i], "--version") == 0) {
      std::fputs(VersionText("vecthin").c_str(), stdout);
      return 0;
    }
  }
  return -1;
}

}  // namespace

int vecthin_main(int argc, char** argv) {
  if (int status = HelpOrVersion(argc, argv); status >= 0) return status;
  if (argc > 1 && (std::strncmp(argv[1], "-?", 2) == 0 || std::strncmp(argv[1], "-h", 2) == 0))
    return usage();
  init_hpgl_log(stderr);
  const int status = convert_all(argc, argv);
  finish_hpgl_log();
  return status;
}
