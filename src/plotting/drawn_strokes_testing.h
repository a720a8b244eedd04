#pragma once
// For tests: what a command stream draws, stroke by stroke, as the motion model
// carries it out ("pen:x,y-x,y" in steps), and a stream that keeps its lines.

#include <string>
#include <vector>

#include "plotting/motionmodel.h"
#include "plotting/streams.h"

// A Stream6470 that keeps the lines it is handed, always ready.
class RecordedLines : public Stream6470 {
 public:
  operator int() override { return 1; }
  int Send(const char* line) override {
    got.emplace_back(line);
    return 1;
  }
  std::vector<std::string> got;
};

// The strokes of lines[first - 1] on (lines counted from 1), the plotter's state
// carried over the lines before.
inline std::vector<std::string> DrawnStrokes(const std::vector<std::string>& lines,
                                             std::size_t first = 1) {
  MotionModel m;
  std::vector<std::string> strokes;
  std::size_t line = 0;
  m.OnStroke([&](int pen, long x0, long y0, long x1, long y1) {
    if (line >= first)
      strokes.push_back(std::to_string(pen) + ":" + std::to_string(x0) + "," +
                        std::to_string(y0) + "-" + std::to_string(x1) + "," + std::to_string(y1));
  });
  for (const std::string& text : lines) {
    ++line;
    m.Line(text);
  }
  return strokes;
}

// The lines of a .647 text (each ended by CR LF).
inline std::vector<std::string> Lines647(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}
