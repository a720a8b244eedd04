#include "plotting/strokestore.h"

#include <algorithm>
#include <iterator>

namespace {

// The arrays grow by a quarter at a time, so that neither the spare room nor the
// copy while growing costs as much as doubling would.
template <class T>
void Append(std::vector<T>& v, T x) {
  if (v.size() == v.capacity()) v.reserve(v.size() + v.size() / 4 + 64);
  v.push_back(x);
}

}  // namespace


void StrokeStore::SelectPen(int32_t p) {
  EndStroke();
  pen = p;
}

void StrokeStore::MoveTo(StepPoint p) {
  EndStroke();
  at = p;
}

void StrokeStore::DrawTo(StepPoint p) {
  if (!overflowed) {
    if (!open) {
      Append(starts, static_cast<uint32_t>(points.size()));
      if (pens.empty() || pens.back().pen != pen)
        Append(pens, PenRun{static_cast<uint32_t>(starts.size() - 1), pen});
      open = true;
      Push(at);
    }
    if (!(p == at)) Push(p);
  }
  at = p;
}

// Reordering needs about 20 bytes a stroke of work arrays on top of the store, so
// the spare room of the arrays adds to the peak. Giving it back copies an array
// while the old one is still held: for the points that costs less than the work
// arrays only where strokes are short (a few points each), and there it is done.
void StrokeStore::Finish() {
  EndStroke();
  starts.shrink_to_fit();
  if (2 * points.size() <= 5 * starts.size()) points.shrink_to_fit();
}

void StrokeStore::Push(StepPoint p) {
  if (overflowed) return;
  if (points.size() >= limit) return Overflow();
  Append(points, p);
}

// A stroke that never left its start point is a dot: one draw to the same point.
void StrokeStore::EndStroke() {
  if (!open) return;
  open = false;
  if (points.size() - starts.back() == 1) Push(points.back());
}

// A stroke cut off before its second point is dropped.
void StrokeStore::Overflow() {
  overflowed = true;
  open = false;
  if (!starts.empty() && points.size() - starts.back() < 2) {
    points.resize(starts.back());
    starts.pop_back();
    if (pens.back().first == starts.size()) pens.pop_back();
  }
}

std::size_t StrokeStore::Bytes() const {
  return points.capacity() * sizeof(StepPoint) + starts.capacity() * sizeof(uint32_t) +
         pens.capacity() * sizeof(PenRun);
}

void StrokeStore::TurnLoop(std::size_t s, std::size_t k) {
  // The last point repeats the first: the others go round, and the new first
  // point closes the loop again.
  const auto first = points.begin() + starts[s], last = points.begin() + End(s) - 1;
  std::rotate(first, first + k, last);
  *last = *first;
}

int32_t StrokeStore::Pen(std::size_t s) const {
  auto run = std::upper_bound(pens.begin(), pens.end(), s,
                              [](std::size_t n, const PenRun& r) { return n < r.first; });
  return std::prev(run)->pen;
}
