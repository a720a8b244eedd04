#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "plotting/streams.h"
#include "plotting/strokestore.h"

// What a CM-6470 command stream costs.
struct PlotFigures {
  double penUpMm = 0;       // travel of the pen-up moves
  double penDownMm = 0;     // length drawn
  std::size_t lifts = 0;    // pen-up moves ("MA")
  std::size_t draws = 0;    // "DA" commands
  std::size_t selections = 0;
  std::size_t bytes = 0;    // of the .647 file, line ends included
};

// A command stream that goes nowhere: it reads back each line it is given and adds
// up its figures. A segment callback, when set, hears every draw with its pen
// (0 before the first selection) and both ends, zero-length draws included.
class FigureStream6470 : public Stream6470 {
 public:
  using Segment = std::function<void(long pen, StepPoint from, StepPoint to)>;

  explicit FigureStream6470(Segment segment = nullptr) : onSegment(std::move(segment)) {}

  operator int() override { return 1; }
  int Send(const char* line) override;

  const PlotFigures& Figures() const { return figures; }

 private:
  void Command(char a, char b, const long* args, int n);

  PlotFigures figures;
  Segment onSegment;
  long pen = 0;
  StepPoint at;
};
