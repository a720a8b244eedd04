#include "plotdesk/strokerecord.h"

#include <algorithm>

#include "plotting/drawings.h"

// Takes the device operations of the plotter's clipping, so that a DCPlotter on the
// same paper that plays them draws what the replayed drawing would have drawn.
class StrokeRecordPlotter : public Plotter {
 public:
  StrokeRecordPlotter(StrokeRecord& r, const Paper& paper) : Plotter(paper, Coord(0, 0)), record(r) {}

  int SelectPen(unsigned pen) override { return Keep(StrokeRecord::Pen, Coord(pen, 0)); }
  operator int() override { return full ? 0 : 1; }
  bool Full() const { return full; }

 protected:
  int DoMoveTo(const Coord& c) override { return Keep(StrokeRecord::Move, c); }
  int DoLineTo(const Coord& c) override { return Keep(StrokeRecord::Line, c); }

 private:
  int Keep(StrokeRecord::Kind kind, const Coord& c) {
    if (!full && !record.Add(kind, c)) full = true;
    return 0;
  }

  StrokeRecord& record;
  bool full = false;
};

bool StrokeRecord::Add(Kind kind, const Coord& c) {
  const size_t most = bound / kBytesPerOp;
  if (kinds.size() >= most) return false;
  if (kinds.size() == kinds.capacity()) {
    // Grow by hand: doubling past the bound would overshoot it by up to twice.
    const size_t next = std::min(most, std::max<size_t>(1024, kinds.capacity() * 2));
    kinds.reserve(next);
    points.reserve(next);
  }
  kinds.push_back(kind);
  points.push_back(c);
  return true;
}

bool StrokeRecord::Record(Drawing& drawing, const Paper& paper, const std::atomic<bool>* stop) {
  Clear();
  StrokeRecordPlotter plotter(*this, paper);
  drawing.Rewind();
  do {
    drawing >> plotter;
  } while (plotter && ++drawing && !(stop && *stop));
  length = plotter.Length();
  if (plotter.Full() || (stop && *stop)) {
    Clear();
    return false;
  }
  kinds.shrink_to_fit();
  points.shrink_to_fit();
  valid = true;
  return true;
}

void StrokeRecord::Clear() {
  valid = false;
  std::vector<Kind>().swap(kinds);
  std::vector<Coord>().swap(points);
}

void StrokeRecord::Play(const std::function<void(Kind, const Coord&)>& op,
                       const std::atomic<bool>* stop) const {
  // Looking at the stop now and then costs nothing beside the strokes.
  constexpr size_t kLook = 4096;
  for (size_t i = 0; i < kinds.size(); ++i) {
    if (stop && i % kLook == 0 && *stop) return;
    op(kinds[i], points[i]);
  }
}
