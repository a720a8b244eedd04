#pragma once
// The CM-6470's mechanics: pen selection, pen-up moves and straight strokes in
// plotter steps of 1/20 mm inside its reach.

#include <string>
#include <string_view>

struct Step {
  long x = 0, y = 0;
  bool operator==(const Step&) const = default;
};

constexpr long kReachX = 8400;  // 420 mm
constexpr long kReachY = 5940;  // 297 mm
constexpr int kPens = 6;

// Receives every stroke the pen draws. Pen 0 means no pen is held: the plotter
// moved as if drawing, but left no trace on the paper.
class StrokeSink {
 public:
  virtual ~StrokeSink() = default;
  virtual void Stroke(int pen, Step from, Step to) = 0;
};

class PenPlotter {
 public:
  explicit PenPlotter(StrokeSink* sink) : sink(sink) {}

  // Carries out the commands of one line: PS, SO, SP, MA, DA and PK. A faulty
  // command is skipped (a point outside the reach is taken to its edge). Answers
  // the number of faulty commands and describes the first in *fault.
  int RunLine(std::string_view line, std::string* fault);

  int Pen() const { return pen; }
  Step Position() const { return at; }
  long Strokes() const { return strokes; }
  long PenlessStrokes() const { return penless; }
  // Plots ended with PK.
  long Plots() const { return plots; }

 private:
  // Answers an empty text, or what is wrong with the command.
  std::string Run(const std::string& mnemonic, const std::string& args);
  std::string Point(const std::string& args, Step* to) const;

  StrokeSink* sink;
  int pen = 0;
  Step at;
  long strokes = 0;
  long penless = 0;
  long plots = 0;
};
