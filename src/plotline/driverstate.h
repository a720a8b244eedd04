#pragma once

#include "plotting/drawingkind.h"
#include "plotting/geometry.h"
#include "plotting/motionmodel.h"
#include "plotting/placement.h"
#include "plotting/serialparams.h"
#include "svg/svgpens.h"

// Everything one run of plotline needs: the sheet, the line, the drawing's name
// and how the output goes.
struct DriverState {
  // From the command line; the output reads them here, nowhere else.
  struct Options {
    bool quiet = false;   // -q: no progress on the console, no keys while plotting
    bool fossil = false;  // -F: the system's serial driver instead of the built-in one
    Placement placement = Placement::Centre;  // -a: where an HPGL drawing lands
    bool progress = false;    // -v: percent and time left on the console line
    unsigned long from = 1;   // -r: the line of the command stream to begin with
    MotionParams motion;      // -M: the plotter's mechanics, for the time it takes
    bool optimise = false;    // -O: strokes reordered for less pen-up travel
    double tolerance = 0;     // -T: mm the strokes may move when -O simplifies them
    DrawingKind kind = DrawingKind::HPGL;  // what the input file holds
    SvgPenChoice pens;        // -P: an SVG drawing's pens and what of it is drawn
  };

  Paper paper;
  SerialParams sio;
  char* filename = nullptr;  // a heap copy owned by the state, or null
  Options options;

  DriverState(const Paper& p, const SerialParams& s, const char* name = nullptr);
  DriverState(const DriverState& other);
  DriverState& operator=(const DriverState& other);
  ~DriverState();

  // Stores a fresh copy of name (none when name is null or the copy fails).
  DriverState& operator=(const char* name);

  operator const Paper&() const { return paper; }
  // The settings themselves, so that a text can be assigned to them in place.
  operator SerialParams&() { return sio; }
  operator const SerialParams&() const { return sio; }
  operator const char*() const { return filename; }
};
