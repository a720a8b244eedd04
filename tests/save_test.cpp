// plotline -o: the .647 file it writes, its dots, its failures and a break-off by a key.
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/plotline_texts.h"
#include "support/pty_program.h"
#include "support/run.h"

namespace {

RunResult Plotline(const TempDir& dir, std::vector<std::string> args) {
  args.insert(args.begin(), "plotline");
  RunOptions opt;
  opt.env = {"LC_ALL=C.UTF-8"};
  opt.cwd = dir.path();
  opt.timeout_seconds = 30;
  return run_program(args, opt);
}

// Saves `hpgl` quietly; answers the .647 text, with the dots checked on the way.
std::string Saved(const std::string& hpgl, size_t dots) {
  TempDir dir;
  write_file(dir / "in.plt", hpgl);
  RunResult r = Plotline(dir, {"-q", "-o", "out.647", "in.plt"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, std::string(dots, '.'));
  EXPECT_EQ(r.err, "");
  return read_file(dir / "out.647");
}

TEST(Save, WritesTheCommandStreamOfTheDrawing) {
  struct Case {
    const char* hpgl;
    size_t dots;  // one per instruction
    const char* file;
  } cases[] = {
      // Pen 0, a move to (10, 20) mm, strokes to (30, 20) and (30, 40) mm.
      {"SP1;PU-8001,-5141;PD-7201,-5141,-7201,-4341;", 3,
       "PS;SO;SP1;MA200 400;DA600 400#600 800;PK;\r\n"},
      // (0, 0) is the centre of the sheet, 1/40 mm up and right.
      {"PU0,0;PD400,0;", 2, "PS;SO;MA4200 2970;DA4400 2970;PK;\r\n"},
      {"SP2;SP0;", 2, "PS;SO;SP2#0;PK;\r\n"},
      // A dot is a stroke of 1/20 mm.
      {"PU100,100;CI5;", 2, "PS;SO;MA4250 3020;DA4251 3020;PK;\r\n"},
      // Strokes beyond the working zone are clipped at 1 mm from the edges.
      {"PU-9000,0;PD9000,0;", 2, "PS;SO;MA20 2970;DA8380 2970;PK;\r\n"},
      {"", 1, "PS;SO;PK;\r\n"},
      {"IN;", 1, "PS;SO;PK;\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hpgl);
    EXPECT_EQ(Saved(c.hpgl, c.dots), c.file);
  }
}

TEST(Save, LongDrawingKeepsLinesWithinTheirLength) {
  std::string hpgl = "IN;SP1;PU0,0;";
  for (int i = 0; i < 500; ++i)
    hpgl += "PD" + std::to_string(i * 8) + "," + std::to_string(i % 7) + ";";
  std::string file = Saved(hpgl, 503);
  size_t lines = 0;
  for (size_t start = 0, end; (end = file.find("\r\n", start)) != std::string::npos;
       start = end + 2) {
    EXPECT_LE(end - start, 134u);
    EXPECT_EQ(file[end - 1], ';');
    ++lines;
  }
  EXPECT_GT(lines, 10u);
  EXPECT_EQ(file.substr(file.size() - 5), "PK;\r\n");
}

TEST(Save, VerboseLineThenDots) {
  TempDir dir;
  write_file(dir / "a.plt", "SP1;PU0,0;PD10,10;");
  RunResult r = Plotline(dir, {"-v", "-o", "out.647", "a.plt"});
  EXPECT_EQ(r.status, 0);
  // The report of the stream follows it, then the dots.
  const std::string line = kBanner + "a.plt ->> out.647\nЭлементов HPGL: 3\nСтрок: 1\nБайт: " +
                           std::to_string(read_file(dir / "out.647").size()) + "\n";
  EXPECT_EQ(r.out.substr(0, line.size()), line);
  EXPECT_EQ(r.out.substr(r.out.size() - 5), ")\n...");
  EXPECT_EQ(r.err, "");
}

TEST(Save, FailuresAreReportedWithStatus1) {
  TempDir dir;
  write_file(dir / "a.plt", "SP1;PU0,0;PD4000,4000;");
  symlink("a.plt", (dir / "link.plt").c_str());
  mkdir((dir / "sub").c_str(), 0755);
  link((dir / "a.plt").c_str(), (dir / "sub/hard.plt").c_str());
  write_file(dir / "long.647", "PS;SO;SP1;\r\nDA" + std::string(200, '1') + ";\r\nDA2 2;PK;\r\n");
  struct Case {
    std::vector<std::string> args;
    std::string out, err;
  } cases[] = {
      {{"-q", "-o", "out.647", "missing.plt"},
       "",
       "Ошибка открытия файла `missing.plt': No such file or directory\n"},
      {{"-q", "-o", "out.647", "sub"}, "", "Ошибка открытия файла `sub': Is a directory\n"},
      {{"-q", "-o", "no/such/dir/out.647", "a.plt"},
       "",
       "Ошибка создания файла"
       "Ошибка: черчение прервано\n"},
      {{"-q", "-o", "/dev/full", "a.plt"},
       "...",
       "Ошибка записи файла `/dev/full': No space left on device\n"},
      // The output would destroy the input before it is read.
      {{"-q", "-o", "a.plt", "a.plt"}, "", "Ошибка: выходной файл `a.plt' совпадает с входным\n"},
      {{"-q", "-o", "./a.plt", "a.plt"},
       "",
       "Ошибка: выходной файл `./a.plt' совпадает с входным\n"},
      {{"-q", "-o", "link.plt", "a.plt"},
       "",
       "Ошибка: выходной файл `link.plt' совпадает с входным\n"},
      {{"-q", "-o", "a.plt", "sub/hard.plt"},
       "",
       "Ошибка: выходной файл `a.plt' совпадает с входным\n"},
      // A .647 command too long for a line ends the drawing: what follows is lost.
      {{"-q", "-o", "cut.647", "long.647"},
       "...",
       "Ошибка чтения файла `long.647': строка 2: команда длиннее 149 символов\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[2] + " from " + c.args[3]);
    RunResult r = Plotline(dir, c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
  }
  EXPECT_EQ(read_file(dir / "a.plt"), "SP1;PU0,0;PD4000,4000;");
  EXPECT_EQ(access((dir / "out.647").c_str(), F_OK), -1);  // no output for a missing input
}

TEST(Save, WithoutATerminalNoKeyIsEverSeen) {
  TempDir dir;
  write_file(dir / "a.plt", "SP1;PD1,1;PD2,2;");
  RunOptions opt;
  opt.env = {"LC_ALL=C.UTF-8"};
  opt.cwd = dir.path();
  opt.input = "xyz\n";  // standard input is not the keyboard
  RunResult r = run_program({"plotline", "-q", "-o", "out.647", "a.plt"}, opt);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "...");
}

// plotline on a pseudo-terminal of its own, which is its controlling terminal.
using Terminal = PtyProgram;

std::string LongDrawing() {
  std::string hpgl = "IN;SP1;";
  for (int i = 0; i < 400000; ++i) hpgl += i % 2 ? "PD4000,2000;" : "PD-4000,-2000;";
  return hpgl;
}

TEST(Save, KeyPressBreaksOffAndTheFileIsClosedProperly) {
  TempDir dir;
  write_file(dir / "big.plt", LongDrawing());
  Terminal term(dir, {"plotline", "-q", "-o", "out.647", "big.plt"});
  ASSERT_TRUE(term.Started());
  ASSERT_TRUE(term.ReadUntil("."));
  // While it runs, the terminal neither echoes nor waits for a line.
  EXPECT_EQ(term.LocalModes() & (ECHO | ICANON), 0u);
  term.Type("k");
  EXPECT_TRUE(term.ReadUntil("Aborted\r\n"));
  EXPECT_EQ(term.Wait(), 0);
  EXPECT_EQ(term.LocalModes() & (ECHO | ICANON), tcflag_t(ECHO | ICANON));
  EXPECT_EQ(term.screen.find('k'), std::string::npos);  // the key was not echoed

  size_t dots = std::count(term.screen.begin(), term.screen.end(), '.');
  EXPECT_GT(dots, 0u);
  EXPECT_LT(dots, 400002u);
  // What was written so far, then the closing command.
  std::string got = read_file(dir / "out.647");
  ASSERT_GT(got.size(), 20u);
  EXPECT_EQ(got.substr(0, 10), "PS;SO;SP1;");
  EXPECT_EQ(got.substr(got.size() - 5), "PK;\r\n");
  RunResult full = Plotline(dir, {"-q", "-o", "full.647", "big.plt"});
  ASSERT_EQ(full.status, 0);
  std::string whole = read_file(dir / "full.647");
  std::string before = got.substr(0, got.rfind("PK;\r\n"));
  if (!before.empty() && before.back() == ';') before.pop_back();
  EXPECT_LT(before.size(), whole.size());
  EXPECT_EQ(whole.compare(0, before.size(), before), 0);
}

TEST(Save, BreakSignalGivesTheTerminalBack) {
  TempDir dir;
  write_file(dir / "big.plt", LongDrawing());
  Terminal term(dir, {"plotline", "-q", "-o", "out.647", "big.plt"});
  ASSERT_TRUE(term.Started());
  ASSERT_TRUE(term.ReadUntil("."));
  EXPECT_EQ(term.LocalModes() & (ECHO | ICANON), 0u);
  term.Type("\x03");  // Ctrl-C: the break signal
  term.ReadUntil("never");
  EXPECT_EQ(term.Wait(), 128 + SIGINT);
  EXPECT_EQ(term.LocalModes() & (ECHO | ICANON), tcflag_t(ECHO | ICANON));
  EXPECT_EQ(term.screen.find("Aborted"), std::string::npos);
  // Finished as after a key: what was written, then the closing commands.
  const std::string got = read_file(dir / "out.647");
  ASSERT_GE(got.size(), 5u);
  EXPECT_EQ(got.substr(got.size() - 5), "PK;\r\n");
}

}  // namespace
