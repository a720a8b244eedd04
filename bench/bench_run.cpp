// Runs the benchmarks of the release build and prints each figure beside its
// yardstick, measured in the same run: medians of several runs, and the ratios
// that the targets are set on. Optionally writes the figures into the README.
//
// bench_run --bin DIR --tools DIR --work DIR [--runs N] [--readme FILE]
//           [--plotdesk-bench FILE] [--example FILE] [--gnuplot FILE]
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "bench_support.h"

namespace {

struct Options {
  std::string bin, tools, work, readme, plotdeskBench, example, gnuplot;
  int runs = 5;
};

long FileSize(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

// True when a is older than b, or missing.
bool Older(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  if (stat(a.c_str(), &sa) != 0) return true;
  if (stat(b.c_str(), &sb) != 0) return false;
  return sa.st_mtim.tv_sec < sb.st_mtim.tv_sec ||
         (sa.st_mtim.tv_sec == sb.st_mtim.tv_sec && sa.st_mtim.tv_nsec < sb.st_mtim.tv_nsec);
}

// Collects the report: printed as it goes, and kept for the README.
class Report {
 public:
  void Line(const std::string& s) {
    std::printf("%s\n", s.c_str());
    std::fflush(stdout);
    text += s + "\n";
  }
  void Verdict(bool ok) {
    all = all && ok;
    missed += ok ? 0 : 1;
  }
  const std::string& Text() const { return text; }
  bool AllMet() const { return all; }
  int Missed() const { return missed; }

 private:
  std::string text;
  bool all = true;
  int missed = 0;
};

const char* Mark(bool ok) { return ok ? "met" : "MISSED"; }

struct Drawing {
  std::string name;  // inside the work directory
  long bytes = 0;
};

// gen_hpgl's drawing, or gen_svg's for a name ending in ".svg".
bool Generate(const Options& o, const std::string& name, long bytes, int seed, Drawing* d) {
  d->name = name;
  const bool svg = name.size() > 4 && name.compare(name.size() - 4, 4, ".svg") == 0;
  std::string path = o.work + "/" + name, tool = o.tools + (svg ? "/gen_svg" : "/gen_hpgl");
  // Drawings are kept between runs, and made again when the generator has changed.
  if (FileSize(path) < bytes || Older(path, tool)) {
    Child gen{{tool, std::to_string(bytes), name, std::to_string(seed)}};
    gen.err = "";
    if (Run(gen, o.work).status != 0) return false;
  }
  d->bytes = FileSize(path);
  return d->bytes >= bytes;
}

// A real export made about `bytes` large: the file given, as many times over as
// it takes. Its numbers and instructions are a producer's own, not generated.
bool Repeat(const Options& o, const std::string& source, long bytes, Drawing* d, int* times) {
  const std::string text = ReadText(source);
  if (text.empty()) return false;
  *times = static_cast<int>((bytes + static_cast<long>(text.size()) - 1) /
                            static_cast<long>(text.size()));
  size_t slash = source.rfind('/');
  std::string base = slash == std::string::npos ? source : source.substr(slash + 1);
  d->name = base.substr(0, base.rfind('.')) + "-x" + std::to_string(*times) + ".plt";
  {
    std::ofstream f(o.work + "/" + d->name, std::ios::binary | std::ios::trunc);
    for (int i = 0; i < *times; ++i) f << text;
    if (!f) return false;
  }
  d->bytes = FileSize(o.work + "/" + d->name);
  return d->bytes >= bytes;
}

// The contenders on one drawing. The drawing's name has no leading "/": plotline
// would take it for an option.
Child Yardstick(const Options& o, const Drawing& d) { return {{o.tools + "/yardstick", d.name}}; }
Child Plotline(const Options& o, const Drawing& d) {
  return {{o.bin + "/plotline", "-q", "-o", d.name + ".647", d.name}};
}
Child PlotlineFit(const Options& o, const Drawing& d) {
  return {{o.bin + "/plotline", "-q", "-a", "fit", "-o", d.name + ".fit.647", d.name}};
}
Child Vecthin(const Options& o, const Drawing& d) { return {{o.bin + "/vecthin", d.name}}; }

// Each run writes a new file, as a user's first conversion does: overwriting the
// last run's output would also charge this run with the file system's work of
// dropping that one.
void RemoveOutputs(const Child& c, const Options& o) {
  const std::string& drawing = c.argv.back();  // plotline's and vecthin's last word
  size_t dot = drawing.rfind('.');
  std::string stem = dot == std::string::npos ? drawing : drawing.substr(0, dot);
  unlink((o.work + "/" + drawing + ".647").c_str());
  unlink((o.work + "/" + drawing + ".fit.647").c_str());
  unlink((o.work + "/" + stem + ".vth").c_str());
}

struct Series {
  const char* label;
  Child child;
  std::vector<Sample> samples;
  double Wall() const {
    std::vector<double> v;
    for (const auto& s : samples) v.push_back(s.wall);
    return Median(v);
  }
  double Cpu() const {
    std::vector<double> v;
    for (const auto& s : samples) v.push_back(s.cpu);
    return Median(v);
  }
  long MaxRss() const {
    long m = 0;
    for (const auto& s : samples) m = std::max(m, s.maxrssKiB);
    return m;
  }
  bool Ok() const {
    for (const auto& s : samples)
      if (s.status != 0) return false;
    return !samples.empty();
  }
};

// Runs every series once per round, in an order that turns each round, so that a
// slow spell of the machine falls on all of them alike.
void Rounds(std::vector<Series>& series, const Options& o, int runs) {
  for (int r = 0; r < runs; ++r)
    for (size_t i = 0; i < series.size(); ++i) {
      Series& s = series[(i + r) % series.size()];
      RemoveOutputs(s.child, o);
      s.samples.push_back(Run(s.child, o.work));
    }
}

double MiB(long kib) { return kib / 1024.0; }

// Each program's bound on its time against the yardstick's.
struct Contender {
  const char* label;
  Child (*make)(const Options&, const Drawing&);
  double bound;  // 0 for the yardstick itself
};

void Conversion(const Options& o, const Drawing& d, const std::string& what, Report& rep) {
  const Contender contenders[] = {{"yardstick: getc_unlocked + strtod", Yardstick, 0},
                                  {"plotline -q -o (HPGL to .647)", Plotline, 1.5},
                                  {"plotline -q -a fit -o (scaled to the sheet)", PlotlineFit, 1.8},
                                  {"vecthin (HPGL to simple HPGL)", Vecthin, 2}};
  std::vector<Series> s;
  for (const Contender& c : contenders) s.push_back({c.label, c.make(o, d), {}});
  Rounds(s, o, o.runs);
  rep.Line(Format("### Conversion speed: %s, %.1f MB, median of %d runs", what.c_str(),
                  d.bytes / 1e6, o.runs));
  rep.Line("");
  rep.Line("| program | wall s | CPU s | wall / yardstick | CPU / yardstick | peak memory | target | |");
  rep.Line("|---|---|---|---|---|---|---|---|");
  double yw = s[0].Wall(), yc = s[0].Cpu();
  for (size_t i = 0; i < s.size(); ++i) {
    const Series& e = s[i];
    const double bound = contenders[i].bound;
    double rw = e.Wall() / yw, rc = e.Cpu() / yc;
    bool yard = bound == 0;
    bool ok = e.Ok() && (yard || (rw <= bound && rc <= bound));
    if (!yard) rep.Verdict(ok);
    rep.Line(Format("| %s | %.3f | %.3f | %.2f | %.2f | %.2f MiB | %s | %s |", e.label, e.Wall(),
                    e.Cpu(), rw, rc, MiB(e.MaxRss()), yard ? "" : Format("<= %g", bound).c_str(),
                    yard ? (e.Ok() ? "" : "FAILED") : Mark(ok)));
  }
  rep.Line("");
}

void Memory(const Options& o, const Drawing& big, const Drawing& huge, Report& rep) {
  rep.Line(Format("### Peak memory (ru_maxrss): %.1f MB and %.1f MB drawings", big.bytes / 1e6,
                  huge.bytes / 1e6));
  rep.Line("");
  rep.Line(Format("| program | %.1f MB drawing | %.1f MB drawing | target | |", big.bytes / 1e6,
                  huge.bytes / 1e6));
  rep.Line("|---|---|---|---|---|");
  const struct {
    const char* label;
    Child (*make)(const Options&, const Drawing&);
    bool besidePlain;  // within kBesidePlain of plotline -o on each drawing
  } programs[] = {{"plotline -q -o", Plotline, false},
                  {"plotline -q -a fit -o", PlotlineFit, true},
                  {"vecthin", Vecthin, false}};
  // -a fit keeps what it reads in a temporary file but for one block, and the
  // block its replay reads through.
  constexpr long kBesidePlainKiB = 512;
  Sample plainA, plainB;
  for (const auto& p : programs) {
    RemoveOutputs(p.make(o, big), o);
    Sample a = Run(p.make(o, big), o.work);
    RemoveOutputs(p.make(o, huge), o);
    Sample b = Run(p.make(o, huge), o.work);
    if (p.make == Plotline) plainA = a, plainB = b;
    // Constant: memory that grew with the drawing would take many megabytes more
    // for ten times as many instructions; a few pages more are code and data
    // touched for the first time.
    bool ok = a.status == 0 && b.status == 0 && a.maxrssKiB < 16 * 1024 &&
              b.maxrssKiB < 16 * 1024 && b.maxrssKiB <= a.maxrssKiB + 1024 &&
              (!p.besidePlain || (a.maxrssKiB <= plainA.maxrssKiB + kBesidePlainKiB &&
                                  b.maxrssKiB <= plainB.maxrssKiB + kBesidePlainKiB));
    rep.Verdict(ok);
    rep.Line(Format("| %s | %.2f MiB | %.2f MiB (%.1f s) | %s | %s |", p.label, MiB(a.maxrssKiB),
                    MiB(b.maxrssKiB), b.wall,
                    p.besidePlain ? Format("< 16 MiB, constant, -o's + %ld KiB at most",
                                           kBesidePlainKiB).c_str()
                                  : "< 16 MiB, constant",
                    Mark(ok)));
  }
  rep.Line("");
}

// An SVG document is read whole (libxml2's tree of it, then its polylines)
// before the first stroke goes out: its time and memory grow with it, bounded by
// what the reading allows any document (about 20 s and 1 GiB at worst). Beside
// them plotline -o on the HPGL drawing of the same size, read as it goes.
void SvgConversion(const Options& o, const Drawing& hpgl, const Drawing& svg, const Drawing& large,
                   Report& rep) {
  constexpr double kCpuSeconds = 20;
  constexpr long kPeakKiB = 1024 * 1024;
  struct Entry {
    const char* label;
    Child child;
    const Drawing* drawing;
  } entries[] = {{"plotline -q -o (HPGL)", Plotline(o, hpgl), &hpgl},
                 {"plotline -q -o (SVG)", Plotline(o, svg), &svg},
                 {"plotline -q -o (SVG)", Plotline(o, large), &large},
                 {"plotline -q -a fit -o (SVG)", PlotlineFit(o, large), &large},
                 {"vecthin (SVG to simple HPGL)", Vecthin(o, large), &large}};
  std::vector<Series> s;
  for (const Entry& e : entries) s.push_back({e.label, e.child, {}});
  Rounds(s, o, o.runs);
  rep.Line(Format("### SVG drawings: %s and %s beside %s, median of %d runs", svg.name.c_str(),
                  large.name.c_str(), hpgl.name.c_str(), o.runs));
  rep.Line("");
  rep.Line("| program | drawing | MB | wall s | CPU s | CPU s per MB | peak memory | target | |");
  rep.Line("|---|---|---|---|---|---|---|---|---|");
  for (size_t i = 0; i < s.size(); ++i) {
    const Series& e = s[i];
    const Drawing& d = *entries[i].drawing;
    const bool isSvg = &d != &hpgl;
    const bool ok = e.Ok() && (!isSvg || (e.Cpu() <= kCpuSeconds && e.MaxRss() <= kPeakKiB));
    if (isSvg) rep.Verdict(ok);
    rep.Line(Format("| %s | %s | %.1f | %.3f | %.3f | %.3f | %.1f MiB | %s | %s |", e.label,
                    d.name.c_str(), d.bytes / 1e6, e.Wall(), e.Cpu(), e.Cpu() / (d.bytes / 1e6),
                    MiB(e.MaxRss()),
                    isSvg ? Format("CPU <= %g s, <= %ld MiB", kCpuSeconds, kPeakKiB / 1024).c_str() : "",
                    isSvg ? Mark(ok) : (e.Ok() ? "" : "FAILED")));
  }
  rep.Line("");
}

// plotsim's own account: "... N bytes in S s: B baud, P % of 9600".
std::string SimSummary(const std::string& report) {
  size_t nl = report.find('\n');
  std::string first = report.substr(0, nl);
  const char* prefix = "plotsim: ";
  return first.rfind(prefix, 0) == 0 ? first.substr(std::strlen(prefix)) : first;
}

bool WaitForPath(const std::string& path, double seconds) {
  double end = Now() + seconds;
  while (Now() < end) {
    if (access(path.c_str(), F_OK) == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// One plot through the emulator: plotsim serves a link and records what it got,
// the driver (plotline, or plotdesk's "Начертить") is our own child so that its
// CPU time is its alone.
struct LineRun {
  Sample plot, sim;
  std::string simReport, record;
};

LineRun PlotThroughSim(const Options& o, Child plot, int i) {
  LineRun r;
  std::string link = Format("com2-%d", i), report = Format("plotsim-%d.txt", i);
  std::string record = Format("plotsim-%d.647", i);
  unlink((o.work + "/" + link).c_str());
  unlink((o.work + "/" + record).c_str());
  Child sim{{o.bin + "/plotsim", "-b", "9600", "-l", link, "-o", record}};
  sim.err = report;
  double simStart = Now();
  pid_t simPid = Start(sim, o.work);
  if (!WaitForPath(o.work + "/" + link, 10)) {
    kill(simPid, SIGTERM);
    r.sim = Wait(simPid, simStart);
    return r;
  }
  plot.env.push_back("CM6470_COM2=" + link);
  r.plot = Run(plot, o.work);
  r.sim = Wait(simPid, simStart);
  r.simReport = SimSummary(ReadText(o.work + "/" + report));
  r.record = ReadText(o.work + "/" + record);
  return r;
}

// Median figures of a few plots by one driver.
struct LineFigures {
  bool ok = true;        // every run ended well and the plotter got the saved stream
  double use = 0, cpu = 0, wall = 0;
  std::string simText;
};

LineFigures MeasureLine(const Options& o, const Child& driver, const std::string& saved,
                        long wire, int runs) {
  LineFigures f;
  std::vector<double> use, cpuShare, wall;
  for (int i = 0; i < runs; ++i) {
    LineRun r = PlotThroughSim(o, driver, i);
    f.ok = f.ok && r.plot.status == 0 && r.sim.status == 0 && r.record == saved;
    double ideal = wire * 10.0 / 9600;
    wall.push_back(r.plot.wall);
    use.push_back(r.plot.wall > 0 ? ideal / r.plot.wall * 100 : 0);
    cpuShare.push_back(r.plot.wall > 0 ? r.plot.cpu / r.plot.wall * 100 : 100);
    f.simText = r.simReport;
  }
  f.use = Median(use);
  f.cpu = Median(cpuShare);
  f.wall = Median(wall);
  return f;
}

void LineUse(const Options& o, const Drawing& small, Report& rep) {
  // The bytes on the wire are those of the .647 file: each line goes out as LF,
  // the line, LF, and is stored as the line, CR, LF.
  Sample save = Run(Plotline(o, small), o.work);
  long wire = FileSize(o.work + "/" + small.name + ".647");
  int runs = std::max(1, std::min(o.runs, 3));
  rep.Line(
      Format("### Plotting through plotsim at 9600 baud: %s, %ld bytes on the wire, "
             "median of %d runs",
             small.name.c_str(), wire, runs));
  rep.Line("");
  if (save.status != 0 || wire <= 0 || access((o.bin + "/plotsim").c_str(), X_OK) != 0) {
    rep.Line("not measured: plotsim or the saved stream is missing");
    rep.Verdict(false);
    rep.Line("");
    return;
  }
  const std::string saved = ReadText(o.work + "/" + small.name + ".647");
  LineFigures line = MeasureLine(o, Child{{o.bin + "/plotline", "-q", small.name}}, saved, wire,
                                 runs);
  bool useOk = line.ok && line.use >= 97, cpuOk = line.ok && line.cpu < 5;
  rep.Verdict(useOk);
  rep.Line("| figure | value | target | |");
  rep.Line("|---|---|---|---|");
  rep.Line(
      Format("| line utilisation (wire bytes x 10 / 9600 against plotline's wall time "
             "%.2f s) | %.1f %% | >= 97 %% | %s |",
             line.wall, line.use, Mark(useOk)));
  rep.Verdict(cpuOk);
  rep.Line(Format("| plotline's CPU time against its wall time | %.2f %% | < 5 %% | %s |",
                  line.cpu, Mark(cpuOk)));
  // plotdesk's "Начертить", window and dialog included, from its start to its end.
  const std::string desk = o.plotdeskBench.empty()
                               ? std::string()
                               : o.plotdeskBench.substr(0, o.plotdeskBench.rfind('/') + 1) +
                                     "plotdesk_line_bench";
  if (!desk.empty() && access(desk.c_str(), X_OK) == 0) {
    Child plot{{desk, small.name}};
    plot.env = {"QT_QPA_PLATFORM=offscreen"};
    plot.out = "plotdesk-line.txt";
    LineFigures d = MeasureLine(o, plot, saved, wire, runs);
    bool deskOk = d.ok && d.use >= 97;
    rep.Verdict(deskOk);
    rep.Line(
        Format("| plotdesk's line utilisation (against its wall time %.2f s, the plotter "
               "getting what plotline -o writes) | %.1f %% | >= 97 %% | %s |",
               d.wall, d.use, Mark(deskOk)));
  } else {
    rep.Line("| plotdesk's line utilisation | not measured: no plotdesk in this build | | |");
  }
  rep.Line("");
  rep.Line("plotsim's account of the last run: " + line.simText);
  rep.Line("");
}

// A motion model as plotline's -M and plotsim's -m read it.
struct Motion {
  double down = 100, up = 200, accel = 2000, lift = 0.03, drop = 0.03, pen = 2;
  int buffer = 0;
  // The same plotter k times faster: speeds times k, acceleration times k^2, the
  // fixed times divided by k. Every time of the model then shrinks by k.
  Motion Faster(double k) const {
    return {down * k, up * k, accel * k * k, lift / k, drop / k, pen / k, buffer};
  }
  std::string Text() const {
    return Format("down=%g,up=%g,accel=%g,lift=%g,drop=%g,pen=%g,buffer=%d", down, up, accel,
                  lift, drop, pen, buffer);
  }
};

// The number in the last "(... с)" of plotline -n's line that starts with key; -1
// if none.
double ReportSeconds(const std::string& report, const std::string& key) {
  size_t at = report.find(key);
  if (at == std::string::npos) return -1;
  size_t open = report.rfind('(', report.find('\n', at));
  return open == std::string::npos || open < at ? -1 : std::atof(report.c_str() + open + 1);
}

// plotsim's "N lines, M bytes in S s: ..."; -1 if it is not there.
double SimSeconds(const std::string& summary) {
  size_t in = summary.find(" bytes in ");
  return in == std::string::npos ? -1 : std::atof(summary.c_str() + in + 10);
}

struct EstimateCase {
  std::string drawing;  // in the work directory
  Motion motion;
  double faster;  // plotsim plays the plotter this many times faster
};

// One plot through plotsim playing the model k times faster, at k x 9600 baud:
// its own account of the seconds, times k. -1 when the run failed.
double PlotThroughModel(const Options& o, const EstimateCase& c, int i) {
  std::string link = Format("com2-model-%d", i), report = Format("plotsim-model-%d.txt", i);
  unlink((o.work + "/" + link).c_str());
  Child sim{{o.bin + "/plotsim", "-b", Format("%.0f", 9600 * c.faster), "-m",
             c.motion.Faster(c.faster).Text(), "-l", link}};
  sim.err = report;
  double started = Now();
  pid_t pid = Start(sim, o.work);
  if (!WaitForPath(o.work + "/" + link, 10)) {
    kill(pid, SIGTERM);
    Wait(pid, started);
    return -1;
  }
  Child plot{{o.bin + "/plotline", "-q", c.drawing}};
  plot.env = {"CM6470_COM2=" + link};
  Sample p = Run(plot, o.work);
  Sample s = Wait(pid, started);
  double seconds = SimSeconds(SimSummary(ReadText(o.work + "/" + report)));
  return p.status == 0 && s.status == 0 && seconds > 0 ? seconds * c.faster : -1;
}

void Estimate(const Options& o, const std::vector<EstimateCase>& cases, const Drawing& big,
              Report& rep) {
  rep.Line("### Plot time: plotline -n's estimate against plotsim playing the same plotter");
  rep.Line("");
  rep.Line(
      "plotsim answers each line only when the model's mechanics are done (`-m`); it plays "
      "the plotter k times faster at k x 9600 baud, and its time is counted k times. The "
      "estimate is plotline's `-n -M` at 9600 baud. The host's own time per line (about a "
      "millisecond, as plotsim's --fast mode shows) is counted k times too, so the error "
      "shown is larger than at the plotter's real pace.");
  rep.Line("");
  rep.Line("| drawing | model | k | estimate s | plotsim s | error | target | |");
  rep.Line("|---|---|---|---|---|---|---|---|");
  int i = 0;
  for (const EstimateCase& c : cases) {
    Child est{{o.bin + "/plotline", "-q", "-n", "-M", c.motion.Text(), c.drawing}};
    est.out = Format("estimate-%d.txt", i);
    est.env = {"LANG=C.UTF-8", "LC_ALL=C.UTF-8"};
    Sample e = Run(est, o.work);
    double estimate = ReportSeconds(ReadText(o.work + "/" + est.out), "Время черчения");
    double measured = PlotThroughModel(o, c, i++);
    double error = measured > 0 ? (estimate - measured) / measured * 100 : 0;
    bool ok = e.status == 0 && estimate > 0 && measured > 0 && std::abs(error) <= 5;
    rep.Verdict(ok);
    rep.Line(Format("| %s | `%s` | %g | %.1f | %.1f | %+.2f %% | within 5 %% | %s |",
                    c.drawing.c_str(), c.motion.Text().c_str(), c.faster, estimate, measured,
                    error, Mark(ok)));
  }
  rep.Line("");
  // The measuring pass that -n, -v and the time left rest on, on a large drawing
  // (which plotsim could only play for hours).
  Child est{{o.bin + "/plotline", "-q", "-n", big.name}};
  est.out = "estimate-big.txt";
  est.env = {"LANG=C.UTF-8", "LC_ALL=C.UTF-8"};
  std::vector<double> walls;
  for (int r = 0; r < o.runs; ++r) walls.push_back(Run(est, o.work).wall);
  double estimate = ReportSeconds(ReadText(o.work + "/estimate-big.txt"), "Время черчения");
  rep.Line(Format("plotline -n on %s (%.1f MB): %.3f s (median of %d runs); its estimate %.0f "
                  "s, %.1f h.",
                  big.name.c_str(), big.bytes / 1e6, Median(walls), o.runs, estimate,
                  estimate / 3600));
  rep.Line("");
}

// The time to draw the strokes again in a line "N strokes at 1200 x 900, ...:
// ..., repaint at a new size T ms"; -1 when the line says none. A repaint at the
// same size may only copy the picture kept from before, so it is not the figure.
double RepaintMs(const std::string& line) {
  const char* key = ", repaint at a new size ";
  size_t at = line.find(key);
  if (line.find("strokes at") == std::string::npos || at == std::string::npos) return -1;
  return std::atof(line.c_str() + at + std::strlen(key));
}

// plotdesk's own benchmark: a drawing of 10^6 strokes repainted at 1200 x 900,
// first with the stroke record the window keeps, then replayed; and the time from
// loading a 10 MB HPGL file to its first picture.
void Desk(const Options& o, Report& rep) {
  rep.Line(
      "### plotdesk: repaint of 10^6 strokes at 1200 x 900, load to first picture, the window "
      "answering while it reads");
  rep.Line("");
  if (o.plotdeskBench.empty() || access(o.plotdeskBench.c_str(), X_OK) != 0) {
    rep.Line("not measured: no plotdesk benchmark in this build");
    rep.Verdict(false);
    rep.Line("");
    return;
  }
  Child desk{{o.plotdeskBench}};
  desk.out = "plotdesk-bench.txt";
  desk.env = {"QT_QPA_PLATFORM=offscreen"};
  Sample s = Run(desk, o.work);
  std::istringstream lines(ReadText(o.work + "/plotdesk-bench.txt"));
  double repaint = -1, turn = -1;
  const char* turnKey = "longest turn of the event loop ";
  for (std::string l; std::getline(lines, l);) {
    rep.Line("    " + l);
    // The first stroke line is the window as the program builds it.
    if (repaint < 0) repaint = RepaintMs(l);
    const size_t at = l.find(turnKey);
    if (at != std::string::npos) turn = std::max(turn, std::atof(l.c_str() + at + std::strlen(turnKey)));
  }
  rep.Line("");
  bool ok = s.status == 0 && repaint >= 0 && repaint < 100;
  rep.Verdict(ok);
  rep.Line(
      Format("Repaint of 10^6 strokes, drawn again at a new size: %.1f ms, target < 100 ms: "
             "%s.",
             repaint, Mark(ok)));
  rep.Line("");
  bool answers = s.status == 0 && turn >= 0 && turn < 100;
  rep.Verdict(answers);
  rep.Line(Format("Longest turn of the shown window's event loop while its worker reads and "
                  "draws the hostile drawings above, measures a large one before a plot and saves "
                  "it: %.1f ms, target < 100 ms: %s.",
                  turn, Mark(answers)));
  rep.Line("");
}

std::string Today() {
  std::time_t t = std::time(nullptr);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M UTC", std::gmtime(&t));
  return text;
}

// Replaces what stands between the two markers of the README, or appends a
// Performance section carrying them.
bool WriteReadme(const std::string& path, const std::string& body) {
  const std::string begin = "<!-- bench:begin -->", end = "<!-- bench:end -->";
  std::string text = ReadText(path);
  size_t b = text.find(begin), e = text.find(end);
  std::string block = begin + "\n" + body + end;
  if (b == std::string::npos || e == std::string::npos || e < b) {
    if (!text.empty() && text.back() != '\n') text += "\n";
    text += "\n## Performance\n\nRegenerated by `make bench`.\n\n" + block + "\n";
  } else {
    text.replace(b, e + end.size() - b, block);
  }
  std::string tmp = path + ".bench-tmp";
  {
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    f << text;
    if (!f) return false;
  }
  return std::rename(tmp.c_str(), path.c_str()) == 0;
}

std::string Absolute(const std::string& path) {
  if (path.empty() || path[0] == '/') return path;
  char dir[4096];
  return getcwd(dir, sizeof dir) ? std::string(dir) + "/" + path : path;
}

bool ParseArgs(int argc, char** argv, Options* o) {
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string k = argv[i], v = argv[i + 1];
    if (k == "--bin")
      o->bin = v;
    else if (k == "--tools")
      o->tools = v;
    else if (k == "--work")
      o->work = v;
    else if (k == "--runs")
      o->runs = std::max(1, std::atoi(v.c_str()));
    else if (k == "--readme")
      o->readme = v;
    else if (k == "--plotdesk-bench")
      o->plotdeskBench = v;
    else if (k == "--example")
      o->example = v;
    else if (k == "--gnuplot")
      o->gnuplot = v;
    else
      return false;
  }
  // The programs run in the work directory: every path must hold from there.
  for (std::string* path :
       {&o->bin, &o->tools, &o->work, &o->readme, &o->plotdeskBench, &o->example, &o->gnuplot})
    *path = Absolute(*path);
  return argc % 2 == 1 && !o->bin.empty() && !o->tools.empty() && !o->work.empty();
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!ParseArgs(argc, argv, &o)) {
    std::fputs(
        "usage: bench_run --bin DIR --tools DIR --work DIR [--runs N] [--readme FILE] "
        "[--plotdesk-bench FILE] [--example FILE] [--gnuplot FILE]\n",
        stderr);
    return 2;
  }
  mkdir(o.work.c_str(), 0755);
  Drawing big, huge, small, medium, svg, largeSvg;
  if (!Generate(o, "drawing10.plt", 10'500'000, 1, &big) ||
      !Generate(o, "drawing10.svg", 10'500'000, 1, &svg) ||
      !Generate(o, "drawing30.svg", 31'500'000, 2, &largeSvg) ||
      !Generate(o, "drawing100.plt", 105'000'000, 1, &huge) ||
      !Generate(o, "drawing-line.plt", 24'000, 3, &small) ||
      !Generate(o, "drawing-model.plt", 100'000, 2, &medium)) {
    std::fputs("bench_run: cannot generate the drawings\n", stderr);
    return 1;
  }
  Report rep;
  rep.Line(Format("Measured %s on a machine with %u cores, release build.", Today().c_str(),
                  std::thread::hardware_concurrency()));
  rep.Line("");
  Conversion(o, big, big.name, rep);
  if (!o.gnuplot.empty()) {
    Drawing exported;
    int times = 0;
    if (!Repeat(o, o.gnuplot, 10'000'000, &exported, &times)) {
      std::fprintf(stderr, "bench_run: cannot read %s\n", o.gnuplot.c_str());
      return 1;
    }
    size_t slash = o.gnuplot.rfind('/');
    Conversion(o, exported,
               Format("%s (a gnuplot export) %d times over",
                      o.gnuplot.substr(slash == std::string::npos ? 0 : slash + 1).c_str(), times),
               rep);
  }
  Memory(o, big, huge, rep);
  SvgConversion(o, big, svg, largeSvg, rep);
  LineUse(o, small, rep);
  Motion buffered;
  buffered.buffer = 1;
  std::vector<EstimateCase> estimates = {{small.name, Motion(), 10},
                                         {small.name, buffered, 10},
                                         {medium.name, Motion(), 10}};
  if (!o.example.empty()) {
    std::string copy = o.work + "/example.plt";
    std::ofstream(copy, std::ios::binary) << ReadText(o.example);
    estimates.insert(estimates.begin(), {"example.plt", Motion(), 10});
  }
  Estimate(o, estimates, big, rep);
  Desk(o, rep);
  rep.Line(rep.AllMet() ? "All targets met." : Format("Targets missed: %d.", rep.Missed()));
  if (!o.readme.empty() && !WriteReadme(o.readme, rep.Text())) {
    std::fprintf(stderr, "bench_run: cannot write %s\n", o.readme.c_str());
    return 1;
  }
  return rep.AllMet() ? 0 : 1;
}
