#pragma once

#include "plotting/plotters.h"
#include "plotting/strokestore.h"

// A plotter that writes nothing: it clips as a Plotter6470 on the same paper does
// and keeps what that one would draw, in plotter steps, pens as the numbers "SP"
// would select, in a store it does not own.
class StrokeRecorder6470 : public Plotter {
 public:
  StrokeRecorder6470(StrokeStore& store, const Paper& paper, const Coord& shift);

  int SelectPen(unsigned pen) override;

 protected:
  int DoMoveTo(const Coord& c) override;
  int DoLineTo(const Coord& c) override;
  void DoClose() override;

 private:
  StrokeStore* store;
};
