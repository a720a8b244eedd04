#pragma once
// What a run found that the user may not have meant, told after it on the
// error stream and in -n's report: what only the extended reading (-x) draws,
// and the share of the drawing's pen-down length that the working zone cut off.

#include <string>

#include "plotting/plotters.h"
#include "plotline/driverstate.h"

class OutputRun;
class OptimisedDrawing6470;

struct RunFindings {
  bool replayed = false;     // the drawing was read to its end
  DrawnLength length;        // of the whole drawing, before and after clipping
  std::string extendedOnly;  // after a classic reading: "PE, PM, FP"
};

// Filled by the output that read the drawing last (the plot, the save or the
// measuring pass).
extern RunFindings findings;

// The findings of a run that has ended; with -O the lengths are those of the
// drawing that was reordered (its strokes come to the writer clipped already).
void NoteRun(OutputRun& run, const OptimisedDrawing6470* optimised);
// Before -O rewinds the drawing it has read (which forgets the names).
void NoteExtendedOnly();

// The lines that apply (each with its line feed); empty when none does.
std::string Notices(const RunFindings& found, const DriverState::Options& options);
