#pragma once

#include <cstddef>
#include <optional>

#include "plotting/geometry.h"
#include "plotting/strokeplayback.h"
#include "plotting/strokestore.h"

class Drawing;
class Plotter6470;

// A drawing read whole, clipped and converted to steps as a Plotter6470 on the
// same paper would, and put in an order that draws the same segments with less
// pen-up travel (StrokeOptimiser). It is replayed into a Plotter6470 element by
// element, one stroke each, with the drawing's protocol: >> and ++ until ++
// answers 0.
class OptimisedDrawing6470 {
 public:
  // Reads the drawing from its first element to its end.
  OptimisedDrawing6470(Drawing& drawing, const Paper& paper, const Coord& shift,
                       std::size_t maxPoints = StrokeStore::kMaxPoints);

  // False when the drawing had too many points to hold: replay it as it is.
  bool Held() const { return !store.Overflowed(); }
  const StrokeStore& Store() const { return store; }

  OptimisedDrawing6470& operator>>(Plotter6470& plotter);
  int operator++();

 private:
  StrokeStore store;
  std::optional<StrokePlayback> playback;
};
