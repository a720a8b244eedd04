// Writes a large SVG drawing of the kind plotter artists and vector exports
// make: long paths of lines, cubic and quadratic curves and arcs, absolute and
// relative, polylines of many points, circles, rectangles, in groups that move,
// turn and scale them, stroked in the colours of several pens. The drawing is the
// same for the same seed and size.
//
// gen_svg <bytes> <file> [seed]
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "bench_random.h"

namespace {

// An A3 page in mm; a few strokes run off it, as in real drawings.
constexpr double kWidth = 420, kHeight = 297;
const char* const kColours[] = {"#000000", "#ff0000", "#00a000", "#0000ff",
                                "#ff00ff", "#00c0c0", "#c08000", "#808080"};

class Writer {
 public:
  explicit Writer(std::FILE* f) : f(f) {}
  long Written() const { return written; }
  void Text(const char* s) { written += std::fprintf(f, "%s", s); }
  void Number(double v) { written += std::fprintf(f, "%.2f", v); }
  void Pair(double x, double y) {
    Number(x);
    Text(" ");
    Number(y);
  }

 private:
  std::FILE* f;
  long written = 0;
};

void Stroke(Writer& w, Random& r) {
  w.Text(" fill='none' stroke='");
  w.Text(kColours[r.Int(0, 7)]);
  w.Text("'");
}

// A wandering path: mostly relative line segments, with curves and arcs among them.
void Path(Writer& w, Random& r) {
  w.Text("<path");
  Stroke(w, r);
  w.Text(" d='M");
  w.Pair(r.Real(0, kWidth), r.Real(0, kHeight));
  double heading = r.Real(0, 6.283185307179586);
  const int segments = r.Int(40, 800);
  bool letter = true;  // the next line segment names its command
  for (int i = 0; i < segments; ++i) {
    heading += r.Real(-0.3, 0.3);
    const double step = r.Real(0.2, 3);
    const double dx = step * std::cos(heading), dy = step * std::sin(heading);
    const int what = r.Int(1, 100);
    if (what <= 80) {
      w.Text(letter || i % 10 == 0 ? " l" : " ");
      w.Pair(dx, dy);
    } else if (what <= 90) {
      w.Text(" c");
      w.Pair(dx / 3 - dy / 4, dy / 3 + dx / 4);
      w.Text(" ");
      w.Pair(2 * dx / 3 + dy / 4, 2 * dy / 3 - dx / 4);
      w.Text(" ");
      w.Pair(dx, dy);
    } else if (what <= 95) {
      w.Text(" q");
      w.Pair(dx / 2 + dy / 3, dy / 2 - dx / 3);
      w.Text(" ");
      w.Pair(dx, dy);
    } else {
      w.Text(" a");
      w.Pair(step, step * r.Real(0.3, 1));
      w.Text(" ");
      w.Number(r.Real(0, 90));
      w.Text(r.Chance(50) ? " 0 1 " : " 1 0 ");
      w.Pair(dx, dy);
    }
    letter = what > 80;
    if (i % 12 == 11) w.Text("\n");
  }
  w.Text(r.Chance(20) ? "z'/>\n" : "'/>\n");
}

void Polyline(Writer& w, Random& r) {
  w.Text("<polyline");
  Stroke(w, r);
  w.Text(" points='");
  double x = r.Real(0, kWidth), y = r.Real(0, kHeight), heading = r.Real(0, 6.283185307179586);
  const int points = r.Int(40, 600);
  for (int i = 0; i < points; ++i) {
    heading += r.Real(-0.2, 0.2);
    x += std::cos(heading);
    y += std::sin(heading);
    if (i) w.Text(i % 10 ? " " : "\n");
    w.Number(x);
    w.Text(",");
    w.Number(y);
  }
  w.Text("'/>\n");
}

void Attribute(Writer& w, const char* name, double v) {
  w.Text(" ");
  w.Text(name);
  w.Text("='");
  w.Number(v);
  w.Text("'");
}

void Shape(Writer& w, Random& r) {
  const bool circle = r.Chance(50);
  w.Text(circle ? "<circle" : "<rect");
  Stroke(w, r);
  Attribute(w, circle ? "cx" : "x", r.Real(0, kWidth));
  Attribute(w, circle ? "cy" : "y", r.Real(0, kHeight));
  if (circle) {
    Attribute(w, "r", r.Real(0.5, 60));
  } else {
    Attribute(w, "width", r.Real(1, 80));
    Attribute(w, "height", r.Real(1, 80));
    if (r.Chance(30)) Attribute(w, "rx", r.Real(0.5, 5));
  }
  w.Text("/>\n");
}

// A group that places what it holds anew: moved, turned about a point, scaled.
void OpenGroup(Writer& w, Random& r) {
  w.Text("<g transform='translate(");
  w.Pair(r.Real(-20, 20), r.Real(-20, 20));
  w.Text(") rotate(");
  w.Number(r.Real(-10, 10));
  w.Text(" ");
  w.Pair(kWidth / 2, kHeight / 2);
  w.Text(") scale(");
  w.Number(r.Real(0.8, 1.1));
  w.Text(")'>\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: gen_svg <bytes> <file> [seed]\n", stderr);
    return 2;
  }
  const long target = std::atol(argv[1]);
  std::FILE* f = std::fopen(argv[2], "wb");
  if (!f) {
    std::perror(argv[2]);
    return 1;
  }
  Random r(argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 1);
  Writer w(f);
  w.Text("<?xml version='1.0' encoding='UTF-8'?>\n"
         "<svg xmlns='http://www.w3.org/2000/svg' width='420mm' height='297mm' viewBox='0 0 420 297'>\n");
  bool inGroup = false;
  while (w.Written() < target) {
    if (r.Chance(3)) {
      w.Text(inGroup ? "</g>\n" : "");
      inGroup = r.Chance(70);
      if (inGroup) OpenGroup(w, r);
    }
    const int what = r.Int(1, 100);
    if (what <= 55)
      Path(w, r);
    else if (what <= 90)
      Polyline(w, r);
    else
      Shape(w, r);
  }
  w.Text(inGroup ? "</g>\n</svg>\n" : "</svg>\n");
  return std::fclose(f) == 0 ? 0 : 1;
}
