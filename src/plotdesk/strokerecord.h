#pragma once
// The device operations of a drawing replayed once into a plotter on a paper, kept
// so that each repaint only maps them to pixels.
//
// A point takes 4 bytes: its distance from the working zone's lower-left corner
// in steps of 1/64 mm (a third of the plotter's own step), 15 bits each way,
// the spare bit of x telling a move from a line. DCPlotter maps every point
// through the same steps, so a picture from the record is the picture of the
// drawing replayed.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "plotting/placement.h"
#include "plotting/plotters.h"

class Drawing;

class StrokeRecord {
 public:
  enum Kind : uint8_t { Move, Line, Pen };

  // Steps a millimetre; 420 mm are 26880 steps, well inside 15 bits.
  static constexpr int kGrid = 64;
  static constexpr int kMostStep = 0x7FFE;
  struct Op {
    uint16_t x, y;
  };
  static constexpr uint16_t kMoveBit = 0x8000;
  static constexpr uint16_t kPenMark = 0x7FFF;  // x of a pen change; y holds the pen

  // Memory that a record may take before it gives up.
  static constexpr size_t kDefaultBound = size_t{64} << 20;
  static constexpr size_t kBytesPerOp = sizeof(Op);

  // The step of a distance in mm from the zone's corner: rounded, and held
  // within what a point can take.
  static int Step(double mm) {
    const double s = mm * kGrid + 0.5;
    return s <= 0 ? 0 : s >= kMostStep ? kMostStep : static_cast<int>(s);
  }
  static Kind KindOf(Op op) {
    return op.x == kPenMark ? Pen : (op.x & kMoveBit) ? Move : Line;
  }

  explicit StrokeRecord(size_t bound = kDefaultBound) : bound(bound) {}

  // Rewinds the drawing and records what it draws on the paper. False, with the
  // record left empty, when the drawing draws more than the bound holds, or when
  // stop is set before the drawing's end.
  bool Record(Drawing& drawing, const Paper& paper, const std::atomic<bool>* stop = nullptr);
  void Clear();

  bool Valid() const { return valid; }
  // The pen-down length of the drawing last recorded, and what the paper kept.
  const DrawnLength& Length() const { return length; }
  // The extent of the strokes kept on the paper, in mm.
  const Extent& Drawn() const { return drawn; }
  size_t Size() const { return ops.size(); }
  size_t Bytes() const { return ops.capacity() * sizeof(Op); }
  const std::vector<Op>& Ops() const { return ops; }

  // Hands each operation over in order, in millimetres on the paper (a point on
  // its step); a pen change carries its pen in x. Ends early once stop is set.
  void Play(const std::function<void(Kind, const Coord&)>& op,
            const std::atomic<bool>* stop = nullptr) const;

 private:
  friend class StrokeRecordPlotter;
  bool Add(Op op);

  size_t bound;
  bool valid = false;
  DrawnLength length;
  Extent drawn;
  Coord origin;  // the working zone's lower-left corner
  std::vector<Op> ops;
};
