#pragma once
// The figures of one command stream before it is plotted: what -o would write,
// what the line carries and what the plotter's mechanics do, with the estimated
// time. Texts in UTF-8.

#include <string>

#include "plotting/plotters.h"

class MeasuringStream6470;

struct PlotReport {
  long elements = 0;  // drawing elements replayed (HPGL instructions)
  long lines = 0;
  long long bytes = 0;  // as the .647 file holds them
  long baud = 0;
  double wireSeconds = 0;
  double downMetres = 0;
  double upMetres = 0;
  long lifts = 0;
  long selections = 0;
  double plotSeconds = 0;  // estimated, from the first byte until the plotter is done
};

// The report of a measured stream; elements are the caller's.
PlotReport MakePlotReport(const MeasuringStream6470& stream, long elements, long baud);

// One "name: value" line per figure.
std::string FormatPlotReport(const PlotReport& report);

// The share of the pen-down length that the working zone cut off, when it is
// worth telling (a stroke on the margin is not): "За рабочим полем осталось 49 %
// пути с опущенным пером (1.996 из 4.113 м)", without a line feed; else empty.
std::string FormatCutShare(const DrawnLength& length);
// The same share in whole percent, 0 when it is not worth telling.
long CutPercent(const DrawnLength& length);

// The figures of the stream in the file's order and reordered, side by side.
std::string FormatOptimisation(const PlotReport& before, const PlotReport& after);

// Seconds as H:MM:SS, rounded to the second ("0:00:17", "12:03:59").
std::string FormatDuration(double seconds);
