#pragma once

#include <cstdint>
#include <cstdio>

#include "plotting/outputjob.h"
#include "plotting/placement.h"
#include "plotting/plotreport.h"
#include "plotline/driverstate.h"

// plotline: plots one HPGL file on the CM-6470 over a serial line, or with -o
// writes the plotter's command stream into a file.

// Flags of the command line, 0 or 1, for the texts around the output; the output
// itself takes its settings from the DriverState.
extern int16_t quiet;    // -q: no banner, no progress on the console
extern int16_t verbose;  // -v: the "file ->> destination" line
// Where the banner and the -v lines go: the standard output, unless the output
// file is the standard output (then the error stream, or nowhere: null).
extern std::FILE* texts;

// The banner on the standard output, unless quiet.
void header();
// The usage text (help: and the help text) on the standard output; status 1.
[[noreturn]] void usage();
[[noreturn]] void help();
// text on the error stream; status 1.
[[noreturn]] void error(const char* text);

// The break handler; runs inside the signal handler. Answers 0: the run ends.
int abort6470();

// The whole run: options, banner, checks, output. Returns the exit status.
int plotline_main(int ac, char** av);

// Saves into outfile when it is given, else plots; returns the exit status.
// With totals (from the measuring pass), -v shows the percent and time left.
int Output(DriverState& state, OutputJob& job, const char* outfile,
           const PlotReport* totals = nullptr);
