#include "plotdesk/strokerecord.h"

#include <algorithm>

#include "plotting/drawings.h"

// Takes the device operations of the plotter's clipping, so that a DCPlotter on the
// same paper that plays them draws what the replayed drawing would have drawn.
class StrokeRecordPlotter : public Plotter {
 public:
  StrokeRecordPlotter(StrokeRecord& r, const Paper& paper)
      : Plotter(paper, Coord(0, 0)), record(r), origin(paper.MLeft, paper.MBottom) {}

  int SelectPen(unsigned pen) override {
    // Pens past 65535 show as 65535 does (black).
    return Keep({StrokeRecord::kPenMark, static_cast<uint16_t>(std::min(pen, 0xFFFFu))});
  }
  operator int() override { return full ? 0 : 1; }
  bool Full() const { return full; }

 protected:
  int DoMoveTo(const Coord& c) override {
    at = c;
    return Keep(Point(c, StrokeRecord::kMoveBit));
  }
  int DoLineTo(const Coord& c) override {
    record.drawn.Add(at);
    record.drawn.Add(at = c);
    return Keep(Point(c, 0));
  }

 private:
  StrokeRecord::Op Point(const Coord& c, uint16_t kind) const {
    return {static_cast<uint16_t>(StrokeRecord::Step(c.x - origin.x) | kind),
            static_cast<uint16_t>(StrokeRecord::Step(c.y - origin.y))};
  }
  int Keep(StrokeRecord::Op op) {
    if (!full && !record.Add(op)) full = true;
    return 0;
  }

  StrokeRecord& record;
  Coord origin;
  Coord at;  // where the pen stands
  bool full = false;
};

bool StrokeRecord::Add(Op op) {
  const size_t most = bound / kBytesPerOp;
  if (ops.size() >= most) return false;
  if (ops.size() == ops.capacity()) {
    // Grow by hand: doubling past the bound would overshoot it by up to twice.
    ops.reserve(std::min(most, std::max<size_t>(1024, ops.capacity() * 2)));
  }
  ops.push_back(op);
  return true;
}

bool StrokeRecord::Record(Drawing& drawing, const Paper& paper, const std::atomic<bool>* stop) {
  Clear();
  origin = Coord(paper.MLeft, paper.MBottom);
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
  ops.shrink_to_fit();
  valid = true;
  return true;
}

void StrokeRecord::Clear() {
  valid = false;
  drawn = Extent();
  std::vector<Op>().swap(ops);
}

void StrokeRecord::Play(const std::function<void(Kind, const Coord&)>& op,
                        const std::atomic<bool>* stop) const {
  // Looking at the stop now and then costs nothing beside the strokes.
  constexpr size_t kLook = 4096;
  for (size_t i = 0; i < ops.size(); ++i) {
    if (stop && i % kLook == 0 && *stop) return;
    const Kind kind = KindOf(ops[i]);
    if (kind == Pen) {
      op(kind, Coord(ops[i].y, 0));
    } else {
      op(kind, Coord(origin.x + double(ops[i].x & ~kMoveBit) / kGrid,
                     origin.y + double(ops[i].y) / kGrid));
    }
  }
}
