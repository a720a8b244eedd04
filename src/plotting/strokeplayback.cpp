/*
 * Turns an order of stroke references into calls on a sink, carrying the pen's number, place and
 * state from stroke to stroke to leave out needless selections and lifts.
 */
#include "plotting/strokeplayback.h"

#include <utility>

StrokePlayback::StrokePlayback(const StrokeStore& s, std::vector<StrokeRef> o)
    : store(s), order(std::move(o)) {}

StrokePlayback& StrokePlayback::operator>>(StrokeSink& sink) {
  if (next >= order.size()) return *this;
  PrefetchAhead(store, order.data(), next, order.size());
  const StrokeRef r = order[next];
  const std::size_t s = r & ~kReversed;
  // Strokes from before the first selection have kNoPen, which `pen` starts with, so at the head
  // of an order they select nothing.
  if (store.Pen(s) != pen) {
    pen = store.Pen(s);
    sink.Pen(pen);
    down = false;
  }
  const StepPoint* p = store.First(s);
  const std::size_t n = store.Count(s);
  const bool back = r & kReversed;
  const StepPoint entry = back ? p[n - 1] : p[0];
  const bool joined = down && entry == at;
  // The pen has already marked this point, and `at` and `down` still hold.
  if (joined && store.IsDot(s)) return *this;
  if (!joined) sink.Move(entry);
  for (std::size_t i = 1; i < n; ++i) sink.Draw(back ? p[n - 1 - i] : p[i]);
  at = back ? p[0] : p[n - 1];
  down = true;
  return *this;
}

int StrokePlayback::operator++() {
  if (next < order.size()) ++next;
  return next < order.size() ? 1 : 0;
}

void StrokePlayback::Rewind() {
  next = 0;
  pen = StrokeStore::kNoPen;
  at = StepPoint{};
  down = false;
}

void StrokePlayback::ReplayAll(StrokeSink& sink) {
  for (Rewind(); next < order.size(); ++next) *this >> sink;
}
