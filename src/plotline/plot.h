#pragma once

#include "plotting/serialparams.h"

// Plots state's HPGL file on the plotter over the serial line, with the progress
// on the console and a break-off by any key (unless quiet). 1 when the plot ran
// (to its end or broken off); 0 when the input could not be read or the serial
// line could not be opened or was lost, which is reported on the error stream.
int Plot(const DriverState& state);
