/*
 * Compares the whole text for one filled set of figures, with singular and plural forms mixed, and
 * the start of the text for an empty one.
 */
#include "plotsim/report.h"

#include <gtest/gtest.h>

namespace {

TEST(Report, ThroughputCountsTenBitsAByte) {
  RunFigures f;
  f.line.lines = 1;
  f.line.bytes = 960;
  f.line.framingErrors = 2;
  f.line.repeatsAsked = 1;
  f.seconds = 1.25;  // 9600 bits in 1.25 s: 7680 baud
  f.baud = 9600;
  f.faultyCommands = 1;
  f.strokes = 12;
  f.plots = 1;
  EXPECT_EQ(FormatReport(f),
            "plotsim: 1 line, 960 bytes in 1.250 s: 7680 baud, 80.0 % of 9600\n"
            "plotsim: 2 framing errors, 1 repeat asked (0 differing), 1 faulty command, "
            "12 strokes, 1 plot\n");
  // No time has passed, so speed and share must read 0; the comparison stops just before the line
  // speed.
  RunFigures none;
  EXPECT_EQ(FormatReport(none).substr(0, 52),
            "plotsim: 0 lines, 0 bytes in 0.000 s: 0 baud, 0.0 % ");
}

}  // namespace
