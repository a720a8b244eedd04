#pragma once
// The device operations of a drawing replayed once into a plotter on a paper, kept
// in millimetres so that each repaint only maps them to pixels.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "plotting/plotters.h"

class Drawing;

class StrokeRecord {
 public:
  enum Kind : uint8_t { Move, Line, Pen };

  // Memory that a record may take before it gives up.
  static constexpr size_t kDefaultBound = size_t{64} << 20;
  static constexpr size_t kBytesPerOp = sizeof(Coord) + sizeof(Kind);

  explicit StrokeRecord(size_t bound = kDefaultBound) : bound(bound) {}

  // Rewinds the drawing and records what it draws on the paper. False, with the
  // record left empty, when the drawing draws more than the bound holds, or when
  // stop is set before the drawing's end.
  bool Record(Drawing& drawing, const Paper& paper, const std::atomic<bool>* stop = nullptr);
  void Clear();

  bool Valid() const { return valid; }
  // The pen-down length of the drawing last recorded, and what the paper kept.
  const DrawnLength& Length() const { return length; }
  size_t Size() const { return kinds.size(); }
  size_t Bytes() const {
    return kinds.capacity() * sizeof(Kind) + points.capacity() * sizeof(Coord);
  }

  // Hands each operation over in order; a pen change carries its pen in x. Ends
  // early once stop is set.
  void Play(const std::function<void(Kind, const Coord&)>& op,
            const std::atomic<bool>* stop = nullptr) const;

 private:
  friend class StrokeRecordPlotter;
  bool Add(Kind kind, const Coord& c);

  size_t bound;
  bool valid = false;
  DrawnLength length;
  std::vector<Kind> kinds;
  std::vector<Coord> points;
};
