#pragma once

#include "plotting/serialparams.h"

enum class PlotResult {
  Plotted,  // the plot ran, to its end or broken off by a key
  Failed,   // the input could not be read, or the serial line could not be opened
            // or was lost; reported on the error stream
};

// Plots state's HPGL file on the plotter over the serial line, with the progress
// on the console and a break-off by any key (unless quiet).
PlotResult Plot(const DriverState& state);
