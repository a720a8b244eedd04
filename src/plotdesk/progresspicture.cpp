#include "plotdesk/progresspicture.h"

#include <QPainter>

#include "plotdesk/dcplotter.h"

namespace {

Coord Millimetres(long x, long y) {
  return Coord(x * MotionModel::kStepMm, y * MotionModel::kStepMm);
}

}  // namespace

ProgressPicture::ProgressPicture(QSize size, const Paper& p)
    : image(size, QImage::Format_ARGB32_Premultiplied), paper(p) {
  image.fill(Qt::transparent);
  plotter.OnStroke([this](int pen, long x0, long y0, long x1, long y1) {
    // A stroke with no pen held leaves nothing on the paper.
    if (pen > 0) pending.push_back({pen, Millimetres(x0, y0), Millimetres(x1, y1)});
  });
}

void ProgressPicture::Line(const std::string& line) { plotter.Line(line); }

bool ProgressPicture::Flush() {
  if (pending.empty() || image.isNull()) return false;
  QPainter layer(&image);
  {
    DCPlotter dc(layer, WinRect{0, 0, image.width(), image.height()}, paper, Coord(0, 0));
    for (const Stroke& s : pending) {
      // The drawings' pen indices count from 0, the plotter's pens from 1.
      dc.SelectPen(static_cast<unsigned>(s.pen - 1));
      dc.MoveTo(s.from);
      dc.LineTo(s.to);
    }
  }
  pending.clear();
  return true;
}
