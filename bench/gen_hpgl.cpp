// Writes a large HPGL drawing of the kind CAD programs and generative-art tools
// export: long pen-down polylines in several pens, arcs, circles, dashed line
// types, rectangles and labels, with absolute and relative plotting. The drawing
// is the same for the same seed and size.
//
// gen_hpgl <bytes> <file> [seed]
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "bench_random.h"

namespace {

// An A3 sheet in plotter units about its centre, a little larger so that some
// strokes are clipped, as in real drawings that overrun their sheet.
constexpr double kHalfX = 8600;
constexpr double kHalfY = 6100;

class Writer {
 public:
  Writer(std::FILE* f, Random& r) : f(f), r(r) {}
  long Written() const { return written; }

  void Text(const char* s) { written += std::fprintf(f, "%s", s); }
  // Most exports write whole plotter units; some write two decimals.
  void Number(double v) {
    if (decimals)
      written += std::fprintf(f, "%.2f", v);
    else
      written += std::fprintf(f, "%ld", std::lround(v));
  }
  void Pair(double x, double y) {
    Number(x);
    Text(",");
    Number(y);
  }
  bool decimals = false;

 private:
  std::FILE* f;
  Random& r;
  long written = 0;
};

double Clamp(double v, double lim) { return v > lim ? lim : v < -lim ? -lim : v; }

// A smooth wandering polyline: a contour line, a plotted curve or a hatch path.
void Polyline(Writer& w, Random& r) {
  double x = r.Real(-kHalfX, kHalfX), y = r.Real(-kHalfY, kHalfY);
  double heading = r.Real(0, 6.283185307179586), turn = r.Real(-0.05, 0.05);
  double step = r.Real(8, 60);
  int points = r.Int(40, 600);
  w.Text("PU");
  w.Pair(x, y);
  w.Text(";PD");
  for (int i = 0; i < points; ++i) {
    heading += turn + r.Real(-0.08, 0.08);
    if (r.Chance(2)) turn = -turn;
    x = Clamp(x + step * std::cos(heading), kHalfX);
    y = Clamp(y + step * std::sin(heading), kHalfY);
    if (i) w.Text(",");
    w.Pair(x, y);
    // Exporters break long lists into lines of their own.
    if (i % 8 == 7 && i + 1 < points) w.Text("\n");
  }
  w.Text(";\n");
}

// A short run of relative moves, as some exporters write outlines.
void RelativeOutline(Writer& w, Random& r) {
  w.Text("PU");
  w.Pair(r.Real(-kHalfX, kHalfX), r.Real(-kHalfY, kHalfY));
  w.Text(";PR;PD");
  int n = r.Int(4, 40);
  for (int i = 0; i < n; ++i) {
    if (i) w.Text(",");
    w.Pair(r.Real(-200, 200), r.Real(-200, 200));
  }
  w.Text(";PA;\n");
}

void Circle(Writer& w, Random& r) {
  w.Text("PU");
  w.Pair(r.Real(-kHalfX, kHalfX), r.Real(-kHalfY, kHalfY));
  w.Text(";CI");
  w.Number(r.Real(20, 1500));
  if (r.Chance(30)) {
    w.Text(",");
    w.Number(r.Int(2, 15));
  }
  w.Text(";\n");
}

void Arc(Writer& w, Random& r) {
  double x = r.Real(-kHalfX, kHalfX), y = r.Real(-kHalfY, kHalfY);
  w.Text("PU");
  w.Pair(x, y);
  w.Text(";PD;");
  if (r.Chance(50)) {
    w.Text("AA");
    w.Pair(x + r.Real(-900, 900), y + r.Real(-900, 900));
  } else {
    w.Text("AR");
    w.Pair(r.Real(-900, 900), r.Real(-900, 900));
  }
  w.Text(",");
  w.Number(r.Real(-300, 300));
  if (r.Chance(30)) {
    w.Text(",");
    w.Number(r.Int(3, 10));
  }
  w.Text(";PU;\n");
}

void Rectangle(Writer& w, Random& r) {
  double x = r.Real(-kHalfX, kHalfX), y = r.Real(-kHalfY, kHalfY);
  w.Text("PU");
  w.Pair(x, y);
  w.Text(";EA");
  w.Pair(x + r.Real(-2000, 2000), y + r.Real(-1500, 1500));
  w.Text(";\n");
}

void Label(Writer& w, Random& r) {
  static const char* const texts[] = {
      "DETAIL A", "SECTION B-B",  "M 1:50",   "R25", "SHEET 3 OF 12",
      "DN 150",   "LEVEL +3.200", "ROOM 204", "42",  "NOTE: SEE DWG 17"};
  w.Text("PU");
  w.Pair(r.Real(-kHalfX, kHalfX), r.Real(-kHalfY, kHalfY));
  w.Text(";");
  if (r.Chance(40)) {
    w.decimals = true;  // sizes in centimetres
    w.Text("SI");
    w.Number(r.Real(0.1, 0.4));
    w.Text(",");
    w.Number(r.Real(0.15, 0.6));
    w.Text(";");
  }
  if (r.Chance(20)) w.Text(r.Chance(50) ? "DI0,1;" : "DI;");
  w.Text("LB");
  w.Text(texts[r.Int(0, 9)]);
  w.Text("\003\n");
}

// A line type for the next entity: CAD programs write one before each entity
// drawn dashed, and "LT;" after it.
void LineType(Writer& w, Random& r) {
  static const int types[] = {-6, -5, -4, -3, -2, -1, 1, 2, 3, 4, 5, 6};
  char text[32];
  std::snprintf(text, sizeof text, "LT%d", types[r.Int(0, 11)]);
  w.Text(text);
  if (r.Chance(50)) {
    w.Text(",");
    w.Number(r.Real(0.5, 4));
  }
  w.Text(";\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: gen_hpgl <bytes> <file> [seed]\n", stderr);
    return 2;
  }
  long target = std::atol(argv[1]);
  std::FILE* f = std::fopen(argv[2], "wb");
  if (!f) {
    std::perror(argv[2]);
    return 1;
  }
  std::uint64_t seed = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 1;
  Random r(seed);
  Writer w(f, r);
  w.Text("IN;DF;SP1;\n");
  // Even seeds draw in user units, as exports that scale to their own window do.
  if (seed % 2 == 0) w.Text("IP-8000,-5500,8000,5500;SC-8600,8600,-6100,6100;\n");
  while (w.Written() < target) {
    w.decimals = r.Chance(15);
    int what = r.Int(1, 100);
    if (what <= 6) {
      char text[16];
      std::snprintf(text, sizeof text, "SP%d;\n", r.Int(1, 8));
      w.Text(text);
      continue;
    }
    if (what > 96) {
      Label(w, r);
      continue;
    }
    // One entity in six is drawn in a dashed line type.
    bool dashed = r.Chance(16);
    if (dashed) LineType(w, r);
    if (what <= 75)
      Polyline(w, r);
    else if (what <= 82)
      RelativeOutline(w, r);
    else if (what <= 88)
      Circle(w, r);
    else if (what <= 93)
      Arc(w, r);
    else
      Rectangle(w, r);
    if (dashed) w.Text("LT;\n");
  }
  w.Text("PU;SP0;\n");
  return std::fclose(f) == 0 ? 0 : 1;
}
