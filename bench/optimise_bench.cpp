// Measures plotline -O on drawings like real exports and on drawings whose
// strokes come in no useful order (tests/fixtures/optimise), and its cost on the
// large generated drawings: pen-up travel, selections and bytes with and without
// -O, the time and memory -O adds, and how far any order could go: the fewest
// strokes that draw each segment once. Checks on every drawing that both files
// draw the same segments with each pen. Writes the figures into the README between
// "<!-- optimise:begin -->" and "<!-- optimise:end -->"; fails when a target is
// missed.
//
// optimise_bench --bin DIR --tools DIR --work DIR --fixtures DIR [--readme FILE]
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
#include "support/picture.h"

namespace {

struct Options {
  std::string bin, tools, work, fixtures, readme;
};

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
  p.same = p.a.status == 0 && p.b.status == 0 && p.plain.segments == p.optimised.segments;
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
  }
  if (o.bin.empty() || o.tools.empty() || o.work.empty() || o.fixtures.empty()) {
    std::fputs("usage: optimise_bench --bin DIR --tools DIR --work DIR --fixtures DIR "
               "[--readme FILE]\n",
               stderr);
    return 2;
  }
  std::filesystem::create_directories(o.work);
  // The programs run in the work directory.
  for (std::string* dir : {&o.bin, &o.tools, &o.work, &o.fixtures})
    *dir = std::filesystem::absolute(*dir).string();
  std::vector<std::string> inputs;
  for (const auto& e : std::filesystem::directory_iterator(o.fixtures))
    if (e.path().extension() == ".plt") inputs.push_back(e.path().string());
  std::sort(inputs.begin(), inputs.end());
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
         " drawings of tests/fixtures/optimise\n\n";
  out += "| drawing | pen-up m | with -O | ratio | lifts | with -O | selections | with -O | "
         "strokes | with -O | fewest | bytes | with -O | same picture |\n"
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
  out += Format("| the same segments per pen | %s | every drawing | %s |\n", same ? "yes" : "no",
                Mark(same));
  ok = ok && median <= 0.35 && saved >= 0.15 && once && neverMore && same;

  // The cost on the large drawings, measured first: a child's peak memory counts
  // this program's own at the fork, which is small only before anything is read.
  out += "\n### Plot optimisation on the large drawings\n\n";
  out += "| drawing | points | pen-up m | with -O | selections | with -O | bytes | with -O | "
         "-o s | -O -o s | -O s per 10^6 points | -O peak memory | bytes per point | same "
         "picture |\n|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n";
  for (std::size_t i = 0; i < std::size(big); ++i) {
    const Pair p = Compare(bigRuns[i], big[i].name);
    const double points = static_cast<double>(Points(p.plain));
    const double extra = p.b.cpu - p.a.cpu;
    const double perMillion = points > 0 ? extra / (points / 1e6) : 0;
    const double perPoint = points > 0 ? p.b.maxrssKiB * 1024.0 / points : 0;
    out += Format(
        "| %s | %.0f | %.1f | %.1f | %zu | %zu | %lld | %lld | %.2f | %.2f | %.2f | %.1f MiB | "
        "%.1f | %s |\n",
        big[i].name, points, p.plain.penUp / 20000, p.optimised.penUp / 20000,
        p.plain.selections.size(), p.optimised.selections.size(), p.plainBytes,
        p.optimisedBytes, p.a.cpu, p.b.cpu, perMillion, p.b.maxrssKiB / 1024.0, perPoint,
        p.same ? "yes" : "NO");
    ok = ok && p.same && perMillion <= 1.0 && perPoint <= 24;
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
