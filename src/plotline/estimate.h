#pragma once
// The measuring pass of plotline: the whole run into a stream that only counts,
// for -n, for the report of -v and for the totals of the time left.

#include "plotting/outputjob.h"
#include "plotline/driverstate.h"
#include "plotting/streamestimate.h"

enum class MeasureResult {
  Measured,
  Failed,  // the input could not be read, or the resume line is beyond the stream;
           // reported on the error stream
};

using Measured = StreamEstimate;

// Makes the job's run (of state's file) without a port or a file; the output
// that follows takes the same job, read and reordered once.
MeasureResult Measure(const DriverState& state, OutputJob& job, Measured* out);
