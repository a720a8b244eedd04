#include "plotting/streamestimate.h"

#include "plotting/measuringstream6470.h"
#include "plotting/optimiseddrawing6470.h"
#include "plotting/outputrun.h"
#include "plotting/resumestream6470.h"

namespace {

// Nothing waits in a measuring run: each step may replay a large part of it, and
// a stop is looked at between steps.
constexpr unsigned kBudget = 1u << 14;

// The whole drawing into the stream; answers the elements replayed, or -1 when
// stopped.
using Begun = std::function<void(OutputRun&, const Drawing&)>;

long Run(Drawing& drawing, Stream6470& os, const Paper& paper, const std::atomic<bool>* stop,
         const Begun& begun, const std::function<void(OutputRun&)>& ended = {}) {
  OutputRun run(drawing, os, {paper, Coord(0, 0), OutputRun::Destination::File});
  if (begun) begun(run, drawing);
  while (!run.Ended()) {
    if (stop && *stop) return -1;
    run.Step(kBudget);
  }
  if (ended) ended(run);
  return static_cast<long>(run.Elements());
}

}  // namespace

bool EstimateStream(Drawing& drawing, OptimisedDrawing6470* optimised, const EstimateSettings& s,
                    StreamEstimate* out, const std::atomic<bool>* stop,
                    const std::function<void(OutputRun&)>& ended, const Begun& begun) {
  MeasuringStream6470 measured(s.motion, s.baud);
  ResumeStream6470 os(measured, s.from);
  long elements = 0;
  if (optimised) {
    MeasuringStream6470 plain(s.motion, s.baud);
    elements = Run(drawing, plain, s.paper, stop, begun);
    if (elements < 0) return false;
    out->unoptimised = MakePlotReport(plain, elements, s.baud);
    out->optimised = true;
    // Resumed, the stream that goes out is a part: the figures set against the
    // file's order are those of the whole reordered stream.
    if (s.from > 1) {
      MeasuringStream6470 whole(s.motion, s.baud);
      if (Run(*optimised, whole, s.paper, stop, begun) < 0) return false;
      optimised->Rewind();
      out->reordered = MakePlotReport(whole, elements, s.baud);
    }
  }
  Drawing& source = optimised ? *optimised : drawing;
  const long replayed = Run(source, os, s.paper, stop, begun, ended);
  if (replayed < 0) return false;
  // Strokes are no HPGL instructions: the count stays the file's.
  if (!optimised) elements = replayed;
  out->report = MakePlotReport(measured, elements, s.baud);
  if (out->optimised && s.from <= 1) out->reordered = out->report;
  out->lines = os.Lines();
  return true;
}
