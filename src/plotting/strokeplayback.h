#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "plotting/replaypause.h"
#include "plotting/strokeoptimiser.h"
#include "plotting/strokestore.h"

// Where replayed strokes go, in the store's units.
class StrokeSink {
 public:
  virtual ~StrokeSink() = default;
  virtual void Pen(int32_t pen) = 0;
  // Pen up to p.
  virtual void Move(StepPoint p) = 0;
  // Pen down to p.
  virtual void Draw(StepPoint p) = 0;
};

// Replays a store's strokes in a given order, one stroke per element, like a
// drawing: after construction it holds the first element; >> replays it, ++ moves
// on and answers 0 past the last. A pen is selected when it changes; a stroke that
// starts where the last one of the same pen ended goes on from there without
// lifting the pen (a dot there adds nothing), and when it goes on straight, the
// draw to the point where they meet is left out.
class StrokePlayback {
 public:
  StrokePlayback(const StrokeStore& store, std::vector<StrokeRef> order);

  StrokePlayback& operator>>(StrokeSink& sink);
  // As >>, but stops between two points once `pause` asks for it, and goes on
  // from there when called again: true when the stroke is replayed to its end.
  bool Replay(StrokeSink& sink, ReplayPause* pause);
  int operator++();
  // Back to the first stroke, the pen as before it.
  void Rewind();
  // The share of the strokes before the current one.
  double Share() const { return order.empty() ? 1 : double(next) / double(order.size()); }
  // The whole order into sink.
  void ReplayAll(StrokeSink& sink);

 private:
  bool GoesStraightOn(StepPoint before, StepPoint exit) const;

  const StrokeStore& store;
  std::vector<StrokeRef> order;
  std::size_t next = 0;
  int32_t pen = StrokeStore::kNoPen;
  StepPoint at;
  bool down = false;  // the pen stands at `at`, down, after a stroke of `pen`
  std::size_t drawn = 0;  // points of the current stroke replayed before a pause
};
