#include "vecthin/vecthin.h"

#include <sys/stat.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <memory>

#include "hpgl/hpgl.h"

int nopen = 1;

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

// Drops trailing zeros of a "%0.2f" text (never its first character), then a bare point.
std::size_t Trim(char* s, std::size_t n) {
  while (n > 1 && s[n - 1] == '0') --n;
  if (n > 1 && s[n - 1] == '.') --n;
  s[n] = '\0';
  return n;
}

char* Digits(unsigned long long v, char* end) {
  do *--end = static_cast<char>('0' + v % 10);
  while (v /= 10);
  return end;
}

// x as "%0.2f" would print it, trailing zeros dropped; |x| <= kMaxCoord. Answers the length.
std::size_t Format(double x, char* out) {
#if LDBL_MANT_DIG >= 60
  // x * 100 needs at most 58 significant bits, so in long double it is exact and the
  // rounding below (to nearest, ties to even) is the one printf makes.
  long double t = std::fabs(static_cast<long double>(x) * 100);
  long double whole = std::floor(t);
  long double rest = t - whole;
  unsigned long long n = static_cast<unsigned long long>(whole);
  if (rest > 0.5L || (rest == 0.5L && (n & 1))) ++n;
  char tmp[kNumber];
  char* end = tmp + sizeof tmp;
  char* p = end;
  *--p = static_cast<char>('0' + n % 10);
  *--p = static_cast<char>('0' + n / 10 % 10);
  *--p = '.';
  p = Digits(n / 100, p);
  if (std::signbit(x)) *--p = '-';
  std::size_t len = static_cast<std::size_t>(end - p);
  std::memcpy(out, p, len);
  return Trim(out, len);
#else
  int len = std::snprintf(out, kNumber, "%0.2f", x);
  return Trim(out, static_cast<std::size_t>(len));
#endif
}

std::size_t FormatPair(double x, double y, char* out) {
  std::size_t n = Format(Bounded(x), out);
  out[n++] = ',';
  return n + Format(Bounded(y), out + n);
}

// One output line: prefix, the pair, suffix, written in one go.
void Emit(std::FILE* f, const char* prefix, double x, double y, const char* suffix) {
  char line[2 + kPair + 4];
  std::size_t n = std::strlen(prefix);
  std::memcpy(line, prefix, n);
  n += FormatPair(x, y, line + n);
  std::size_t m = std::strlen(suffix);
  std::memcpy(line + n, suffix, m);
  std::fwrite(line, 1, n + m, f);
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

int usage() {
  std::fputs(
      "HPGL simplifier.\n"
      "=============================================================\n"
      "\n"
      " Usage: vecthin [file] [file] ..\n"
      "\n"
      " When runned without arguments vecthin reads stdin and writes\n"
      "stdout. If file names supplied, results will be stored in\n"
      "files with `.vth' extensions.\n",
      stderr);
  return 1;
}

int cant_read(const char* name) {
  std::fprintf(stderr, "Can't read file `%s'!\n\n", name);
  return usage();
}

int cant_write(const char* name) {
  std::fprintf(stderr, "Can't write file `%s'!\n\n", name);
  return usage();
}

// True when `name` is the file already open as `in` (the same file under any name).
bool SameFile(std::FILE* in, const char* name) {
  struct stat a, b;
  return fstat(fileno(in), &a) == 0 && stat(name, &b) == 0 && a.st_dev == b.st_dev &&
         a.st_ino == b.st_ino;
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

int convert_file(const char* name) {
  File in(std::fopen(name, "rb"));
  if (!in) return cant_read(name);
  char outname[kName];
  if (!vth_name(name, outname, sizeof outname)) {
    std::fprintf(stderr, "Can't write file `%.*s.vth'!\n\n", static_cast<int>(StemLength(name)),
                 name);
    return usage();
  }
  if (SameFile(in.get(), outname)) return cant_write(outname);
  File out(std::fopen(outname, "w"));
  if (!out) return cant_write(outname);
  hpgl_log("%s ->> %s\n", name, outname);
  int failed = simplify(out.get(), in.get());
  in.reset();
  if (std::fclose(out.release()) != 0) failed = 1;
  return failed ? cant_write(outname) : 0;
}

}  // namespace

const char* str_double(double x) {
  static char buf[kNumber];
  Format(Bounded(x), buf);
  return buf;
}

const char* str_xy(double x, double y) {
  static char buf[kPair];
  FormatPair(x, y, buf);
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

int simplify(std::FILE* out, std::FILE* in) {
  std::setvbuf(in, nullptr, _IOFBF, kStreamBuffer);
  std::setvbuf(out, nullptr, _IOFBF, kStreamBuffer);
  initialize_hpgl();
  std::fputs("IN;PU;PA0,0;", out);
  while (!std::ferror(out) && prepare_hpgl_cmd(in) != -1)
    play_cmd_buf(out, move_to, draw_to, plot_at, set_pen);
  if (!nopen) std::fputs("SP;\n", out);
  return std::fflush(out) != 0 || std::ferror(out) ? 1 : 0;
}

int vecthin_main(int argc, char** argv) {
  if (argc > 1 && (std::strncmp(argv[1], "-?", 2) == 0 || std::strncmp(argv[1], "-h", 2) == 0))
    return usage();
  init_hpgl_log(stderr);
  if (argc < 2) return simplify(stdout, stdin) ? cant_write("stdout") : 0;
  for (int i = 1; i < argc; ++i)
    if (int status = convert_file(argv[i])) return status;
  return 0;
}
