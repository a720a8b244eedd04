#pragma once
// The main window's client: the picture of the sheet with its margins and the
// loaded drawing, and the settings that plotting and saving use.

#include <QImage>
#include <QWidget>
#include <memory>

#include "plotdesk/dcplotter.h"
#include "plotdesk/strokerecord.h"
#include "plotting/geometry.h"
#include "plotting/outputrun.h"
#include "plotting/placement.h"
#include "plotting/serialparams.h"

class Drawing;
class QIODevice;
class Stream6470;

class PlotWindow : public QWidget {
  Q_OBJECT
 public:
  static constexpr QRgb kBackground = qRgb(245, 197, 114);

  explicit PlotWindow(QWidget* parent = nullptr, size_t recordBound = StrokeRecord::kDefaultBound);
  ~PlotWindow() override;

  QSize sizeHint() const override { return QSize(600, 400); }

  // Replaces the drawing by the one read from the file (none for an empty name).
  int SetDrawingFile(const QString& name);
  // Replaces the drawing; the picture is drawn anew.
  void SetDrawing(std::unique_ptr<Drawing> drawing);
  Drawing* CurrentDrawing() const { return drawing.get(); }

  // Fits the sheet's picture to a client area of cx x cy pixels; 1 when its size
  // changed or there is no room for it, 0 when it stayed the same.
  int FitSheet(int cx, int cy);
  WinRect SheetRect() const;

  // Held while the drawing is being sent (plotted or saved): repaints then must
  // not rewind it, and show the kept strokes or picture, or the sheet without
  // the drawing until the lease ends.
  class DrawingLease {
   public:
    explicit DrawingLease(PlotWindow& w);
    ~DrawingLease();
    DrawingLease(const DrawingLease&) = delete;
    DrawingLease& operator=(const DrawingLease&) = delete;

   private:
    PlotWindow& window;
  };

  void EditPaper();
  void EditPort();
  // "Положение чертежа": where HPGL drawings land, for the picture, plotting and saving.
  void EditPlacement();
  void Plot();
  int Save(const QString& name);

  SerialParams serial{1, 9600, 7, SerialParams::Even, 1, 0};
  Paper paper{0, 0, 420, 297, 1, 1, 1, 1};
  Placement placement = Placement::Centre;
  // Plotting and saving reorder the strokes for less pen-up travel.
  bool optimise = false;
  // HPGL read with the HP-GL/2 additions (plotline -x); the reading is process-wide.
  bool Extended() const { return extended; }
  void SetExtended(bool on);
  short previewWidth = 0, previewHeight = 0;

  // How the last paint drew the drawing: from the record, or by replaying it.
  bool LastPaintUsedRecord() const { return paintedFromRecord; }
  int Replays() const { return replays; }

 signals:
  // After an HPGL drawing is first read in the classic reading, when it uses what
  // only the HP-GL/2 reading draws: a line for the status bar.
  void ReadingHint(const QString& text);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void PaintDrawing(QPainter& dc, const WinRect& area);
  bool RenderPicture(const WinRect& area);
  void PaperChanged();
  void HintExtended();
  // Runs the output of the drawing into `os` through the output dialog; answers
  // the dialog's code. line, when given, wakes the dialog with the plotter's replies.
  int Output(Stream6470& os, OutputRun::Destination destination, QIODevice* line);

  QString fileName;
  std::unique_ptr<Drawing> drawing;
  StrokeRecord record;
  // The drawing as last drawn, and where: repainting the same area draws it again.
  QImage picture;
  QRect pictureArea;
  bool recordTried = false;
  bool paintedFromRecord = false;
  int replays = 0;
  int leases = 0;
  bool extended = false;
};

// True when a file of this name is read as CM-6470 commands: the text after the
// name's last "." is "647".
bool Is6470Name(const QString& name);
