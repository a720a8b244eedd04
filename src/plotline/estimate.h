#pragma once
// The measuring pass of plotline: the whole run into a stream that only counts,
// for -n, for the report of -v and for the totals of the time left.

#include "plotting/serialparams.h"
#include "plotting/streamestimate.h"

enum class MeasureResult {
  Measured,
  Failed,  // the input could not be read, or the resume line is beyond the stream;
           // reported on the error stream
};

using Measured = StreamEstimate;

// Makes state's run without a port or a file.
MeasureResult Measure(const DriverState& state, Measured* out);
