#include "plotting/outputrun.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "plotting/fake_port_testing.h"
#include "plotting/line_recorder_testing.h"
#include "plotting/optimiseddrawing6470.h"
#include "plotting/script_drawing_testing.h"
#include "plotting/serialstream6470.h"

namespace {

// Zigzag's points, x from 10 to 309 and y from 20.5 to 99, lie inside the zone these margins
// leave, so clipping drops no stroke.
const Paper kA3(0, 0, 420, 297, 1, 1, 1, 1);

// Pens, pen-up moves and strokes, enough for many lines.
std::vector<ScriptDrawing::Op> Zigzag(int strokes) {
  std::vector<ScriptDrawing::Op> ops{PenOp(0), MoveOp(10, 10)};
  for (int i = 0; i < strokes; ++i) {
    // A new pen every 37 strokes, cycling through 0 to 7: stroke 37 takes pen 1, stroke 296 is
    // back at pen 0.
    if (i % 37 == 0) ops.push_back(PenOp(static_cast<unsigned>(i / 37 % 8)));
    // Stroke 11 is preceded by a move to (31, 41), so the lines hold pen-up travel as well as
    // strokes.
    if (i % 11 == 0) ops.push_back(MoveOp(20 + i % 50, 30 + i % 70));
    // The alternating y keeps each stroke from ending where the one before it did; x starts again
    // at 10 after 300 strokes.
    ops.push_back(LineOp(10 + i % 300, i % 2 ? 20.5 : 31.25));
  }
  return ops;
}

// Two lines "A" and "B" become "\nA\n\nB\n". Each line thus carries two line feeds of its own,
// which LinesSent relies on.
std::string Framed(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& l : lines) all += "\n" + l + "\n";
  return all;
}

// What the lines leave the plotter at, read back from their commands: "SPn",
// "MAx y", "DAx y", a repeated mnemonic as "#" and the next arguments.
PlotterPlace After(const std::string& line, PlotterPlace place) {
  size_t start = 0;
  while (start < line.size()) {
    // Each command has to end in ';'. Without one, end would be npos and end + 1 would wrap to 0,
    // back to the start of the line.
    size_t end = line.find(';', start);
    const std::string cmd = line.substr(start, end - start);
    start = end + 1;
    const std::string mnemonic = cmd.substr(0, 2);
    size_t arg = 2;
    // "MA10 20#30 40" yields the arguments "10 20" and then "30 40" under the same mnemonic, so
    // the last pair wins. The <= lets a command without arguments through once: a bare "SP" reads
    // as pen 0.
    while (arg <= cmd.size()) {
      size_t next = cmd.find('#', arg);
      if (next == std::string::npos) next = cmd.size();
      const std::string args = cmd.substr(arg, next - arg);
      if (mnemonic == "SP") place.pen = static_cast<unsigned>(std::atoi(args.c_str()));
      if (mnemonic == "MA" || mnemonic == "DA") {
        char* rest;
        // The first strtol leaves rest on the blank behind x; the second skips that blank and
        // reads y.
        place.x = std::strtol(args.c_str(), &rest, 10);
        place.y = std::strtol(rest, nullptr, 10);
        place.placed = true;
        place.down = mnemonic == "DA";
      }
      arg = next + 1;
    }
  }
  return place;
}

TEST(OutputRun, RecordsEachLineWithThePlaceItLeavesThePlotterAt) {
  ScriptDrawing drawing(Zigzag(3000));
  LineRecorder stream;
  std::vector<OutputRun::Line> records;
  OutputRun run(drawing, stream, {kA3, Coord(0, 0), OutputRun::Destination::File});
  run.OnLine([&](const OutputRun::Line& l) { records.push_back(l); });
  OutputRun::Status status;
  int steps = 0;
  while ((status = run.Step(100)) == OutputRun::Status::Running) ++steps;
  EXPECT_EQ(status, OutputRun::Status::Done);
  // Zigzag(3000) has 2 + 3000 + 82 + 273 = 3357 elements: the opening pair, the strokes, the pens
  // and the moves. At 100 a step that takes at least 34 steps.
  EXPECT_GT(steps, 30);  // the budget holds
  EXPECT_TRUE(run.Replayed());
  EXPECT_EQ(run.Elements(), Zigzag(3000).size());

  ASSERT_GT(stream.lines.size(), 100u);
  ASSERT_EQ(records.size(), stream.lines.size());
  EXPECT_TRUE(stream.lines.back().ends_with(";PK;"));
  PlotterPlace place;
  unsigned long long bytes = 0;
  unsigned long elements = 0;
  for (size_t i = 0; i < records.size(); ++i) {
    SCOPED_TRACE(stream.lines[i]);
    // The place is carried from line to line because a line need not name the pen or position it
    // inherits.
    place = After(stream.lines[i], place);
    bytes += stream.lines[i].size();
    EXPECT_EQ(records[i].number, i + 1);
    EXPECT_EQ(records[i].bytes, bytes);
    EXPECT_EQ(records[i].place, place);
    // Two lines may end at the same element count, so only a count that falls is wrong.
    EXPECT_GE(records[i].elements, elements);
    elements = records[i].elements;
  }
  EXPECT_EQ(elements, run.Elements());
  EXPECT_EQ(run.Lines(), records.size());
  EXPECT_EQ(run.Bytes(), bytes);
  EXPECT_EQ(run.LastLine().place, place);
}

// Sets up a run to a plotter on a fake line. No reply is there at the start, so each test decides
// by its calls to Reply how far the run can get.
class PlotterRunTest : public ::testing::Test {
 protected:
  PlotterRunTest()
      : drawing(Zigzag(200)),
        stream(SerialParams(1, 9600, 7, SerialParams::Even, 1, 0),
               std::make_unique<FakePort>(line)),
        run(drawing, stream, {kA3, Coord(0, 0), OutputRun::Destination::Plotter}) {}

  // What the plotter must get: the lines a file gets, each framed by line feeds.
  std::string Expected() {
    // A second drawing is needed, since replaying the fixture's own would use up the elements that
    // run is to send.
    ScriptDrawing again(Zigzag(200));
    LineRecorder file;
    OutputRun saving(again, file, {kA3, Coord(0, 0), OutputRun::Destination::File});
    while (saving.Step(1000) == OutputRun::Status::Running) {
    }
    return Framed(file.lines);
  }
  void Reply() {
    for (char c : std::string("TTTT\r")) line.in.push_back(c);
  }
  size_t LinesSent() const {
    size_t n = 0;
    for (char c : line.out) n += c == '\n';
    return n / 2;
  }

  // Declared in order of dependence: the port works on line, and run on drawing and stream.
  // Members are destroyed in reverse, so each one outlives its users.
  FakeLine line;
  ScriptDrawing drawing;
  SerialStream6470 stream;
  OutputRun run;
};

// One line per ready reply, and the reply to the closing line ends the run.
TEST_F(PlotterRunTest, SendsALinePerReplyAndWaitsForTheLast) {
  EXPECT_EQ(run.Step(20), OutputRun::Status::Waiting);  // no reply yet: nothing replayed
  EXPECT_EQ(run.Elements(), 0u);
  EXPECT_TRUE(line.out.empty());
  int replies = 0;
  while (!run.Replayed()) {
    Reply();
    ++replies;
    const size_t sent = LinesSent();
    const OutputRun::Status s = run.Step(1000);
    // Even the step that replays the last element may not report Done, because the closing line's
    // reply is still to come.
    ASSERT_NE(s, OutputRun::Status::Done);
    EXPECT_EQ(LinesSent(), sent + 1);
    EXPECT_TRUE(line.in.empty());  // the whole reply was taken at once
  }
  EXPECT_GT(replies, 10);
  EXPECT_EQ(run.Step(1000), OutputRun::Status::Waiting);
  // Stepping again without a reply must change nothing.
  EXPECT_EQ(run.Step(1000), OutputRun::Status::Waiting);
  Reply();
  EXPECT_EQ(run.Step(1000), OutputRun::Status::Done);
  EXPECT_EQ(line.out, Expected());
}

// After a break-off the closing line goes out at once, behind what the stream
// held back, and nothing more is read from the plotter.
TEST_F(PlotterRunTest, BreakingOffSendsTheClosingLineAndWaitsForNothing) {
  for (bool ranOut : {false, true}) {
    SCOPED_TRACE(ranOut ? "after the last element" : "in the middle");
    // Each pass needs a fresh run, so the fixture's own line, drawing and stream stay unused here.
    FakeLine l;
    ScriptDrawing d(Zigzag(200));
    SerialStream6470 s(SerialParams(), std::make_unique<FakePort>(l));
    OutputRun r(d, s, {kA3, Coord(0, 0), OutputRun::Destination::Plotter});
    // Three replies stop the run in the middle; up to 1000 let it reach the end of the drawing,
    // where Replayed ends the loop.
    for (int i = 0; i < (ranOut ? 1000 : 3) && !r.Replayed(); ++i) {
      for (char c : std::string("TTTT\r")) l.in.push_back(c);
      r.Step(1000);
    }
    ASSERT_EQ(r.Replayed(), ranOut);
    ASSERT_EQ(r.State(), OutputRun::Status::Waiting);
    if (!ranOut) {
      // The closing line must not be out yet, or finding it after BreakOff would prove nothing.
      ASSERT_FALSE(l.out.ends_with("PK;\n"));
    }
    r.BreakOff();
    EXPECT_EQ(s.Held(), 0);
    EXPECT_EQ(r.State(), OutputRun::Status::BrokenOff);
    EXPECT_TRUE(l.out.ends_with("PK;\n"));
    const unsigned long elements = r.Elements();
    // A complete reply is offered after the break-off; all five characters must still be there
    // after the step.
    l.in.assign({'T', 'T', 'T', 'T', '\r'});
    EXPECT_EQ(r.Step(1000), OutputRun::Status::BrokenOff);
    EXPECT_EQ(r.Elements(), elements);
    EXPECT_EQ(l.in.size(), 5u);
    EXPECT_EQ(r.Replayed(), ranOut);
  }
}

TEST_F(PlotterRunTest, ALostLineEndsTheRunWhereItStands) {
  Reply();
  EXPECT_EQ(run.Step(1000), OutputRun::Status::Waiting);
  // One line has gone out normally by now, so the loss strikes a run in progress.
  line.failed = 1;
  EXPECT_EQ(run.Step(1000), OutputRun::Status::LineLost);
  const std::string out = line.out;
  const unsigned long elements = run.Elements();
  Reply();
  EXPECT_EQ(run.Step(1000), OutputRun::Status::LineLost);
  // LineLost is final: neither a late reply nor a break-off may replace it.
  run.BreakOff();
  EXPECT_EQ(run.State(), OutputRun::Status::LineLost);
  EXPECT_EQ(run.Elements(), elements);
  EXPECT_FALSE(run.Replayed());
}

TEST(OutputRun, AFullDiskEndsTheRunWithItsReason) {
  // On Linux /dev/full opens normally, but writing to it fails with ENOSPC.
  OutStreamFile file("/dev/full");
  ASSERT_TRUE(static_cast<int>(file));
  FileStream6470 os(file);
  ScriptDrawing drawing(Zigzag(5000));
  OutputRun run(drawing, os, {kA3, Coord(0, 0), OutputRun::Destination::File});
  OutputRun::Status status;
  while ((status = run.Step(64)) == OutputRun::Status::Running) {
  }
  EXPECT_EQ(status, OutputRun::Status::WriteFailed);
  EXPECT_EQ(run.Error(), ENOSPC);
  // The drawing is long enough for the failure to surface while elements are still left to replay.
  EXPECT_LT(run.Elements(), Zigzag(5000).size());
}

TEST(OutputRun, WaitEndsOnTheStreamsHandleTheOtherOrTheTimeOut) {
  int stream[2], other[2];
  ASSERT_EQ(pipe(stream), 0);
  ASSERT_EQ(pipe(other), 0);
  FakeLine line;
  // The read end of a pipe acts as the port's handle, so writing to stream[1] makes the stream
  // look ready.
  line.handle = stream[0];
  ScriptDrawing drawing(Zigzag(10));
  SerialStream6470 os(SerialParams(), std::make_unique<FakePort>(line));
  OutputRun run(drawing, os, {kA3, Coord(0, 0), OutputRun::Destination::Plotter});
  EXPECT_EQ(run.WaitHandle(), stream[0]);
  EXPECT_EQ(run.Wait(20, other[0]), OutputRun::WaitResult::TimedOut);
  ASSERT_EQ(write(other[1], "k", 1), 1);
  EXPECT_EQ(run.Wait(1000, other[0]), OutputRun::WaitResult::Other);
  ASSERT_EQ(write(stream[1], "T", 1), 1);
  // The "k" was never read, so other[0] is still readable. Passing -1 keeps it out of this wait,
  // and only the stream can end it.
  EXPECT_EQ(run.Wait(1000, -1), OutputRun::WaitResult::Ready);
  for (int fd : {stream[0], stream[1], other[0], other[1]}) close(fd);
}

// A stage between the clipping and the writer: it sees every stroke and hands it on.
class Forwarding : public Plotter {
 public:
  // Takes the same paper and centre as the run, so its own clipping changes nothing on the way to
  // the writer.
  Forwarding(Plotter6470& w) : Plotter(kA3, Coord(0, 0)), writer(w) {}
  int SelectPen(unsigned pen) override { return writer.SelectPen(pen); }
  // Reports the writer's state as its own, so a failure behind the stage shows in front of it.
  operator int() override { return writer; }
  int strokes = 0;

 protected:
  int DoMoveTo(const Coord& c) override { return writer.MoveTo(c); }
  int DoLineTo(const Coord& c) override {
    ++strokes;
    return writer.LineTo(c);
  }
  void DoClose() override { writer.Close(); }

 private:
  Plotter6470& writer;
};

// One HPGL instruction of 3000 points, a spiral drawn with one PD (about 180
// lines), then the last one, a zigzag of three lines.
std::string Spiral() {
  std::string hpgl = "IN;SP1;PA0,0;PD";
  for (int i = 0; i < 3000; ++i) {
    const double r = 200 + i * 2.5;
    if (i) hpgl += ",";
    hpgl += std::to_string(std::lround(r * std::cos(i * 0.05))) + "," +
            std::to_string(std::lround(r * std::sin(i * 0.05)));
  }
  hpgl += ";PU;PA-4000,-4000;PD";
  for (int i = 0; i < 40; ++i)
    hpgl += (i ? "," : "") + std::to_string(-4000 + 50 * i) + "," + (i % 2 ? "-3950" : "-4000");
  return hpgl + ";";
}

// The spiral read from a file in memory: as it is, read once and replayed from
// what the drawing holds (as -a fit reads it), or reordered as -O reorders it.
enum class Spirals { AsRead, Held, Reordered };
const char* Name(Spirals k) {
  return k == Spirals::AsRead ? "as read" : k == Spirals::Held ? "held" : "reordered";
}

class SpiralSource {
 public:
  explicit SpiralSource(Spirals kind)
      : text(Spiral()),
        hpgl(fmemopen(text.data(), text.size(), "rb"), Coord(210, 148.5)) {
    if (kind == Spirals::Held) {
      hpgl.ReadUnits(DrawingHPGL::kHeldBytes);
      hpgl.Rewind();
      EXPECT_TRUE(hpgl.Held());
    }
    if (kind == Spirals::Reordered)
      optimised = std::make_unique<OptimisedDrawing6470>(hpgl, kA3, Coord(0, 0));
  }
  Drawing& Get() { return optimised ? static_cast<Drawing&>(*optimised) : hpgl; }

 private:
  std::string text;
  DrawingHPGL hpgl;
  std::unique_ptr<OptimisedDrawing6470> optimised;
};

// A plotter that is ready, then answers each line it gets, up to `answers` of them.
struct AnsweringLine {
  AnsweringLine() {
    for (char c : std::string("TTTT\r")) line.in.push_back(c);
  }
  FakeLine line;
  size_t answered = 0;
  size_t Sent() const { return static_cast<size_t>(std::count(line.out.begin(), line.out.end(), '\n')) / 2; }
  void Answer(size_t answers) {
    for (; answered < std::min(Sent(), answers); ++answered)
      for (char c : std::string("TTTT\r")) line.in.push_back(c);
  }
};

// A long instruction waits for the plotter a few lines at a time, and the plotter
// gets every byte a file gets.
TEST(OutputRun, HoldsAFewLinesOfALongInstructionAtATime) {
  for (Spirals kind : {Spirals::AsRead, Spirals::Held, Spirals::Reordered}) {
    SCOPED_TRACE(Name(kind));
    LineRecorder file;
    {
      SpiralSource source(kind);
      OutputRun saving(source.Get(), file, {kA3, Coord(0, 0), OutputRun::Destination::File});
      while (saving.Step(1000) == OutputRun::Status::Running) {
      }
    }
    ASSERT_GT(file.lines.size(), 150u);
    SpiralSource source(kind);
    AnsweringLine plotter;
    SerialStream6470 os(SerialParams(), std::make_unique<FakePort>(plotter.line));
    OutputRun run(source.Get(), os, {kA3, Coord(0, 0), OutputRun::Destination::Plotter});
    int most = 0;
    for (int step = 0; step < 10000 && !run.Ended(); ++step) {
      plotter.Answer(SIZE_MAX);
      run.Step(20);
      most = std::max(most, os.Held());
    }
    EXPECT_EQ(run.State(), OutputRun::Status::Done);
    EXPECT_LE(most, OutputRun::kAhead);
    EXPECT_GT(most, 0);
    // Not EXPECT_EQ: a difference would print both streams, 30 KB each.
    EXPECT_TRUE(plotter.line.out == Framed(file.lines))
        << plotter.Sent() << " lines sent of " << file.lines.size();
  }
}

// A break-off in the middle of a long instruction, or once the drawing has run
// out with its last lines (the zigzag's and the closing one) still held: after
// the line the plotter has not answered only the closing line goes out.
TEST(OutputRun, BreakOffSendsTheClosingLineRightAfterTheLineInFlight) {
  struct Case {
    Spirals kind;
    bool ranOut;
  } cases[] = {{Spirals::AsRead, false}, {Spirals::Held, false}, {Spirals::Reordered, false},
               {Spirals::AsRead, true}, {Spirals::Held, true}};
  for (const auto [kind, ranOut] : cases) {
    SCOPED_TRACE(std::string(Name(kind)) + (ranOut ? ", after the last element" : ", in the middle"));
    SpiralSource source(kind);
    AnsweringLine plotter;
    SerialStream6470 os(SerialParams(), std::make_unique<FakePort>(plotter.line));
    OutputRun run(source.Get(), os, {kA3, Coord(0, 0), OutputRun::Destination::Plotter});
    const size_t answers = ranOut ? 10000 : 10;
    while (!run.Replayed() && plotter.answered < answers) {
      plotter.Answer(answers);
      run.Step(20);
    }
    ASSERT_EQ(run.State(), OutputRun::Status::Waiting);
    ASSERT_EQ(run.Replayed(), ranOut);
    ASSERT_GT(os.Held(), 0);
    const std::string sent = plotter.line.out;
    const unsigned long inFlight = os.Confirmed() + 1;
    EXPECT_EQ(plotter.Sent(), inFlight);
    run.BreakOff();
    EXPECT_EQ(run.State(), OutputRun::Status::BrokenOff);
    EXPECT_EQ(plotter.line.out, sent + "\nPK;\n");
    EXPECT_EQ(os.Held(), 0);
  }
}

TEST(OutputRun, ReplaysThroughAStageInFrontOfTheWriter) {
  LineRecorder direct, staged;
  {
    ScriptDrawing drawing(Zigzag(500));
    OutputRun run(drawing, direct, {kA3, Coord(0, 0), OutputRun::Destination::File});
    while (run.Step(50) == OutputRun::Status::Running) {
    }
  }
  ScriptDrawing drawing(Zigzag(500));
  OutputRun run(drawing, staged, {kA3, Coord(0, 0), OutputRun::Destination::File});
  // Declared after the run whose writer it refers to, so it is destroyed first. Through comes
  // before the first step so that the stage sees all 500 strokes.
  Forwarding stage(run.Writer());
  run.Through(stage);
  while (run.Step(50) == OutputRun::Status::Running) {
  }
  EXPECT_EQ(run.State(), OutputRun::Status::Done);
  EXPECT_EQ(stage.strokes, 500);
  EXPECT_EQ(staged.lines, direct.lines);
}

}  // namespace
