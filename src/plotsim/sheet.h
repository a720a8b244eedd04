#pragma once
// Where the accepted lines go: the pen mechanics, the SVG picture and the record
// of the lines as a .647 file.

#include <cstdio>
#include <string>

#include "plotsim/emulator.h"
#include "plotsim/pen_plotter.h"
#include "plotsim/svg_renderer.h"

class Sheet : public LineSink {
 public:
  // Faulty commands are told on log (null: nowhere), the first few of them.
  explicit Sheet(FILE* log) : log(log), plotter(&svg) {}
  ~Sheet() override;
  Sheet(const Sheet&) = delete;
  Sheet& operator=(const Sheet&) = delete;

  // Each answers 0 or the errno of creating the file.
  int Render(const std::string& path) { return svg.Open(path); }
  int Record(const std::string& path);

  void Line(const std::string& text) override;
  // Completes both files; answers 0 or the errno of a failed write.
  int Finish();

  const PenPlotter& Plotter() const { return plotter; }
  long FaultyCommands() const { return faulty; }

 private:
  static constexpr long kFaultsShown = 10;

  FILE* log;
  SvgRenderer svg;
  PenPlotter plotter;
  FILE* record = nullptr;
  long lines = 0;
  long faulty = 0;
};
