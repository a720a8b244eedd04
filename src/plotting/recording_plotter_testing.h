#pragma once
// A plotter for tests: writes down each device call as one line of text.

#include <cstdio>
#include <string>

#include "plotting/plotters.h"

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
