#include "plotdesk/dcplotter.h"

#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cstdlib>
#include <thread>

#include "plotdesk/strokerecord.h"
#include "plotting/pen_colours.h"

namespace {

// Spans are drawn rightwards and downwards, where Qt's flat-capped aliased line
// leaves out exactly its end pixel; other directions leave out the start instead.
QPen SpanPen(const QColor& color) {
  QPen pen(color);
  pen.setWidth(1);
  pen.setCapStyle(Qt::FlatCap);
  return pen;
}

// Strokes waiting to be drawn are bounded so that a long run of one pen does not
// hold the whole drawing in pixel form.
constexpr size_t kBatch = 1 << 14;

}  // namespace

// Bresenham from a towards b, one call of pixel(x, y) per pixel; GDI leaves b out.
template <class Pixel>
void WalkGdiLine(QPoint a, QPoint b, bool withEnd, Pixel&& pixel) {
  const int dx = std::abs(b.x() - a.x()), dy = std::abs(b.y() - a.y());
  const int sx = b.x() < a.x() ? -1 : 1, sy = b.y() < a.y() ? -1 : 1;
  int x = a.x(), y = a.y();
  if (dx >= dy) {
    int error = 2 * dy - dx;
    for (int i = dx + (withEnd ? 1 : 0); i > 0; --i, x += sx) {
      pixel(x, y);
      if (error > 0) y += sy, error -= 2 * dx;
      error += 2 * dy;
    }
  } else {
    int error = 2 * dx - dy;
    for (int i = dy + (withEnd ? 1 : 0); i > 0; --i, y += sy) {
      pixel(x, y);
      if (error > 0) x += sx, error -= 2 * dy;
      error += 2 * dx;
    }
  }
}

void AppendGdiLine(std::vector<QLine>& spans, QPoint a, QPoint b, bool withEnd) {
  const bool rows = std::abs(b.x() - a.x()) >= std::abs(b.y() - a.y());
  // A run of pixels on one row (or column) becomes one span.
  bool open = false;
  QPoint first, last;
  auto close = [&] {
    if (!open) return;
    if (rows) {
      spans.emplace_back(std::min(first.x(), last.x()), first.y(),
                         std::max(first.x(), last.x()) + 1, first.y());
    } else {
      spans.emplace_back(first.x(), std::min(first.y(), last.y()), first.x(),
                         std::max(first.y(), last.y()) + 1);
    }
  };
  WalkGdiLine(a, b, withEnd, [&](int x, int y) {
    if (open && (rows ? y == first.y() : x == first.x())) {
      last = QPoint(x, y);
      return;
    }
    close();
    open = true;
    first = last = QPoint(x, y);
  });
  close();
}

void DrawGdiLine(QPainter& dc, const QColor& color, QPoint from, QPoint to) {
  std::vector<QLine> spans;
  AppendGdiLine(spans, from, to, false);
  if (spans.empty()) return;
  dc.setPen(SpanPen(color));
  dc.drawLines(spans.data(), static_cast<int>(spans.size()));
}

void FrameGdiRect(QPainter& dc, const QColor& color, const WinRect& r) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  dc.fillRect(r.left, r.top, r.Width(), 1, color);
  dc.fillRect(r.left, r.bottom - 1, r.Width(), 1, color);
  dc.fillRect(r.left, r.top, 1, r.Height(), color);
  dc.fillRect(r.right - 1, r.top, 1, r.Height(), color);
}

DCPlotter::DCPlotter(QPainter& d, const WinRect& a, const Paper& paper, const Coord& shift)
    : Plotter(paper, shift),
      dc(d),
      area(a),
      color(Qt::black),
      origin(paper.MLeft, paper.MBottom),
      scaleX((a.right - a.left - 1) / Size.x),
      scaleY((a.bottom - a.top - 1) / Size.y),
      // Exact: a power of two.
      stepX(scaleX / StrokeRecord::kGrid),
      stepY(scaleY / StrokeRecord::kGrid) {
  dc.setRenderHint(QPainter::Antialiasing, false);
  // On a plain 32-bit image without a transform the pixels are written directly,
  // the same pixels that the spans would give, at a fraction of the cost.
  auto* target = dc.device() && dc.device()->devType() == QInternal::Image
                     ? static_cast<QImage*>(dc.device())
                     : nullptr;
  if (target && dc.transform().isIdentity() && !dc.hasClipping() &&
      (target->format() == QImage::Format_RGB32 ||
       target->format() == QImage::Format_ARGB32_Premultiplied ||
       target->format() == QImage::Format_ARGB32)) {
    image = target;
    pixel = color.rgba();
  }
}

DCPlotter::~DCPlotter() { Flush(); }

QColor DCPlotter::PenColor(unsigned pen) {
  const PenRgb c = PenColour(pen);
  return QColor(c.r, c.g, c.b);
}

// Through the record's steps, so that a picture from the record and one of the
// drawing replayed are the same; a step is far below a pixel.
QPoint DCPlotter::Pixel(const Coord& c) const {
  return StepPixel(StrokeRecord::Step(c.x - origin.x), StrokeRecord::Step(c.y - origin.y));
}

QPoint DCPlotter::StepPixel(int x, int y) const {
  const int px = area.left + static_cast<int>(x * stepX);
  const int py = area.bottom - static_cast<int>(y * stepY) - 1;
  return QPoint(px, py);
}

int DCPlotter::DoMoveTo(const Coord& c) {
  MoveToPixel(Pixel(c));
  return 0;
}

void DCPlotter::MoveToPixel(QPoint to) {
  if (!movesOnly) {
    position = to;
    return;
  }
  movesOnly = false;
  LineToPixel(to);
  movesOnly = true;
}

void DCPlotter::ShowMovesOnly(bool on) {
  movesOnly = on;
  Flush();
  color = on ? QColor::fromRgba(kMoveColour) : Qt::black;
  pixel = color.rgba();
}

// GDI's line leaves out its end pixel; the pixel set afterwards completes it, so
// the stroke covers both ends.
int DCPlotter::DoLineTo(const Coord& c) { return LineToPixel(Pixel(c)); }

int DCPlotter::LineToPixel(QPoint to) {
  if (movesOnly) {
    position = to;
    return 0;
  }
  if (image) {
    const int w = image->width(), h = image->height();
    uchar* bits = image->bits();
    const qsizetype stride = image->bytesPerLine();
    const QRgb value = pixel;
    WalkGdiLine(position, to, true, [=](int x, int y) {
      if (unsigned(x) < unsigned(w) && unsigned(y) < unsigned(h)) {
        reinterpret_cast<QRgb*>(bits + y * stride)[x] = value;
      }
    });
    position = to;
    return 0;
  }
  AppendGdiLine(spans, position, to, true);
  position = to;
  if (spans.size() >= kBatch) Flush();
  return 0;
}

int DCPlotter::SelectPen(unsigned pen) {
  if (movesOnly) return 0;
  const QColor next = PenColor(pen);
  if (next != color) {
    Flush();
    color = next;
    pixel = color.rgba();
  }
  return 0;
}

void DCPlotter::Flush() {
  if (spans.empty()) return;
  const QPen saved = dc.pen();
  dc.setPen(SpanPen(color));
  dc.drawLines(spans.data(), static_cast<int>(spans.size()));
  dc.setPen(saved);
  spans.clear();
}

void DCPlotter::Play(const StrokeRecord& record, const std::atomic<bool>* stop, size_t begin,
                     size_t end) {
  const std::vector<StrokeRecord::Op>& ops = record.Ops();
  end = std::min(end, ops.size());
  if (begin > 0 && begin < end) {
    // The pen and the position that the operations before the part leave.
    for (size_t i = begin; i-- > 0;) {
      if (StrokeRecord::KindOf(ops[i]) == StrokeRecord::Pen) {
        SelectPen(ops[i].y);
        break;
      }
    }
    for (size_t i = begin; i-- > 0;) {
      if (StrokeRecord::KindOf(ops[i]) != StrokeRecord::Pen) {
        position = StepPixel(ops[i].x & ~StrokeRecord::kMoveBit, ops[i].y);
        break;
      }
    }
  }
  // Looking at the stop now and then costs nothing beside the strokes.
  constexpr size_t kLook = 4096;
  for (size_t i = begin; i < end; ++i) {
    if (stop && (i - begin) % kLook == 0 && *stop) return;
    const StrokeRecord::Op op = ops[i];
    switch (StrokeRecord::KindOf(op)) {
      case StrokeRecord::Move:
        MoveToPixel(StepPixel(op.x & ~StrokeRecord::kMoveBit, op.y));
        break;
      case StrokeRecord::Line:
        LineToPixel(StepPixel(op.x, op.y));
        break;
      case StrokeRecord::Pen:
        SelectPen(op.y);
        break;
    }
  }
}

void DCPlotter::PlayOnImage(QImage& image, const Paper& paper, const StrokeRecord& record,
                            const std::atomic<bool>* stop, unsigned threads) {
  PlayOnImage(image, WinRect{0, 0, image.width(), image.height()}, paper, record, stop, threads);
}

void DCPlotter::PlayOnImage(QImage& image, const WinRect& area, const Paper& paper,
                            const StrokeRecord& record, const std::atomic<bool>* stop,
                            unsigned threads, bool moves) {
  const size_t n = record.Size();
  if (!threads) threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
  if (n <= kParallelOps || threads < 2) {
    QPainter dc(&image);
    DCPlotter plotter(dc, area, paper, Coord(0, 0));
    plotter.ShowMovesOnly(moves);
    plotter.Play(record, stop);
    return;
  }
  const size_t part = (n + threads - 1) / threads;
  std::vector<QImage> layers(threads - 1);
  auto draw = [&](QImage& on, size_t k) {
    QPainter dc(&on);
    DCPlotter plotter(dc, area, paper, Coord(0, 0));
    plotter.ShowMovesOnly(moves);
    plotter.Play(record, stop, k * part, (k + 1) * part);
  };
  std::vector<std::thread> helpers;
  for (size_t k = 1; k < threads; ++k) {
    layers[k - 1] = QImage(image.size(), QImage::Format_ARGB32_Premultiplied);
    layers[k - 1].fill(Qt::transparent);
    helpers.emplace_back(draw, std::ref(layers[k - 1]), k);
  }
  draw(image, 0);
  for (std::thread& t : helpers) t.join();
  if (stop && *stop) return;
  QPainter dc(&image);
  for (const QImage& layer : layers) dc.drawImage(0, 0, layer);
}
