// Measures the picture: repainting a drawing of a million strokes, and the time
// from loading a 10 MB HPGL file to its first picture; then how long the shown
// window's event loop is ever kept from its next turn while the worker reads and
// draws hostile drawings (target: under 100 ms), while a 50 MB SVG document is
// read and how soon its reading is given up, and while a large drawing is
// measured before a plot and saved.
//   plotdesk_bench [strokes] [hpgl-megabytes] [hostile-megabytes] [output-megabytes]
// (hostile-megabytes 0: only the outputs)
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "platform/pty.h"
#include "plotdesk/outputdialog.h"
#include "plotdesk/plotwindow.h"
#include "plotdesk/testsupport.h"

namespace {

std::vector<ScriptDrawing::Op> RandomStrokes(int strokes) {
  QRandomGenerator random(42);
  std::vector<ScriptDrawing::Op> ops;
  ops.reserve(strokes + strokes / 20 + strokes / 1000 + 1);
  double x = 210, y = 148;
  for (int i = 0; i < strokes; ++i) {
    if (i % 1000 == 0) ops.push_back(PenOp(random.bounded(7)));
    if (i % 20 == 0) {
      x = random.bounded(440.0) - 10, y = random.bounded(317.0) - 10;
      ops.push_back(MoveOp(x, y));
    }
    x += random.bounded(6.0) - 3, y += random.bounded(6.0) - 3;
    ops.push_back(LineOp(x, y));
  }
  return ops;
}

bool WriteText(const QString& name, const std::string& text) {
  FILE* f = std::fopen(QFile::encodeName(name).constData(), "wb");
  const bool ok = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
  if (f && std::fclose(f) != 0) return false;
  if (!ok) std::fprintf(stderr, "cannot write %s\n", qPrintable(name));
  return ok;
}

double PaintMs(PlotWindow& window, QImage& image) {
  QElapsedTimer timer;
  timer.start();
  window.render(&image);
  return timer.nsecsElapsed() / 1e6;
}

void Repaint(int strokes) {
  QImage image(1200, 900, QImage::Format_RGB32);
  for (size_t bound : {StrokeRecord::kDefaultBound, size_t{0}}) {
    PlotWindow window(nullptr, bound);
    window.resize(1200, 900);
    window.FitSheet(1200, 900);
    window.SetDrawing(std::make_unique<ScriptDrawing>(RandomStrokes(strokes)));
    const double first = PaintMs(window, image);
    double best = 1e9, resized = 1e9;
    for (int i = 0; i < 5; ++i) best = std::min(best, PaintMs(window, image));
    // A new picture size draws the strokes again (from the record, or by replaying).
    for (int i = 0; i < 6; ++i) {
      window.FitSheet(i % 2 ? 1200 : 1190, 900);
      resized = std::min(resized, PaintMs(window, image));
    }
    std::printf(
        "%d strokes at 1200 x 900, %s: first paint %.1f ms, repaint %.1f ms, "
        "repaint at a new size %.1f ms (best of 5 / 6)\n",
        strokes, window.LastPaintUsedRecord() ? "recorded" : "replayed", first, best, resized);
  }
}

// Like a real export: pen-up jumps, then pen-down polylines of short strokes
// (up to 5 mm), now and then another pen. Answers the file's size, 0 if it
// could not be written.
size_t WriteHpgl(const QString& name, int megabytes) {
  std::string text = "IN;SP1;";
  QRandomGenerator random(7);
  int pen = 1;
  while (text.size() < size_t(megabytes) << 20) {
    int x = random.bounded(-8000, 8000), y = random.bounded(-5600, 5600);
    text += "PU" + std::to_string(x) + "," + std::to_string(y) + ";PD";
    for (int i = 0; i < 16; ++i) {
      x += random.bounded(-200, 201), y += random.bounded(-200, 201);
      if (i) text += ',';
      text += std::to_string(x) + "," + std::to_string(y);
    }
    text += ";";
    if (random.bounded(200) == 0) text += "SP" + std::to_string(pen = pen % 6 + 1) + ";";
  }
  return WriteText(name, text) ? text.size() : 0;
}

void LoadHpgl(int megabytes) {
  QTemporaryDir dir;
  const QString name = dir.filePath("big.plt");
  const size_t bytes = WriteHpgl(name, megabytes);
  if (!bytes) return;
  QImage image(1200, 900, QImage::Format_RGB32);
  for (size_t bound : {StrokeRecord::kDefaultBound, size_t{0}}) {
    PlotWindow window(nullptr, bound);
    window.resize(1200, 900);
    window.FitSheet(1200, 900);
    QElapsedTimer timer;
    timer.start();
    window.SetDrawingFile(name);
    window.render(&image);
    const double first = timer.nsecsElapsed() / 1e6;
    const double again = PaintMs(window, image);
    double resized = 1e9;
    for (int i = 0; i < 4; ++i) {
      window.FitSheet(i % 2 ? 1200 : 1190, 900);
      resized = std::min(resized, PaintMs(window, image));
    }
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    std::printf(
        "%.1f MB HPGL, %s: load to first picture %.1f ms, repaint %.1f ms, "
        "repaint at a new size %.1f ms (best of 4); record %.1f MiB, peak memory so far %.1f MiB\n",
        bytes / 1048576.0, window.LastPaintUsedRecord() ? "recorded" : "replayed", first,
        again, resized, window.RecordBytes() / 1048576.0, usage.ru_maxrss / 1024.0);
  }
}

// What the event loop of a shown window went through while the worker worked.
struct Turns {
  double longest = 0;  // ms between two turns of the loop, beyond the probe's own period
  double seconds = 0;  // until the work was done (or given up)
};

// Runs the event loop while the window reads or draws, until done() (or
// timeoutMs): a 5 ms timer notes how long each turn of the loop is kept from the
// next; with resizing, every 100 ms the window takes another size, which asks for
// a new picture.
Turns Watch(PlotWindow& window, const std::function<bool()>& done, int timeoutMs, bool resizing) {
  constexpr int kProbeMs = 5;
  Turns t;
  QElapsedTimer clock;
  clock.start();
  qint64 last = clock.nsecsElapsed();
  int turns = 0;
  QEventLoop loop;
  QTimer probe;
  probe.setTimerType(Qt::PreciseTimer);
  QObject::connect(&probe, &QTimer::timeout, [&] {
    const qint64 now = clock.nsecsElapsed();
    t.longest = std::max(t.longest, (now - last) / 1e6 - kProbeMs);
    last = now;
    if (resizing && ++turns % 20 == 0) window.resize(window.width() == 1200 ? 1150 : 1200, 900);
    if (done() || clock.elapsed() > timeoutMs) loop.quit();
  });
  probe.start(kProbeMs);
  loop.exec();
  t.seconds = clock.nsecsElapsed() / 1e9;
  return t;
}

// The shown window reading and drawing drawings that take long: a 100 MB HPGL
// file (more strokes than the record holds: each new size replays it), a small
// file of a thousand circles of tiny chords, a link to /dev/zero, and a FIFO
// that no writer opens, broken off.
void Responsiveness(int megabytes) {
  QTemporaryDir dir;
  const QString big = dir.filePath("big.plt"), circles = dir.filePath("circles.plt");
  const QString zero = dir.filePath("zero.plt"), fifo = dir.filePath("fifo.plt");
  std::string ci = "IN;SP1;PU0,0;";
  for (int i = 0; i < 1000; ++i) ci += "CI2000,0.001;";
  if (!WriteHpgl(big, megabytes) || !WriteText(circles, ci) || !QFile::link("/dev/zero", zero) ||
      mkfifo(QFile::encodeName(fifo).constData(), 0600) != 0) {
    std::fprintf(stderr, "cannot write the drawings\n");
    return;
  }
  PlotWindow window;
  window.resize(1200, 900);
  window.show();
  int ended = -1, error = 0;
  QObject::connect(&window, &PlotWindow::DrawingRead, [&](int end, int e) {
    ended = end;
    error = e;
  });
  const struct {
    QString name;
    std::string what;
  } files[] = {{big, std::to_string(megabytes) + " MB HPGL"},
               {circles, "1000 x CI2000,0.001 (13 KB)"}};
  for (const auto& f : files) {
    window.SetDrawingFile(f.name);
    const Turns read = Watch(window, [&] { return window.DrawingReady(); }, 300000, true);
    const Turns drawn = Watch(window, [&] { return !window.Busy(); }, 300000, false);
    const Turns resized = Watch(window, [] { return false; }, 1000, true);
    std::printf(
        "%s: read in %.2f s, its picture in %.2f s more (%s); longest turn of the event loop "
        "%.1f ms (target < 100 ms), while reading, drawing, and resized every 100 ms for 1 s\n",
        f.what.c_str(), read.seconds, drawn.seconds,
        window.LastPaintUsedRecord() ? "recorded" : "replayed",
        std::max({read.longest, drawn.longest, resized.longest}));
  }
  ended = -1;
  window.SetDrawingFile(zero);
  const Turns z = Watch(window, [&] { return ended >= 0; }, 60000, true);
  std::printf(
      "a link to /dev/zero: longest turn of the event loop %.1f ms (target < 100 ms); the "
      "reading ends after %.2f s: %s\n",
      z.longest, z.seconds, ended == PlotWindow::ReadFailed ? std::strerror(error) : "?");
  window.SetDrawingFile(fifo);
  const Turns waiting = Watch(window, [] { return false; }, 500, true);
  QElapsedTimer stop;
  stop.start();
  window.BreakOff();
  while (window.Busy()) QApplication::processEvents(QEventLoop::AllEvents, 1);
  std::printf(
      "a FIFO without a writer: longest turn of the event loop %.1f ms (target < 100 ms); "
      "broken off in %.1f ms\n",
      waiting.longest, stop.nsecsElapsed() / 1e6);
}

// A large SVG document read by the shown window, whole, then read again and
// broken off at a quarter, half and three quarters of that time: how long the
// window takes to give it up.
void SvgReading(int megabytes) {
  QTemporaryDir dir;
  const QString name = dir.filePath("big.svg");
  if (!WriteLargeSvg(name, size_t(megabytes) << 20)) {
    std::fprintf(stderr, "cannot write the SVG document\n");
    return;
  }
  PlotWindow window;
  window.resize(1200, 900);
  window.show();
  window.SetDrawingFile(name);
  const Turns read = Watch(window, [&] { return window.DrawingReady(); }, 300000, true);
  std::printf(
      "%d MB SVG: read in %.2f s; longest turn of the event loop %.1f ms (target < 100 ms), "
      "resized every 100 ms\n",
      megabytes, read.seconds, read.longest);
  for (int quarter = 1; quarter <= 3; ++quarter) {
    window.SetDrawingFile(name);
    const double after = read.seconds * quarter / 4;
    Watch(window, [] { return false; }, int(after * 1000), false);
    const bool reading = window.Running() == PlotWindow::Reading;
    QElapsedTimer stop;
    stop.start();
    window.BreakOff();
    while (window.Busy()) QApplication::processEvents(QEventLoop::AllEvents, 1);
    std::printf("%d MB SVG broken off after %.2f s: given up %.1f ms later (%s; target < 200 ms)\n",
                megabytes, after, stop.nsecsElapsed() / 1e6,
                reading ? "while reading" : "after the reading");
  }
}

// Notes how long the event loop, whichever runs, is kept from its next turn (a
// 5 ms timer), and acts once on the output dialog when it shows.
class LoopProbe {
 public:
  explicit LoopProbe(std::function<void(OutputDialog*)> onDialog) : onDialog(std::move(onDialog)) {
    clock.start();
    last = clock.nsecsElapsed();
    probe.setTimerType(Qt::PreciseTimer);
    QObject::connect(&probe, &QTimer::timeout, [this] {
      const qint64 now = clock.nsecsElapsed();
      longest = std::max(longest, (now - last) / 1e6 - kProbeMs);
      last = now;
      auto* d = qobject_cast<OutputDialog*>(QApplication::activeModalWidget());
      if (d && !dialogAt) {
        dialogAt = now / 1e9;
        this->onDialog(d);
      }
    });
    probe.start(kProbeMs);
  }
  double Seconds() const { return clock.nsecsElapsed() / 1e9; }

  static constexpr int kProbeMs = 5;
  double longest = 0;   // ms
  double dialogAt = 0;  // s from the start to the dialog, 0 while none showed

 private:
  std::function<void(OutputDialog*)> onDialog;
  QElapsedTimer clock;
  qint64 last;
  QTimer probe;
};

// A large drawing plotted and saved from a shown window: the measuring pass
// before the plot (the port a pseudo-terminal that nobody answers: the dialog is
// closed as soon as it shows) and the whole save, each with the longest turn of
// the event loop.
void Outputs(int megabytes) {
  QTemporaryDir dir;
  const QString big = dir.filePath("big.plt"), saved = dir.filePath("big.647");
  PtyMaster pty;
  const size_t bytes = WriteHpgl(big, megabytes);
  if (!bytes || pty.Open(9600) != 0) {
    std::fprintf(stderr, "cannot write the drawing or open a pseudo-terminal\n");
    return;
  }
  setenv("CM6470_COM2", pty.SlavePath().c_str(), 1);
  PlotWindow window;
  window.serial.Port = 1;  // COM2
  window.resize(1200, 900);
  window.show();
  window.SetDrawingFile(big);
  Watch(window, [&] { return !window.Busy(); }, 300000, false);
  if (!window.DrawingReady()) return;
  const double mb = bytes / 1048576.0;
  {
    LoopProbe turns([](OutputDialog* d) { d->reject(); });
    window.Plot();
    std::printf(
        "%.1f MB HPGL, the measuring pass before a plot: %.2f s to the dialog; longest turn of "
        "the event loop %.1f ms (target < 100 ms)\n",
        mb, turns.dialogAt, turns.longest);
  }
  {
    LoopProbe turns([](OutputDialog*) {});
    const int code = window.Save(saved);
    std::printf(
        "%.1f MB HPGL saved in %.2f s (%s, %.1f MB written); longest turn of the event loop "
        "%.1f ms (target < 100 ms)\n",
        mb, turns.Seconds(), code == QDialog::Accepted ? "whole" : "not whole",
        QFileInfo(saved).size() / 1048576.0, turns.longest);
  }
  // "Прервать" while -O reads and reorders, at a quarter, half and three
  // quarters of the whole save's time: how long until the window gives it up.
  window.optimise = true;
  QElapsedTimer whole;
  whole.start();
  window.Save(saved);
  const qint64 wholeMs = whole.elapsed();
  for (int quarter = 1; quarter <= 3; ++quarter) {
    QElapsedTimer since;
    QTimer later;
    later.setSingleShot(true);
    QObject::connect(&later, &QTimer::timeout, [&] {
      since.start();
      window.BreakOff();
    });
    later.start(int(wholeMs * quarter / 4));
    const int code = window.Save(saved);
    std::printf(
        "%.1f MB HPGL saved with -O in %.2f s, broken off after %.2f s: given up %.1f ms later "
        "(%s; target < 200 ms)\n",
        mb, wholeMs / 1e3, wholeMs * quarter / 4e3, since.isValid() ? since.nsecsElapsed() / 1e6 : 0.0,
        code == QDialog::Rejected ? "broken off" : "ended first");
  }
  window.optimise = false;
  unsetenv("CM6470_COM2");
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  Repaint(argc > 1 ? std::atoi(argv[1]) : 1000000);
  LoadHpgl(argc > 2 ? std::atoi(argv[2]) : 10);
  const int hostile = argc > 3 ? std::atoi(argv[3]) : 100;
  if (hostile > 0) Responsiveness(hostile);
  if (hostile > 0) SvgReading(50);
  Outputs(argc > 4 ? std::atoi(argv[4]) : hostile);
  return 0;
}
