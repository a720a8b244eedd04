#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A point in a device's whole units: plotter steps, or HPGL plotter units.
struct StepPoint {
  int32_t x = 0, y = 0;

  bool operator==(const StepPoint&) const = default;
};

// b lies on the segment from a to c, and a to b goes the way b to c goes: a draw
// from a to b and on to c draws what one from a to c does.
inline bool Between(StepPoint a, StepPoint b, StepPoint c) {
  const __int128 ux = int64_t{b.x} - a.x, uy = int64_t{b.y} - a.y;
  const __int128 vx = int64_t{c.x} - b.x, vy = int64_t{c.y} - b.y;
  return ux * vy == uy * vx && ux * vx + uy * vy > 0;
}

// The strokes a device would draw, in its whole units, held tight (8 bytes a point,
// 4 a stroke and 8 a change of pen) so that a large drawing can be reordered. The store keeps only
// what draws: a draw to the point the pen is already at is dropped, a stroke whose
// draws all stay on its start point (a deliberate dot) keeps one draw to it, and a
// move or a pen selection that no draw follows leaves nothing.
class StrokeStore {
 public:
  // Past this many points a drawing is not held: about 800 MB with the
  // optimiser's work arrays, enough for a 100 MB HPGL export (about 10 million points).
  static constexpr std::size_t kMaxPoints = std::size_t{1} << 25;
  // The pen of strokes drawn before the first selection.
  static constexpr int32_t kNoPen = INT32_MIN;

  explicit StrokeStore(std::size_t maxPoints = kMaxPoints) : limit(maxPoints) {}

  // The pen starts at (0, 0), up, with no pen selected.
  void SelectPen(int32_t pen);
  void MoveTo(StepPoint p);
  void DrawTo(StepPoint p);
  // Ends the last stroke.
  void Finish();
  // Leaves out what adds no ink, after Finish: a stroke of the same pen that goes
  // on where the one before it ended is joined to it (a dot there is dropped), and
  // each point that lies on the segment between its neighbours in a stroke is
  // dropped. With a tolerance above 0 (in the store's units) each stroke is then
  // simplified within it: its ends stay, and no point of the new stroke lies further
  // than that from the old one, nor any point of the old one from the new.
  void Thin(double tolerance = 0);

  // True once a point came past the limit: the store then keeps what it has (the
  // last stroke cut off there) and takes nothing more.
  bool Overflowed() const { return overflowed; }
  // The pen last selected and where the pen stands, taken or not.
  int32_t CurrentPen() const { return pen; }
  StepPoint At() const { return at; }

  std::size_t Strokes() const { return starts.size(); }
  std::size_t Points() const { return points.size(); }
  int32_t Pen(std::size_t s) const;
  // The points of stroke s, its start first; at least two (a dot has two equal ones).
  const StepPoint* First(std::size_t s) const { return points.data() + starts[s]; }
  std::size_t Count(std::size_t s) const { return End(s) - starts[s]; }
  StepPoint Start(std::size_t s) const { return points[starts[s]]; }
  StepPoint Last(std::size_t s) const { return points[End(s) - 1]; }
  bool IsDot(std::size_t s) const { return Count(s) == 2 && Start(s) == Last(s); }
  // A stroke that ends where it starts, not a dot: it draws the same segments
  // from any of its points round to the same point again.
  bool IsLoop(std::size_t s) const { return Count(s) > 2 && Start(s) == Last(s); }
  // Loop s drawn from its kth point on (0 < k < Count(s) - 1).
  void TurnLoop(std::size_t s, std::size_t k);
  // Stroke s's first and last point among all the store's points: a search over
  // stroke ends that holds point numbers reads one array instead of two.
  std::size_t StartIndex(std::size_t s) const { return starts[s]; }
  std::size_t LastIndex(std::size_t s) const { return End(s) - 1; }
  StepPoint PointAt(std::size_t i) const { return points[i]; }
  // Hints that stroke s is read soon, for passes that visit strokes out of their
  // order: its place in the list of strokes (some strokes ahead), or its end points
  // (which reads that place, so fewer strokes ahead).
  void PrefetchStroke(std::size_t s) const { __builtin_prefetch(starts.data() + s); }
  void PrefetchEnds(std::size_t s) const {
    __builtin_prefetch(points.data() + starts[s]);
    __builtin_prefetch(points.data() + End(s) - 1);
  }
  // Bytes the store holds (its capacity).
  std::size_t Bytes() const;

 private:
  std::size_t End(std::size_t s) const {
    return s + 1 < starts.size() ? starts[s + 1] : points.size();
  }
  void Push(StepPoint p);
  void EndStroke();
  void Overflow();
  void Extend(std::size_t& out, std::size_t begin, std::size_t from, std::size_t end);

  std::vector<StepPoint> points;
  std::vector<uint32_t> starts;  // each stroke's first point
  // Runs of strokes in one pen, each from its first stroke on: pens change seldom.
  struct PenRun {
    uint32_t first;
    int32_t pen;
  };
  std::vector<PenRun> pens;
  std::size_t limit;
  int32_t pen = kNoPen;
  StepPoint at;        // where the pen is
  bool open = false;   // the last stroke takes further draws
  bool overflowed = false;
};
