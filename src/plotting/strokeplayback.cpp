#include "plotting/strokeplayback.h"

#include <utility>

StrokePlayback::StrokePlayback(const StrokeStore& s, std::vector<StrokeRef> o)
    : store(s), order(std::move(o)) {}

StrokePlayback& StrokePlayback::operator>>(StrokeSink& sink) {
  Replay(sink, nullptr);
  return *this;
}

bool StrokePlayback::Replay(StrokeSink& sink, ReplayPause* pause) {
  if (next >= order.size()) return true;
  const StrokeRef r = order[next];
  const std::size_t s = r & ~kReversed;
  const StepPoint* p = store.First(s);
  const std::size_t n = store.Count(s);
  const bool back = r & kReversed;
  auto point = [&](std::size_t i) { return back ? p[n - 1 - i] : p[i]; };
  if (drawn == 0) {
    PrefetchAhead(store, order.data(), next, order.size());
    if (store.Pen(s) != pen) {
      pen = store.Pen(s);
      sink.Pen(pen);
      down = false;
    }
    const StepPoint entry = point(0);
    const bool joined = down && entry == at;
    if (joined && store.IsDot(s)) return true;
    if (!joined) sink.Move(entry);
    drawn = 1;
  }
  const std::size_t last = GoesStraightOn(point(n - 2), point(n - 1)) ? n - 1 : n;
  // A loop turned to begin elsewhere (TurnLoops) may have its old first point in a
  // straight run now.
  for (std::size_t i = drawn; i < last; ++i) {
    if (pause && i != drawn && pause->Now()) {
      drawn = i;
      return false;
    }
    if (i + 1 == n || !Between(point(i - 1), point(i), point(i + 1))) sink.Draw(point(i));
  }
  drawn = 0;
  at = point(n - 1);
  down = true;
  return true;
}

// The next stroke in the order goes on from this one's exit without lifting the pen
// in the direction of this one's last segment, from `before` to `exit`: the draw
// to the exit is left to the next stroke's first draw.
bool StrokePlayback::GoesStraightOn(StepPoint before, StepPoint exit) const {
  if (next + 1 >= order.size()) return false;
  const StrokeRef r = order[next + 1];
  const std::size_t s = r & ~kReversed;
  if (store.Pen(s) != pen || store.IsDot(s)) return false;
  const StepPoint* p = store.First(s);
  const std::size_t n = store.Count(s);
  const bool back = r & kReversed;
  const StepPoint entry = back ? p[n - 1] : p[0], then = back ? p[n - 2] : p[1];
  return entry == exit && Between(before, exit, then);
}

int StrokePlayback::operator++() {
  drawn = 0;
  if (next < order.size()) ++next;
  return next < order.size() ? 1 : 0;
}

void StrokePlayback::Rewind() {
  next = 0;
  drawn = 0;
  pen = StrokeStore::kNoPen;
  at = StepPoint{};
  down = false;
}

void StrokePlayback::ReplayAll(StrokeSink& sink) {
  for (Rewind(); next < order.size(); ++next) *this >> sink;
}
