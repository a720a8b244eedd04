#include "plotdesk/plotindicator.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

PlotIndicator::PlotIndicator(QWidget* parent, int id) : QWidget(parent), id(id) {
  setObjectName(QString::number(id));
  // The paint covers the whole control.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void PlotIndicator::Step() {
  if (forward) {
    ++pos;
    if (pos / 3 >= width() - kBlock) {
      forward = false;
      // A control narrower than the block turns at once; pos must not wrap.
      pos = pos >= 2 ? pos - 2 : 0;
    }
  } else if (pos == 0) {
    forward = true;
    pos = 1;
  } else {
    --pos;
  }
  update();
}

void PlotIndicator::SetShare(double s) {
  s = std::clamp(s, 0.0, 1.0);
  if (s == share) return;
  share = s;
  update();
}

void PlotIndicator::paintEvent(QPaintEvent* event) {
  const QRect c = rect();
  if (!event->region().intersects(c)) return;
  QPainter dc(this);
  // GDI's Rectangle: a one-pixel border inside the rectangle, the face within.
  dc.fillRect(c, Qt::black);
  dc.fillRect(c.adjusted(1, 1, -1, -1), Qt::white);
  // Right and bottom exclusive: rows 1 to height - 2, inside the border.
  if (share >= 0) {
    const int filled = int((c.width() - 2) * share);
    dc.fillRect(QRect(c.left() + 1, c.top() + 1, filled, c.height() - 2), QColor(0, 0, 255));
    return;
  }
  dc.fillRect(QRect(c.left() + pos / 3, c.top() + 1, kBlock, c.height() - 2), QColor(0, 0, 255));
}
