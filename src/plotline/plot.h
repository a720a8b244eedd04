#pragma once

#include "plotting/outputjob.h"
#include "plotting/plotreport.h"
#include "plotline/driverstate.h"

enum class PlotResult {
  Plotted,  // the plot ran, to its end or broken off by a key
  Failed,   // the input could not be read, or the serial line could not be opened
            // or was lost; reported on the error stream
};

// Plots the job (state's file) on the plotter over the serial line, with the progress
// on the console and a break-off by any key (unless quiet). With totals (the
// measuring pass's) and the progress option, the console line shows the percent
// confirmed and the time left. A plot that ends early names the line to resume
// from and the command that does it, on the error stream.
PlotResult Plot(const DriverState& state, OutputJob& job, const PlotReport* totals = nullptr);
