#pragma once
// Draws the strokes as an SVG picture of the plotter's whole reach, 420 x 297 mm,
// in the colours of the pens. Strokes are written as they come, so a drawing of
// any size takes no memory; a run of strokes that continue each other with one
// pen becomes one polyline.

#include <cstdio>
#include <string>

#include "plotsim/pen_plotter.h"

class SvgRenderer : public StrokeSink {
 public:
  SvgRenderer() = default;
  ~SvgRenderer() override;
  SvgRenderer(const SvgRenderer&) = delete;
  SvgRenderer& operator=(const SvgRenderer&) = delete;

  // Creates the file and writes the picture's head. Answers 0 or an errno value.
  int Open(const std::string& path);
  bool IsOpen() const { return file != nullptr; }
  void Stroke(int pen, Step from, Step to) override;
  // Ends the picture and closes the file. Answers 0 or the errno of a failed write.
  int Finish();

  // The stroke colour of a pen (0: none held, drawn as a faint dashed trace).
  static const char* PenColour(int pen);

 private:
  void EndPolyline();

  FILE* file = nullptr;
  int pen = -1;  // the pen of the open polyline, -1 when none is open
  Step last;
  int points = 0;
};
