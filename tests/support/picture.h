#pragma once
// What an output draws, read back from its text: each pen's segments as unordered
// pairs of points (zero-length draws aside), its ink, and what the drawing costs.

#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "plotting/ink_testing.h"

struct Picture {
  using Point = std::pair<long long, long long>;
  using Segment = std::pair<Point, Point>;

  std::map<long, std::multiset<Segment>> segments;  // by pen; 0 before any selection
  Ink ink;                                          // dots too
  std::vector<long> selections;                     // pens in the order selected
  double penUp = 0;                                 // travel of the pen-up moves, in units
  long lifts = 0;                                   // pen-up moves
  long draws = 0;                                   // draw commands, zero-length ones too
  long strokes = 0;  // runs of draws between moves that draw at least one segment
};

// A .647 command stream; units are plotter steps.
Picture Read647(const std::string& text);
// Calls f with each command of a .647 stream, its mnemonic ("#" repeats the one
// before) and its numbers.
void Each647Command(const std::string& text,
                    const std::function<void(const std::string&, const std::vector<double>&)>& f);
// vecthin's output (PU, PD and SP, one pair each); units are hundredths of a unit.
Picture ReadSimpleHpgl(const std::string& text);
