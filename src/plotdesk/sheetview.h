#pragma once
// Where the sheet's picture lies in the window once the user has zoomed and
// panned: the fitted sheet (PlotWindow::FitSheet) scaled about a point and
// shifted. Arithmetic only, so that it can be tested without a window.

#include <QPointF>
#include <QRect>
#include <QSize>

class SheetView {
 public:
  static constexpr double kMostZoom = 64;
  // How much of the sheet stays in the window however far it is panned (pixels).
  static constexpr int kKeepVisible = 40;

  double Zoom() const { return zoom; }
  bool Fitted() const { return zoom == 1 && shift.isNull(); }
  // Back to the sheet fitted to the window.
  void Fit();
  // Scales by factor about the window point at, which stays where it is; the
  // zoom stays within 1 and kMostZoom. fitted: the fitted sheet's rectangle.
  void ZoomAt(double factor, QPointF at, const QRect& fitted, QSize window);
  // Moves the sheet by delta pixels, as far as kKeepVisible of it stays in the window.
  void Pan(QPointF delta, const QRect& fitted, QSize window);
  // The sheet's rectangle in the window; right and bottom exclusive as in
  // WinRect. The fitted sheet when Fitted().
  QRect Sheet(const QRect& fitted) const;

 private:
  void Keep(const QRect& fitted, QSize window);

  double zoom = 1;
  QPointF shift;  // of the sheet's top-left corner from the fitted one's
};
