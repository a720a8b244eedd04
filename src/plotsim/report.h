#pragma once
// The short account of a run that plotsim prints on the error stream.

#include <string>

#include "plotsim/protocol.h"

struct RunFigures {
  LineStats line;
  double seconds = 0;  // first byte on the line to the last answer
  long baud = 9600;
  long faultyCommands = 0;
  long strokes = 0;
  long plots = 0;  // plots ended with PK
};

// Throughput counts the bytes received at 10 bits each, against the line speed.
std::string FormatReport(const RunFigures& f);
