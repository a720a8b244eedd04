#include "plotdesk/sheetview.h"

#include <algorithm>
#include <cmath>

void SheetView::Fit() {
  zoom = 1;
  shift = QPointF();
}

QRect SheetView::Sheet(const QRect& fitted) const {
  if (Fitted()) return fitted;
  const QPointF corner = QPointF(fitted.topLeft()) + shift;
  const int left = int(std::floor(corner.x())), top = int(std::floor(corner.y()));
  return QRect(left, top, int(std::lround(fitted.width() * zoom)),
               int(std::lround(fitted.height() * zoom)));
}

void SheetView::ZoomAt(double factor, QPointF at, const QRect& fitted, QSize window) {
  const double next = std::clamp(zoom * factor, 1.0, kMostZoom);
  if (next == 1) return Fit();
  // The sheet point under `at`, in fitted pixels, stays under it.
  const QPointF corner = QPointF(fitted.topLeft()) + shift;
  const QPointF under = (at - corner) / zoom;
  shift = at - under * next - QPointF(fitted.topLeft());
  zoom = next;
  Keep(fitted, window);
}

void SheetView::Pan(QPointF delta, const QRect& fitted, QSize window) {
  shift += delta;
  Keep(fitted, window);
}

void SheetView::Keep(const QRect& fitted, QSize window) {
  const QRect sheet = Sheet(fitted);
  const double keepX = std::min(kKeepVisible, sheet.width());
  const double keepY = std::min(kKeepVisible, sheet.height());
  // The corner may go as far left as leaves keepX of the sheet in the window,
  // and as far right as leaves keepX of it at the window's right edge.
  const double lowX = keepX - sheet.width() - fitted.left();
  const double highX = window.width() - keepX - fitted.left();
  const double lowY = keepY - sheet.height() - fitted.top();
  const double highY = window.height() - keepY - fitted.top();
  shift.setX(std::clamp(shift.x(), std::min(lowX, highX), std::max(lowX, highX)));
  shift.setY(std::clamp(shift.y(), std::min(lowY, highY), std::max(lowY, highY)));
}
