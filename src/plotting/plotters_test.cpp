/*
 * Checks the clipping and pen tracking of Plotter, and the command text that Plotter6470 makes of
 * them. Recorder turns device calls into short strings, so clipping is tested apart from the
 * command format; LineRecorder collects the lines written to a stream, and some tests write real
 * files and read them back. A Plotter6470 sits in an inner block, because its destructor writes
 * the closing commands: the output is complete only after that block, and the stream has to
 * outlive the plotter.
 */
#include "plotting/plotters.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "plotting/line_recorder_testing.h"
#include "plotting/streams.h"

namespace {

// With margins of 1 mm the working zone runs from 1 to 419 across and from 1 to 296 up; the
// expected clip points below follow from these edges.
const Paper kA3(0, 0, 420, 297, 1, 1, 1, 1);

// %g drops trailing zeros and keeps six significant digits, so whole millimetres read "move 10 20"
// and tiny rounding errors of the clipping do not show.
std::string Point(const char* op, const Coord& c) {
  char text[64];
  std::snprintf(text, sizeof text, "%s %g %g", op, c.x, c.y);
  return text;
}

// Records the device calls that reach it.
class Recorder : public Plotter {
 public:
  std::vector<std::string> calls;
  explicit Recorder(const Paper& paper = kA3, const Coord& shift = Coord())
      : Plotter(paper, shift) {}
  // Current and Last open the protected state to the tests: the unclipped target and the point
  // where the device's pen stands.
  const Coord& Current() const { return current; }
  const Coord& Last() const { return last; }
  int SelectPen(unsigned pen) override {
    calls.push_back("pen " + std::to_string(pen));
    return 0;
  }

 protected:
  int DoMoveTo(const Coord& c) override {
    // Every test that uses this recorder thereby also checks that no point outside the zone
    // reaches the device.
    EXPECT_TRUE(Over(c));
    calls.push_back(Point("move", c));
    return 0;
  }
  int DoLineTo(const Coord& c) override {
    EXPECT_TRUE(Over(c));
    calls.push_back(Point("line", c));
    return 0;
  }
  void DoClose() override { calls.push_back("close"); }
};

using Calls = std::vector<std::string>;

// One call and its expected answer. A move answers OK even to a point off the sheet, since it is
// deferred; a stroke answers COORD as soon as one of its ends lies outside.
struct Step {
  bool line;  // else a move
  Coord to;
  Plotter::rc result;
};

TEST(Plotter, ClipsStrokesToTheWorkingZone) {
  // Worked through for "top edge": from (100, 290) to (120, 300) x grows 2 per unit of y, so at y
  // = 296 it is 120 - 4 * 2 = 112. In "touches only the corner" both ends are clipped to (1, 1),
  // and a stroke clipped to a point is dropped, while one of zero length wholly inside is drawn.
  // "From the sheet origin" has no move: a new plotter starts at the paper's origin, and the
  // stroke enters at (1, 1).
  struct Case {
    const char* name;
    std::vector<Step> steps;
    Calls calls;
    Coord current;
  } cases[] = {
      {"inside, pen moved once",
       {{false, {10, 20}, Plotter::OK},
        {true, {30, 20}, Plotter::OK},
        {true, {30, 40}, Plotter::OK}},
       {"move 10 20", "line 30 20", "line 30 40"},
       {30, 40}},
      {"from the sheet origin",
       {{true, {50, 50}, Plotter::COORD}},
       {"move 1 1", "line 50 50"},
       {50, 50}},
      {"left edge",
       {{false, {-10, 100}, Plotter::OK}, {true, {10, 100}, Plotter::COORD}},
       {"move 1 100", "line 10 100"},
       {10, 100}},
      {"left edge, target outside",
       {{false, {10, 10}, Plotter::OK}, {true, {-8, 28}, Plotter::COORD}},
       {"move 10 10", "line 1 19"},
       {-8, 28}},
      {"right edge, then wholly right",
       {{false, {10, 100}, Plotter::OK},
        {true, {500, 100}, Plotter::COORD},
        {true, {500, 200}, Plotter::COORD}},
       {"move 10 100", "line 419 100"},
       {500, 200}},
      {"right edge, start outside",
       {{false, {429, 110}, Plotter::OK}, {true, {409, 100}, Plotter::COORD}},
       {"move 419 105", "line 409 100"},
       {409, 100}},
      {"top edge",
       {{false, {100, 290}, Plotter::OK}, {true, {120, 300}, Plotter::COORD}},
       {"move 100 290", "line 112 296"},
       {120, 300}},
      {"top edge, start outside",
       {{false, {100, 306}, Plotter::OK}, {true, {100, 200}, Plotter::COORD}},
       {"move 100 296", "line 100 200"},
       {100, 200}},
      {"bottom edge",
       {{false, {50, 11}, Plotter::OK}, {true, {70, -9}, Plotter::COORD}},
       {"move 50 11", "line 60 1"},
       {70, -9}},
      {"bottom edge, start outside",
       {{false, {30, -1}, Plotter::OK}, {true, {30, 5}, Plotter::COORD}},
       {"move 30 1", "line 30 5"},
       {30, 5}},
      {"through two edges",
       {{false, {-9, 150}, Plotter::OK}, {true, {429, 150}, Plotter::COORD}},
       {"move 1 150", "line 419 150"},
       {429, 150}},
      {"corner: x clipped first, then y",
       {{false, {-1, -3}, Plotter::OK}, {true, {3, 5}, Plotter::COORD}},
       {"move 1 1", "line 3 5"},
       {3, 5}},
      {"both ends left",
       {{false, {-5, -5}, Plotter::OK}, {true, {-1, -1}, Plotter::COORD}},
       {},
       {-1, -1}},
      {"touches only the corner",
       {{false, {0, 2}, Plotter::OK}, {true, {2, 0}, Plotter::COORD}},
       {},
       {2, 0}},
      {"misses the corner region",
       {{false, {0, 1.5}, Plotter::OK}, {true, {1.5, 0}, Plotter::COORD}},
       {},
       {1.5, 0}},
      {"zero length inside",
       {{false, {5, 5}, Plotter::OK}, {true, {5, 5}, Plotter::OK}, {true, {5, 5}, Plotter::OK}},
       {"move 5 5", "line 5 5", "line 5 5"},
       {5, 5}},
      {"continues from the clipped end without a move",
       {{false, {10, 100}, Plotter::OK},
        {true, {500, 100}, Plotter::COORD},
        {true, {300, 100}, Plotter::COORD}},
       {"move 10 100", "line 419 100", "line 300 100"},
       {300, 100}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    Recorder p;
    // The steps of a case share one plotter, since each stroke starts where the step before ended;
    // each case gets a fresh one.
    for (auto& s : c.steps) EXPECT_EQ(s.line ? p.LineTo(s.to) : p.MoveTo(s.to), s.result);
    EXPECT_EQ(p.calls, c.calls);
    // current holds the target as given, even when the stroke was clipped or dropped.
    EXPECT_EQ(p.Current(), c.current);
  }
}

// Strokes wholly past one edge are counted as handed and draw nothing; one that
// then comes back starts where it crosses the edge.
TEST(Plotter, CountsStrokesBesideTheZoneAndComesBackAcrossTheEdge) {
  // The stroke from "from" to "beside" runs along the outside of one edge; the one to "back"
  // crosses that edge at a right angle, so the entry point is easy to read off.
  struct Case {
    const char* name;
    Coord from, beside, back;
    const char* enters;  // where the stroke back crosses into the zone
  };
  const Case cases[] = {
      {"left", {-10, 100}, {-10, 140}, {10, 140}, "move 1 140"},
      {"right", {430, 100}, {430, 140}, {410, 140}, "move 419 140"},
      {"below", {100, -10}, {140, -10}, {140, 10}, "move 140 1"},
      {"above", {100, 307}, {140, 307}, {140, 287}, "move 140 296"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Recorder p;
    p.MoveTo(c.from);
    EXPECT_EQ(p.LineTo(c.beside), Plotter::COORD);
    EXPECT_EQ(p.Current(), c.beside);
    // Empty also because the move before it was only noted: a move reaches the device together
    // with a visible stroke.
    EXPECT_TRUE(p.calls.empty());
    EXPECT_EQ(p.LineTo(c.back), Plotter::COORD);
    ASSERT_EQ(p.calls.size(), 2u);
    EXPECT_EQ(p.calls[0], c.enters);
    EXPECT_EQ(p.calls[1], Point("line", c.back));
    // 40 mm beside the zone and 20 mm back across the edge are handed over; of these, the 9 mm
    // from the edge inwards are kept, such as x from 1 to 10 on the left.
    EXPECT_DOUBLE_EQ(p.Length().given, 40 + 20);
    EXPECT_DOUBLE_EQ(p.Length().kept, 9);
  }
}

// The two points differ after a clipped stroke: the next stroke has to start from the true target
// to keep its slope, while the pen's real position decides whether a move is needed first.
TEST(Plotter, KeepsTheUnclippedTargetAndTheClippedPen) {
  Recorder p;
  p.LineTo({50, 50});
  EXPECT_EQ(p.Current(), Coord(50, 50));
  EXPECT_EQ(p.Last(), Coord(50, 50));
  p.MoveTo({10, 100});
  p.LineTo({500, 100});
  EXPECT_EQ(p.Current(), Coord(500, 100));
  EXPECT_EQ(p.Last(), Coord(419, 100));
}

TEST(Plotter, StartsWithThePenOffTheSheet) {
  // The first stroke gets a move unless it starts exactly where the pen is said to be.
  Recorder p(Paper(-10, -10, 100, 100, 0, 0, 0, 0));
  // The pen is said to start at (-1, -1), and this paper reaches down to -10, so the stroke begins
  // inside the zone exactly there and needs no move.
  p.MoveTo({-1, -1});
  p.LineTo({5, 5});
  EXPECT_EQ(p.calls, (Calls{"line 5 5"}));
}

TEST(Plotter, AddsTheShift) {
  Recorder p(kA3, Coord(5, 5));
  p.MoveTo({0, 0});
  // OK shows that the shift is added before clipping: unshifted, y = 0 would lie below the zone,
  // shifted it is 5.
  EXPECT_EQ(p.LineTo({10, 0}), Plotter::OK);
  EXPECT_EQ(p.calls, (Calls{"move 5 5", "line 15 5"}));
  EXPECT_EQ(p.Current(), Coord(15, 5));
}

TEST(Plotter, ClosesOnce) {
  Recorder p;
  EXPECT_EQ(int(p), 1);
  p.Close();
  p.Close();
  EXPECT_EQ(int(p), 0);
  EXPECT_EQ(p.MoveTo({10, 10}), Plotter::CLOSED);
  EXPECT_EQ(p.LineTo({20, 20}), Plotter::CLOSED);
  // Closing stops moves and strokes but not pen selection, which goes straight to the device
  // class. The refused move leaves current at the paper's origin.
  p.SelectPen(2);
  EXPECT_EQ(p.calls, (Calls{"close", "pen 2"}));
  EXPECT_EQ(p.Current(), Coord(0, 0));
}

TEST(Plotter6470, WritesTheOpeningAndClosingCommands) {
  LineRecorder s;
  { Plotter6470 p(s, kA3, Coord()); }
  EXPECT_EQ(s.All(), "PS;SO;PK;\n");
}

TEST(Plotter6470, WritesMovesDrawsAndPens) {
  LineRecorder s;
  {
    Plotter6470 p(s, kA3, Coord());
    p.SelectPen(0);
    p.MoveTo({10, 20});
    p.LineTo({30, 20});
    p.LineTo({30, 40});
    // The commands so far still wait in an unfinished line; closing the plotter flushes it.
    EXPECT_TRUE(s.lines.empty());
  }
  // Steps are 1/20 mm, so 10 mm becomes 200. The second DA directly after the first is joined to
  // it with "#" in place of its mnemonic.
  EXPECT_EQ(s.All(), "PS;SO;SP1;MA200 400;DA600 400#600 800;PK;\n");
}

TEST(Plotter6470, NumbersPensFromOne) {
  // The number is pen + 1 kept in 16 bits and then capped at 6: 5 and 9 both give 6, 65535 wraps
  // to 0 and 65536 to 1.
  struct Case {
    unsigned pen;
    const char* line;
  } cases[] = {{0, "SP1"}, {1, "SP2"},     {5, "SP6"},    {6, "SP6"},
               {9, "SP6"}, {65535, "SP0"}, {65536, "SP1"}};
  for (auto& c : cases) {
    LineRecorder s;
    {
      Plotter6470 p(s, kA3, Coord());
      EXPECT_EQ(p.SelectPen(c.pen), 0);
    }
    EXPECT_EQ(s.All(), std::string("PS;SO;") + c.line + ";PK;\n") << c.pen;
  }
}

TEST(Plotter6470, ConvertTruncatesTowardZero) {
  // -0.07 mm is -1.4 steps and becomes -1, where rounding down would give -2; 419.99 mm is 8399.8
  // steps and becomes 8399.
  struct Case {
    double mm;
    long steps;
  } cases[] = {{0.049, 0},     {0.05, 1},   {0.07, 1},
               {8.0, 160},     {10, 200},   {0.15, 3},  // doubles: 0.15 * 20 rounds to 3
               {419.99, 8399}, {420, 8400}, {-0.07, -1}};
  for (auto& c : cases) EXPECT_EQ(Plotter6470::convert(c.mm), c.steps) << c.mm;
}

// The bounds in steps start out reversed, so the first point on the sheet sets all four, and
// without points max stays below min.
struct Extent {
  long maxx = -1, maxy = -1, minx = 1L << 30, miny = 1L << 30;
};

// Splits lines into their commands, expanding "#" merges.
std::vector<std::string> Commands(const std::string& text, Extent* extent = nullptr) {
  std::vector<std::string> out;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream cmds(line);
    std::string cmd;
    while (std::getline(cmds, cmd, ';')) {
      std::string mnemonic = cmd.substr(0, 2);
      // Each command needs at least its two letters, or substr throws; hence lines must end in a
      // bare line feed, as a carriage return would be taken for a command of its own.
      const std::string rest = cmd.substr(2);
      // "DA600 400#600 800" gives "DA600 400" and "DA600 800". A command without arguments such as
      // "PS" still passes once, with empty arguments, and is kept.
      for (size_t from = 0, to; from <= rest.size(); from = to + 1) {
        to = std::min(rest.find('#', from), rest.size());
        const std::string args = rest.substr(from, to - from);
        out.push_back(mnemonic + args);
        long x, y;
        // Only MA and DA carry two numbers; "SP1" yields one and does not count towards the
        // bounds.
        if (extent && std::sscanf(args.c_str(), "%ld %ld", &x, &y) == 2) {
          extent->maxx = std::max(extent->maxx, x), extent->maxy = std::max(extent->maxy, y);
          extent->minx = std::min(extent->minx, x), extent->miny = std::min(extent->miny, y);
        }
      }
    }
  }
  return out;
}

// Lines across the whole sheet and beyond, and one diagonal.
void DrawGrid(Plotter& p) {
  // The grid overshoots the largest paper tested on every side, so each edge of the zone is met by
  // clipped strokes.
  for (double at = -50; at < 650; at += 25) {
    p.MoveTo({at, -100});
    p.LineTo({at, 600});
    p.MoveTo({-100, at});
    p.LineTo({700, at});
  }
  p.MoveTo({-10, -10});
  p.LineTo({600, 500});
}

TEST(Plotter6470, StaysWithinTheWorkingZoneAndTheReach) {
  // The limits are the zone cut to the plotter's 420 x 297 mm, in steps: 419 * 20 = 8380 for A3
  // with margins. The 500 x 400 sheet stops at 420 * 20 = 8400 but keeps its 1 mm margin of 20
  // steps; the sheet starting at -50 is cut at 0.
  struct Case {
    Paper paper;
    long maxx, maxy, min;
  } cases[] = {
      {kA3, 8380, 5920, 20},
      {Paper(0, 0, 500, 400, 1, 1, 1, 1), 8400, 5940, 20},
      {Paper(-50, -50, 600, 400, 0, 0, 0, 0), 8400, 5940, 0},
  };
  for (auto& c : cases) {
    LineRecorder s;
    {
      Plotter6470 p(s, c.paper, Coord());
      DrawGrid(p);
    }
    Extent e;
    Commands(s.All(), &e);
    EXPECT_EQ(e.maxx, c.maxx);
    EXPECT_EQ(e.maxy, c.maxy);
    EXPECT_EQ(e.minx, c.min);
    EXPECT_EQ(e.miny, c.min);
  }
}

TEST(Plotter6470, WritesNothingForAStrokeClippedAway) {
  LineRecorder s;
  {
    Plotter6470 p(s, kA3, Coord());
    p.MoveTo({-10, -10});
    // One end also lies below the zone, so the shortcut for strokes beside an edge does not apply
    // and the full clipping has to reject it.
    EXPECT_EQ(p.LineTo({-20, 100}), Plotter::COORD);
    p.MoveTo({0, 1.5});
    EXPECT_EQ(p.LineTo({1.5, 0}), Plotter::COORD);  // through the corner region only
  }
  EXPECT_EQ(s.All(), "PS;SO;PK;\n");
}

TEST(Plotter6470, ReadinessIsTheStreamsAndTheDestructorDoesNotWaitForIt) {
  LineRecorder s;
  {
    Plotter6470 p(s, kA3, Coord());
    s.busy = 1;
    EXPECT_EQ(int(p), 0);
    EXPECT_EQ(int(p), 1);
    p.Close();
    EXPECT_EQ(int(p), 1);  // not the plotter's closed state
    // Set just before the destructor runs, so that any wait for readiness there would show up in
    // polls. Close has already run, and PK is therefore written once.
    s.busy = 5;
    s.polls = 0;
  }
  EXPECT_EQ(s.polls, 0);
  EXPECT_EQ(s.All(), "PS;SO;PK;\n");
}

std::string TempPath(const char* name) {
  // The process number keeps test runs going on at the same time from sharing a file.
  return std::string(::testing::TempDir()) + "/" + name + "." + std::to_string(getpid());
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

TEST(Plotter6470, WritesA647File) {
  const std::string path = TempPath("example.647");
  {
    // Declared in this order so that they are destroyed in reverse: the plotter writes its closing
    // commands while the stream and the file still exist.
    OutStreamFile file(path.c_str());
    FileStream6470 s(file);
    ASSERT_EQ(int(s), 1);
    Plotter6470 p(s, kA3, Coord());
    p.SelectPen(0);
    p.MoveTo({10, 20});
    p.LineTo({30, 20});
    p.LineTo({30, 40});
  }
  // In a file the lines end in CR LF, where LineRecorder shows a bare line feed.
  EXPECT_EQ(ReadFile(path), "PS;SO;SP1;MA200 400;DA600 400#600 800;PK;\r\n");
  std::remove(path.c_str());
}

// Device calls as the CM-6470 commands they must become.
class CommandRecorder : public Plotter {
 public:
  std::vector<std::string> commands{"PS", "SO"};
  explicit CommandRecorder(const Paper& paper) : Plotter(paper, Coord()) {
    // The same trim as Plotter6470 makes, so both clip to the same rectangle.
    Trim(DRectangle(0, 0, 420, 297));
  }
  int SelectPen(unsigned pen) override {
    commands.push_back("SP" + std::to_string(std::min(pen + 1, 6u)));
    return 0;
  }

 protected:
  int DoMoveTo(const Coord& c) override { return Add("MA", c); }
  int DoLineTo(const Coord& c) override { return Add("DA", c); }
  void DoClose() override { commands.push_back("PK"); }
  // Clipping and convert are shared with the plotter under test, so a match vouches for the
  // joining and splitting of commands, not for the geometry.
  int Add(const char* mnemonic, const Coord& c) {
    commands.push_back(mnemonic + std::to_string(Plotter6470::convert(c.x)) + " " +
                       std::to_string(Plotter6470::convert(c.y)));
    return 0;
  }
};

// A spiral of strokes, partly off the sheet, with a pen change now and then.
void Spiral(Plotter& p) {
  p.MoveTo({210, 148});
  for (int i = 1; i < 600; ++i) {
    if (i % 97 == 0) p.SelectPen(i % 8);
    if (i % 41 == 0) p.MoveTo({210 + i * 0.1, 148});
    // The radius grows by 0.45 mm a stroke up to about 270 mm, past the roughly 147 mm between the
    // centre and the lower and upper edges, so later turns leave the zone and return.
    double r = i * 0.45, a = i * 0.3;
    p.LineTo({210 + r * std::cos(a), 148 + r * std::sin(a)});
  }
}

TEST(Plotter6470, WritesAValid647FileForManyStrokes) {
  const std::string path = TempPath("spiral.647");
  {
    OutStreamFile file(path.c_str());
    FileStream6470 s(file);
    Plotter6470 p(s, kA3, Coord());
    Spiral(p);
  }
  const std::string text = ReadFile(path);
  // Removed before the checks, because a failing ASSERT returns from the test at once.
  std::remove(path.c_str());

  std::string lines;
  int count = 0;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find("\r\n", at);
    // Without the line end the position could not advance, so the test has to stop here.
    ASSERT_NE(end, std::string::npos) << "unterminated last line";
    std::string line = text.substr(at, end - at);
    EXPECT_LE(line.size(), 134u);
    ASSERT_FALSE(line.empty());
    EXPECT_EQ(line.back(), ';');
    // "#" continues a command within its line, so every new line has to open with a mnemonic.
    EXPECT_NE(line.front(), '#');
    EXPECT_EQ(line.find('\n'), std::string::npos);
    EXPECT_EQ(line.find(";;"), std::string::npos);
    if (end + 2 < text.size()) {
      EXPECT_GT(line.size(), 120u);  // only the last line may be short
    }
    // Joined again with bare line feeds, as Commands expects.
    lines += line + "\n";
    at = end + 2;
    ++count;
  }
  EXPECT_GT(count, 20);
  EXPECT_EQ(text.substr(0, 6), "PS;SO;");
  EXPECT_EQ(text.substr(text.size() - 5), "PK;\r\n");

  CommandRecorder want(kA3);
  Spiral(want);
  // Called by hand, since the destructor of Plotter does not close as that of Plotter6470 does;
  // without it the final PK would be missing.
  want.Close();
  EXPECT_EQ(Commands(lines), want.commands);
}

// Runs a plot onto a file in a child process that alarm() ends if it hangs.
void PlotOnto(const char* path) {
  // If the plot hangs, the signal ends the child, which then fails the check for exit code 0
  // instead of blocking the test run.
  alarm(5);
  OutStreamFile file(path);
  FileStream6470 s(file);
  {
    Plotter6470 p(s, kA3, Coord());
    for (int i = 0; i < 3; ++i) p.LineTo({10.0 + i, 20});
    // Closing pushes the last line through to the file, so a failed write is known before
    // readiness is asked.
    p.Close();
    if (int(p)) std::_Exit(2);  // a failed file must answer not ready
  }
  // Exit code 2 means the plotter still answered ready, 3 that the stream did, and 0 that both
  // reported the failure. Reaching this line also shows that the plotter's destructor returned.
  std::_Exit(int(s) ? 3 : 0);
}

TEST(Plotter6470DeathTest, DoesNotWaitForAFailedFile) {
  // This style starts the test program anew for the child instead of going on in a bare fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // /dev/full opens but refuses every write, while the second path cannot be opened at all.
  for (const char* path : {"/dev/full", "/nonexistent-dir/out.647"}) {
    SCOPED_TRACE(path);
    EXPECT_EXIT(PlotOnto(path), ::testing::ExitedWithCode(0), "");
  }
}

}  // namespace
