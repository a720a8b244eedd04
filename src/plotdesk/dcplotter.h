#pragma once
// The picture of a drawing in a window: a plotter whose device draws lines with a
// QPainter, one colour per pen, in the manner of the Windows GDI.

#include <QColor>
#include <QImage>
#include <QLine>
#include <QPoint>
#include <atomic>
#include <cstdint>
#include <vector>

#include "plotting/plotters.h"

class QPainter;
class StrokeRecord;

// A pixel rectangle as Windows keeps it: right and bottom are exclusive.
struct WinRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
};

// The pixels of a GDI line from a to b, as 1-pixel spans to draw rightwards or
// downwards; GDI leaves b out, withEnd puts it in.
void AppendGdiLine(std::vector<QLine>& spans, QPoint a, QPoint b, bool withEnd);
// Lines drawn like GDI's LineTo: 1 pixel wide, aliased, the end point left out.
void DrawGdiLine(QPainter& dc, const QColor& color, QPoint from, QPoint to);
// GDI's FrameRect with a 1-pixel brush.
void FrameGdiRect(QPainter& dc, const QColor& color, const WinRect& r);

class DCPlotter : public Plotter {
 public:
  // area: the picture of the paper's working zone, between the margin lines.
  DCPlotter(QPainter& dc, const WinRect& area, const Paper& paper, const Coord& shift);
  ~DCPlotter() override;
  DCPlotter(const DCPlotter&) = delete;
  DCPlotter& operator=(const DCPlotter&) = delete;

  int SelectPen(unsigned pen) override;

  // Draws the device operations that a plotter on the same paper recorded, as if
  // the drawing had been replayed into this plotter; ends early once stop is set.
  // begin and end: a part of the record, drawn as it is drawn within the whole.
  void Play(const StrokeRecord& record, const std::atomic<bool>* stop = nullptr,
            size_t begin = 0, size_t end = SIZE_MAX);

  // A record of more than this many operations is drawn by several threads.
  static constexpr size_t kParallelOps = size_t{1} << 20;
  // Draws the record on image (transparent where nothing is drawn), whose whole
  // is the working zone: a large record in parts side by side, each on a layer of
  // its own, the layers laid over one another in order, which gives the pixels
  // of one plotter drawing them all. threads 0: as many as the machine has, up to 8.
  // area: the working zone's picture on the image (all of it when not given).
  // moves: draw only the pen-up moves, in kMoveColour.
  static void PlayOnImage(QImage& image, const Paper& paper, const StrokeRecord& record,
                          const std::atomic<bool>* stop, unsigned threads = 0);
  static void PlayOnImage(QImage& image, const WinRect& area, const Paper& paper,
                          const StrokeRecord& record, const std::atomic<bool>* stop,
                          unsigned threads = 0, bool moves = false);

  // The pen-up moves instead of the strokes: a faint line from where the pen
  // stood to where the next stroke begins, the strokes left out.
  static constexpr QRgb kMoveColour = 0xFFB4B4C8;
  void ShowMovesOnly(bool on);

  // The screen colour of a pen index as the drawings pass it (source pen - 1).
  static QColor PenColor(unsigned pen);
  // The pixel of a paper point, taken on the stroke record's steps.
  QPoint Pixel(const Coord& c) const;

 protected:
  int DoMoveTo(const Coord& c) override;
  int DoLineTo(const Coord& c) override;

 private:
  void Flush();
  // The pixel of a point in the record's steps from the zone's corner.
  QPoint StepPixel(int x, int y) const;
  int LineToPixel(QPoint to);
  void MoveToPixel(QPoint to);

  QPainter& dc;
  WinRect area;
  QColor color;
  Coord origin;
  double scaleX, scaleY;
  double stepX, stepY;  // pixels a step
  QPoint position;  // the device context's current position
  // Strokes of the current colour, drawn together: within one colour the order
  // of the pixels does not matter, and a pen change or the end draws them.
  std::vector<QLine> spans;
  QImage* image = nullptr;  // written directly when the painter allows it
  QRgb pixel = 0;
  bool movesOnly = false;
};
