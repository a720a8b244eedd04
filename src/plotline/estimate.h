#pragma once
// The measuring pass of plotline: the whole run into a stream that only counts,
// for -n, for the report of -v and for the totals of the time left.

#include "plotting/plotreport.h"
#include "plotting/serialparams.h"

enum class MeasureResult {
  Measured,
  Failed,  // the input could not be read, or the resume line is beyond the stream;
           // reported on the error stream
};

struct Measured {
  PlotReport report;          // of the stream as it would go out (from the resume line)
  unsigned long lines = 0;    // of the whole stream
  // With -O: the whole stream in the file's order and reordered, from its first
  // line whatever the resume line.
  bool optimised = false;
  PlotReport unoptimised;
  PlotReport reordered;
};

// Makes state's run without a port or a file.
MeasureResult Measure(const DriverState& state, Measured* out);
