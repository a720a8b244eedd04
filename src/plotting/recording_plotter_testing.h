#pragma once
// For tests of drawings: a plotter that writes down each device call as one line
// of text, the replay of a whole drawing, and temporary files.

#include <cstdio>
#include <string>
#include <vector>

#include "plotting/drawings.h"
#include "plotting/plotters.h"

// Files a test program writes, removed when it ends (one object per program).
struct TempFiles {
  std::vector<std::string> paths;
  ~TempFiles() {
    for (const std::string& p : paths) std::remove(p.c_str());
  }
};

// Replays a whole drawing by the drivers' protocol; answers the number of elements.
template <class P>
int Replay(Drawing& d, P& p) {
  int n = 0;
  do {
    d >> p;
    ++n;
  } while (++d);
  return n;
}

class RecordingPlotter : public Plotter {
 public:
  std::string calls;
  explicit RecordingPlotter(const Paper& paper) : Plotter(paper, Coord()) {}
  int SelectPen(unsigned pen) override {
    calls += "P " + std::to_string(pen) + "\n";
    return 0;
  }

 protected:
  int DoMoveTo(const Coord& c) override { return Add("M", c); }
  int DoLineTo(const Coord& c) override { return Add("L", c); }

 private:
  int Add(const char* op, const Coord& c) {
    char text[80];
    std::snprintf(text, sizeof text, "%s %.10g %.10g\n", op, c.x, c.y);
    calls += text;
    return 0;
  }
};
