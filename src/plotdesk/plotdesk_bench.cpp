// Measures the picture: repainting a drawing of a million strokes, and the time
// from loading a 10 MB HPGL file to its first picture.
//   plotdesk_bench [strokes] [hpgl-megabytes]
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdio>
#include <string>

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

void LoadHpgl(int megabytes) {
  QTemporaryDir dir;
  const QString name = dir.filePath("big.plt");
  // Like a real export: pen-up jumps, then pen-down polylines of short strokes
  // (up to 5 mm), now and then another pen.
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
  FILE* f = std::fopen(QFile::encodeName(name).constData(), "wb");
  if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size()) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(name));
    return;
  }
  std::fclose(f);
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
    std::printf(
        "%.1f MB HPGL, %s: load to first picture %.1f ms, repaint %.1f ms, "
        "repaint at a new size %.1f ms (best of 4)\n",
        text.size() / 1048576.0, window.LastPaintUsedRecord() ? "recorded" : "replayed", first,
        again, resized);
  }
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  Repaint(argc > 1 ? std::atoi(argv[1]) : 1000000);
  LoadHpgl(argc > 2 ? std::atoi(argv[2]) : 10);
  return 0;
}
