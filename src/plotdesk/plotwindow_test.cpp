// The picture of the sheet: fitting, the pixels of the sheet, margins and shadow,
// the pen colours and end pixels, and the recorded picture against the replayed one.
#include "plotdesk/plotwindow.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QRandomGenerator>
#include <QtTest>
#include <algorithm>

#include "plotdesk/dcplotter.h"
#include "plotting/drawingsvg.h"
#include "plotdesk/testsupport.h"

namespace {

const QRgb kTan = qRgb(245, 197, 114);
const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kRed = qRgb(255, 0, 0);
const Paper kA3Paper(0, 0, 420, 297, 1, 1, 1, 1);

QImage Grab(PlotWindow& w, int cx, int cy) {
  w.resize(cx, cy);
  w.FitSheet(cx, cy);
  return w.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Where a paper point of the default sheet lands in a 600 x 400 client area:
// between the margin lines (4, 4, 554, 393), 549/418 and 388/295 pixels per mm.
QPoint Pixel600x400(double x, double y) {
  return QPoint(4 + int((x - 1) * (549.0 / 418)), 393 - int((y - 1) * (388.0 / 295)) - 1);
}

std::unique_ptr<ScriptDrawing> Script(std::vector<ScriptDrawing::Op> ops) {
  return std::make_unique<ScriptDrawing>(std::move(ops));
}

}  // namespace

class PlotWindowTest : public QObject {
  Q_OBJECT
 private slots:
  void FitsTheSheet_data();
  void FitsTheSheet();
  void KeepsTheSizeWhenTheOtherSideLimits();
  void GdiLinesLeaveOutTheirEndPixel_data();
  void GdiLinesLeaveOutTheirEndPixel();
  void PaintsTheSheetMarginsAndShadow();
  void PaintsA4UprightMargins();
  void PaintsNothingButBackgroundWhenTooSmall();
  void MapsPaperPointsToPixels();
  void ColoursEachPenAndCompletesTheEndPixel();
  void CutsStrokesAtTheMarginLine();
  void RecordedPictureEqualsReplayedPicture();
  void DirectPixelsEqualPaintedSpans();
  void RecordKeepsWithinItsBound();
  void RecordKeepsEachPointToAStep();
  void RecordDrawnInPartsEqualsDrawnWhole();
  void RecordIsRebuiltWhenThePaperChanges();
  void ZoomedAndPannedPictureShowsWhereTheSheetIs();
  void ShowsThePenUpMovesFaintUnderTheStrokes();
  void RepaintAroundTheSheetDoesNotReplay();
  void RepaintDuringOutputLeavesTheDrawingAlone();
  void ReadsTheKindTheNameSays();
  void ReadsAnSvgDrawingOrTellsWhyNot();
};

void PlotWindowTest::FitsTheSheet_data() {
  QTest::addColumn<int>("cx");
  QTest::addColumn<int>("cy");
  QTest::addColumn<int>("w");
  QTest::addColumn<int>("h");
  QTest::newRow("600x400") << 600 << 400 << 551 << 390;
  QTest::newRow("430x307") << 430 << 307 << 420 << 297;
  QTest::newRow("640x300, height limits") << 640 << 300 << 410 << 290;
  QTest::newRow("40x40") << 40 << 40 << 30 << 21;
  QTest::newRow("39 wide") << 39 << 400 << 0 << 0;
  QTest::newRow("39 high") << 400 << 39 << 0 << 0;
}

void PlotWindowTest::FitsTheSheet() {
  QFETCH(int, cx);
  QFETCH(int, cy);
  QFETCH(int, w);
  QFETCH(int, h);
  PlotWindow window;
  QCOMPARE(window.FitSheet(cx, cy), 1);
  QCOMPARE(window.previewWidth, w);
  QCOMPARE(window.previewHeight, h);
  // The same size again changes nothing, unless there is no room at all.
  QCOMPARE(window.FitSheet(cx, cy), w ? 0 : 1);
}

void PlotWindowTest::KeepsTheSizeWhenTheOtherSideLimits() {
  PlotWindow window;
  window.FitSheet(640, 300);
  QCOMPARE(window.FitSheet(700, 300), 0);
  QCOMPARE(window.previewWidth, 410);
  QCOMPARE(window.FitSheet(700, 301), 1);
}

void PlotWindowTest::GdiLinesLeaveOutTheirEndPixel_data() {
  QTest::addColumn<QPoint>("to");
  for (QPoint to : {QPoint(9, 5), QPoint(1, 5), QPoint(5, 1), QPoint(5, 9), QPoint(9, 9),
                    QPoint(1, 1), QPoint(8, 2), QPoint(2, 7), QPoint(7, 9), QPoint(3, 0)}) {
    QTest::newRow(qPrintable(QString("to %1,%2").arg(to.x()).arg(to.y()))) << to;
  }
}

// From (5, 5) in every direction: the start is drawn, the end is not, and the line
// has one pixel per step of its longer axis, each next to the one before.
void PlotWindowTest::GdiLinesLeaveOutTheirEndPixel() {
  QFETCH(QPoint, to);
  const QPoint from(5, 5);
  QImage img(11, 11, QImage::Format_RGB32);
  img.fill(Qt::white);
  QPainter dc(&img);
  DrawGdiLine(dc, Qt::black, from, to);
  dc.end();
  QCOMPARE(img.pixel(from), kBlack);
  QCOMPARE(img.pixel(to), kWhite);
  const int steps = std::max(std::abs(to.x() - from.x()), std::abs(to.y() - from.y()));
  int black = 0;
  for (int y = 0; y < 11; ++y) {
    for (int x = 0; x < 11; ++x) {
      if (img.pixel(x, y) != kBlack) continue;
      ++black;
      const QPoint d = QPoint(x, y) - from, whole = to - from;
      // Each pixel lies within half a pixel of the true line.
      const double cross = std::abs(double(d.x()) * whole.y() - double(d.y()) * whole.x());
      QVERIFY2(cross / std::max(std::abs(whole.x()), std::abs(whole.y())) <= 0.5,
               qPrintable(QString("stray pixel %1,%2").arg(x).arg(y)));
    }
  }
  QCOMPARE(black, steps);
  // With the end pixel, as a plotter's stroke is drawn.
  std::vector<QLine> spans;
  AppendGdiLine(spans, from, to, true);
  int pixels = 0;
  for (const QLine& l : spans) pixels += std::max(l.dx(), l.dy());
  QCOMPARE(pixels, steps + 1);
}

void PlotWindowTest::PaintsTheSheetMarginsAndShadow() {
  PlotWindow window;
  const QImage img = Grab(window, 600, 400);
  const WinRect s = window.SheetRect();
  QCOMPARE((std::array{s.left, s.top, s.right, s.bottom}), (std::array{3, 3, 555, 394}));
  QCOMPARE(img.pixel(0, 0), kTan);
  QCOMPARE(img.pixel(599, 399), kTan);
  // Border just outside the sheet.
  for (QPoint p : {QPoint(2, 2), QPoint(555, 2), QPoint(2, 394), QPoint(555, 394), QPoint(300, 2),
                   QPoint(2, 200)}) {
    QCOMPARE(img.pixel(p), kBlack);
  }
  QCOMPARE(img.pixel(1, 1), kTan);
  // Margin lines: dash-dot red on white along x = 3 and 554, y = 3 and 393.
  auto line = [&](QPoint from, QPoint step, int n) {
    int red = 0;
    for (int i = 0; i < n; ++i, from += step) {
      const QRgb c = img.pixel(from);
      if (c != kRed && c != kWhite) return -1;
      red += c == kRed;
    }
    return red;
  };
  for (int x : {3, 554}) QVERIFY(line(QPoint(x, 3), QPoint(0, 1), 391) > 100);
  for (int y : {3, 393}) QVERIFY(line(QPoint(3, y), QPoint(1, 0), 552) > 150);
  QVERIFY(line(QPoint(3, 3), QPoint(0, 1), 391) < 391);  // there are gaps
  // Inside the margins the sheet is white.
  QCOMPARE(line(QPoint(4, 4), QPoint(1, 0), 550), 0);
  QCOMPARE(line(QPoint(4, 392), QPoint(1, 0), 550), 0);
  QCOMPARE(line(QPoint(553, 4), QPoint(0, 1), 389), 0);
  // The shadow: three lines below and right, without their end points.
  QCOMPARE(img.pixel(4, 395), kTan);
  for (QPoint p : {QPoint(5, 395), QPoint(5, 397), QPoint(556, 395), QPoint(558, 397),
                   QPoint(556, 5), QPoint(558, 5)}) {
    QCOMPARE(img.pixel(p), kBlack);
  }
  QCOMPARE(img.pixel(556, 4), kTan);
  QCOMPARE(img.pixel(558, 4), kTan);
  QCOMPARE(img.pixel(559, 398), kTan);
}

void PlotWindowTest::PaintsA4UprightMargins() {
  PlotWindow window;
  window.paper = Paper(0, 0, 210, 297, 10, 10, 20, 20);
  const QImage img = Grab(window, 600, 400);
  QCOMPARE(window.previewWidth, 275);
  QCOMPARE(window.previewHeight, 390);
  auto hasRed = [&](int x0, int y0, int dx, int dy, int n) {
    for (int i = 0; i < n; ++i) {
      if (img.pixel(x0 + i * dx, y0 + i * dy) == kRed) return true;
    }
    return false;
  };
  for (int x : {15, 266}) QVERIFY(hasRed(x, 100, 0, 1, 100));
  for (int x : {14, 16, 265, 267}) QVERIFY(!hasRed(x, 100, 0, 1, 100));
  for (int y : {28, 368}) QVERIFY(hasRed(50, y, 1, 0, 100));
  for (int y : {27, 29, 367, 369}) QVERIFY(!hasRed(50, y, 1, 0, 100));
}

void PlotWindowTest::PaintsNothingButBackgroundWhenTooSmall() {
  PlotWindow window;
  window.SetDrawing(Script({MoveOp(10, 10), LineOp(400, 280)}));
  QImage img = Grab(window, 39, 200);
  for (int y = 0; y < img.height(); ++y) {
    for (int x = 0; x < img.width(); ++x) QCOMPARE(img.pixel(x, y), kTan);
  }
  // 40 x 40: a 30 x 21 sheet; its 1 mm margins are narrower than a pixel.
  img = Grab(window, 40, 40);
  for (int y = 4; y < 25; ++y) {
    for (int x = 4; x < 34; ++x) QVERIFY(img.pixel(x, y) != kRed);
  }
  QCOMPARE(img.pixel(3, 3), kWhite);
}

void PlotWindowTest::MapsPaperPointsToPixels() {
  PlotWindow window;
  // Three dots in black: strokes of zero length leave only their end pixel.
  window.SetDrawing(Script({MoveOp(1, 1), LineOp(1, 1), MoveOp(419, 296), LineOp(419, 296),
                            MoveOp(210, 148.5), LineOp(210, 148.5)}));
  const QImage img = Grab(window, 600, 400);
  for (QPoint p : {QPoint(4, 392), QPoint(553, 4), QPoint(278, 198)}) {
    QCOMPARE(img.pixel(p), kBlack);
    int black = 0;
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) black += img.pixel(p + QPoint(dx, dy)) == kBlack;
    }
    QCOMPARE(black, 1);
  }
}

void PlotWindowTest::ColoursEachPenAndCompletesTheEndPixel() {
  // Pen index as the drawings pass it, the colour, and the row the stroke is on.
  const std::pair<unsigned, QRgb> pens[] = {
      {0, kBlack},
      {1, kRed},
      {2, qRgb(0, 255, 0)},
      {3, qRgb(0, 0, 255)},
      {4, qRgb(200, 10, 255)},
      {5, qRgb(10, 150, 255)},
      {6, kBlack},
      {65535, kBlack},
  };
  std::vector<ScriptDrawing::Op> ops;
  double y = 280;
  for (auto [pen, colour] : pens) {
    ops.push_back(PenOp(pen));
    ops.push_back(MoveOp(100, y));
    ops.push_back(LineOp(200, y));
    y -= 20;
  }
  PlotWindow window;
  window.SetDrawing(Script(ops));
  const QImage img = Grab(window, 600, 400);
  y = 280;
  for (auto [pen, colour] : pens) {
    const QPoint a = Pixel600x400(100, y), b = Pixel600x400(200, y);
    for (int x = a.x(); x <= b.x(); ++x) QCOMPARE(img.pixel(x, a.y()), colour);
    QCOMPARE(img.pixel(b.x() + 1, a.y()), kWhite);
    QCOMPARE(img.pixel(a.x() - 1, a.y()), kWhite);
    y -= 20;
  }
}

void PlotWindowTest::CutsStrokesAtTheMarginLine() {
  PlotWindow window;
  window.SetDrawing(Script({PenOp(3), MoveOp(-50, 100), LineOp(500, 100)}));
  const QImage img = Grab(window, 600, 400);
  const QRgb blue = qRgb(0, 0, 255);
  const int row = Pixel600x400(0, 100).y();
  QCOMPARE(img.pixel(4, row), blue);
  QCOMPARE(img.pixel(553, row), blue);
  for (int x : {0, 2, 3, 554, 555, 560}) QVERIFY(img.pixel(x, row) != blue);
}

void PlotWindowTest::RecordedPictureEqualsReplayedPicture() {
  // Random strokes of all pens, many of them running off the sheet.
  QRandomGenerator random(6470);
  std::vector<ScriptDrawing::Op> ops;
  for (int i = 0; i < 3000; ++i) {
    if (i % 50 == 0) ops.push_back(PenOp(random.bounded(8)));
    const double x = random.bounded(480.0) - 30, y = random.bounded(360.0) - 30;
    ops.push_back(random.bounded(4) == 0 ? MoveOp(x, y) : LineOp(x, y));
  }
  PlotWindow recorded;
  recorded.SetDrawing(Script(ops));
  PlotWindow replayed(nullptr, 1000);  // far too small a bound: every paint replays
  replayed.SetDrawing(Script(ops));
  for (QSize size : {QSize(600, 400), QSize(1200, 900), QSize(97, 61)}) {
    const QImage a = Grab(recorded, size.width(), size.height());
    QVERIFY(recorded.LastPaintUsedRecord());
    const QImage b = Grab(replayed, size.width(), size.height());
    QVERIFY(!replayed.LastPaintUsedRecord());
    QCOMPARE(a, b);
  }
}

// A DCPlotter on a plain image writes pixels itself; on any other device it hands
// spans to the painter. Both give the same picture.
void PlotWindowTest::DirectPixelsEqualPaintedSpans() {
  QRandomGenerator random(20);
  const Paper paper(0, 0, 420, 297, 1, 1, 1, 1);
  QImage direct(300, 220, QImage::Format_RGB32);
  direct.fill(Qt::white);
  QPixmap painted(300, 220);
  painted.fill(Qt::white);
  {
    QPainter a(&direct), b(&painted);
    DCPlotter onImage(a, WinRect{5, 5, 295, 215}, paper, Coord());
    DCPlotter onPixmap(b, WinRect{5, 5, 295, 215}, paper, Coord());
    for (int i = 0; i < 2000; ++i) {
      const Coord c(random.bounded(440.0) - 10, random.bounded(317.0) - 10);
      for (DCPlotter* p : {&onImage, &onPixmap}) {
        if (i % 100 == 0) p->SelectPen(i / 100 % 7);
        i % 5 ? p->LineTo(c) : p->MoveTo(c);
      }
    }
  }
  QCOMPARE(painted.toImage().convertToFormat(QImage::Format_RGB32), direct);
}

void PlotWindowTest::RecordKeepsWithinItsBound() {
  // A move and 100 strokes inside the zone, then a pen and a stroke wholly outside.
  std::vector<ScriptDrawing::Op> ops{MoveOp(10, 10)};
  for (int i = 1; i <= 100; ++i) ops.push_back(LineOp(10 + i, 10 + i % 2));
  ops.push_back(PenOp(2));
  ops.push_back(MoveOp(500, 500));
  ops.push_back(LineOp(510, 500));
  ScriptDrawing drawing(ops);
  const size_t fits = 102 * StrokeRecord::kBytesPerOp;
  StrokeRecord record(fits);
  QVERIFY(record.Record(drawing, kA3Paper));
  QCOMPARE(record.Size(), size_t{102});
  QVERIFY(record.Bytes() <= fits);
  std::vector<StrokeRecord::Kind> kinds;
  record.Play([&](StrokeRecord::Kind k, const Coord&) { kinds.push_back(k); });
  QCOMPARE(kinds.front(), StrokeRecord::Move);
  QCOMPARE(kinds.back(), StrokeRecord::Pen);
  StrokeRecord small(fits - 1);
  QVERIFY(!small.Record(drawing, kA3Paper));
  QVERIFY(!small.Valid());
  QCOMPARE(small.Size(), size_t{0});
}

// Four bytes a point: the far corner of a sheet without margins, pens beyond 16
// bits and moves come back as recorded, each point within half a step.
void PlotWindowTest::RecordKeepsEachPointToAStep() {
  const Paper bare(0, 0, 420, 297, 0, 0, 0, 0);
  ScriptDrawing drawing({PenOp(70000), MoveOp(0.01, 0.02), LineOp(420, 297), PenOp(4),
                         MoveOp(123.456, 78.9), LineOp(123.4, 78.95)});
  StrokeRecord record;
  QVERIFY(record.Record(drawing, bare));
  QCOMPARE(record.Bytes(), record.Size() * 4);
  struct Played {
    StrokeRecord::Kind kind;
    Coord c;
  };
  std::vector<Played> played;
  record.Play([&](StrokeRecord::Kind k, const Coord& c) { played.push_back({k, c}); });
  const Played expected[] = {{StrokeRecord::Pen, Coord(65535, 0)},
                             {StrokeRecord::Move, Coord(0.01, 0.02)},
                             {StrokeRecord::Line, Coord(420, 297)},
                             {StrokeRecord::Pen, Coord(4, 0)},
                             {StrokeRecord::Move, Coord(123.456, 78.9)},
                             {StrokeRecord::Line, Coord(123.4, 78.95)}};
  QCOMPARE(played.size(), std::size(expected));
  for (size_t i = 0; i < played.size(); ++i) {
    QCOMPARE(played[i].kind, expected[i].kind);
    QVERIFY(std::abs(played[i].c.x - expected[i].c.x) <= 0.5 / StrokeRecord::kGrid);
    QVERIFY(std::abs(played[i].c.y - expected[i].c.y) <= 0.5 / StrokeRecord::kGrid);
  }
}

// A large record is drawn by several threads on layers of their own; where the
// parts meet, the pen and the position carry over, and a later stroke covers an
// earlier one of another colour as it does when one plotter draws them all.
void PlotWindowTest::RecordDrawnInPartsEqualsDrawnWhole() {
  QRandomGenerator random(7);
  std::vector<ScriptDrawing::Op> ops;
  for (int i = 0; i < 30000; ++i) {
    if (i % 997 == 0) ops.push_back(PenOp(random.bounded(7)));
    const Coord c(random.bounded(440.0) - 10, random.bounded(317.0) - 10);
    ops.push_back(i % 7 ? LineOp(c.x, c.y) : MoveOp(c.x, c.y));
  }
  // Parts only of a record past kParallelOps: the strokes repeated.
  std::vector<ScriptDrawing::Op> many;
  while (many.size() <= DCPlotter::kParallelOps) many.insert(many.end(), ops.begin(), ops.end());
  ScriptDrawing big(many);
  StrokeRecord large;
  QVERIFY(large.Record(big, kA3Paper));
  QImage whole(400, 290, QImage::Format_ARGB32_Premultiplied);
  whole.fill(Qt::transparent);
  QImage parts = whole;
  DCPlotter::PlayOnImage(whole, kA3Paper, large, nullptr, 1);
  DCPlotter::PlayOnImage(parts, kA3Paper, large, nullptr, 5);
  QCOMPARE(parts, whole);
}

// Zoomed in, the picture is drawn for the part in the window: a stroke lands
// where the zoomed sheet's mapping puts it, and moves with a pan; nothing of it
// is drawn where the unzoomed picture had it.
void PlotWindowTest::ZoomedAndPannedPictureShowsWhereTheSheetIs() {
  for (size_t bound : {StrokeRecord::kDefaultBound, size_t{0}}) {  // from the record, replayed
    PlotWindow window(nullptr, bound);
    window.SetDrawing(Script({MoveOp(150, 140), LineOp(270, 140), MoveOp(210, 100),
                              LineOp(210, 190)}));
    Grab(window, 600, 400);
    window.ZoomBy(4);  // about the window's centre
    const QImage zoomed = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    auto pixel = [&window](const Coord& c) {
      QImage scratch(1, 1, QImage::Format_RGB32);
      QPainter dc(&scratch);
      return DCPlotter(dc, window.MarginArea(window.ShownSheet()), window.paper, Coord())
          .Pixel(c);
    };
    const QPoint cross = pixel(Coord(210, 140)), right = pixel(Coord(250, 140));
    QVERIFY(QRect(0, 0, 600, 400).contains(right));
    QCOMPARE(zoomed.pixel(cross), kBlack);
    QCOMPARE(zoomed.pixel(right), kBlack);
    // The stroke's unzoomed place at x = 150 mm is now outside the window; the
    // sheet under that pixel is white.
    QCOMPARE(zoomed.pixel(Pixel600x400(150, 140)), kWhite);
    window.PanBy(QPointF(-30, 12));
    const QImage panned = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(panned.pixel(right + QPoint(-30, 12)), kBlack);
    QCOMPARE(panned.pixel(right + QPoint(-30, 14)), kWhite);
    window.FitView();
    QCOMPARE(window.grab().toImage().convertToFormat(QImage::Format_RGB32),
             Grab(window, 600, 400));
    QCOMPARE(Grab(window, 600, 400).pixel(Pixel600x400(150, 140)), kBlack);
  }
}

// The way the pen travels lifted, from the end of one stroke to the start of the
// next, shows in a faint colour when asked for, and the strokes stay on top.
void PlotWindowTest::ShowsThePenUpMovesFaintUnderTheStrokes() {
  for (size_t bound : {StrokeRecord::kDefaultBound, size_t{0}}) {
    PlotWindow window(nullptr, bound);
    window.SetDrawing(Script({MoveOp(50, 50), LineOp(100, 50), MoveOp(300, 50),
                              LineOp(300, 250), MoveOp(200, 20), LineOp(200, 100)}));
    const QPoint onTheMove = Pixel600x400(200, 50);  // also under the last stroke
    const QPoint moveOnly = Pixel600x400(150, 50);
    QImage plain = Grab(window, 600, 400);
    QCOMPARE(plain.pixel(moveOnly), kWhite);
    window.ShowPenUp(true);
    const QImage shown = Grab(window, 600, 400);
    QCOMPARE(shown.pixel(moveOnly), DCPlotter::kMoveColour);
    QCOMPARE(shown.pixel(onTheMove), kBlack);
    window.ShowPenUp(false);
    QCOMPARE(Grab(window, 600, 400), plain);
  }
}

void PlotWindowTest::RecordIsRebuiltWhenThePaperChanges() {
  PlotWindow window;
  window.SetDrawing(Script({MoveOp(10, 10), LineOp(200, 10)}));
  Grab(window, 600, 400);
  const int before = window.Replays();
  Grab(window, 600, 400);
  QCOMPARE(window.Replays(), before);  // painted from the record
  window.paper = Paper(0, 0, 297, 210, 1, 1, 1, 1);
  window.SetDrawing(Script({MoveOp(10, 10), LineOp(200, 10)}));
  Grab(window, 600, 400);
  QCOMPARE(window.Replays(), before + 1);
}

// A size change that keeps the picture's size repaints only around the sheet, and
// such a paint does not replay the drawing.
void PlotWindowTest::RepaintAroundTheSheetDoesNotReplay() {
  PlotWindow window(nullptr, 0);  // no record: each paint of the sheet replays
  window.SetDrawing(Script({MoveOp(10, 10), LineOp(200, 10)}));
  window.resize(640, 300);
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  QTRY_VERIFY(window.Replays() > 0);
  QTest::qWait(50);
  const int before = window.Replays();
  QCOMPARE(window.FitSheet(700, 300), 0);
  QTest::qWait(100);
  QCOMPARE(window.Replays(), before);
  QCOMPARE(window.FitSheet(640, 320), 1);
  QTRY_VERIFY(window.Replays() > before);
}

void PlotWindowTest::RepaintDuringOutputLeavesTheDrawingAlone() {
  PlotWindow window(nullptr, 0);  // no record: a picture needs the drawing read again
  window.SetDrawing(Script({PenOp(1), MoveOp(10, 150), LineOp(400, 150)}));
  const int row = Pixel600x400(0, 150).y();
  {
    // The lease waits for the worker's reading, which has tried the record.
    PlotWindow::DrawingLease sending(window);
    QCOMPARE(window.Replays(), 1);
    const QImage img = Grab(window, 600, 400);
    QCOMPARE(window.Replays(), 1);
    QCOMPARE(img.pixel(200, row), kWhite);  // the sheet, without the drawing
  }
  QCOMPARE(Grab(window, 600, 400).pixel(200, row), kRed);
  QCOMPARE(window.Replays(), 2);  // the record tried, then the replay
  // A picture kept from before stays on the screen while the drawing is sent.
  // The drawing's line: the most red pixels in a row between the margin lines.
  auto reds = [](const QImage& img) {
    int most = 0;
    for (int y = img.height() / 5; y < img.height() * 4 / 5; ++y) {
      int n = 0;
      for (int x = 0; x < img.width(); ++x) n += img.pixel(x, y) == kRed;
      most = std::max(most, n);
    }
    return most;
  };
  {
    PlotWindow::DrawingLease sending(window);
    QCOMPARE(Grab(window, 600, 400).pixel(200, row), kRed);
    QCOMPARE(window.Replays(), 2);
    // The window resized meanwhile: the kept picture, stretched, not an empty sheet.
    const int shown = reds(Grab(window, 900, 600));
    QVERIFY2(shown > 300, qPrintable(QString::number(shown)));
    QCOMPARE(window.Replays(), 2);
  }
  // The output done, the picture of the new size is drawn.
  QVERIFY(reds(Grab(window, 900, 600)) > 300);
  QCOMPARE(window.Replays(), 3);
}

void PlotWindowTest::ReadsTheKindTheNameSays() {
  QTemporaryDir dir;
  QVERIFY(QDir(dir.path()).mkdir("d.647"));
  for (const QString name : {"a.647", "a.plt", "d.647/x"}) {
    QFile file(dir.filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    PlotWindow window;
    window.SetDrawingFile(file.fileName());
    QVERIFY(window.Settle());  // read on the worker
    const bool is6470 = name == "a.647";
    QCOMPARE(dynamic_cast<Drawing6470*>(window.CurrentDrawing()) != nullptr, is6470);
    QCOMPARE(dynamic_cast<DrawingHPGL*>(window.CurrentDrawing()) != nullptr, !is6470);
    window.SetDrawingFile(QString());
    QVERIFY(!window.Settle());
    QVERIFY(!window.CurrentDrawing());
  }
}

void PlotWindowTest::ReadsAnSvgDrawingOrTellsWhyNot() {
  QTemporaryDir dir;
  struct Case {
    const char* text;
    int end;
    const char* failure;
    const char* hint;  // in the status bar, as plotline tells it
  } cases[] = {
      {"<svg xmlns='http://www.w3.org/2000/svg' width='100mm' height='100mm'>"
       "<path d='M0 0 H300' stroke='red'/></svg>",
       PlotWindow::Read, "", nullptr},
      {"<svg xmlns='http://www.w3.org/2000/svg'>\n<g>\n</svg>", PlotWindow::ReadFailed,
       "строка 3: документ XML не разобран: Opening and ending tag mismatch: g line 2 and svg", nullptr},
      {"<svg xmlns='http://www.w3.org/2000/svg' width='100mm' height='100mm'>"
       "<image href='a.png' width='10' height='10'/><text y='20' font-family='Arial'>A</text></svg>",
       PlotWindow::Read, "", "растровые изображения не чертятся; шрифт заменен штриховым: Arial"},
  };
  for (const Case& c : cases) {
    QFile file(dir.filePath("a.svg"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(c.text);
    file.close();
    PlotWindow window;
    QSignalSpy read(&window, &PlotWindow::DrawingRead);
    QSignalSpy hints(&window, &PlotWindow::ReadingHint);
    window.SetDrawingFile(file.fileName());
    window.Settle();
    QVERIFY(read.count() == 1 || read.wait(5000));
    QVERIFY(dynamic_cast<DrawingSVG*>(window.CurrentDrawing()));
    QCOMPARE(read.at(0).at(0).toInt(), c.end);
    QCOMPARE(hints.size(), c.hint ? 1 : 0);
    if (c.hint) QCOMPARE(hints.at(0).at(0).toString(), QString::fromUtf8(c.hint));
    QCOMPARE(window.ReadFailure(), QString::fromUtf8(c.failure));
    QCOMPARE(window.DrawingReady(), c.end == PlotWindow::Read);
  }
}

QTEST_MAIN(PlotWindowTest)
#include "plotwindow_test.moc"
