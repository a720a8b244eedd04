#pragma once
// -O: the strokes of a drawing reordered for less pen-up travel.

#include <memory>
#include <string>

#include "plotting/geometry.h"
#include "plotting/optimiseddrawing6470.h"
#include "plotting/plotreport.h"

class Drawing;

// The drawing read whole, thinned within toleranceMm (0: the same ink) and put in
// an order with less pen-up travel; null, after a notice on the error stream, when
// it is too large to hold. Either way the drawing is back on its first element. A
// break (stop) ends the reading and the ordering within a fraction of a second:
// the result then holds nothing.
std::unique_ptr<OptimisedDrawing6470> Optimise(Drawing& drawing, const Paper& paper,
                                               double toleranceMm,
                                               const StrokeOptimiser::Stop& stop = {});
