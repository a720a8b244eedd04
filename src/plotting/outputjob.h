#pragma once
// The preparation of one output of a drawing, made once whatever follows it
// (an estimate, a save, a plot, or an estimate and then one of the others):
// the drawing opened by its kind and placed on the paper, with -O read whole and
// put in order, measured from the resume line on, and handed to an OutputRun
// on its first element.
//
//   OutputJob job(name, settings);
//   job.Prepare(stop);                 // optional: with optimise, reads and reorders
//   OutputRun run(job.Source(), stream, job.RunSettings(OutputRun::Destination::File));
//
// The job owns the drawing it opened (or borrows one given to it) and the
// reordered one; it writes nothing: what it found is there for the caller to tell.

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
#include "svg/svgpens.h"

class Drawing;
class OptimisedDrawing6470;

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
};

class OutputJob {
 public:
  // Asked every few thousand elements while the drawing is read or measured.
  using Stop = StrokeOptimiser::Stop;

  enum class Prepared {
    Ready,     // Source() is the drawing to send (reordered with optimise)
    TooLarge,  // too many points to reorder: the file's order goes out
    Stopped,   // given up while reading or reordering: there is nothing to send
  };

  // The drawing in the file `name`, opened the first time it is asked for.
  OutputJob(std::string name, const OutputSettings& settings);
  // A drawing open already (placed by its owner), borrowed for the job's life.
  OutputJob(Drawing& drawing, const OutputSettings& settings);
  ~OutputJob();
  OutputJob(const OutputJob&) = delete;
  OutputJob& operator=(const OutputJob&) = delete;

  const OutputSettings& Settings() const { return settings; }

  // The drawing of the file, opened and placed on the first call.
  Drawing& Original();
  // With optimise, reads the drawing whole and puts it in order, once: later
  // calls answer what the first found. `read` is called after the reading and
  // before the drawing is rewound (which forgets what the reading noted).
  Prepared Prepare(const Stop& stop = {}, const std::function<void()>& read = {});
  // The reordered drawing, or null (no optimise, too large, not prepared yet).
  OptimisedDrawing6470* Optimised() const { return optimised.get(); }
  // What goes out, prepared and rewound to its first element: the reordered
  // drawing when there is one.
  Drawing& Source();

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

  const OutputSettings settings;
  const std::string name;
  std::unique_ptr<Drawing> owned;
  Drawing* drawing = nullptr;
  std::unique_ptr<OptimisedDrawing6470> optimised;
  bool prepared = false;
  Prepared outcome = Prepared::Ready;
};
