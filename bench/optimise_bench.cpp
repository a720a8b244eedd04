// Measures plotline -O on drawings like real exports and on drawings whose
// strokes come in no useful order (tests/fixtures/optimise, the example), and its
// cost on the large generated drawings: pen-up travel, selections and bytes with
// and without -O, the time and memory -O adds, and how far any order could go: the
// fewest strokes that draw each segment once. Then the points, bytes and estimated
// plot time of -O and of -T 0.025 beside -O's bound (the optimiser's order of the
// file's strokes, all their points kept, with every stroke that goes on from the
// one before joined to it and every point on the segment between its neighbours
// left out, by this program's own rules), and beside -O of the programs in
// --before DIR when given (the build before). Checks on every drawing that -O
// draws the same ink with each pen as the file, and -T ink within its tolerance
// of it. Writes the figures into the README between "<!-- optimise:begin -->" and
// "<!-- optimise:end -->"; fails when a target is missed.
//
// optimise_bench --bin DIR --tools DIR --work DIR --fixtures DIR [--example FILE]
//                [--before DIR] [--readme FILE]
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bench_support.h"
#include "plotting/drawn_strokes_testing.h"
#include "plotting/measuringstream6470.h"
#include "plotting/plotters.h"
#include "plotting/strokeoptimiser.h"
#include "plotting/strokestore.h"
#include "support/picture.h"

namespace {

struct Options {
  std::string bin, tools, work, fixtures, example, before, readme;
};

// -T's tolerance in the table: half a plotter step.
constexpr const char* kTolerance = "0.025";
constexpr double kToleranceSteps = 0.5;

// Runs the program with its output thrown away, its messages shown; what it cost.
Sample Run(const std::vector<std::string>& args, const std::string& dir) {
  Child c(args);
  c.err = "";
  return ::Run(c, dir);
}

const char* Mark(bool ok) { return ok ? "met" : "MISSED"; }

bool OncePerPen(const Picture& p) {
  std::vector<long> s = p.selections;
  std::sort(s.begin(), s.end());
  return std::adjacent_find(s.begin(), s.end()) == s.end();
}

// One drawing saved twice, without and with -O, and what each run cost.
struct Runs {
  std::string plain, optimised;  // the files
  Sample a, b;
};

Runs RunBoth(const Options& o, const std::string& input, const std::string& stem) {
  Runs r{o.work + "/" + stem + ".plain.647", o.work + "/" + stem + ".opt.647", {}, {}};
  r.a = Run({o.bin + "/plotline", "-q", "-o", r.plain, input}, o.work);
  r.b = Run({o.bin + "/plotline", "-q", "-O", "-o", r.optimised, input}, o.work);
  return r;
}

// The two files read back.
struct Pair {
  std::string name;
  Picture plain, optimised;
  long long plainBytes = 0, optimisedBytes = 0;
  Sample a, b;
  bool same = false;
};

Pair Compare(const Runs& r, const std::string& name) {
  Pair p;
  p.name = name;
  p.a = r.a;
  p.b = r.b;
  const std::string x = ReadText(r.plain), y = ReadText(r.optimised);
  p.plainBytes = static_cast<long long>(x.size());
  p.optimisedBytes = static_cast<long long>(y.size());
  p.plain = Read647(x);
  p.optimised = Read647(y);
  p.same = p.a.status == 0 && p.b.status == 0 && SameInk(p.optimised.ink, p.plain.ink).empty();
  return p;
}

long Points(const Picture& p) { return p.lifts + p.draws; }

// The fewest strokes that draw each pen's segments once each, in any order and
// either way round: a connected set of segments takes one stroke, or one for
// each two of its points where an odd number of segments meet.
long FewestStrokes(const Picture& p) {
  long strokes = 0;
  for (const auto& [pen, segments] : p.segments) {
    std::map<Picture::Point, Picture::Point> parent;
    std::map<Picture::Point, int> degree;
    auto root = [&parent](Picture::Point x) {
      while (parent[x] != x) x = parent[x] = parent[parent[x]];
      return x;
    };
    for (const auto& [a, b] : segments)
      for (const Picture::Point& q : {a, b})
        if (degree[q]++ == 0) parent[q] = q;
    for (const auto& [a, b] : segments) parent[root(a)] = root(b);
    std::map<Picture::Point, long> odd;
    for (const auto& [q, d] : degree) odd[root(q)] += d % 2;
    for (const auto& [r, n] : odd) strokes += std::max(1L, n / 2);
  }
  return strokes;
}

// A stroke fewer leaves out at most one move ("MA8400 5940;", 12 bytes), turns
// the next draw's "DA" into "#" and may save a line end: 14 bytes at most.
constexpr long kMostBytesAStroke = 14;

// The same numbers every run: the drawings made from them stay the same.
struct XorShift {
  unsigned long long r = 88172645463325252ULL;
  // 0 to n - 1.
  int operator()(int n) {
    r ^= r << 13, r ^= r >> 7, r ^= r << 17;
    return static_cast<int>(r % static_cast<unsigned>(n));
  }
};

// Two million two-point strokes at random over the sheet, each pen-up move as
// long as the last: the worst case for the store (the most strokes a point) and
// for the search (no two strokes near in memory are near on the sheet).
bool WriteScatter(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (!f) return false;
  std::fputs("IN;SP1;\n", f);
  XorShift next;
  for (int i = 0; i < 2'000'000; ++i) {
    const int x = next(16000) - 8000, y = next(11000) - 5500;
    std::fprintf(f, "PU%d,%d;PD%d,%d;\n", x, y, x + next(200) - 100, y + next(200) - 100);
  }
  return std::fclose(f) == 0;
}

// A scatter plot of whole numbers: a million dots piled on 400 points a plotter
// step apart, with a frame round the sheet, so that the piles share the grid's
// cells; before the crowded cells kept their ends by point it took 148 s with -O.
bool WritePiles(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (!f) return false;
  std::fputs("IN;SP1;PU-8000,-5500;PD8000,-5500,8000,5500,-8000,5500,-8000,-5500;\n", f);
  XorShift next;
  for (int i = 0; i < 1'000'000; ++i) {
    const int x = 2 * next(20), y = 2 * next(20);
    std::fprintf(f, "PU%d,%d;PD%d,%d;\n", x, y, x, y);
  }
  return std::fclose(f) == 0;
}

// What a command stream costs the plotter: its points (moves and draws), its
// bytes as a .647 file holds them, and the estimated plot time with the default
// mechanics at 9600 baud, as plotline -n estimates it.
struct Cost {
  long points = 0;
  long long bytes = 0;
  double seconds = 0;
};

Cost CostOf(const std::string& text, const Picture& p) {
  MeasuringStream6470 m(MotionParams{}, 9600);
  for (const std::string& line : Lines647(text)) m.Send(line.c_str());
  return {p.lifts + p.draws, static_cast<long long>(text.size()), m.PlotSeconds()};
}

// A run of draws with one pen from the move before it; pen 0 before any selection.
struct Stroke {
  long pen = 0;
  std::vector<Picture::Point> points;
};

// The strokes of a .647 stream in its order.
std::vector<Stroke> StrokesOf(const std::string& text) {
  std::vector<Stroke> strokes;
  long pen = 0;
  bool open = false;
  Picture::Point at{0, 0};
  Each647Command(text, [&](const std::string& mnemonic, const std::vector<double>& n) {
    if (mnemonic == "SP" && !n.empty()) pen = std::lround(n[0]), open = false;
    if ((mnemonic != "MA" && mnemonic != "DA") || n.size() < 2) return;
    const Picture::Point p{std::llround(n[0]), std::llround(n[1])};
    if (mnemonic == "MA") {
      open = false;
    } else {
      if (!open) strokes.push_back({pen, {at}});
      open = true;
      strokes.back().points.push_back(p);
    }
    at = p;
  });
  return strokes;
}

// b on the segment from a to c, a to b the way b to c goes.
bool Between(Picture::Point a, Picture::Point b, Picture::Point c) {
  const __int128 ux = b.first - a.first, uy = b.second - a.second;
  const __int128 vx = c.first - b.first, vy = c.second - b.second;
  return ux * vy == uy * vx && ux * vx + uy * vy > 0;
}

// The bound of a stream in its order: each stroke that goes on with the same pen
// from where the one before ended joined to it (a dot there dropped), and every
// point on the segment between its neighbours left out.
std::vector<Stroke> Bound(const std::vector<Stroke>& strokes) {
  std::vector<Stroke> out;
  auto isDot = [](const Stroke& s) { return s.points.size() == 2 && s.points[0] == s.points[1]; };
  for (const Stroke& s : strokes) {
    if (!out.empty() && out.back().pen == s.pen && out.back().points.back() == s.points.front()) {
      if (isDot(s)) continue;
      if (isDot(out.back())) {
        out.back() = s;
        continue;
      }
      out.back().points.insert(out.back().points.end(), s.points.begin() + 1, s.points.end());
      continue;
    }
    out.push_back(s);
  }
  for (Stroke& s : out) {
    std::vector<Picture::Point> kept;
    for (const Picture::Point& p : s.points) {
      if (kept.size() >= 2 && Between(kept[kept.size() - 2], kept.back(), p))
        kept.back() = p;
      else
        kept.push_back(p);
    }
    s.points.swap(kept);
  }
  return out;
}

// The strokes of a .647 stream in the order -O gave them before it left points
// out: the optimiser's order of the strokes as the stream draws them, none joined
// and every point kept. Only the order comes from the library; what is left out
// of it is Bound's.
std::vector<Stroke> ClassicOrder(const std::string& text) {
  StrokeStore store;
  Each647Command(text, [&store](const std::string& mnemonic, const std::vector<double>& n) {
    if (mnemonic == "SP" && !n.empty()) store.SelectPen(static_cast<int32_t>(std::lround(n[0])));
    if ((mnemonic != "MA" && mnemonic != "DA") || n.size() < 2) return;
    const StepPoint p{static_cast<int32_t>(std::lround(n[0])), static_cast<int32_t>(std::lround(n[1]))};
    if (mnemonic == "MA")
      store.MoveTo(p);
    else
      store.DrawTo(p);
  });
  store.Finish();
  std::vector<Stroke> strokes;
  for (const StrokeRef ref : StrokeOptimiser::Arrange(store, StepPoint{})) {
    const std::size_t s = ref & ~kReversed;
    const int32_t pen = store.Pen(s);
    Stroke stroke{pen == StrokeStore::kNoPen ? 0 : pen, {}};
    for (const StepPoint* p = store.First(s); p != store.First(s) + store.Count(s); ++p)
      stroke.points.push_back({p->x, p->y});
    if (ref & kReversed) std::reverse(stroke.points.begin(), stroke.points.end());
    strokes.push_back(std::move(stroke));
  }
  return strokes;
}

// The strokes written as plotline writes them, and what that costs.
Cost Encode(const std::vector<Stroke>& strokes) {
  MeasuringStream6470 m(MotionParams{}, 9600);
  long points = 0;
  {
    Plotter6470 plotter(m, Paper(0, 0, 420, 297, 1, 1, 1, 1), Coord(0, 0));
    long pen = 0;
    for (const Stroke& s : strokes) {
      if (s.pen != pen) plotter.SelectNumber(s.pen);
      pen = s.pen;
      plotter.MoveSteps(static_cast<long>(s.points[0].first), static_cast<long>(s.points[0].second));
      for (std::size_t i = 1; i < s.points.size(); ++i)
        plotter.DrawSteps(static_cast<long>(s.points[i].first), static_cast<long>(s.points[i].second));
      points += static_cast<long>(s.points.size());
    }
  }
  return {points, m.Bytes(), m.PlotSeconds()};
}

// One drawing saved with -O, with -T and (with --before) with the earlier -O,
// against the file's order: what each costs, the bound of -O (from its order
// before points were left out) and of -T, and whether the ink is the same or
// within the tolerance.
struct InkRow {
  Cost plain, fileBound, optimised, bound, tolerant, tolerantBound, before;
  bool same = false, within = false, hasBefore = false;
};

InkRow MeasureInk(const Options& o, const std::string& input, const std::string& stem) {
  InkRow row;
  auto save = [&](const std::string& bin, std::vector<std::string> options, const char* suffix,
                  Picture* picture) {
    const std::string file = o.work + "/" + stem + suffix;
    std::vector<std::string> args{bin + "/plotline", "-q"};
    args.insert(args.end(), options.begin(), options.end());
    args.insert(args.end(), {"-o", file, input});
    const bool ran = Run(args, o.work).status == 0;
    const std::string text = ran ? ReadText(file) : std::string();
    *picture = Read647(text);
    return text;
  };
  Picture plain, optimised, tolerant, before;
  const std::string a = save(o.bin, {}, ".plain.647", &plain);
  const std::string b = save(o.bin, {"-O"}, ".opt.647", &optimised);
  const std::string t = save(o.bin, {"-T", kTolerance}, ".tol.647", &tolerant);
  row.plain = CostOf(a, plain);
  row.optimised = CostOf(b, optimised);
  row.tolerant = CostOf(t, tolerant);
  row.fileBound = Encode(Bound(StrokesOf(a)));
  row.bound = Encode(Bound(ClassicOrder(a)));
  row.tolerantBound = Encode(Bound(StrokesOf(t)));
  row.same = !a.empty() && !b.empty() && SameInk(optimised.ink, plain.ink).empty();
  row.within = !t.empty() && InkWithin(tolerant.ink, plain.ink, kToleranceSteps).empty();
  if (!o.before.empty()) {
    row.before = CostOf(save(o.before, {"-O"}, ".before.647", &before), before);
    row.hasBefore = true;
  }
  return row;
}

std::string Change(double now, double was) {
  return was > 0 ? Format("%+.1f %%", (now / was - 1) * 100) : "";
}

// The second table; false when a target is missed.
bool InkTable(const Options& o, const std::vector<std::string>& inputs, std::string& out) {
  out += "\n### Same ink, fewer points (plotline -O, -T " + std::string(kTolerance) + ")\n\n";
  out += "Points are the moves and draws the plotter stops at; time is the estimated plot time "
         "(default mechanics, 9600 baud). The bound of an order of strokes is that order with "
         "every stroke that goes on where the one before it ended joined to it and every point "
         "on the segment between its neighbours left out, computed here on its own. -O's bound "
         "is that of -O's order before it left points out (the optimiser's order of the strokes "
         "as the file has them, every point kept); -O must reach it within 1 %. The bound of the "
         "file's order is that of the stream without -O, whose pens and strokes come as the file "
         "has them.";
  out += o.before.empty() ? "\n\n" : " \"-O before\" is plotline -O of the build before.\n\n";
  out += "| drawing | points | bound of the file's order | -O | bound | -T | bytes | -O before | "
         "-O | bound | -O against bound | -T | time s | -O before | -O | bound | -O against bound "
         "| -T | -O against before, bytes / time | same ink | -T within " +
         std::string(kTolerance) + " mm |\n"
         "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n";
  bool ok = true, reached = true, dense = true;
  Cost sum[7];
  for (const std::string& in : inputs) {
    const std::string name = std::filesystem::path(in).filename().string();
    const InkRow r = MeasureInk(o, in, name);
    const Cost* all[7] = {&r.plain, &r.before, &r.optimised, &r.bound, &r.tolerant, &r.tolerantBound,
                          &r.fileBound};
    for (int i = 0; i < 7; ++i) {
      sum[i].points += all[i]->points;
      sum[i].bytes += all[i]->bytes;
      sum[i].seconds += all[i]->seconds;
    }
    const bool near = r.optimised.points <= 1.01 * r.bound.points &&
                      r.optimised.bytes <= 1.01 * r.bound.bytes &&
                      r.optimised.seconds <= 1.01 * r.bound.seconds;
    reached = reached && near;
    const std::string before = r.hasBefore ? Format("%lld", r.before.bytes) : "";
    const std::string beforeTime = r.hasBefore ? Format("%.1f", r.before.seconds) : "";
    const std::string against =
        r.hasBefore ? Change(r.optimised.bytes, r.before.bytes) + " / " +
                          Change(r.optimised.seconds, r.before.seconds)
                    : "";
    if (r.hasBefore && name == "gnuplot-dense.plt")
      dense = r.optimised.bytes <= 0.70 * r.before.bytes && r.optimised.seconds <= 0.80 * r.before.seconds;
    out += Format("| %s | %ld | %ld | %ld | %ld | %ld | %lld | %s | %lld | %lld | %s | %lld | %.1f | "
                  "%s | %.1f | %.1f | %s | %.1f | %s | %s | %s |\n",
                  name.c_str(), r.plain.points, r.fileBound.points, r.optimised.points, r.bound.points,
                  r.tolerant.points, r.plain.bytes, before.c_str(), r.optimised.bytes,
                  r.bound.bytes, Change(r.optimised.bytes, r.bound.bytes).c_str(), r.tolerant.bytes,
                  r.plain.seconds, beforeTime.c_str(), r.optimised.seconds, r.bound.seconds,
                  Change(r.optimised.seconds, r.bound.seconds).c_str(), r.tolerant.seconds,
                  against.c_str(), r.same ? "yes" : "NO", r.within ? "yes" : "NO");
    ok = ok && r.same && r.within;
  }
  out += Format("| all | %ld | %ld | %ld | %ld | %ld | %lld | %s | %lld | %lld | %s | %lld | %.1f | "
                "%s | %.1f | %.1f | %s | %.1f | %s | | |\n",
                sum[0].points, sum[6].points, sum[2].points, sum[3].points, sum[4].points, sum[0].bytes,
                o.before.empty() ? "" : Format("%lld", sum[1].bytes).c_str(), sum[2].bytes,
                sum[3].bytes, Change(sum[2].bytes, sum[3].bytes).c_str(), sum[4].bytes,
                sum[0].seconds, o.before.empty() ? "" : Format("%.1f", sum[1].seconds).c_str(),
                sum[2].seconds, sum[3].seconds, Change(sum[2].seconds, sum[3].seconds).c_str(),
                sum[4].seconds,
                o.before.empty() ? ""
                                 : (Change(sum[2].bytes, sum[1].bytes) + " / " +
                                    Change(sum[2].seconds, sum[1].seconds))
                                       .c_str());
  out += "\n| target | value | target | |\n|---|---|---|---|\n";
  out += Format("| -O within 1 %% of its bound (points, bytes, time) | %s | every drawing | %s |\n",
                reached ? "yes" : "no", Mark(reached));
  if (!o.before.empty()) {
    out += Format("| gnuplot-dense.plt against -O before | %s | <= -30 %% bytes, <= -20 %% time | %s |\n",
                  dense ? "yes" : "no", Mark(dense));
  }
  out += Format("| -T %s against -O over the set | %s bytes, %s time | | |\n", kTolerance,
                Change(sum[4].bytes, sum[2].bytes).c_str(),
                Change(sum[4].seconds, sum[2].seconds).c_str());
  return ok && reached && dense;
}

bool WriteReadme(const std::string& path, const std::string& body) {
  std::string text = ReadText(path);
  const std::string begin = "<!-- optimise:begin -->", end = "<!-- optimise:end -->";
  const size_t b = text.find(begin), e = text.find(end);
  if (b == std::string::npos || e == std::string::npos || e < b) {
    std::fprintf(stderr, "optimise_bench: no optimise markers in %s\n", path.c_str());
    return false;
  }
  text = text.substr(0, b + begin.size()) + "\n" + body + text.substr(e);
  std::ofstream(path, std::ios::binary) << text;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string k = argv[i], v = argv[i + 1];
    if (k == "--bin") o.bin = v;
    if (k == "--tools") o.tools = v;
    if (k == "--work") o.work = v;
    if (k == "--fixtures") o.fixtures = v;
    if (k == "--readme") o.readme = v;
    if (k == "--example") o.example = v;
    if (k == "--before") o.before = v;
  }
  if (o.bin.empty() || o.tools.empty() || o.work.empty() || o.fixtures.empty()) {
    std::fputs("usage: optimise_bench --bin DIR --tools DIR --work DIR --fixtures DIR "
               "[--example FILE] [--before DIR] [--readme FILE]\n",
               stderr);
    return 2;
  }
  std::filesystem::create_directories(o.work);
  // The programs run in the work directory.
  for (std::string* dir : {&o.bin, &o.tools, &o.work, &o.fixtures, &o.example, &o.before})
    if (!dir->empty()) *dir = std::filesystem::absolute(*dir).string();
  std::vector<std::string> inputs;
  for (const auto& e : std::filesystem::directory_iterator(o.fixtures))
    if (e.path().extension() == ".plt") inputs.push_back(e.path().string());
  std::sort(inputs.begin(), inputs.end());
  if (!o.example.empty()) inputs.push_back(o.example);
  const struct {
    const char* name;
    long bytes;
    int seed;
  } big[] = {{"drawing10.plt", 10'500'000, 1},
             {"drawing100.plt", 105'000'000, 1},
             {"scatter2m.plt", 0, 0},
             {"piles1m.plt", 0, 1}};
  std::vector<Runs> bigRuns;
  for (const auto& d : big) {
    const std::string path = o.work + "/" + d.name;
    struct stat st;
    const bool made =
        stat(path.c_str(), &st) == 0 ||
        (d.bytes
             ? Run({o.tools + "/gen_hpgl", std::to_string(d.bytes), path, std::to_string(d.seed)},
                   o.work)
                       .status == 0
         : d.seed ? WritePiles(path)
                  : WriteScatter(path));
    if (!made) {
      std::fprintf(stderr, "optimise_bench: cannot make %s\n", path.c_str());
      return 1;
    }
    bigRuns.push_back(RunBoth(o, path, d.name));
  }

  std::string out;
  bool ok = true;
  {
    char when[64];
    const std::time_t now = std::time(nullptr);
    std::strftime(when, sizeof when, "%Y-%m-%d %H:%M UTC", std::gmtime(&now));
    double load[1] = {0};
    getloadavg(load, 1);
    out += Format("Measured %s on a machine with %ld cores (load average %.1f at the start), "
                  "release build; times are CPU seconds of one run, on one core.\n\n",
                  when, sysconf(_SC_NPROCESSORS_ONLN), load[0]);
  }
  out += "### Plot optimisation (plotline -O): " + std::to_string(inputs.size()) +
         " drawings of tests/fixtures/optimise" +
         (o.example.empty() ? "" : " and the example") + "\n\n";
  out += "| drawing | pen-up m | with -O | ratio | lifts | with -O | selections | with -O | "
         "strokes | with -O | fewest | bytes | with -O | same ink |\n"
         "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n";
  std::vector<double> ratios;
  long long bytesA = 0, bytesB = 0, fewerStillBytes = 0;
  bool once = true, neverMore = true, same = true;
  for (const std::string& in : inputs) {
    const std::string name = std::filesystem::path(in).filename().string();
    const Pair p = Compare(RunBoth(o, in, name), name);
    const double a = p.plain.penUp / 20000, b = p.optimised.penUp / 20000;  // steps to metres
    const double ratio = a > 0 ? b / a : 1;
    ratios.push_back(ratio);
    bytesA += p.plainBytes;
    bytesB += p.optimisedBytes;
    once = once && OncePerPen(p.optimised);
    neverMore = neverMore && b <= a + 1e-9;
    same = same && p.same;
    const long fewest = FewestStrokes(p.optimised);
    fewerStillBytes += (p.optimised.strokes - fewest) * kMostBytesAStroke;
    out += Format(
        "| %s | %.3f | %.3f | %.3f | %ld | %ld | %zu | %zu | %ld | %ld | %ld | %lld | %lld | %s "
        "|\n",
        p.name.c_str(), a, b, ratio, p.plain.lifts, p.optimised.lifts, p.plain.selections.size(),
        p.optimised.selections.size(), p.plain.strokes, p.optimised.strokes, fewest,
        p.plainBytes, p.optimisedBytes, p.same ? "yes" : "NO");
  }
  const double median = Median(ratios);
  const double saved = bytesA ? 1 - static_cast<double>(bytesB) / bytesA : 0;
  out += "\n| target | value | target | |\n|---|---|---|---|\n";
  out += Format("| median pen-up travel with -O against without | %.3f | <= 0.35 | %s |\n", median,
                Mark(median <= 0.35));
  out += Format("| bytes saved over the set | %.1f %% | >= 15 %% | %s |\n", saved * 100,
                Mark(saved >= 0.15));
  const double bound =
      bytesA ? 1 - static_cast<double>(bytesB - fewerStillBytes) / bytesA : 0;
  out += Format("| bytes saved over the set with the fewest strokes (at most) | %.1f %% | | |\n",
                bound * 100);
  out += Format("| one selection per pen | %s | every drawing | %s |\n", once ? "yes" : "no",
                Mark(once));
  out += Format("| no drawing with more pen-up travel | %s | every drawing | %s |\n",
                neverMore ? "yes" : "no", Mark(neverMore));
  out += Format("| the same ink per pen | %s | every drawing | %s |\n", same ? "yes" : "no",
                Mark(same));
  ok = ok && median <= 0.35 && saved >= 0.15 && once && neverMore && same;
  ok = InkTable(o, inputs, out) && ok;

  // The cost on the large drawings, measured first: a child's peak memory counts
  // this program's own at the fork, which is small only before anything is read.
  out += "\n### Plot optimisation on the large drawings\n\n";
  out += "| drawing | points | pen-up m | with -O | selections | with -O | bytes | with -O | "
         "-o s | -O -o s | -O s per 10^6 points | -O peak memory | bytes per point | same "
         "ink | -T " + std::string(kTolerance) + " bytes | -T within |\n"
         "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n";
  for (std::size_t i = 0; i < std::size(big); ++i) {
    const Pair p = Compare(bigRuns[i], big[i].name);
    const std::string tolerant = o.work + "/" + big[i].name + ".tol.647";
    const bool simplified = Run({o.bin + "/plotline", "-q", "-T", kTolerance, "-o", tolerant,
                                 o.work + "/" + big[i].name},
                                o.work)
                                .status == 0;
    const std::string tolerantText = simplified ? ReadText(tolerant) : std::string();
    const bool within =
        simplified && InkWithin(Read647(tolerantText).ink, p.plain.ink, kToleranceSteps).empty();
    const double points = static_cast<double>(Points(p.plain));
    const double extra = p.b.cpu - p.a.cpu;
    const double perMillion = points > 0 ? extra / (points / 1e6) : 0;
    const double perPoint = points > 0 ? p.b.maxrssKiB * 1024.0 / points : 0;
    out += Format(
        "| %s | %.0f | %.1f | %.1f | %zu | %zu | %lld | %lld | %.2f | %.2f | %.2f | %.1f MiB | "
        "%.1f | %s | %zu | %s |\n",
        big[i].name, points, p.plain.penUp / 20000, p.optimised.penUp / 20000,
        p.plain.selections.size(), p.optimised.selections.size(), p.plainBytes,
        p.optimisedBytes, p.a.cpu, p.b.cpu, perMillion, p.b.maxrssKiB / 1024.0, perPoint,
        p.same ? "yes" : "NO", tolerantText.size(), within ? "yes" : "NO");
    ok = ok && p.same && within && perMillion <= 1.0 && perPoint <= 24;
  }
  out +=
      "\ndrawing10 and drawing100 are the generated exports above; scatter2m.plt is two "
      "million two-point strokes at random, the worst case; piles1m.plt a million dots "
      "piled on 400 points a step apart inside a frame (a scatter plot of whole numbers). Targets "
      "on the large drawings: "
      "at most 1 s of CPU time per million points (the time -O adds to -o), at most 24 "
      "bytes of peak memory per point.\n";
  std::fputs(out.c_str(), stdout);
  if (!o.readme.empty() && !WriteReadme(o.readme, out)) return 1;
  return ok ? 0 : 1;
}
