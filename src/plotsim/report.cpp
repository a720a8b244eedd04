/*
 * Formats the figures of a run as two lines of text. The rates are derived here from the byte
 * count, the time and the line speed.
 */
#include "plotsim/report.h"

#include <cstdio>

#include "platform/l10n.h"

namespace {

// Takes words marked with N_ and translates the chosen one.
const char* Plural(long n, const char* one, const char* many) { return Tr(n == 1 ? one : many); }

}  // namespace

std::string FormatReport(const RunFigures& f) {
  char text[512];
  // 480 bytes in 1 s make 4800 baud, 50 % of a 9600 baud line. A run without measured time shows 0
  // instead of dividing by zero.
  double bitsPerSecond = f.seconds > 0 ? f.line.bytes * 10.0 / f.seconds : 0;
  double share = f.baud > 0 ? bitsPerSecond * 100.0 / f.baud : 0;
  std::snprintf(text, sizeof text,
                Tr("plotsim: %ld %s, %ld %s in %.3f s: %.0f baud, %.1f %% of %ld\n"
                "plotsim: %ld framing %s, %ld %s asked (%ld differing), %ld faulty %s, "
                   "%ld %s, %ld %s\n"),
                f.line.lines, Plural(f.line.lines, N_("line"), N_("lines")), f.line.bytes,
                Plural(f.line.bytes, N_("byte"), N_("bytes")), f.seconds, bitsPerSecond, share, f.baud,
                f.line.framingErrors, Plural(f.line.framingErrors, N_("error"), N_("errors")),
                f.line.repeatsAsked, Plural(f.line.repeatsAsked, N_("repeat"), N_("repeats")),
                f.line.repeatsDiffering, f.faultyCommands,
                Plural(f.faultyCommands, N_("command"), N_("commands")), f.strokes,
                Plural(f.strokes, N_("stroke"), N_("strokes")), f.plots, Plural(f.plots, N_("plot"), N_("plots")));
  return text;
}
