// What plotline and vecthin make of hostile drawings and inputs: messages that
// cannot reach the terminal raw, nor flood it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/run.h"
#include "support/test_locale.h"

namespace {

RunResult RunIn(const TempDir& dir, std::vector<std::string> args, const std::string& input = "",
                int timeout = 30) {
  RunOptions opt;
  opt.env = {"LC_ALL=C.UTF-8"};
  opt.cwd = dir.path();
  opt.input = input;
  opt.timeout_seconds = timeout;
  return run_program(args, opt);
}

// A shell command line in the test's directory, with the programs at $B.
RunResult Shell(const TempDir& dir, const std::string& line, int timeout = 30) {
  return RunIn(dir, {"/bin/sh", "-c", "B=" + std::string(BIN_DIR) + "; " + line}, "", timeout);
}

// A drawing larger than a pipe holds, so that its writer waits on the reader.
std::string LargeDrawing() {
  std::string text = "IN;SP1;";
  for (int i = 0; i < 12000; ++i) text += "PU" + std::to_string(i % 4000) + ",0;PD0,4000;";
  return text;
}


// Labels whose bytes above 127 would reach the terminal: 0x9B is its CSI.
std::string CraftedLabels(int count) {
  std::string text = "SP1;PA0,0;";
  for (int i = 0; i < count; ++i) text += "LB\x9b[2J\x03";
  return text + "SP9;";
}

TEST(HostileFile, LabelBytesAreShownAsCodesAndRepeatsCounted) {
  TempDir dir;
  write_file(dir / "crafted.plt", CraftedLabels(25));
  std::string labels;
  for (int i = 0; i < 10; ++i) labels += "Illegal char in string: \\x9b replaced by blank!\n";
  const std::string summary =
      "15 more like this not shown: Illegal char in string: \\x9b replaced by blank!\n";

  RunResult v = RunIn(dir, {"vecthin", "crafted.plt"});
  EXPECT_EQ(v.status, 0);
  EXPECT_EQ(v.err, "crafted.plt ->> crafted.vth\n" + labels +
                       "Illegal pen number 9: replaced by 1\n" + summary);

  RunResult p = RunIn(dir, {"plotline", "-q", "-o", "out.647", "crafted.plt"});
  EXPECT_EQ(p.status, 0);
  EXPECT_EQ(p.err, labels + summary);
}

TEST(HostileFile, PlotlineReadsAPipeOrFifoOnce) {
  TempDir dir;
  write_file(dir / "a.plt", LargeDrawing());
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  RunResult ref = RunIn(dir, {"plotline", "-q", "-a", "fit", "-o", "ref.647", "a.plt"});
  ASSERT_EQ(ref.status, 0);
  const std::string expected = read_file(dir / "ref.647");
  ASSERT_GT(expected.size(), 100000u);
  struct Case {
    const char* what;
    std::string line;
  } cases[] = {
      // Placing to fit reads the drawing twice: a pipe gave an empty drawing.
      {"pipe", "cat a.plt | $B/plotline -q -a fit -o out.647 /dev/stdin"},
      // The check's open and close of the FIFO killed its writer, and the next
      // open waited for ever.
      {"fifo", "cat a.plt > fifo & $B/plotline -q -a fit -o out.647 fifo"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    unlink((dir / "out.647").c_str());
    RunResult r = Shell(dir, c.line + " >/dev/null", 10);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(read_file(dir / "out.647") == expected);
  }
}

// A fill whose edges lie far from the lines that reach the sheet, where the
// line counter no longer moves when one is added (a fuzzer's find): it used to
// go round for ever, deaf to a break.
TEST(HostileFile, AFillFarFromItsLinesEnds) {
  TempDir dir;
  const std::string fill = source_path("tests/fixtures/hpgl2/fill-edges-far-from-the-lines.pcl");
  for (const std::string& line :
       {"$B/plotline -q -x -o out.647 " + fill, "$B/vecthin -x <" + fill + " >out.vth"}) {
    SCOPED_TRACE(line);
    RunResult r = Shell(dir, line + " 2>/dev/null", 20);
    EXPECT_EQ(r.status, 0);
  }
}

TEST(HostileFile, PlotlineReportsReadErrors) {
  TempDir dir;
  struct Case {
    std::string line;
    int status;
    std::string err;
  } cases[] = {
      {"$B/plotline -q -o out.647 /proc/self/mem", 1,
       "Ошибка чтения файла `/proc/self/mem': Input/output error\n"},
      {"$B/plotline -q -o out.647 /dev/stdin </proc/self/mem", 1,
       "Ошибка чтения файла `/dev/stdin': Input/output error\n"},

  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    RunResult r = Shell(dir, c.line + " >/dev/null");
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.err);
  }
}

// A file name is the user's bytes, but an escape sequence in it would drive the
// terminal (clear it, set its title): every message shows such bytes as codes.
TEST(HostileFile, ControlCharactersInNamesAreShownAsCodes) {
  TempDir dir;
  write_file(dir / "in\x1b[2J.plt", "SP1;PD100,100;");
  struct Case {
    std::vector<std::string> args;
    std::string out, err;
  } cases[] = {
      {{"plotline", "-q", "-o", "out.647", "gone\x1b]0;x\x07.plt"},
       "",
       "Ошибка открытия файла `gone\\x1b]0;x\\x07.plt': No such file or directory\n"},
      // 0x9b is a C1 control in UTF-8 and Latin-1, the letter Ы in CP866.
      {{"plotline", "-q", "-v", "-o", "o\x9b.647", "in\x1b[2J.plt"},
       TestLocale() == "ru_RU.IBM866" ? "in\\x1b[2J.plt ->> oЫ.647\n" : "in\\x1b[2J.plt ->> o\\x9b.647\n",
       ""},
      {{"plotline", "-q", "-o", "out.647", "-r", "\x1b[5m", "in\x1b[2J.plt"},
       "",
       "Неверный номер строки `\\x1b[5m' для ключа -r (считаются от 1)\n\n"},
      {{"vecthin", "in\x1b[2J.plt"}, "", "in\\x1b[2J.plt ->> in\\x1b[2J.vth\n"},
      {{"vecthin", "gone\r.plt"}, "", "Can't read file `gone\\x0d.plt'!\n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    RunResult r = RunIn(dir, c.args);
    // -v's report follows the verbose line, vecthin's usage text its message.
    EXPECT_EQ(r.out.substr(0, c.out.size()), c.out);
    EXPECT_EQ(r.err.substr(0, c.err.size()), c.err);
    EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << r.err;
  }
  // The port's device named in the environment.
  RunOptions opt;
  opt.env = {"LC_ALL=C.UTF-8", "CM6470_COM2=tty\x1b[2J"};
  opt.cwd = dir.path();
  RunResult r = run_program({"plotline", "-q", "in\x1b[2J.plt"}, opt);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.substr(0, r.err.find('\n')),
            "Не удалось открыть порт COM2 (tty\\x1b[2J): No such file or directory")
      << r.err;
}

TEST(HostileFile, PlottingReportsAReadErrorAfterClosing) {
  TempDir dir;
  RunResult r = RunIn(dir, {"plotsim", "--fast", "--record", dir / "got.647", "--",
                            bin_path("plotline"), "-q", "/proc/self/mem"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Ошибка чтения файла `/proc/self/mem': Input/output error\n"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(read_file(dir / "got.647"), "PS;SO;PK;\r\n");  // closed properly
}

}  // namespace
