/*
 * Works out the speed reached and its share of the line speed, then writes all figures of a run as
 * two lines of text.
 */
#include "plotsim/report.h"

#include <cstdio>

namespace {

// Only 1 takes the singular, so zero reads "0 lines".
const char* Plural(long n, const char* one, const char* many) { return n == 1 ? one : many; }

}  // namespace

std::string FormatReport(const RunFigures& f) {
  char text[512];
  // 1200 bytes in 2.5 s give 4800 baud, 50 % of 9600. A time or line speed of 0 gives 0 instead of
  // a division by zero.
  double bitsPerSecond = f.seconds > 0 ? f.line.bytes * 10.0 / f.seconds : 0;
  double share = f.baud > 0 ? bitsPerSecond * 100.0 / f.baud : 0;
  // The arguments must keep the order and types of the placeholders.
  std::snprintf(text, sizeof text,
                "plotsim: %ld %s, %ld %s in %.3f s: %.0f baud, %.1f %% of %ld\n"
                "plotsim: %ld framing %s, %ld %s asked (%ld differing), %ld faulty %s, "
                "%ld %s, %ld %s\n",
                f.line.lines, Plural(f.line.lines, "line", "lines"), f.line.bytes,
                Plural(f.line.bytes, "byte", "bytes"), f.seconds, bitsPerSecond, share, f.baud,
                f.line.framingErrors, Plural(f.line.framingErrors, "error", "errors"),
                f.line.repeatsAsked, Plural(f.line.repeatsAsked, "repeat", "repeats"),
                f.line.repeatsDiffering, f.faultyCommands,
                Plural(f.faultyCommands, "command", "commands"), f.strokes,
                Plural(f.strokes, "stroke", "strokes"), f.plots, Plural(f.plots, "plot", "plots"));
  return text;
}
