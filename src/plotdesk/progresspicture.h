#pragma once
// What the plotter has confirmed of a plot, for the picture of the sheet: the
// strokes of the confirmed command lines in the pens' colours, on a transparent
// image of the area between the margin lines, to lay over the faint picture of
// the whole drawing.

#include <QImage>
#include <QSize>
#include <string>
#include <vector>

#include "plotting/geometry.h"
#include "plotting/motionmodel.h"

class ProgressPicture {
 public:
  ProgressPicture(QSize size, const Paper& paper);

  // A line the plotter has carried out; its strokes show at the next Flush.
  void Line(const std::string& line);
  // Draws the strokes taken since the last Flush; true when there were any.
  bool Flush();
  const QImage& Image() const { return image; }

 private:
  struct Stroke {
    int pen;
    Coord from, to;
  };

  QImage image;
  Paper paper;
  MotionModel plotter;  // carries the lines out as the CM-6470 does
  std::vector<Stroke> pending;
};
