// plotline -O and vecthin -O: the same ink, each pen selected once, no more
// pen-up travel, on every drawing that comes with the sources; with -T, ink within
// the tolerance of the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/picture.h"
#include "support/run.h"

namespace {

std::vector<std::string> Drawings() {
  std::vector<std::string> names;
  for (const char* dir : {"examples", "tests/fixtures/placement", "tests/fixtures/optimise"})
    for (const auto& e : std::filesystem::directory_iterator(source_path(dir)))
      if (e.path().extension() == ".plt") names.push_back(e.path().string());
  std::sort(names.begin(), names.end());
  return names;
}

RunResult RunIn(const TempDir& dir, std::vector<std::string> args) {
  RunOptions opt;
  opt.env = {"LC_ALL=C.UTF-8"};
  opt.cwd = dir.path();
  return run_program(args, opt);
}

std::string Saved(const std::string& input, std::vector<std::string> options) {
  TempDir dir;
  std::vector<std::string> args{"plotline", "-q"};
  args.insert(args.end(), options.begin(), options.end());
  args.insert(args.end(), {"-o", "out.647", input});
  RunResult r = RunIn(dir, args);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  return read_file(dir / "out.647");
}

std::string Simplified(const std::string& input, std::vector<std::string> options) {
  TempDir dir;
  RunOptions opt;
  opt.input = read_file(input);
  options.insert(options.begin(), "vecthin");
  RunResult r = run_program(options, opt);
  EXPECT_EQ(r.status, 0) << r.err;
  return r.out;
}

// Pens in the order they first draw, each once.
void ExpectOneSelectionEach(const Picture& p) {
  std::vector<long> seen = p.selections;
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end()) << "a pen selected twice";
}

TEST(Optimise, PlotlineDrawsTheSameInk) {
  for (const std::string& name : Drawings()) {
    SCOPED_TRACE(name);
    const std::string plain = Saved(name, {}), optimised = Saved(name, {"-O"});
    const Picture a = Read647(plain), b = Read647(optimised);
    EXPECT_EQ(SameInk(b.ink, a.ink), "");
    ExpectOneSelectionEach(b);
    EXPECT_LE(b.penUp, a.penUp + 1e-6);
    // No more commands; the bytes may still grow by a few where the new order
    // packs the commands into the lines less tightly.
    EXPECT_LE(b.draws, a.draws);
    EXPECT_LE(b.lifts, a.lifts);
    EXPECT_EQ(optimised.substr(0, 6), "PS;SO;");
    EXPECT_EQ(optimised.substr(optimised.size() - 5), "PK;\r\n");
  }
}

// HP-GL/2 exports (fills, encoded polylines) and saved .647 streams, placed to fit.
TEST(Optimise, PlotlineDrawsTheSameInkOfOtherDrawings) {
  std::vector<std::string> names;
  for (const char* dir : {"tests/fixtures/hpgl2", "tests/fixtures/placement"})
    for (const auto& e : std::filesystem::directory_iterator(source_path(dir))) {
      const std::string ext = e.path().extension().string();
      if (ext != ".ref" && ext != ".sh" && ext != ".py" && ext != ".plt") names.push_back(e.path().string());
    }
  std::sort(names.begin(), names.end());
  ASSERT_GT(names.size(), 5u);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const Picture a = Read647(Saved(name, {"-x", "-a", "fit"}));
    const Picture b = Read647(Saved(name, {"-x", "-a", "fit", "-O"}));
    const Picture t = Read647(Saved(name, {"-x", "-a", "fit", "-T", "0.025"}));
    EXPECT_GT(a.draws, 0);
    EXPECT_EQ(SameInk(b.ink, a.ink), "");
    EXPECT_EQ(InkWithin(t.ink, a.ink, 0.5), "");
    EXPECT_LE(t.draws, b.draws);
  }
}

// Half a plotter step, and a millimetre: in steps, in vecthin's hundredths of a unit.
TEST(Optimise, PlotlineSimplifiesWithinTheTolerance) {
  for (const std::string& name : Drawings()) {
    SCOPED_TRACE(name);
    const Picture a = Read647(Saved(name, {})), exact = Read647(Saved(name, {"-O"}));
    long draws = exact.draws;
    for (const char* mm : {"0.025", "1"}) {
      SCOPED_TRACE(mm);
      const Picture b = Read647(Saved(name, {"-qT", mm}));
      EXPECT_EQ(InkWithin(b.ink, a.ink, std::stod(mm) * 20), "");
      ExpectOneSelectionEach(b);
      EXPECT_LE(b.draws, draws);
      draws = b.draws;
    }
  }
}

// A tolerance that is no number of millimetres from 0 to 10 ends the run, in
// plotline and in vecthin alike, before anything is written.
TEST(Optimise, RefusesABadTolerance) {
  for (const char* bad : {"x", "11", "-0.1", "0,5", ""}) {
    SCOPED_TRACE(bad);
    TempDir dir;
    write_file(dir / "in.plt", "SP1;PU0,0;PD100,0;");
    RunResult r = RunIn(dir, {"plotline", "-q", "-T", bad, "-o", "out.647", "in.plt"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(std::string("Неверный допуск `") + bad + "' для ключа -T (от 0 до 10 мм)"),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "out.647"));
    RunOptions opt;
    opt.input = "SP1;PU0,0;PD100,0;";
    RunResult v = run_program({"vecthin", std::string("-T") + bad}, opt);
    EXPECT_EQ(v.status, 1);
    EXPECT_EQ(v.out, "");
    // "-T" alone has no tolerance at all.
    const std::string refusal =
        *bad ? std::string("Bad tolerance `") + bad + "' for -T (0 to 10 mm)!\n"
             : std::string("Option -T needs its argument (0 to 10 mm)!\n");
    EXPECT_EQ(v.err.rfind(refusal, 0), 0u) << v.err;
  }
}

TEST(Optimise, VecthinDrawsTheSameInk) {
  for (const std::string& name : Drawings()) {
    SCOPED_TRACE(name);
    const Picture a = ReadSimpleHpgl(Simplified(name, {}));
    Picture b = ReadSimpleHpgl(Simplified(name, {"-O"}));
    EXPECT_EQ(SameInk(b.ink, a.ink), "");
    EXPECT_EQ(InkWithin(ReadSimpleHpgl(Simplified(name, {"-T", "0.025"})).ink, a.ink, 100), "");
    if (!b.selections.empty() && b.selections.back() == 0) b.selections.pop_back();  // "SP;" last
    ExpectOneSelectionEach(b);
    EXPECT_LE(b.penUp, a.penUp + 1e-6);
  }
}

// A point beyond what the reordering holds: what came before goes out in the
// file's order, the rest as it comes, and the picture is the same, with no more
// pen lifts: the far point may come in the middle of a stroke.
TEST(Optimise, VecthinKeepsTheFileOrderPastAFarPoint) {
  for (const char* input : {"SP1;PU0,0;PD100,0;SP2;PU0,50;PD100,50;SP1;PU0,100;PD100,100;"
                            "PU50000000,0;PD50000100,0;SP2;PU0,10;PD100,10;",
                            "SP1;PU0,0;PD100,0;SP2;PU0,50;PD100,50,50000000,0,0,0;PU5,5;PD6,6;",
                            "SP1;PU0,0;PD100,0;PU7,7;PD50000000,0;"}) {
    SCOPED_TRACE(input);
    RunOptions opt;
    opt.input = input;
    const RunResult plain = run_program({"vecthin"}, opt);
    const RunResult reordered = run_program({"vecthin", "-O"}, opt);
    ASSERT_EQ(reordered.status, 0);
    EXPECT_EQ(reordered.err, "vecthin: a point too far out to reorder, the file's order is kept\n");
    const Picture a = ReadSimpleHpgl(plain.out), b = ReadSimpleHpgl(reordered.out);
    EXPECT_EQ(b.segments, a.segments);
    EXPECT_EQ(b.selections, a.selections);
    EXPECT_EQ(b.strokes, a.strokes) << reordered.out;
  }
}

// With -v the figures before and after; a pen selected over and over in the file
// is selected once.
TEST(Optimise, VerboseGivesTheFigures) {
  TempDir dir;
  write_file(dir / "in.plt", "SP1;PU0,0;PD100,0;SP2;PU0,100;PD100,100;SP1;PU0,200;PD100,200;");
  RunResult r = RunIn(dir, {"plotline", "-q", "-v", "-O", "-o", "out.647", "in.plt"});
  ASSERT_EQ(r.status, 0) << r.err;
  // Each figure on a line of its own: the file's order -> reordered.
  auto figure = [&r](const std::string& name) {
    const std::size_t at = r.out.find("  " + name + " ");
    if (at == std::string::npos) return std::string();
    const std::size_t end = r.out.find('\n', at);
    std::string line = r.out.substr(at, end - at);
    return line.substr(line.find_first_not_of(' ', 2 + name.size()));
  };
  EXPECT_EQ(figure("выборов пера"), "3 -> 2") << r.out;
  EXPECT_EQ(figure("байт"), "95 -> 91") << r.out;
  EXPECT_NE(figure("путь с поднятым пером, м"), "") << r.out;
  EXPECT_NE(figure("время черчения (оценка)"), "") << r.out;
  // -n gives them too, and writes nothing.
  RunResult n = RunIn(dir, {"plotline", "-q", "-n", "-O", "in.plt"});
  ASSERT_EQ(n.status, 0) << n.err;
  EXPECT_NE(n.out.find("Оптимизация порядка черчения (-O):"), std::string::npos) << n.out;
  EXPECT_NE(n.out.find("Байт: 91\n"), std::string::npos) << n.out;
  EXPECT_EQ(Read647(read_file(dir / "out.647")).selections, (std::vector<long>{1, 2}));
}

// Resumed, the stream that goes out is a part of the reordered one; the figures
// set against the file's order are still those of the whole stream.
TEST(Optimise, ResumedFiguresCompareTheWholeStreams) {
  TempDir dir;
  std::string text = "SP1;";
  for (int i = 0; i < 40; ++i)
    text += "PU" + std::to_string(i * 97 % 400) + ",0;PD" + std::to_string(i * 97 % 400) + ",300;";
  write_file(dir / "in.plt", text);
  auto optimisation = [&dir](std::vector<std::string> extra) {
    std::vector<std::string> args{"plotline", "-q", "-n", "-O"};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back("in.plt");
    RunResult r = RunIn(dir, args);
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out.substr(r.out.find("Оптимизация порядка черчения (-O):"));
  };
  const std::string whole = optimisation({});
  ASSERT_NE(whole.find("байт"), std::string::npos) << whole;
  EXPECT_EQ(optimisation({"-r", "2"}), whole);
}

}  // namespace
