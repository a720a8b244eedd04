#include "plotdesk/plotwindow.h"

#include "plotdesk/progresspicture.h"

#include <QEventLoop>
#include <QFile>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QWheelEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "hpgl/hpgl.h"
#include "platform/l10n.h"
#include "plotdesk/drawinginput.h"
#include "plotdesk/papersetupdialog.h"
#include "plotdesk/serialsetupdialog.h"
#include "plotting/drawings.h"
#include "plotting/drawingsvg.h"
#include "plotting/plotreport.h"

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

// The names of what only the HP-GL/2 reading draws, when the classic reading
// met it in the drawing just read: a line for the status bar, or none.
QString ExtendedHint(const Drawing& drawing, bool extended) {
  if (extended || !dynamic_cast<const DrawingHPGL*>(&drawing)) return QString();
  const std::string used = hpgl_extended_only(4);
  if (used.empty()) return QString();
  // Short enough for the status bar: the names first.
  return QString::fromStdString(used) +
         QString::fromUtf8(Tr(" — не начерчено: нужна настройка «Читать HP-GL/2»"));
}

// The share of the pen-down length the working zone cut off, when it is worth
// telling, with the placement that fits an HPGL drawing in: a line, or none.
QString CutHint(const Drawing& drawing, const DrawnLength& length, Placement placement) {
  // Short enough for the status bar: the share and what to try.
  const long percent = CutPercent(length);
  if (!percent) return QString();
  const bool placeable = (dynamic_cast<const DrawingHPGL*>(&drawing) ||
                          dynamic_cast<const DrawingSVG*>(&drawing)) &&
                         placement != Placement::Fit;
  return QString::fromUtf8(Tr("За рабочим полем %1 % чертежа")).arg(percent) +
         QString::fromUtf8(placeable ? Tr(": попробуйте «Вписать в рабочее поле»") : "");
}

// The status bar's line after a reading: each hint that applies, then what of
// an SVG document was not drawn as it has it (the fonts replaced, images,
// references), as plotline tells it. Without a record (a drawing too large for
// it) nothing tells the length cut off.
QString HintsAfterReading(const Drawing& drawing, DrawingKind kind, bool extended,
                          const DrawnLength* length, Placement placement) {
  QStringList hints;
  if (kind == DrawingKind::Unknown)
    hints << QString::fromUtf8(Tr("Файл не похож на чертеж (пуст или содержит двоичные данные)"));
  for (const QString& hint : {ExtendedHint(drawing, extended),
                              length ? CutHint(drawing, *length, placement) : QString()}) {
    if (!hint.isEmpty()) hints << hint;
  }
  if (const auto* svg = dynamic_cast<const DrawingSVG*>(&drawing)) {
    for (const SvgNote& notice : svg->Notices()) hints << QString::fromStdString(notice.Shown(Tr));
  }
  return hints.join(QString::fromUtf8("; "));
}

// "line 3: why" of an SVG document that could not be read.
QString SvgFailure(const DrawingSVG& svg) {
  QString why = QString::fromStdString(svg.Failure().Shown(Tr));
  if (svg.FailureLine() > 0) why = QString(Tr("строка %1: ")).arg(svg.FailureLine()) + why;
  return why;
}

// The choice the text gives, none for a text that gives none.
SvgPenChoice PenChoice(const QString& text) {
  SvgPenChoice choice;
  if (!text.isEmpty()) ParsePenChoice(text.toUtf8().constData(), choice);
  return choice;
}

}  // namespace

// What a reading job found, handed to the GUI thread.
struct ReadOutcome {
  bool expected = false;  // a drawing was to be read
  bool present = false;   // and there was one
  int openError = 0;
  int readError = 0;
  QString failure;  // an SVG document that could not be read: where and why
  bool recordValid = false;
  QString hint;  // for the status bar
  Extent drawn;  // what the record keeps on the sheet
};

// A picture job's result.
struct PictureOutcome {
  QImage image;
  bool fromRecord = false;
};

PlotWindow::PlotWindow(QWidget* parent, size_t recordBound) : QWidget(parent), record(recordBound) {
  QPalette p = palette();
  p.setColor(QPalette::Window, QColor(kBackground));
  setPalette(p);
  setAutoFillBackground(true);
  // A resize repaints only what FitSheet asks for.
  setAttribute(Qt::WA_StaticContents);
  progress.setInterval(kProgressMs);
  connect(&progress, &QTimer::timeout, this, &PlotWindow::ShowProgress);
}

PlotWindow::~PlotWindow() = default;

int PlotWindow::SetDrawingFile(const QString& name) {
  fileName = name;
  if (name.isEmpty()) {
    StartReading([] { return OpenedDrawing(); }, false);
    return 1;
  }
  StartReading([name, control = worker.Controls()] {
    return OpenDrawing(name, Coord(210, 148), control);
  }, true);
  return 1;
}

void PlotWindow::SetDrawing(std::unique_ptr<Drawing> d) {
  const bool expected = d != nullptr;
  auto held = std::make_shared<std::unique_ptr<Drawing>>(std::move(d));
  StartReading([held] {
    OpenedDrawing opened;
    opened.drawing = std::move(*held);
    return opened;
  }, expected);
}

void PlotWindow::StartReading(Opener opener, bool expected) {
  const unsigned serial = ++readSerial;
  ++pictureSerial;
  ready = recordValid = false;
  drawnExtent = Extent();
  loaded = expected;
  picture = QImage();
  pictureKey = wanted = broken = PictureKey();
  // A new drawing makes whatever was being read of no use; new settings only
  // another reading with them, after a reading that opens the drawing (a FIFO
  // read once) has run to its end.
  worker.Cancel(Picturing | kReadingAgain | (opener ? unsigned(Reading) : 0u));
  auto outcome = std::make_shared<ReadOutcome>();
  outcome->expected = expected;
  worker.Post(
      opener ? unsigned(Reading) : kReadingAgain,
      [this, opener, outcome, paper = paper, placement = placement, extended = extended,
       pens = PenChoice(pens)](ReplayWorker::Control& c) {
        readThrough = false;
        // The interpreter's reading is process-wide; only this thread reads.
        set_hpgl_reading(extended ? HpglReading::Extended : HpglReading::Classic);
        record.Clear();
        if (opener) {
          // The interpreter reads one HPGL drawing at a time: the old one goes first.
          drawing.reset();
          OpenedDrawing opened = opener();
          drawing = std::move(opened.drawing);
          readKind = opened.kind;
          (opened.readFailed ? outcome->readError : outcome->openError) = opened.error;
        }
        if (!drawing) return;
        outcome->present = true;
        auto* hpgl = dynamic_cast<DrawingHPGL*>(drawing.get());
        // What the other reading draws has another extent: measure it again.
        if (hpgl && !opener && extended != readExtended) hpgl->layout = Layout();
        readExtended = extended;
        if (hpgl) Place(*hpgl, placement, paper);
        if (auto* svg = dynamic_cast<DrawingSVG*>(drawing.get())) {
          svg->UsePens(pens);
          svg->Place(placement, paper);
        }
        *drawing << paper;
        ++replays;
        if (!record.Record(*drawing, paper, &c.stop)) {
          // More than the record holds: read on to the end all the same, so that
          // a drawing counts as read only once it is known to end.
          while (!c.stop && ++*drawing) {
          }
        }
        outcome->recordValid = record.Valid();
        outcome->drawn = record.Drawn();
        if (!outcome->readError) outcome->readError = drawing->ReadError();
        if (auto* svg = dynamic_cast<const DrawingSVG*>(drawing.get()); svg && svg->Failed())
          outcome->failure = SvgFailure(*svg);
        outcome->hint = HintsAfterReading(*drawing, readKind, extended,
                                          outcome->recordValid ? &record.Length() : nullptr,
                                          placement);
        readThrough = !c.stop && !outcome->readError && outcome->failure.isEmpty();
      },
      [this, serial, outcome](bool stopped) {
        if (serial == readSerial) ReadFinished(*outcome, stopped);
      });
  if (!progress.isActive()) progress.start();
  update(ToQRect(SheetRect()));
}

void PlotWindow::ReadFinished(const ReadOutcome& o, bool stopped) {
  const bool failed = stopped || o.openError || o.readError || !o.failure.isEmpty();
  readFailure = o.failure;
  ready = o.present && !failed;
  recordValid = ready && o.recordValid;
  drawnExtent = recordValid ? o.drawn : Extent();
  if (!o.expected && !o.openError) return;
  update(ToQRect(SheetRect()));
  if (stopped) {
    emit DrawingRead(BrokenOff, ECANCELED);
  } else if (o.openError) {
    emit DrawingRead(OpenFailed, o.openError);
  } else if (o.readError || !o.failure.isEmpty()) {
    emit DrawingRead(ReadFailed, o.readError);
  } else {
    emit DrawingRead(Read, 0);
    if (!o.hint.isEmpty()) emit ReadingHint(o.hint);
  }
}

void PlotWindow::BreakOff() {
  // The preparation may have ended just now: its output must not start all the
  // same. Only the output is given up: a picture asked for meanwhile still comes.
  if (aside) {
    asideBroken = true;
    worker.Cancel(Preparing);
    return;
  }
  if (wanted.Valid()) broken = wanted;
  worker.Cancel(Reading | kReadingAgain | Picturing);
}

bool PlotWindow::Settle() {
  worker.Cancel(Picturing);
  worker.Wait();
  return ready && drawing;
}

bool PlotWindow::ReplayAside(const std::function<void(const std::atomic<bool>& stop)>& replay) {
  QEventLoop loop;
  bool done = false, stopped = false;
  if (aside++ == 0) asideBroken = false;
  emit OutputPreparing(true);
  worker.Post(
      Preparing, [&replay](ReplayWorker::Control& c) { replay(c.stop); },
      [&](bool s) {
        done = true;
        stopped = s;
        loop.quit();
      });
  if (!progress.isActive()) progress.start();
  if (!done) loop.exec();
  if (!done) {
    // The loop was ended from outside (the program quits): the job still uses replay.
    worker.Cancel(Preparing);
    worker.Wait();
    stopped = true;
  }
  const bool broken = stopped || asideBroken;
  --aside;
  emit OutputPreparing(false);
  return !broken;
}

void PlotWindow::ShowProgress() {
  if (!worker.Busy()) {
    progress.stop();
    emit Progress(NoWork, 0, 0);
    return;
  }
  const Work work = Running();
  if (!work) return;  // between two jobs
  // An output's job tells how far its pass has come, unless its drawing cannot:
  // then the bytes the worker has read.
  const double share = jobShare;
  if (work == Preparing && share >= 0) {
    constexpr qint64 kSteps = 1000;
    emit Progress(int(work), qint64(share * kSteps), kSteps);
    return;
  }
  const ReplayWorker::Control& c = *worker.Controls();
  emit Progress(int(work), c.done, c.total);
}

void PlotWindow::SettingsChanged() { StartReading(nullptr, loaded); }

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
    if (!view.Fitted()) {
      view.Pan(QPointF(), ToQRect(SheetRect()), size());
      update();
      return 0;
    }
    // Only the background, border and shadow around the sheet need painting.
    update(QRegion(rect()) - ToQRect(SheetRect()));
    return 0;
  }
  previewWidth = static_cast<short>(w);
  previewHeight = static_cast<short>(h);
  // A zoom belongs to the sheet's old size.
  view.Fit();
  update();
  return 1;
}

WinRect PlotWindow::SheetRect() const {
  return WinRect{3, 3, 3 + previewWidth + 1, 3 + previewHeight + 1};
}

WinRect PlotWindow::ShownSheet() const {
  const QRect r = view.Sheet(ToQRect(SheetRect()));
  return WinRect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

WinRect PlotWindow::MarginArea(const WinRect& sheet) const {
  const int l = sheet.left, t = sheet.top, r = sheet.right, b = sheet.bottom;
  const double W = paper.Size.x, H = paper.Size.y;
  return WinRect{l + static_cast<int>(paper.MLeft * (r - l) / W),
                 t + static_cast<int>(paper.MTop * (b - t) / H),
                 r - static_cast<int>(paper.MRight * (r - l) / W),
                 b - static_cast<int>(paper.MBottom * (b - t) / H)};
}

void PlotWindow::ZoomBy(double factor, QPointF at) {
  if (previewWidth == 0 || previewHeight == 0) return;
  if (at.x() < 0) at = QPointF(width() / 2.0, height() / 2.0);
  view.ZoomAt(factor, at, ToQRect(SheetRect()), size());
  update();
}

void PlotWindow::PanBy(QPointF delta) {
  if (previewWidth == 0 || previewHeight == 0) return;
  view.Pan(delta, ToQRect(SheetRect()), size());
  update();
}

void PlotWindow::FitView() {
  view.Fit();
  update();
}

void PlotWindow::ShowPenUp(bool on) {
  if (penUp == on) return;
  penUp = on;
  update(ToQRect(ShownSheet()));
}

QSizeF PlotWindow::DrawnSize() const {
  const Extent& e = drawnExtent;
  if (e.empty) return QSizeF();
  return QSizeF(e.max.x - e.min.x, e.max.y - e.min.y);
}

void PlotWindow::wheelEvent(QWheelEvent* event) {
  const int steps = event->angleDelta().y() / 120;
  if (!steps) return event->ignore();
  ZoomBy(std::pow(kZoomStep, steps), event->position());
  event->accept();
}

void PlotWindow::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  dragging = true;
  dragFrom = event->position().toPoint();
  setCursor(Qt::ClosedHandCursor);
}

void PlotWindow::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging) return QWidget::mouseMoveEvent(event);
  const QPoint at = event->position().toPoint();
  PanBy(at - dragFrom);
  dragFrom = at;
}

void PlotWindow::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !dragging) return QWidget::mouseReleaseEvent(event);
  dragging = false;
  unsetCursor();
}

void PlotWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (!window()->isMinimized()) FitSheet(width(), height());
}

void PlotWindow::paintEvent(QPaintEvent* event) {
  if (previewWidth == 0 || previewHeight == 0) return;
  QPainter dc(this);
  const WinRect s = ShownSheet();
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
  const WinRect m = MarginArea(s);
  const int xl = m.left, xr = m.right, yt = m.top, yb = m.bottom;
  if (xl > l) dc.drawLine(xl - 1, t, xl - 1, b);
  if (xr < r) dc.drawLine(xr, t, xr, b);
  if (yt > t) dc.drawLine(l, yt - 1, r, yt - 1);
  if (yb < b) dc.drawLine(l, yb, r, yb);
  dc.setBackgroundMode(Qt::TransparentMode);
  if (loaded) PaintDrawing(dc, WinRect{xl, yt, xr, yb});
}

void PlotWindow::PaintDrawing(QPainter& dc, const WinRect& area) {
  // An area of a pixel or less would give a zero or negative scale and turn the
  // drawing over; such a picture shows the empty sheet.
  if (area.Width() < 2 || area.Height() < 2) return;
  const QRect target = ToQRect(area);
  // Zoomed in, only the part in the window is drawn.
  const QRect visible = target & rect();
  if (visible.isEmpty()) return;
  const PictureKey key{target.translated(-visible.topLeft()), visible.size(), penUp};
  if (!(pictureKey == key) && !(broken == key)) {
    if (!(wanted == key)) RequestPicture(key, visible.topLeft());
    // A window that is not shown is painted only by render() and grab(), which
    // want the whole picture now.
    if (!isVisible()) worker.Wait();
  }
  // While plotting: what the plotter has confirmed in full colour, the rest faint.
  if (plotted) dc.setOpacity(kFaint);
  if (!picture.isNull()) {
    if (pictureKey == key) {
      dc.drawImage(visible.topLeft(), picture);
    } else {
      // The last picture, moved and stretched as its area has, until the one of
      // this view is there.
      const QRectF was(pictureAt.topLeft() + pictureKey.area.topLeft(), pictureKey.area.size());
      const double sx = target.width() / was.width(), sy = target.height() / was.height();
      const QRectF at(target.left() + (pictureAt.left() - was.left()) * sx,
                      target.top() + (pictureAt.top() - was.top()) * sy,
                      pictureAt.width() * sx, pictureAt.height() * sy);
      dc.drawImage(at, picture);
    }
  }
  if (!plotted) return;
  dc.setOpacity(1);
  dc.drawImage(target, plotted->Image());
}

// The drawing between the margin lines, on a transparent image of that size:
// from the record, or by replaying the drawing. While the drawing is being sent
// only the record can give it; without one the last picture stays, stretched,
// and the one of this size is drawn when the drawing is given back.
void PlotWindow::RequestPicture(const PictureKey& key, QPoint at) {
  worker.Cancel(Picturing);  // a picture of another size is of no use now
  const unsigned serial = ++pictureSerial;
  if (leases && !recordValid) {
    wanted = key;
    deferred = true;
    return;
  }
  wanted = key;
  const QSize size = key.size;
  const QRect area = key.area;
  const bool penUpMoves = key.penUp;
  auto outcome = std::make_shared<PictureOutcome>();
  worker.Post(
      Picturing,
      [this, size, area, penUpMoves, outcome, paper = paper,
       replay = !leases](ReplayWorker::Control& c) {
        if (!drawing || !readThrough || (!replay && !record.Valid())) return;
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        const WinRect on{area.left(), area.top(), area.left() + area.width(),
                         area.top() + area.height()};
        outcome->fromRecord = record.Valid();
        // The pen-up moves first, so that the strokes lie over them.
        for (const bool moves : {true, false}) {
          if (moves && !penUpMoves) continue;
          if (outcome->fromRecord) {
            DCPlotter::PlayOnImage(image, on, paper, record, &c.stop, 0, moves);
            continue;
          }
          QPainter layer(&image);
          DCPlotter plotter(layer, on, paper, Coord(0, 0));
          plotter.ShowMovesOnly(moves);
          ++replays;
          // Another window's worker may have read with the other reading since.
          set_hpgl_reading(readExtended ? HpglReading::Extended : HpglReading::Classic);
          drawing->Rewind();
          do {
            *drawing >> plotter;
          } while (++*drawing && !c.stop);
        }
        outcome->image = std::move(image);
      },
      [this, serial, key, at, outcome](bool stopped) {
        if (serial != pictureSerial) return;
        wanted = PictureKey();
        if (stopped) return;
        picture = std::move(outcome->image);
        pictureKey = key;
        pictureAt = QRect(at, key.size);
        if (!picture.isNull()) paintedFromRecord = outcome->fromRecord;
        update(ToQRect(ShownSheet()));
      });
  if (!progress.isActive()) progress.start();
}

void PlotWindow::SetExtended(bool on) { extended = on; }


PlotWindow::DrawingLease::DrawingLease(PlotWindow& w) : window(w) { window.Lock(); }

PlotWindow::DrawingLease::~DrawingLease() { window.Unlock(); }

// The output replays the drawing in the GUI thread: the worker must be idle
// first, and replays nothing while the lock is held.
void PlotWindow::Lock() {
  ++leases;
  Settle();
}

void PlotWindow::Unlock() {
  if (--leases == 0 && (deferred || picture.isNull())) {
    // A picture job from the record may still be drawing; a deferred one is not.
    if (deferred) wanted = PictureKey();
    deferred = false;
    pictureKey = PictureKey();
    update(ToQRect(SheetRect()));
  }
}

void PlotWindow::EditPaper() {
  PaperSetupDialog dialog(this, &paper);
  if (dialog.exec() != QDialog::Accepted) return;
  FitSheet(width(), height());
  SettingsChanged();
  update();
}

void PlotWindow::EditPort() {
  SerialSetupDialog dialog(this, &serial, &device);
  dialog.exec();
}
