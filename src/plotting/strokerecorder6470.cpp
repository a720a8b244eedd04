/*
 * Passes the pens, moves and draws it receives on to the store, in the whole steps of Plotter6470.
 */
#include "plotting/strokerecorder6470.h"

namespace {

StepPoint Steps(const Coord& c) {
  return {static_cast<int32_t>(Plotter6470::convert(c.x)),
          static_cast<int32_t>(Plotter6470::convert(c.y))};
}

}  // namespace

StrokeRecorder6470::StrokeRecorder6470(StrokeStore& s, const Paper& paper, const Coord& shift)
    : Plotter(paper, shift), store(&s) {
  Trim(Plotter6470::Reach());
}

int StrokeRecorder6470::SelectPen(unsigned pen) {
  store->SelectPen(static_cast<int32_t>(Plotter6470::PenNumber(pen)));
  return 0;
}

int StrokeRecorder6470::DoMoveTo(const Coord& c) {
  store->MoveTo(Steps(c));
  return 0;
}

int StrokeRecorder6470::DoLineTo(const Coord& c) {
  store->DrawTo(Steps(c));
  return 0;
}

// Ends the last stroke: until then an open dot holds one point, not the two that readers count on.
void StrokeRecorder6470::DoClose() { store->Finish(); }
