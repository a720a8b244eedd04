#include "plotting/drawings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "plotting/plotters.h"
#include "plotting/recording_plotter_testing.h"
#include "plotting/streams.h"

namespace {

// A sheet without margins, so that only points off the sheet are clipped.
const Paper kSheet(0, 0, 420, 297, 0, 0, 0, 0);
const Paper kA3(0, 0, 420, 297, 1, 1, 1, 1);
const Coord kCentre(210, 148.5);

TempFiles temp_files;

std::string Temp(const std::string& name, const std::string& text) {
  std::string path = ::testing::TempDir() + "drawings_" + std::to_string(getpid()) + "_" + name;
  std::ofstream(path, std::ios::binary) << text;
  temp_files.paths.push_back(path);
  return path;
}

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Records what reaches the device, one text per call.
struct Recorder : RecordingPlotter {
  explicit Recorder(const Paper& paper = kSheet) : RecordingPlotter(paper) {}
};

struct Case {
  const char* input;
  const char* calls;
};

TEST(DrawingHPGL, ConvertsPlotterUnitsToMillimetresAroundTheCentre) {
  const Case cases[] = {
      // (0, 0) lands 1/40 mm right of and above the centre.
      {"PU0,0;PD400,0;", "M 210.025 148.525\nL 220.025 148.525\n"},
      // Truncation toward zero before the offset: -0.5 gives 0, 39.9 gives 39.
      {"PU-0.5,0;PD39.9,0;", "M 210.025 148.525\nL 211 148.525\n"},
      {"SP2;SP0;SP1;", "P 1\nP 65535\nP 0\n"},
      // A dot is a stroke from one unit left of the point to one unit right of it.
      {"PU100,100;CI5;", "M 212.5 151.025\nL 212.55 151.025\n"},
      // Numbers beyond 32 bits end on the range's bound, far right: clipped at the edge.
      {"PU0,0;PD99999999999999999999999,0;", "M 210.025 148.525\nL 420 148.525\n"},
      {"PU0,0;PD-99999999999999999999999,0;", "M 210.025 148.525\nL 0 148.525\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    DrawingHPGL d(Temp("units.plt", c.input).c_str(), kCentre);
    Recorder p;
    Replay(d, p);
    EXPECT_EQ(p.calls, c.calls);
  }
}

// The table's quotient must be the division's to the bit, sign and all: the
// .647 output is compared byte for byte. Each end of the range and the values
// round zero, then a spread of others.
TEST(DrawingHPGL, FortiethsAreTheDivisionsBits) {
  auto same = [](long n) {
    const double want = static_cast<double>(n) / 40.0, got = Fortieths(n);
    return std::memcmp(&want, &got, sizeof want) == 0;
  };
  constexpr long kEnds[] = {-2147483648L - 1, 2147483647L + 1};
  for (long end : kEnds)
    for (long n = end - 4000; n <= end + 4000; ++n) ASSERT_TRUE(same(n)) << n;
  for (long n = -100000; n <= 100000; ++n) ASSERT_TRUE(same(n)) << n;
  std::uint64_t state = 0x9E3779B97F4A7C15u;
  for (int i = 0; i < 1000000; ++i) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    const long n = static_cast<long>(static_cast<std::int64_t>(state) >> 32);
    ASSERT_TRUE(same(n)) << n;
  }
}

TEST(DrawingHPGL, OneElementPerInstructionAndTheSameStrokesAfterRewind) {
  DrawingHPGL d(Temp("rewind.plt", "IN;SP1;PA0,0;PD100,0,100,100;PU;SP2;PR10,0;PD0,10;").c_str(),
                kCentre);
  Recorder first, second;
  int n = Replay(d, first);
  EXPECT_EQ(n, 8);
  EXPECT_EQ(d.Rewind(), 1);
  EXPECT_EQ(Replay(d, second), n);
  EXPECT_EQ(second.calls, first.calls);
  EXPECT_NE(first.calls.find("P 1\n"), std::string::npos);
}

TEST(DrawingHPGL, TakesTheCentreOfTheWholeSheetFromThePaper) {
  DrawingHPGL d(Temp("paper.plt", "PU0,0;PD40,0;").c_str(), kCentre);
  d << Paper(10, 20, 200, 100, 5, 5, 5, 5);
  Recorder p(Paper(0, 0, 420, 297, 0, 0, 0, 0));
  Replay(d, p);
  EXPECT_EQ(p.calls, "M 110.025 70.025\nL 111.025 70.025\n");
}

// What plotdesk does on every repaint: a drawing that came through a pipe is
// the same drawing the second time.
TEST(Drawing, PipeIsTheSameDrawingAfterRewind) {
  const std::string text = "IN;SP1;PA0,0;PD100,0,100,100;";
  const std::string fileText = "SP1;MA0 0;DA100 0;";
  struct Source {
    bool hpgl;
    const std::string& text;
  };
  for (const Source& src : {Source{true, text}, Source{false, fileText}}) {
    SCOPED_TRACE(src.text);
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    ASSERT_EQ(write(p[1], src.text.data(), src.text.size()),
              static_cast<ssize_t>(src.text.size()));
    close(p[1]);
    const std::string name = "/proc/self/fd/" + std::to_string(p[0]);
    std::unique_ptr<Drawing> d;
    if (src.hpgl)
      d = std::make_unique<DrawingHPGL>(name.c_str(), kCentre);
    else
      d = std::make_unique<Drawing6470>(name.c_str());
    close(p[0]);
    Recorder first, second;
    Replay(*d, first);
    d->Rewind();
    Replay(*d, second);
    EXPECT_NE(first.calls.find("L "), std::string::npos);
    EXPECT_EQ(second.calls, first.calls);
    EXPECT_EQ(d->ReadError(), 0);
  }
}

TEST(Drawing, ReadErrorIsNotedWhereTheDrawingEnds) {
  // Reading this process's memory at 0 fails (EIO), the file opens as regular.
  DrawingHPGL h("/proc/self/mem", kCentre);
  Drawing6470 s("/proc/self/mem");
  for (Drawing* d : {static_cast<Drawing*>(&h), static_cast<Drawing*>(&s)}) {
    Recorder p;
    EXPECT_TRUE(d->IsOpen());
    Replay(*d, p);
    EXPECT_EQ(d->ReadError(), EIO);
  }
}

TEST(Drawing, FileThatCannotBeOpenedIsAnEmptyDrawing) {
  std::string missing = ::testing::TempDir() + "no/such/drawing.plt";
  DrawingHPGL h(missing.c_str(), kCentre);
  Drawing6470 s(missing.c_str());
  for (Drawing* d : {static_cast<Drawing*>(&h), static_cast<Drawing*>(&s)}) {
    Recorder p;
    EXPECT_FALSE(d->IsOpen());
    EXPECT_EQ(d->Error(), ENOENT);
    EXPECT_EQ(Replay(*d, p), 1);
    EXPECT_EQ(d->Rewind(), 0);
    EXPECT_EQ(p.calls, "");
  }
}

TEST(Drawing6470, ReplaysCommandsInPlotterSteps) {
  const Case cases[] = {
      {"PS;SO;SP1;MA200 400;DA600 400#600 800;PK;", "P 0\nM 10 20\nL 30 20\nL 30 40\n"},
      {"MA100 100;SO;DA200 400;", "M 0 0\nL 10 20\n"},
      {"ma200,400;da 600 , 400;", "M 10 20\nL 30 20\n"},
      {"SP;SP0;SP3;sp2#7;", "P 0\nP 65535\nP 2\nP 1\nP 6\n"},
      {"MA100;DA;", "M 5 0\nL 0 0\n"},
      // "$": the last argument of the command before, or the argument before it.
      {"MA100,$;DA$,50;", "M 5 5\nL 5 2.5\n"},
      {"MA40 20;DA100,$;MA$,30;DA0 0;", "M 2 1\nL 5 5\nM 5 1.5\nL 0 0\n"},
      // A command without arguments passes its mnemonic on.
      {"SP;MA$ 20;DA40 20;", "P 0\nM 0 1\nL 2 1\n"},
      // Empty elements, control characters and bytes above 0x7E are nothing.
      {";12;\r\nMA\x80\x01"
       "20 20;;\x7f"
       "DA40 20;",
       "M 1 1\nL 2 1\n"},
      // An unterminated last command is dropped.
      {"MA0 0;DA20 20", ""},
      // "#" before any mnemonic has nothing to repeat: the next command reads as written.
      {"#MA100,100;DA200,200;", "M 5 5\nL 10 10\n"},
      // Only two arguments count; the table never overflows, "$" still sees the last.
      {"MA20 40 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 60;DA$ 80;",
       "M 1 2\nL 3 4\n"},
      // Far beyond 32 bits: the nearest bound, clipped at the sheet's edge.
      {"MA100 100;DA99999999999999999999 100;", "M 5 5\nL 420 5\n"},
      {"MA100 100;DA100 -99999999999999999999;", "M 5 5\nL 5 0\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    Drawing6470 d(Temp("cmds.647", c.input).c_str());
    Recorder p;
    Replay(d, p);
    EXPECT_EQ(p.calls, c.calls);
  }
}

TEST(Drawing6470, CommandOf150CharactersEndsTheDrawing) {
  // The first element, then the long command, then one after it.
  auto file = [](int length) {
    std::string cmd = "DA40 40" + std::string(length - 7, ' ');
    return "MA20 20;" + cmd + ";DA60 60;";
  };
  Drawing6470 fits(Temp("149.647", file(149)).c_str());
  Recorder p;
  EXPECT_EQ(Replay(fits, p), 3);
  EXPECT_EQ(p.calls, "M 1 1\nL 2 2\nL 3 3\n");

  Drawing6470 ends(Temp("150.647", file(150)).c_str());
  Recorder q;
  EXPECT_EQ(Replay(ends, q), 1);
  EXPECT_EQ(q.calls, "");
  // A following ++ reads on after the long command's first 150 characters.
  EXPECT_EQ(++ends, 1);

  // Met by the constructor's first read, the drivers' first ++ still reads on: an
  // empty element (the long command's ";"), then the last command.
  Drawing6470 first(Temp("150first.647", file(150).substr(8)).c_str());
  Recorder r;
  EXPECT_EQ(Replay(first, r), 3);
  EXPECT_EQ(r.calls, "M 0 0\nL 3 3\n");
}

TEST(Drawing6470, RewindReadsAgainFromTheStart) {
  Drawing6470 d(Temp("again.647", "SP2;MA20 20;DA40 40#60 60;").c_str());
  Recorder a, b;
  int n = Replay(d, a);
  EXPECT_EQ(d.Rewind(), 1);
  EXPECT_EQ(Replay(d, b), n);
  EXPECT_EQ(b.calls, a.calls);
}

TEST(Drawing6470, NumberReaders) {
  struct {
    const char* text;
    short small;
    long big;
  } cases[] = {
      {"", 0, 0},
      {"  -12,5", -12, -12},
      {"+7x", 7, 7},
      {"x7", 0, 0},
      {"65535", -1, 65535},
      {"70000", 4464, 70000},
      {"2147483647", -1, 2147483647L},
      {"2147483648", 0, 2147483647L},
      {"-2147483648", 0, -2147483647L - 1},
      {"99999999999999999999", -1, 2147483647L},  // 1661992959 modulo 2^32
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(drawings::atoi(c.text), c.small);
    EXPECT_EQ(drawings::atol32(c.text), c.big);
  }
}

// A drawing written as .647, read back and written again, gives the same file.
TEST(Drawing6470, RoundTripThroughPlotter6470KeepsTheFile) {
  std::string hpgl =
      "IN;SP1;PA-2000,-2000;PD2000,-2000,2000,2000,-2000,2000,-2000,-2000;"
      "SP3;PU0,0;CI1500;LT2,2;PA-3000,0;PD3000,0;SP2;LT;PU-2500,2500;LBROUND TRIP\x03;"
      "SP7;PU300000,0;PD300000,100;SP0;";
  auto save = [](Drawing& d, const std::string& path) {
    OutStreamFile file(path.c_str());
    FileStream6470 stream(file);
    Plotter6470 plotter(stream, kA3, Coord());
    do {
      ASSERT_NE(static_cast<int>(plotter), 0);
      d >> plotter;
    } while (++d);
  };
  std::string first = Temp("trip1.647", ""), second = Temp("trip2.647", "");
  {
    DrawingHPGL d(Temp("trip.plt", hpgl).c_str(), kCentre);
    save(d, first);
  }
  {
    Drawing6470 d(first.c_str());
    save(d, second);
  }
  std::string a = Slurp(first);
  EXPECT_GT(a.size(), 500u);
  EXPECT_NE(a.find("SP1;"), std::string::npos);
  EXPECT_NE(a.find("#"), std::string::npos);
  EXPECT_EQ(Slurp(second), a);
}

// Moves of a .647 file go out before the stroke that follows them, in the steps
// the file gives, also where the pen already stands; a move that no stroke
// follows is left out, as the writer leaves it out.
TEST(Drawing6470, WritesMovesAsTheFileHasThemBeforeTheirStrokes) {
  struct Case {
    const char* input;
    const char* saved;
  } cases[] = {
      {"PS;SO;SP1;MA20 20;DA40 40;MA40 40;DA60 60;PK;\r\n",
       "PS;SO;SP1;MA20 20;DA40 40;MA40 40;DA60 60;PK;\r\n"},
      {"PS;SO;SP1;MA20 20;MA30 30;DA40 40;PK;\r\n", "PS;SO;SP1;MA30 30;DA40 40;PK;\r\n"},
      {"PS;SO;MA20 20;SP2;DA40 40;MA50 50;PK;\r\n", "PS;SO;SP2;MA20 20;DA40 40;PK;\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    const std::string out = Temp("moves-out.647", "");
    {
      Drawing6470 d(Temp("moves.647", c.input).c_str());
      OutStreamFile file(out.c_str());
      FileStream6470 stream(file);
      Plotter6470 plotter(stream, kA3, Coord());
      do d >> plotter;
      while (++d);
    }
    EXPECT_EQ(Slurp(out), c.saved);
  }
}

}  // namespace
