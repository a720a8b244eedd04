#pragma once
// -O: the strokes of a drawing reordered for less pen-up travel.

#include "plotting/optimiseddrawing6470.h"
#include "plotting/outputjob.h"

// With -O, the job's drawing read whole, thinned within its tolerance (0: the
// same ink) and put in an order with less pen-up travel, once; a drawing too
// large to hold is told of on the error stream (at the first call) and goes out
// in the file's order.
// Either way the drawing is back on its first element. A break (stop) ends the
// reading and the ordering within a fraction of a second: nothing then goes out.
OutputJob::Prepared Optimise(OutputJob& job, const OutputJob::Stop& stop = {});
