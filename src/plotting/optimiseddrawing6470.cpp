/*
 * Records a whole drawing as strokes in plotter steps, thins and reorders them, then plays the
 * result back on a plotter. The constructor does all the recording and arranging; playback exists
 * only if that ran to its end. Drawing, advancing and rewinding all go through playback, and a
 * sink turns its strokes into calls on the plotter.
 */
#include "plotting/optimiseddrawing6470.h"

#include "plotting/drawings.h"
#include "plotting/plotters.h"
#include "plotting/strokeoptimiser.h"
#include "plotting/strokerecorder6470.h"

namespace {

constexpr double kStepsPerMm = 20;

class Sink6470 : public StrokeSink {
 public:
  explicit Sink6470(Plotter6470& p) : plotter(p) {}

  void Pen(int32_t pen) override { plotter.SelectNumber(pen); }
  void Move(StepPoint p) override { plotter.MoveSteps(p.x, p.y); }
  void Draw(StepPoint p) override { plotter.DrawSteps(p.x, p.y); }

 private:
  Plotter6470& plotter;
};

// For a plotter of another kind (a screen): steps back to millimetres, the pen
// numbers back to the ones that select them.
class SinkMm : public StrokeSink {
 public:
  explicit SinkMm(Plotter& p) : plotter(p) {}

  // Pen numbers count from 1 here, SelectPen from 0: pen 1 is passed as 0.
  void Pen(int32_t pen) override { plotter.SelectPen(static_cast<unsigned>(pen - 1)); }
  // The divisor is a double, so fractions survive: 30 steps give 1.5 mm.
  void Move(StepPoint p) override { plotter.MoveTo(Coord(p.x / kStepsPerMm, p.y / kStepsPerMm)); }
  void Draw(StepPoint p) override { plotter.LineTo(Coord(p.x / kStepsPerMm, p.y / kStepsPerMm)); }

 private:
  Plotter& plotter;
};

}  // namespace

OptimisedDrawing6470::OptimisedDrawing6470(Drawing& drawing, const Paper& paper,
                                           const Coord& shift, std::size_t maxPoints,
                                           double toleranceMm, const StrokeOptimiser::Stop& stop)
    : store(maxPoints) {
  constexpr unsigned long kStopEvery = 4096;
  {
    StrokeRecorder6470 recorder(store, paper, shift);
    unsigned long n = 0;
    do {
      drawing >> recorder;
      // Asked only on each 4096th step, and an empty stop is not called.
      stopped = ++n % kStopEvery == 0 && stop && stop();
    } while (!stopped && ++drawing && !store.Overflowed());
    recorder.Close();
    length = recorder.Length();
  }
  if (stopped || !Held()) return;
  store.Thin(toleranceMm * kStepsPerMm);
  std::vector<StrokeRef> order = StrokeOptimiser::Arrange(store, StepPoint{}, stop);
  // Asked once more, so that an order made while stopping is dropped and playback stays empty.
  stopped = stop && stop();
  if (!stopped) playback.emplace(store, std::move(order));
}

OptimisedDrawing6470& OptimisedDrawing6470::operator>>(Plotter& plotter) {
  Play(plotter, nullptr);
  return *this;
}

bool OptimisedDrawing6470::Replay(Plotter& plotter, ReplayPause& pause) {
  return Play(plotter, &pause);
}

bool OptimisedDrawing6470::Play(Plotter& plotter, ReplayPause* pause) {
  // With nothing to play, the replay counts as finished.
  if (!playback) return true;
  // A Plotter6470 takes the steps as they are, without the way through millimetres.
  if (auto* writer = dynamic_cast<Plotter6470*>(&plotter)) {
    Sink6470 sink(*writer);
    return playback->Replay(sink, pause);
  }
  SinkMm sink(plotter);
  return playback->Replay(sink, pause);
}

int OptimisedDrawing6470::operator++() { return playback ? ++*playback : 0; }

int OptimisedDrawing6470::Rewind() {
  if (!playback) return 0;
  playback->Rewind();
  return store.Strokes() != 0;
}
