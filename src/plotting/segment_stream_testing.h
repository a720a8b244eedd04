#pragma once
// A command stream for tests that writes nothing: it reads back each line it is
// given and keeps what it draws, each pen's segments as unordered pairs of
// plotter points (zero-length draws aside), each pen's ink, with the pen-up
// travel, the lifts, the draws, the selections and the bytes.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <utility>

#include "plotting/ink_testing.h"
#include "plotting/streams.h"

class SegmentStream6470 : public Stream6470 {
 public:
  using Point = std::pair<long, long>;
  using Segment = std::pair<Point, Point>;

  std::map<long, std::multiset<Segment>> segments;  // by pen; 0 before any selection
  Ink ink;
  double penUp = 0;                                 // in steps
  std::size_t lifts = 0, draws = 0, selections = 0, bytes = 0;

  operator int() override { return 1; }

  // A line is "XXargs#args;YYargs;"; "#" repeats the mnemonic before it.
  int Send(const char* line) override {
    bytes += std::strlen(line) + 2;
    char a = 0, b = 0;
    for (const char* p = line; *p;) {
      if (*p == ';') {
        ++p;
        continue;
      }
      if (*p == '#') {
        ++p;
      } else {
        a = p[0], b = p[1];
        if (!b) break;
        p += 2;
      }
      long args[2] = {0, 0};
      int n = 0;
      while (*p && *p != ';' && *p != '#') {
        char* end;
        const long v = std::strtol(p, &end, 10);
        if (end == p) {
          ++p;
          continue;
        }
        if (n < 2) args[n++] = v;
        p = end;
      }
      Command(a, b, args, n);
    }
    return 1;
  }

 private:
  void Command(char a, char b, const long* args, int n) {
    if (a == 'S' && b == 'P' && n >= 1) {
      pen = args[0];
      ++selections;
      return;
    }
    if (n < 2 || (a != 'M' && a != 'D') || b != 'A') return;
    const Point to{args[0], args[1]};
    if (a == 'M') {
      ++lifts;
      penUp += std::hypot(static_cast<double>(to.first - at.first),
                          static_cast<double>(to.second - at.second));
    } else {
      ++draws;
      ink.Draw(pen, at, to);
      if (to != at) segments[pen].insert(std::minmax(at, to));
    }
    at = to;
  }

  long pen = 0;
  Point at{0, 0};
};
