#include "plotting/outputjob.h"

#include "plotting/drawings.h"
#include "plotting/drawingsvg.h"
#include "plotting/optimiseddrawing6470.h"
#include "plotting/strokestore.h"

OutputJob::OutputJob(std::string name, const OutputSettings& settings)
    : settings(settings), name(std::move(name)) {}

OutputJob::OutputJob(Drawing& drawing, const OutputSettings& settings, DrawingLock* lock)
    : settings(settings), drawing(&drawing), lock(lock) {
  if (lock) lock->Lock();
  drawing.Rewind();
}

OutputJob::~OutputJob() {
  if (owned || !drawing) return;
  // Whatever replayed it last (a measuring pass, a run) left it at its end.
  drawing->Rewind();
  if (lock) lock->Unlock();
}

Drawing& OutputJob::Original() {
  if (drawing) return *drawing;
  owned = OpenDrawing(settings.kind, name.c_str(), settings.paper.Centre());
  drawing = owned.get();
  // A .647 file is in plotter steps already: it never moves.
  // Measured for -a fit, an HPGL drawing is read once when it fits the bound.
  if (auto* hpgl = dynamic_cast<DrawingHPGL*>(drawing))
    Place(*hpgl, settings.placement, settings.paper, DrawingHPGL::kHeldBytes);
  if (auto* svg = dynamic_cast<DrawingSVG*>(drawing)) {
    svg->UsePens(settings.pens);
    svg->Place(settings.placement, settings.paper);
  }
  return *drawing;
}

OutputJob::Prepared OutputJob::Prepare(const Stop& stop, const std::function<void()>& read) {
  if (prepared || !settings.optimise) return outcome;
  prepared = true;
  Drawing& original = Original();
  // Asked as often as the reading asks whether to stop; without a progress to
  // tell, the stop alone (none at all when not given).
  const Stop told = [&] {
    Tell(original);
    return stop && stop();
  };
  Tell(original);  // a pass begins
  optimised = std::make_unique<OptimisedDrawing6470>(original, settings.paper, Coord(0, 0),
                                                     settings.maxPoints, settings.tolerance,
                                                     progress ? told : stop);
  if (read) read();
  original.Rewind();
  if (optimised->Stopped()) {
    outcome = Prepared::Stopped;
  } else if (!optimised->Held()) {
    optimised.reset();
    outcome = Prepared::TooLarge;
  }
  return outcome;
}

Drawing& OutputJob::Source() {
  // Prepared without a stop when nobody prepared it before.
  Prepare();
  // Whatever replayed it last (a measuring pass, a run) left it at its end.
  Original().Rewind();
  if (optimised) {
    optimised->Rewind();
    return *optimised;
  }
  return *drawing;
}

void OutputJob::Follow(OutputRun& run) { Follow(run, optimised ? *optimised : *drawing); }

void OutputJob::Follow(OutputRun& run, const Drawing& replayed) {
  if (!progress) return;
  Tell(replayed);  // a pass begins
  run.OnStep([this, &replayed] { Tell(replayed); });
}

void OutputJob::Tell(const Drawing& replayed) const {
  if (progress) progress(replayed.Share());
}

std::function<void(OutputRun&, const Drawing&)> OutputJob::Begun() {
  if (!progress) return {};
  return [this](OutputRun& run, const Drawing& replayed) { Follow(run, replayed); };
}

EstimateSettings OutputJob::Estimate() const {
  return {settings.paper, settings.motion, settings.baud, settings.from};
}

bool OutputJob::Measure(StreamEstimate* out, const std::atomic<bool>* stop,
                        const std::function<void(OutputRun&)>& ended) {
  if (Prepare() == Prepared::Stopped) return false;
  Source();
  return EstimateStream(Original(), optimised.get(), Estimate(), out, stop, ended, Begun());
}

bool OutputJob::MeasureSent(PlotReport* out, const std::atomic<bool>* stop) {
  if (Prepare() == Prepared::Stopped) return false;
  Drawing& source = Source();
  StreamEstimate measuredSent;
  if (!EstimateStream(source, nullptr, Estimate(), &measuredSent, stop, {}, Begun()))
    return false;
  *out = measuredSent.report;
  return true;
}
