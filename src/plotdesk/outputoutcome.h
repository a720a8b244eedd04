#pragma once
// What the status bar says once an output has ended: a finished plot or save
// with the time it took, or where a plot broken off or cut off by a lost line
// stopped and how to go on from there.

#include <QString>

struct OutputOutcome {
  enum Kind { Plotted, PlotBrokenOff, LineLost, Saved, SaveBrokenOff };
  Kind kind = Plotted;
  double seconds = 0;       // from the first line or byte to the end
  unsigned long line = 0;   // where "Продолжить черчение" goes on; 0: nothing to go on with
  QString file;             // of a save
};

QString OutcomeText(const OutputOutcome& outcome);
