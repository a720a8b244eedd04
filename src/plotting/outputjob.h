#pragma once
// The preparation of one output of a drawing, made once whatever follows it
// (an estimate, a save, a plot, or an estimate and then one of the others):
// the drawing opened by its kind and placed on the paper, with -O read whole and
// put in order, measured from the resume line on, and handed to an OutputRun
// on its first element.
//
//   OutputJob job(name, settings);
//   job.OnProgress(show);              // optional: how far each pass has come
//   job.Prepare(stop);                 // optional: with optimise, reads and reorders
//   OutputRun run(job.Source(), stream, job.RunSettings(OutputRun::Destination::File));
//   job.Follow(run);                   // optional: the progress while it sends
//
// The job owns the drawing it opened (or borrows one given to it, held with
// the lock its owner gives for the job's life) and the reordered one; it writes
// nothing: what it found is there for the caller to tell.

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "plotting/drawingkind.h"
#include "plotting/geometry.h"
#include "plotting/motionmodel.h"
#include "plotting/outputrun.h"
#include "plotting/placement.h"
#include "plotting/streamestimate.h"
#include "plotting/strokeoptimiser.h"
#include "plotting/strokestore.h"
#include "svg/svgpens.h"

class Drawing;
class OptimisedDrawing6470;

// Keeps whoever else replays a drawing off it while a job has borrowed it: a
// replay rewinds the drawing, and the interpreter's state is the process's.
class DrawingLock {
 public:
  // May wait until the others are off the drawing.
  virtual void Lock() = 0;
  virtual void Unlock() = 0;

 protected:
  ~DrawingLock() = default;
};

struct OutputSettings {
  Paper paper;
  Placement placement = Placement::Centre;  // of an HPGL or SVG drawing
  DrawingKind kind = DrawingKind::HPGL;
  bool optimise = false;   // strokes reordered for less pen-up travel
  double tolerance = 0;    // mm the strokes may move when simplified; 0: the same ink
  unsigned long from = 1;  // the line of the command stream to begin with
  MotionParams motion;     // for the time the plot takes
  long baud = 9600;        // the speed the line really runs at
  SvgPenChoice pens;       // an SVG drawing's pens given by hand
  std::size_t maxPoints = StrokeStore::kMaxPoints;  // that optimise holds at most
};

class OutputJob {
 public:
  // Asked every few thousand elements while the drawing is read or measured.
  using Stop = StrokeOptimiser::Stop;
  // How far the pass over the drawing has come: the share of it read or sent,
  // 0 to 1 (Drawing::Share), or -1 when the drawing cannot tell. Called on the
  // thread that makes the pass: as it begins, then every few thousand elements
  // while the drawing is read and reordered, and after every step of a run that
  // measures it or that the job follows.
  using Progress = std::function<void(double share)>;

  enum class Prepared {
    Ready,     // Source() is the drawing to send (reordered with optimise)
    TooLarge,  // too many points to reorder: the file's order goes out
    Stopped,   // given up while reading or reordering: there is nothing to send
  };

  // The drawing in the file `name`, opened the first time it is asked for.
  OutputJob(std::string name, const OutputSettings& settings);
  // A drawing open already (placed by its owner), borrowed for the job's life
  // and held with lock (when given) for as long: the job takes it first, and
  // then begins the drawing from its first element. It gives the drawing back
  // on its first element.
  OutputJob(Drawing& drawing, const OutputSettings& settings, DrawingLock* lock = nullptr);
  ~OutputJob();
  OutputJob(const OutputJob&) = delete;
  OutputJob& operator=(const OutputJob&) = delete;

  const OutputSettings& Settings() const { return settings; }
  // The file the drawing is read from; empty for a borrowed drawing.
  const std::string& Name() const { return name; }
  void OnProgress(Progress progress) { this->progress = std::move(progress); }

  // The drawing of the file, opened and placed on the first call.
  Drawing& Original();
  // With optimise, reads the drawing whole and puts it in order, once: later
  // calls answer what the first found. `read` is called after the reading and
  // before the drawing is rewound (which forgets what the reading noted).
  Prepared Prepare(const Stop& stop = {}, const std::function<void()>& read = {});
  // The drawing has been read and reordered (or given up) once already.
  bool WasPrepared() const { return prepared; }
  // The reordered drawing, or null (no optimise, too large, not prepared yet).
  OptimisedDrawing6470* Optimised() const { return optimised.get(); }
  // What goes out, prepared and rewound to its first element: the reordered
  // drawing when there is one.
  Drawing& Source();
  // Tells the progress while run, made on Source(), sends it: after every step
  // (the run's step observer is the job's from here on).
  void Follow(OutputRun& run);

  // The figures of the stream from the resume line on (and with the order
  // changed, of both orders); the drawing is prepared first. ended looks at the
  // run of the stream that goes out. False when stopped (or, prepared with a
  // stop, given up).
  bool Measure(StreamEstimate* out, const std::atomic<bool>* stop = nullptr,
               const std::function<void(OutputRun&)>& ended = {});

  // The figures of the stream that goes out alone, from the resume line on.
  bool MeasureSent(PlotReport* out, const std::atomic<bool>* stop = nullptr);

  OutputRun::Settings RunSettings(OutputRun::Destination destination) const {
    return {settings.paper, Coord(0, 0), destination};
  }

 private:
  EstimateSettings Estimate() const;
  // Follow for a run of `replayed`.
  void Follow(OutputRun& run, const Drawing& replayed);
  // Follow for the measuring passes' runs (none without a progress).
  std::function<void(OutputRun&, const Drawing&)> Begun();
  void Tell(const Drawing& replayed) const;

  const OutputSettings settings;
  const std::string name;
  std::unique_ptr<Drawing> owned;
  Drawing* drawing = nullptr;
  DrawingLock* const lock = nullptr;
  Progress progress;
  std::unique_ptr<OptimisedDrawing6470> optimised;
  bool prepared = false;
  Prepared outcome = Prepared::Ready;
};
