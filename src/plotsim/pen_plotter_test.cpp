/*
 * Runs whole command lines through a plotter and compares the number of faults, the first fault's
 * text, the strokes and the state left behind. The sink writes each stroke as text, so one string
 * shows pen, end points and order together. Each faulty line gets a new plotter, which starts at
 * 0,0 with no pen.
 */
#include "plotsim/pen_plotter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class RecordingSink : public StrokeSink {
 public:
  void Stroke(int pen, Step from, Step to) override {
    log += std::to_string(pen) + ":" + std::to_string(from.x) + "," + std::to_string(from.y) + "-" +
           std::to_string(to.x) + "," + std::to_string(to.y) + " ";
  }
  std::string log;
};

TEST(PenPlotter, DrawsTheExampleLine) {
  RecordingSink sink;
  PenPlotter p(&sink);
  std::string fault;
  // The "#" repeats DA, so the second stroke starts where the first ended, at 600,400.
  EXPECT_EQ(p.RunLine("PS;SO;SP1;MA200 400;DA600 400#600 800;", &fault), 0);
  EXPECT_EQ(sink.log, "1:200,400-600,400 1:600,400-600,800 ");
  EXPECT_EQ(p.Pen(), 1);
  EXPECT_EQ(p.Position(), (Step{600, 800}));
  EXPECT_EQ(p.RunLine("PK;", &fault), 0);
  EXPECT_EQ(p.Plots(), 1);
  EXPECT_EQ(p.Pen(), 0);
  EXPECT_EQ(p.Position(), (Step{0, 0}));
  EXPECT_EQ(fault, "");
}

TEST(PenPlotter, StrokesWithoutAPenLeaveNoPenNumber) {
  RecordingSink sink;
  PenPlotter p(&sink);
  // SP3#0 takes pen 3 and at once pen 0, so the second stroke is penless too. The null fault must
  // be accepted.
  EXPECT_EQ(p.RunLine("PS;SO;DA10 10;SP3#0;DA20 20;", nullptr), 0);
  EXPECT_EQ(sink.log, "0:0,0-10,10 0:10,10-20,20 ");
  EXPECT_EQ(p.Strokes(), 2);
  EXPECT_EQ(p.PenlessStrokes(), 2);
}

TEST(PenPlotter, SkipsFaultyCommandsAndTellsTheFirst) {
  struct Case {
    const char* line;
    int faults;
    const char* fault;
    const char* strokes;
  } cases[] = {
      {"SP1;DA9000 -5;", 1, "\"DA9000 -5\": outside the reach", "1:0,0-8400,0 "},
      {"SP1;MA8401 5940;DA8400 5941;", 2, "\"MA8401 5940\": outside the reach",
       "1:8400,5940-8400,5940 "},
      {"SP7;SP;SPx;", 3, "\"SP7\": needs a pen from 0 to 6", ""},
      {"SP1;MA12;DA5 5;", 1, "\"MA12\": needs x and y", "1:0,0-5,5 "},
      {"XY12;ma1 2;PS1;", 3, "\"XY12\": unknown command", ""},
  };
  // In the second case both points stop at the corner 8400,5940, which still gives a stroke, of no
  // length. A faulty MA12 leaves the pen at 0,0, where the next stroke starts.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    RecordingSink sink;
    PenPlotter p(&sink);
    std::string fault;
    EXPECT_EQ(p.RunLine(c.line, &fault), c.faults);
    EXPECT_EQ(fault, c.fault);
    EXPECT_EQ(sink.log, c.strokes);
  }
}

}  // namespace
