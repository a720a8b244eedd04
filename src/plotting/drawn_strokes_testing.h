#pragma once
// For tests: what a command stream draws, stroke by stroke, as the motion model
// carries it out ("pen:x,y-x,y" in steps).

#include <string>
#include <vector>

#include "plotting/motionmodel.h"

// The strokes of lines[first - 1] on (lines counted from 1), the plotter's state
// carried over the lines before.
inline std::vector<std::string> DrawnStrokes(const std::vector<std::string>& lines,
                                             std::size_t first = 1) {
  MotionModel m;
  std::vector<std::string> strokes;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    std::string mnemonic;
    for (std::size_t start = 0; start < line.size();) {
      std::size_t end = line.find_first_of(";#", start);
      std::string cmd = line.substr(start, end - start);
      if (start > 0 && line[start - 1] == '#')
        cmd = mnemonic + cmd;
      else
        mnemonic = cmd.substr(0, 2);
      start = end == std::string::npos ? line.size() : end + 1;
      const long x = m.X(), y = m.Y();
      m.Line(cmd + ";");
      if (i + 1 >= first && cmd.rfind("DA", 0) == 0)
        strokes.push_back(std::to_string(m.Pen()) + ":" + std::to_string(x) + "," +
                          std::to_string(y) + "-" + std::to_string(m.X()) + "," +
                          std::to_string(m.Y()));
    }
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
