#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "plotting/strokestore.h"

// One entry of a drawing order: a stroke of the store, drawn from its last point
// back to its first when kReversed is set.
using StrokeRef = uint32_t;
constexpr StrokeRef kReversed = StrokeRef{1} << 31;

// Hints to the store the strokes that a pass over an order reads after element i,
// so that their cache misses overlap.
inline void PrefetchAhead(const StrokeStore& store, const StrokeRef* order, std::size_t i,
                          std::size_t size) {
  if (i + 16 < size) store.PrefetchStroke(order[i + 16] & ~kReversed);
  if (i + 8 < size) store.PrefetchEnds(order[i + 8] & ~kReversed);
}

// Orders a store's strokes for less pen-up travel. The strokes of each pen come
// together, the pens in the order of their first stroke; within a pen a greedy
// nearest-neighbour tour over a grid of stroke ends, then bounded 2-opt and Or-opt
// passes over windows of the tour, each stroke free to be drawn either way. Where
// the file's order is shorter than that tour, the same passes improve the file's
// order instead; and when the pens' strokes in the file's order travel less in all, that
// order is kept. So a drawing whose pens each come in one run travels no further
// than in the file. Work arrays take about 20 bytes a stroke.
class StrokeOptimiser {
 public:
  // Reversals and moves look this far along the tour.
  static constexpr std::size_t kWindow = 12;
  // For the first pens, as far as this many stroke pairs allow.
  static constexpr std::size_t kWidePens = 16;
  static constexpr std::size_t kWideBudget = 200000;

  // Asked every few thousand strokes of each pass: once it answers true the
  // passes end early, and the order they leave is of no use but to be dropped.
  using Stop = std::function<bool()>;

  // start: where the pen stands before the first stroke.
  static std::vector<StrokeRef> Order(const StrokeStore& store, StepPoint start,
                                      const Stop& stop = {});
  // Order, then each loop of it turned to begin where the pen's way to it and on
  // to the next stroke is shortest (TurnLoops).
  static std::vector<StrokeRef> Arrange(StrokeStore& store, StepPoint start,
                                        const Stop& stop = {});
  // Turns each loop of the order (a stroke that ends where it starts) to begin,
  // and so end, at its point nearest the pen's way from the stroke before to the
  // stroke after. A loop joined to either neighbour stays as it is: the pen
  // would be lifted more. The segments drawn stay the same, the travel never grows.
  static void TurnLoops(StrokeStore& store, const std::vector<StrokeRef>& order,
                        StepPoint start, const Stop& stop = {});
  // The file's order, every stroke forwards.
  static std::vector<StrokeRef> FileOrder(const StrokeStore& store);

  // The pen-up travel of an order, in units, from start; strokes whose ends meet
  // cost nothing.
  static double Travel(const StrokeStore& store, const std::vector<StrokeRef>& order,
                       StepPoint start);
};
