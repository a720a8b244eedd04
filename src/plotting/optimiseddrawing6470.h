#pragma once

#include <cstddef>
#include <optional>

#include "plotting/drawings.h"
#include "plotting/geometry.h"
#include "plotting/plotters.h"
#include "plotting/strokeoptimiser.h"
#include "plotting/strokeplayback.h"
#include "plotting/strokestore.h"

// Another drawing read whole, clipped and converted to steps as a Plotter6470 on
// the same paper would, thinned (StrokeStore::Thin: the same ink with fewer points,
// or within a tolerance of it) and put in an order with less pen-up travel
// (StrokeOptimiser); one stroke is one element. Replayed into a
// Plotter6470 it writes the steps as they are; into any other plotter, the same
// points in millimetres.
class OptimisedDrawing6470 : public Drawing {
 public:
  // Reads the drawing from its first element to its end, which leaves it there.
  // toleranceMm: how far the strokes may move when simplified; 0 keeps the ink.
  // stop is asked every few thousand elements and strokes while the drawing is
  // read and put in order; once it answers true both end, and nothing is held.
  OptimisedDrawing6470(Drawing& drawing, const Paper& paper, const Coord& shift,
                       std::size_t maxPoints = StrokeStore::kMaxPoints,
                       double toleranceMm = 0, const StrokeOptimiser::Stop& stop = {});

  // False when the drawing had too many points to hold: replay it as it is.
  bool Held() const { return !store.Overflowed(); }
  // The reading or the ordering was stopped: there is nothing to replay.
  bool Stopped() const { return stopped; }
  const StrokeStore& Store() const { return store; }
  // The pen-down length of the drawing read, and what the paper kept of it.
  const DrawnLength& Length() const { return length; }

  int Rewind() override;
  OptimisedDrawing6470& operator>>(Plotter& plotter) override;
  // A stroke can hold millions of points: it stops between them.
  bool Replay(Plotter& plotter, ReplayPause& pause) override;
  int operator++() override;
  // The share of the strokes replayed.
  double Share() const override { return playback ? playback->Share() : 1; }

 private:
  bool Play(Plotter& plotter, ReplayPause* pause);

  StrokeStore store;
  std::optional<StrokePlayback> playback;
  DrawnLength length;
  bool stopped = false;
};
