/*
 * Plays a five-line command stream through the resuming stream and checks what reaches the target,
 * how its lines are numbered, and what progress and text are kept until confirmed. Strokes are
 * also compared as drawn, which shows that the added opening line restores pen and position
 * without drawing anything itself.
 */
#include "plotting/resumestream6470.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plotting/drawn_strokes_testing.h"

namespace {

using Lines = RecordedLines;

const std::vector<std::string> kStream = {
    "PS;SO;SP1;MA100 100;DA200 100#200 200;",
    "DA100 200#100 100;SP2;MA500 500;",
    "DA600 600;",
    "SO;DA10 10;",
    "PK;",
};

std::vector<std::string> Resumed(unsigned long from) {
  Lines target;
  ResumeStream6470 resume(target, from);
  for (const std::string& l : kStream) resume.Send(l.c_str());
  return target.got;
}

TEST(ResumeStreamTest, BeginsWithThePlotterStateAtTheLine) {
  struct Case {
    unsigned long from;
    const char* opening;  // null: none
  } cases[] = {
      {1, nullptr},
      {2, "PS;SO;SP1;MA200 200;"},
      {3, "PS;SO;SP2;MA500 500;"},
      {4, "PS;SO;SP2;MA600 600;"},
      {5, "PS;SO;SP2;MA10 10;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    std::vector<std::string> want;
    if (c.opening) want.push_back(c.opening);
    want.insert(want.end(), kStream.begin() + (c.from - 1), kStream.end());
    std::vector<std::string> got = Resumed(c.from);
    EXPECT_EQ(got, want);
    // What it draws is what those lines of the whole stream draw.
    EXPECT_EQ(DrawnStrokes(got), DrawnStrokes(kStream, c.from));
  }
  EXPECT_EQ(DrawnStrokes(kStream, 2).size(), 4u);
}

TEST(ResumeStreamTest, NumbersItsLinesAsTheWholeStream) {
  Lines target;
  ResumeStream6470 whole(target, 1), resumed(target, 4);
  EXPECT_EQ(whole.Original(0), 0u);
  EXPECT_EQ(whole.Original(3), 3u);
  EXPECT_EQ(resumed.Original(1), 4u);  // the opening line stands for the line itself
  EXPECT_EQ(resumed.Original(2), 4u);
  EXPECT_EQ(resumed.Original(3), 5u);
}

TEST(ResumeStreamTest, HandsOverTheLinesDrawnBeforeAndThoseConfirmed) {
  Lines target;
  MeasuringStream6470 tap(MotionParams(), 9600);
  ResumeStream6470 resume(target, 3);
  resume.Tap(&tap);
  resume.KeepText(true);
  std::vector<std::string> before, confirmed;
  resume.OnSkipped([&](const std::string& l) { before.push_back(l); });
  for (const std::string& l : kStream) resume.Send(l.c_str());
  EXPECT_EQ(before, std::vector<std::string>(kStream.begin(), kStream.begin() + 2));
  resume.Confirm(2, [&](const std::string& l) { confirmed.push_back(l); });
  EXPECT_EQ(confirmed, (std::vector<std::string>{"PS;SO;SP2;MA500 500;", kStream[2]}));
  resume.Confirm(2, [&](const std::string& l) { confirmed.push_back(l); });
  EXPECT_EQ(confirmed.size(), 2u);
}

TEST(ResumeStreamTest, KeepsTheProgressOfEachLineUntilConfirmed) {
  Lines target;
  MeasuringStream6470 tap(MotionParams(), 9600);
  ResumeStream6470 resume(target, 3);
  resume.Tap(&tap);
  for (const std::string& l : kStream) resume.Send(l.c_str());
  EXPECT_EQ(resume.Lines(), 5u);
  EXPECT_EQ(tap.Lines(), 4);
  EXPECT_EQ(resume.Confirm(0).bytes, 0);
  ResumeStream6470::Progress p = resume.Confirm(2);
  EXPECT_EQ(p.sent, 2u);
  // The added 4 is two bytes of line end for each of the two lines.
  EXPECT_EQ(p.bytes, static_cast<long long>(std::string("PS;SO;SP2;MA500 500;DA600 600;").size()) + 4);
  EXPECT_GT(p.seconds, 0);
  EXPECT_EQ(resume.Confirm(1).sent, 2u);  // what is forgotten stays forgotten
  EXPECT_EQ(p.text, "");                  // texts are kept only when asked
  // A number beyond the last line confirms all that is left.
  EXPECT_EQ(resume.Confirm(9).bytes, tap.Bytes());
  EXPECT_DOUBLE_EQ(resume.Confirm(9).seconds, tap.PlotSeconds());
}

}  // namespace
