#include "plotting/strokestore.h"

void StrokeStore::SelectPen(int32_t p) {
  EndStroke();
  pen = p;
}

void StrokeStore::MoveTo(StepPoint p) {
  EndStroke();
  at = p;
}

void StrokeStore::DrawTo(StepPoint p) {
  if (overflowed) return;
  if (!open) {
    starts.push_back(static_cast<uint32_t>(points.size()));
    pens.push_back(pen);
    Push(at);
    open = true;
  }
  if (!(p == at)) Push(p);
  at = p;
}

void StrokeStore::Finish() { EndStroke(); }

void StrokeStore::Push(StepPoint p) {
  if (points.size() >= limit) return Overflow();
  points.push_back(p);
}

// A stroke that never left its start point is a dot: one draw to the same point.
void StrokeStore::EndStroke() {
  if (!open) return;
  open = false;
  if (overflowed) return;
  if (points.size() - starts.back() == 1) Push(points.back());
}

void StrokeStore::Overflow() {
  overflowed = true;
  open = false;
  std::vector<StepPoint>().swap(points);
  std::vector<uint32_t>().swap(starts);
  std::vector<int32_t>().swap(pens);
}

std::size_t StrokeStore::Bytes() const {
  return points.capacity() * sizeof(StepPoint) + starts.capacity() * sizeof(uint32_t) +
         pens.capacity() * sizeof(int32_t);
}
