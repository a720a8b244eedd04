#include "plotdesk/plotwindow.h"

#include <QFile>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

#include "hpgl/hpgl.h"
#include "plotdesk/papersetupdialog.h"
#include "plotdesk/serialsetupdialog.h"
#include "plotting/drawings.h"

namespace {

QRect ToQRect(const WinRect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

// Three 1-pixel polylines below and to the right of the sheet.
void PaintShadow(QPainter& dc, const WinRect& s) {
  const int l = s.left, t = s.top, r = s.right, b = s.bottom;
  for (int i = 1; i <= 3; ++i) {
    DrawGdiLine(dc, Qt::black, QPoint(l + 2, b + i), QPoint(r + i, b + i));
    DrawGdiLine(dc, Qt::black, QPoint(r + i, b + i), QPoint(r + i, t + 1));
  }
}

}  // namespace

bool Is6470Name(const QString& name) {
  const int dot = name.lastIndexOf('.');
  return (dot < 0 ? name : name.mid(dot + 1)) == QLatin1String("647");
}

PlotWindow::PlotWindow(QWidget* parent, size_t recordBound) : QWidget(parent), record(recordBound) {
  QPalette p = palette();
  p.setColor(QPalette::Window, QColor(kBackground));
  setPalette(p);
  setAutoFillBackground(true);
  // A resize repaints only what FitSheet asks for.
  setAttribute(Qt::WA_StaticContents);
}

PlotWindow::~PlotWindow() = default;

int PlotWindow::SetDrawingFile(const QString& name) {
  fileName = name;
  // Only one HPGL drawing may be read at a time: the old one goes first.
  drawing.reset();
  std::unique_ptr<Drawing> next;
  if (!name.isEmpty()) {
    const QByteArray file = QFile::encodeName(name);
    if (Is6470Name(name)) {
      next = std::make_unique<Drawing6470>(file.constData());
    } else {
      auto hpgl = std::make_unique<DrawingHPGL>(file.constData(), Coord(210, 148));
      Place(*hpgl, placement, paper);
      next = std::move(hpgl);
    }
    *next << paper;
  }
  SetDrawing(std::move(next));
  return 1;
}

void PlotWindow::SetDrawing(std::unique_ptr<Drawing> d) {
  drawing = std::move(d);
  record.Clear();
  recordTried = false;
  picture = QImage();
  update(ToQRect(SheetRect()));
}

void PlotWindow::PaperChanged() {
  if (drawing) *drawing << paper;
  record.Clear();
  recordTried = false;
  picture = QImage();
}

int PlotWindow::FitSheet(int cx, int cy) {
  if (cx < 40 || cy < 40) {
    previewWidth = previewHeight = 0;
    update();
    return 1;
  }
  // The picture's size is kept in 16 bits.
  cx = std::min(cx, 32767) - 10;
  cy = std::min(cy, 32767) - 10;
  const double W = paper.Size.x, H = paper.Size.y;
  int w = cx, h = static_cast<int>(H * cx / W);
  if (h > cy) {
    w = static_cast<int>(W * cy / H);
    h = cy;
  }
  if (w == previewWidth && h == previewHeight) {
    // Only the background, border and shadow around the sheet need painting.
    update(QRegion(rect()) - ToQRect(SheetRect()));
    return 0;
  }
  previewWidth = static_cast<short>(w);
  previewHeight = static_cast<short>(h);
  update();
  return 1;
}

WinRect PlotWindow::SheetRect() const {
  return WinRect{3, 3, 3 + previewWidth + 1, 3 + previewHeight + 1};
}

void PlotWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (!window()->isMinimized()) FitSheet(width(), height());
}

void PlotWindow::paintEvent(QPaintEvent* event) {
  if (previewWidth == 0 || previewHeight == 0) return;
  QPainter dc(this);
  const WinRect s = SheetRect();
  const int l = s.left, t = s.top, r = s.right, b = s.bottom;
  FrameGdiRect(dc, Qt::black, WinRect{l - 1, t - 1, r + 1, b + 1});
  PaintShadow(dc, s);
  // The region rather than its bounding rectangle: after FitSheet has kept the
  // picture's size, the region surrounds the sheet without touching it.
  if (!event->region().intersects(ToQRect(s))) return;

  dc.fillRect(ToQRect(s), Qt::white);
  QPen dashDot(QColor(255, 0, 0), 1, Qt::DashDotLine, Qt::FlatCap);
  dc.setPen(dashDot);
  dc.setBackgroundMode(Qt::OpaqueMode);  // the gaps are white
  dc.setBackground(Qt::white);
  const double W = paper.Size.x, H = paper.Size.y;
  const int xl = l + static_cast<int>(paper.MLeft * (r - l) / W);
  const int xr = r - static_cast<int>(paper.MRight * (r - l) / W);
  const int yt = t + static_cast<int>(paper.MTop * (b - t) / H);
  const int yb = b - static_cast<int>(paper.MBottom * (b - t) / H);
  if (xl > l) dc.drawLine(xl - 1, t, xl - 1, b);
  if (xr < r) dc.drawLine(xr, t, xr, b);
  if (yt > t) dc.drawLine(l, yt - 1, r, yt - 1);
  if (yb < b) dc.drawLine(l, yb, r, yb);
  dc.setBackgroundMode(Qt::TransparentMode);
  if (drawing) PaintDrawing(dc, WinRect{xl, yt, xr, yb});
}

void PlotWindow::PaintDrawing(QPainter& dc, const WinRect& area) {
  // An area of a pixel or less would give a zero or negative scale and turn the
  // drawing over; such a picture shows the empty sheet.
  if (area.Width() < 2 || area.Height() < 2) return;
  const QRect target = ToQRect(area);
  if (picture.isNull() || pictureArea != target) {
    if (!RenderPicture(WinRect{0, 0, area.Width(), area.Height()})) return;
    pictureArea = target;
  }
  dc.drawImage(target.topLeft(), picture);
}

// The drawing between the margin lines, on a transparent image of that size: the
// pixels do not depend on where the area lies, only on its size. False when the
// drawing is being sent and only reading it again could give the picture.
bool PlotWindow::RenderPicture(const WinRect& area) {
  if (leases && !record.Valid()) {
    picture = QImage();
    return false;
  }
  if (!recordTried) {
    recordTried = true;
    ++replays;
    record.Record(*drawing, paper);
    HintExtended();
  }
  picture = QImage(area.Width(), area.Height(), QImage::Format_ARGB32_Premultiplied);
  picture.fill(Qt::transparent);
  QPainter layer(&picture);
  DCPlotter plotter(layer, area, paper, Coord(0, 0));
  paintedFromRecord = record.Valid();
  if (paintedFromRecord) {
    plotter.Play(record);
    return true;
  }
  ++replays;
  drawing->Rewind();
  do {
    *drawing >> plotter;
  } while (++*drawing);
  return true;
}

void PlotWindow::SetExtended(bool on) {
  extended = on;
  set_hpgl_reading(on ? HpglReading::Extended : HpglReading::Classic);
}

void PlotWindow::HintExtended() {
  if (extended || !dynamic_cast<DrawingHPGL*>(drawing.get())) return;
  const std::string used = hpgl_extended_only(4);
  if (used.empty()) return;
  // Short enough for the status bar: the names first.
  emit ReadingHint(QString::fromStdString(used) +
                   QString::fromUtf8(" — не начерчено: нужна настройка «Читать HP-GL/2»"));
}

PlotWindow::DrawingLease::DrawingLease(PlotWindow& w) : window(w) { ++window.leases; }

PlotWindow::DrawingLease::~DrawingLease() {
  if (--window.leases == 0 && window.picture.isNull()) window.update(ToQRect(window.SheetRect()));
}

void PlotWindow::EditPaper() {
  PaperSetupDialog dialog(this, &paper);
  if (dialog.exec() != QDialog::Accepted) return;
  FitSheet(width(), height());
  PaperChanged();
  update();
}

void PlotWindow::EditPort() {
  SerialSetupDialog dialog(this, &serial);
  dialog.exec();
}
