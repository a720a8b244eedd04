#pragma once
// The main window's client: the picture of the sheet with its margins and the
// loaded drawing, and the settings that plotting and saving use.
//
// Reading the drawing and drawing its picture run on the replay worker, so that
// the window answers at once whatever the drawing; the window shows the sheet
// until the picture is there, and tells how far the work has come.

#include <QImage>
#include <QSizeF>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>

#include "plotdesk/dcplotter.h"
#include "plotdesk/replayworker.h"
#include "plotdesk/sheetview.h"
#include "plotdesk/strokerecord.h"
#include "plotting/geometry.h"
#include "plotting/motionmodel.h"
#include "plotting/outputjob.h"
#include "plotting/outputrun.h"
#include "plotting/papersize.h"
#include "plotting/placement.h"
#include "plotting/serialparams.h"

class AnswerWatch;
class Drawing;
class OutputDialog;
class ProgressPicture;
class QIODevice;
struct OpenedDrawing;
class Stream6470;

// The window lends its drawing to an output's job as a lock (DrawingLock): held,
// the worker replays nothing of it.
class PlotWindow : public QWidget, private DrawingLock {
  Q_OBJECT
 public:
  static constexpr QRgb kBackground = qRgb(245, 197, 114);
  // The opacity of what the plotter has not yet confirmed while plotting.
  static constexpr double kFaint = 0.25;

  explicit PlotWindow(QWidget* parent = nullptr, size_t recordBound = StrokeRecord::kDefaultBound);
  ~PlotWindow() override;

  QSize sizeHint() const override { return QSize(600, 400); }

  // What the worker is at.
  enum Work { NoWork = 0, Reading = 1, Picturing = 2, Preparing = 4 };
  // How a reading ended (DrawingRead).
  enum ReadEnd { Read, OpenFailed, ReadFailed, BrokenOff };

  // Replaces the drawing by the one read from the file (none for an empty name);
  // the reading runs on the worker and ends with DrawingRead.
  int SetDrawingFile(const QString& name);
  // Replaces the drawing; the picture is drawn anew.
  void SetDrawing(std::unique_ptr<Drawing> drawing);
  // The drawing as the worker holds it: to be looked at only once Settle() has
  // answered, or while a lease is held.
  Drawing* CurrentDrawing() const { return drawing.get(); }

  // True once the drawing has been read through with the current settings, so
  // that it can be plotted and saved.
  bool DrawingReady() const { return ready; }
  // Why the last reading failed when it was no read error (an SVG document that
  // could not be read), else empty.
  const QString& ReadFailure() const { return readFailure; }
  bool Busy() const { return worker.Busy(); }
  Work Running() const {
    const unsigned kind = worker.Running();
    return kind == kReadingAgain ? Reading : Work(kind);
  }
  // Stops what the worker is at: a reading ends with BrokenOff (the drawing is
  // then of no use), a picture stays away until the sheet's size changes, an
  // output being prepared is not made.
  void BreakOff();
  // Waits until the worker has read the drawing, stopping a picture on the way:
  // answers whether there is a drawing to send. The commands that send it are
  // offered only once it is ready, so this waits only when called directly.
  bool Settle();
  // Runs a replay of the drawing for an output on the worker, while a lease is
  // held; the window answers meanwhile, and its user can break the replay off
  // (BreakOff: the replay is told through stop). False when broken off.
  bool ReplayAside(const std::function<void(const std::atomic<bool>& stop)>& replay);
  // While ReplayAside waits: what would change the drawing or the settings must
  // wait too (the output goes on with them afterwards).
  bool PreparingOutput() const { return aside > 0; }

  // Fits the sheet's picture to a client area of cx x cy pixels; 1 when its size
  // changed or there is no room for it, 0 when it stayed the same.
  int FitSheet(int cx, int cy);
  // The fitted sheet; ShownSheet: where the zoomed and panned view puts it.
  WinRect SheetRect() const;
  WinRect ShownSheet() const;
  // The area between the margin lines on a sheet's rectangle.
  WinRect MarginArea(const WinRect& sheet) const;

  // Zoom (about a window point; the centre when none is given) and pan.
  static constexpr double kZoomStep = 1.25;
  void ZoomBy(double factor, QPointF at = QPointF(-1, -1));
  void PanBy(QPointF delta);
  void FitView();
  const SheetView& View() const { return view; }
  // The pen-up moves, faint, under the strokes.
  void ShowPenUp(bool on);
  bool PenUpShown() const { return penUp; }
  // The extent of what the drawing draws on the sheet, in mm; empty when the
  // drawing draws nothing or is not kept in memory.
  QSizeF DrawnSize() const;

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
  // "Продолжить черчение": plots from the first line the plotter had not
  // confirmed when the last plot ended early.
  void Resume();
  // The line a resumed plot begins with; 0 when there is nothing to go on with:
  // the last plot was finished or none ended early, or the drawing, the paper,
  // the placement or the stream's options have changed since.
  unsigned long ResumeLine() const;
  int Save(const QString& name);
  // "Оценка...": the figures of plotline -n for the drawing with the current
  // settings, in a message box; false when there is no drawing or the user broke
  // the measuring off.
  bool Estimate();
  // The text of that box; empty when broken off.
  QString EstimateText();

  SerialParams serial{1, 9600, 7, SerialParams::Even, 1, 0};
  // The device picked for the port; empty: the COM rule's (ComDevicePath).
  QString device;
  // The plotter's mechanics, for the time a plot takes.
  MotionParams motion;
  Paper paper = DefaultPaper();
  Placement placement = Placement::Centre;
  // An SVG drawing's pens given by hand, as plotline -P takes them ("#ff0000=2,
  // Outline=1", "only=2,3"); empty: by layers and colours. Bad text gives none.
  QString pens;
  // Plotting and saving reorder the strokes for less pen-up travel, simplified
  // within tolerance millimetres (0: the same ink with fewer points).
  bool optimise = false;
  double tolerance = 0;
  // HPGL read with the HP-GL/2 additions (plotline -x); the reading is process-wide.
  bool Extended() const { return extended; }
  void SetExtended(bool on);
  short previewWidth = 0, previewHeight = 0;

  // How the last picture drew the drawing: from the record, or by replaying it.
  bool LastPaintUsedRecord() const { return paintedFromRecord; }
  // While plotting: the picture of what the plotter has confirmed; null otherwise.
  const ProgressPicture* PlotProgress() const { return plotted.get(); }
  int Replays() const { return replays; }
  // The memory the kept strokes take (the worker must be idle).
  size_t RecordBytes() const { return record.Bytes(); }

 signals:
  // After an HPGL drawing is read in the classic reading, when it uses what
  // only the HP-GL/2 reading draws: a line for the status bar.
  void ReadingHint(const QString& text);
  // While plotting: the plotter has not answered for a while, or answers again.
  void OutputHint(const QString& text);
  // A reading has ended; error is the errno value of a failed open or read.
  void DrawingRead(int end, int error);
  // Every kProgressMs while the worker is busy, and once with NoWork after it.
  // total is 0 when the end is not known (done then counts bytes read).
  void Progress(int work, qint64 done, qint64 total);
  // When ReplayAside begins and ends.
  void OutputPreparing(bool on);
  // After a plot or a save: what became of it, for the status bar.
  void OutputEnded(const QString& text);

 public:
  static constexpr int kProgressMs = 100;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  // The worker's kind of job for a reading of the drawing already open.
  static constexpr unsigned kReadingAgain = 8;
  // Another drawing or other settings: opener (when given) gives the drawing on
  // the worker, which then places, measures and records it.
  // expected: a drawing is to be read (false for none, or a closed file).
  using Opener = std::function<OpenedDrawing()>;
  void StartReading(Opener opener, bool expected);
  void ReadFinished(const struct ReadOutcome& outcome, bool stopped);
  void PaintDrawing(QPainter& dc, const WinRect& area);
  // A picture of the drawing: the area between the margin lines (relative to
  // the visible part's corner), the visible part's size, and the pen-up moves.
  struct PictureKey {
    QRect area;
    QSize size;
    bool penUp = false;
    bool Valid() const { return size.isValid(); }
    bool operator==(const PictureKey&) const = default;
  };
  // at: where the visible part lies in the window.
  void RequestPicture(const PictureKey& key, QPoint at);
  void SettingsChanged();
  void ShowProgress();
  // What a caller of Output adds: a pass over the prepared job before the output
  // (its drawing goes out rewound; false when broken off), the start of the output once
  // nothing was broken off (false when its destination failed), a look at the
  // dialog, and a look when the dialog has ended but before a break-off sends
  // its closing line.
  struct OutputHooks {
    std::function<bool(OutputJob&)> before;
    std::function<bool()> start;
    std::function<void(OutputDialog&)> dialog;
    std::function<void()> ended;
  };
  // Runs the output of the drawing into `os` through the output dialog; answers
  // the dialog's code: Rejected without a dialog when the preparation was broken
  // off, Lost when start failed. line, when given, wakes the dialog with the
  // plotter's replies.
  int Output(Stream6470& os, OutputRun::Destination destination, QIODevice* line,
             const OutputHooks& hooks = {}, unsigned long from = 1);
  // The settings of an output of the drawing as the window has them.
  OutputSettings JobSettings(unsigned long from) const;
  // The job's progress into jobShare from here on.
  void FollowJob(OutputJob& job);
  // While a lease or an output's job holds the drawing.
  void Lock() override;
  void Unlock() override;
  void PlotFrom(unsigned long from);
  // Tells through OutputHint when the plotter falls silent (beyond the `busy`
  // seconds it is expected to work) and when it answers.
  void TellAnswers(AnswerWatch& answers, unsigned long confirmed, double now, double busy,
                   const std::string& where, long baud);

  // Where a plot that ended early stopped, and what its stream was made of.
  struct ResumePoint {
    unsigned long line = 0;
    unsigned reading = 0;  // readSerial: the same drawing read with the same settings
    Paper paper;
    Placement placement = Placement::Centre;
    bool optimise = false;
    double tolerance = 0;
    bool extended = false;
  };
  ResumePoint StreamNow(unsigned long line) const;
  ResumePoint resumePoint;
  // While a plot goes on: what the plotter has confirmed, shown over the rest.
  std::unique_ptr<ProgressPicture> plotted;

  QString fileName;
  // Used by the worker's jobs; here only while the worker is idle (Settle, a lease).
  std::unique_ptr<Drawing> drawing;
  StrokeRecord record;
  std::atomic<int> replays{0};
  bool readThrough = false;  // the last reading reached the drawing's end
  bool readExtended = false;  // the HPGL reading it was read with
  DrawingKind readKind = DrawingKind::HPGL;  // what its name and first bytes said

  // The GUI thread's own.
  bool loaded = false;       // a drawing has been given, whatever its reading gave
  bool ready = false;        // read through with the current settings
  QString readFailure;
  bool recordValid = false;  // as the last reading left the record
  Extent drawnExtent;        // and what it keeps on the sheet
  unsigned readSerial = 0, pictureSerial = 0;
  // The drawing as last drawn, and its size: the pixels do not depend on where
  // the area lies. wanted: the size a picture job is drawing; broken: the size
  // whose picture the user stopped.
  QImage picture;
  PictureKey pictureKey, wanted, broken;
  QRect pictureAt;  // where the picture's visible part lay in the window
  SheetView view;
  bool penUp = false;
  QPoint dragFrom;
  bool dragging = false;
  bool paintedFromRecord = false;
  int leases = 0;
  int aside = 0;             // ReplayAside is waiting
  // How far the pass of the output's job has come (OutputJob::Progress), set
  // on the thread that makes it: the preparation's on the worker.
  std::atomic<double> jobShare{-1};
  bool asideBroken = false;  // and was told to give up
  bool deferred = false;  // a picture asked for while the drawing was lent
  bool extended = false;  // the HPGL reading that the next reading job sets
  QTimer progress;
  ReplayWorker worker;  // last: its thread ends before what its jobs use goes
};

