#pragma once
// The figures of a drawing's command stream before it goes out (plotline -n,
// -v, the time left of a plot, plotdesk's "Оценка..."): the whole output made
// into a stream that only counts, without a port or a file.

#include <atomic>
#include <functional>

#include "plotting/geometry.h"
#include "plotting/motionmodel.h"
#include "plotting/plotreport.h"

class Drawing;
class OptimisedDrawing6470;
class OutputRun;

struct StreamEstimate {
  PlotReport report;        // of the stream as it would go out (from the resume line)
  unsigned long lines = 0;  // of the whole stream
  // With the strokes reordered: the whole stream in the file's order and
  // reordered, from its first line whatever the resume line.
  bool optimised = false;
  PlotReport unoptimised;
  PlotReport reordered;
};

struct EstimateSettings {
  Paper paper;
  MotionParams motion;
  long baud = 9600;          // the speed the line really runs at
  unsigned long from = 1;    // the line the output begins with
};

// Measures the output of drawing (on its first element), or of optimised, the
// same drawing reordered, when it is given; both are left at their ends. ended,
// when given, looks at the run of the stream that goes out once it has ended;
// begun at each run of a pass, with the drawing it replays, before its first
// step. False when stop was set before the end (out then holds nothing of use).
bool EstimateStream(Drawing& drawing, OptimisedDrawing6470* optimised, const EstimateSettings& s,
                    StreamEstimate* out, const std::atomic<bool>* stop = nullptr,
                    const std::function<void(OutputRun&)>& ended = {},
                    const std::function<void(OutputRun&, const Drawing&)>& begun = {});
