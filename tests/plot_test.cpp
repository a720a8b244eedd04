// plotline plotting over a serial line: against the plotter emulator, and on a
// terminal of its own for the console, the keys and Ctrl-C.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "support/plotter_side.h"
#include "support/pty_program.h"
#include "support/run.h"
#include "support/serial_far_end.h"

namespace {

const char kDrawing[] = "IN;SP1;PU0,0;PD4000,0,4000,4000,0,4000,0,0;PU;SP2;PA2000,2000;CI1000;";

std::string Drawing(int circles) {
  std::string hpgl = "IN;SP1;";
  for (int i = 0; i < circles; ++i)
    hpgl += "PU" + std::to_string(i * 40) + "," + std::to_string(i * 25) + ";CI" +
            std::to_string(200 + i * 7) + ";";
  return hpgl;
}

// One PD of 3000 points, a spiral of about 180 lines.
std::string Spiral() {
  std::string hpgl = "IN;SP1;PA0,0;PD";
  for (int i = 0; i < 3000; ++i) {
    const double r = 200 + i * 2.5;
    hpgl += (i ? "," : "") + std::to_string(std::lround(r * std::cos(i * 0.05))) + "," +
            std::to_string(std::lround(r * std::sin(i * 0.05)));
  }
  return hpgl + ";PU;";
}

// The first n lines of a .647 stream, each framed as they go on the wire.
std::string FramedLines(const std::string& saved, int n) {
  std::string framed;
  size_t at = 0;
  for (int i = 0; i < n && at < saved.size(); ++i) {
    const size_t end = saved.find("\r\n", at);
    framed += "\n" + saved.substr(at, end - at) + "\n";
    at = end + 2;
  }
  return framed;
}

struct Driver {
  const char* name;
  std::vector<std::string> option;
};
const Driver kDrivers[] = {{"built-in", {}}, {"system", {"-F"}}};

TEST(Plot, PlotterGetsTheLinesOfTheSavedFile) {
  struct Case {
    const char* name;
    std::vector<std::string> faults;
  } cases[] = {
      {"answering", {}},
      {"repeat requests", {"--repeat-every", "3"}},
      {"junk status", {"--junk-every", "2"}},
  };
  TempDir dir;
  write_file(dir / "a.plt", Drawing(40));
  std::string expected = SavedStream(dir.path(), "a.plt");
  ASSERT_GT(expected.size(), 3000u);
  for (const Driver& d : kDrivers) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(d.name) + ", " + c.name);
      std::vector<std::string> args = d.option;
      args.insert(args.end(), {"-q", "a.plt"});
      RunResult r = PlotThroughPlotsim(dir, c.faults, args);
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(read_file(dir / "got.647"), expected);
      EXPECT_NE(r.err.find(" 0 framing errors"), std::string::npos) << r.err;
      EXPECT_NE(r.err.find("(0 differing)"), std::string::npos) << r.err;
      if (!c.faults.empty() && c.faults[0] == "--repeat-every") {
        EXPECT_EQ(r.err.find(" 0 repeats asked"), std::string::npos) << r.err;
      }
    }
  }
}

// A saved stream plots as it was saved, by its .647 name or by its first bytes.
// The scaling drawing moves to points its strokes already end on and draws
// strokes shorter than a step, which a replay through millimetres would change.
TEST(Plot, PlotterGetsTheLinesOfASavedStreamItIsGiven) {
  TempDir dir;
  write_file(dir / "a.plt", Drawing(8) + read_file(source_path("fuzz/seeds/hpgl/scaling.plt")));
  const std::string saved = SavedStream(dir.path(), "a.plt");
  ASSERT_GT(saved.size(), 1000u);
  write_file(dir / "b.647", saved);
  write_file(dir / "b.out", saved);
  for (const char* name : {"b.647", "b.out"}) {
    SCOPED_TRACE(name);
    RunResult r = PlotThroughPlotsim(dir, {}, {"-q", name});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(dir / "got.647"), saved);
    EXPECT_EQ(SavedStream(dir.path(), name), saved);
  }
}

TEST(Plot, PortsThatCannotBeReachedEndWithTheirReason) {
  TempDir dir;
  write_file(dir / "a.plt", kDrawing);
  struct Case {
    std::vector<std::string> args;
    const char* err;
  } cases[] = {
      {{"-q", "a.plt"},
       "Не удалось открыть порт COM2 (/nonexistent/tty): No such file or directory\n"},
      {{"-q", "-F", "a.plt"},
       "Не удалось открыть порт COM2 (/nonexistent/tty): No such file or directory\n"},
      {{"-q", "-s", "9", "a.plt"},
       "Не удалось открыть порт COM9: встроенный драйвер работает "
       "только с COM1-COM4 (для других портов есть -F)\n"},
      {{"-q", "-F", "-s", "9", "a.plt"}, "Не удалось открыть порт COM9: такого порта нет\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1]);
    std::vector<std::string> args = {"plotline"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    RunOptions opt;
    opt.cwd = dir.path();
    opt.env = {"LC_ALL=C.UTF-8", "CM6470_COM2=/nonexistent/tty"};
    RunResult r = run_program(args, opt);
    EXPECT_EQ(r.status, 1);
    // What to do about it follows on lines of its own (serial_line_test.cpp).
    EXPECT_EQ(r.err.substr(0, r.err.find('\n') + 1), c.err);
  }
}

// As when saving: an input that cannot be read is reported before the port is opened.
TEST(Plot, InputThatCannotBeReadIsReported) {
  TempDir dir;
  mkdir((dir / "sub").c_str(), 0755);
  struct Case {
    const char* input;
    const char* err;
  } cases[] = {
      {"missing.plt", "Ошибка открытия файла `missing.plt': No such file or directory\n"},
      {"sub", "Ошибка открытия файла `sub': Is a directory\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    RunOptions opt;
    opt.cwd = dir.path();
    opt.env = {"LC_ALL=C.UTF-8", "CM6470_COM2=/nonexistent/tty"};
    RunResult r = run_program({"plotline", "-q", c.input}, opt);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.err);
  }
}

TEST(Plot, HangUpDuringThePlotEndsWithStatus1) {
  TempDir dir;
  write_file(dir / "a.plt", Drawing(40));
  for (const Driver& d : kDrivers) {
    SCOPED_TRACE(d.name);
    std::vector<std::string> args = d.option;
    args.insert(args.end(), {"-q", "a.plt"});
    RunResult r = PlotThroughPlotsim(dir, {"--hangup-after", "3"}, args);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Связь с плоттером потеряна: COM2 (/dev/pts/"), std::string::npos)
        << r.err;
  }
}

using Plotter = SerialFarEnd;

// plotline on a pseudo-terminal of its own, its controlling terminal, serving
// the plotter while it reads the screen.
class Console : public PtyProgram {
 public:
  Console(const TempDir& dir, const std::vector<std::string>& args, const std::string& device,
          bool ignoreHangUp = false)
      : PtyProgram(dir, WithPlotline(args),
                   {{"CM6470_COM2=" + device}, [ignoreHangUp] {
                      if (ignoreHangUp) signal(SIGHUP, SIG_IGN);  // as under nohup
                    }}) {}
  bool ReadUntil(const std::string& want, Plotter& plotter, bool answer, int ms = 10000) {
    return PtyProgram::ReadUntil(want, ms, [&] { plotter.Serve(answer); });
  }
  // Serves the plotter until the program has gone (killed after 10 s), then its status.
  int End(Plotter& plotter, bool answer) {
    ReadUntil("\x01", plotter, answer);
    plotter.Serve(false);
    return Wait();
  }
  tcflag_t Modes() const { return LocalModes() & (ECHO | ICANON); }

 private:
  static std::vector<std::string> WithPlotline(std::vector<std::string> args) {
    args.insert(args.begin(), "plotline");
    return args;
  }
};

constexpr tcflag_t kCooked = ECHO | ICANON;

TEST(Plot, ProgressOnTheTerminalAndTheWaitForThePlotter) {
  TempDir dir;
  // 41 elements: the indicator at 0, 10, 20, 30 and 40.
  std::string hpgl = "IN;SP1;";
  for (int i = 0; i < 39; ++i) hpgl += "PD" + std::to_string(i * 100) + ",0;";
  write_file(dir / "a.plt", hpgl);
  Plotter plotter;
  plotter.Ready();
  Console console(dir, {"a.plt"}, plotter.Device());
  // The terminal shows a line end as CR LF: the CR written and then LF as CR LF.
  ASSERT_TRUE(console.ReadUntil("Ждем завершения плоттером\r\r\n", plotter, true))
      << console.screen;
  EXPECT_EQ(console.End(plotter, true), 0);
  EXPECT_EQ(console.Modes(), kCooked);
  size_t start = console.screen.find("Черчение - ");
  ASSERT_NE(start, std::string::npos) << console.screen;
  EXPECT_EQ(console.screen.substr(start + std::string("Черчение - ").size()),
            ".\bo\bO\bo\b.\b\b\bзавершено. Ждем завершения плоттером\r\r\n");
  EXPECT_EQ(plotter.received.substr(0, 11), "\nPS;SO;SP1;");
  EXPECT_EQ(plotter.received.substr(plotter.received.size() - 5), ";PK;\n");
}

TEST(Plot, KeyBreaksOffWithoutWaitingForThePlotter) {
  TempDir dir;
  write_file(dir / "a.plt", Drawing(45));
  Plotter plotter;
  plotter.Ready();  // one answer, then silence
  Console console(dir, {"a.plt"}, plotter.Device());
  ASSERT_TRUE(console.ReadUntil("Черчение - ", plotter, false));
  ASSERT_TRUE(console.ReadUntil(".", plotter, false));
  EXPECT_EQ(console.Modes(), 0u);  // no echo, no line editing while it runs
  console.Type("k");
  ASSERT_TRUE(console.ReadUntil("прервано!\r\r\n", plotter, false)) << console.screen;
  EXPECT_EQ(console.End(plotter, false), 0);
  EXPECT_EQ(console.Modes(), kCooked);
  EXPECT_NE(console.screen.find("\b\bпрервано!\r\r\n"), std::string::npos);
  EXPECT_EQ(console.screen.find('k'), std::string::npos);
  plotter.Serve(false);
  // The closing line still went out, unasked, right behind the one line the
  // plotter was asked for (the key may come before that line is full).
  EXPECT_TRUE(plotter.received.ends_with("PK;\n")) << plotter.received;
  EXPECT_LE(std::count(plotter.received.begin(), plotter.received.end(), '\n'), 4)
      << plotter.received;
}

// A plotter that does not answer for 10 s is told once, with what to check,
// and again when it answers; the plot then goes on to its end. Both plots wait
// side by side the 10 s the notice is about.
TEST(Plot, APlotterThatDoesNotAnswerIsToldAndSoIsItsAnswer) {
  TempDir dir;
  // Strokes of a unit: the model gives a line a fraction of a second, so that
  // the silence is told 10 s after the last answer.
  std::string hpgl = "IN;SP1;PU0,0;";
  for (int i = 1; i <= 600; ++i) hpgl += "PD" + std::to_string(i) + ",0;";
  write_file(dir / "a.plt", hpgl);
  // Quiet, through the emulator that falls silent after two lines: no keys.
  PtyProgram quiet(dir, {"plotsim", "--fast", "--silent-after", "2", "--", bin_path("plotline"),
                         "-q", "a.plt"});
  Plotter plotter;
  plotter.Ready();
  plotter.answerLimit = 2;
  Console console(dir, {"-v", "a.plt"}, plotter.Device());
  const std::string silent = "Плоттер не отвечает 10 с: COM2 (" + plotter.Device() + "), 9600 бод";
  ASSERT_TRUE(console.ReadUntil(silent, plotter, true, 15000)) << console.screen;
  ASSERT_TRUE(console.ReadUntil("любая клавиша прерывает черчение.\r\n", plotter, true));
  // The console line comes back below the notice, and -v's line shows the wait.
  ASSERT_TRUE(console.ReadUntil("плоттер не отвечает 0:00:1", plotter, true)) << console.screen;
  plotter.answerLimit = -1;
  plotter.Ready();
  ASSERT_TRUE(console.ReadUntil("Плоттер ответил через 1", plotter, true)) << console.screen;
  ASSERT_TRUE(console.ReadUntil("Ждем завершения плоттером", plotter, true)) << console.screen;
  EXPECT_EQ(console.End(plotter, true), 0);
  const std::string& screen = console.screen;
  EXPECT_EQ(screen.find(silent), screen.rfind(silent));  // told once
  const std::size_t notice = screen.find(silent);
  EXPECT_EQ(screen.substr(notice - 2, 2), "\r\n");  // below the console line
  EXPECT_NE(screen.find("\nЧерчение - ", notice), std::string::npos);
  EXPECT_EQ(plotter.received.substr(plotter.received.size() - 5), ";PK;\n");

  ASSERT_TRUE(quiet.ReadUntil("Ctrl-C прерывает черчение.\r\n", 5000)) << quiet.screen;
  EXPECT_EQ(quiet.screen.find("Черчение"), std::string::npos);
  EXPECT_EQ(quiet.screen.find("\r\nПлоттер не отвечает 10 с: COM2 (/dev/pts/"), std::string::npos);
  EXPECT_EQ(quiet.screen.find("Плоттер не отвечает 10 с: COM2 (/dev/pts/"), 0u) << quiet.screen;
  quiet.Type("\x03");  // Ctrl-C, to the terminal's foreground: plotsim leaves it to plotline
  EXPECT_TRUE(quiet.ReadUntil("Продолжить: CM6470_COM2=/dev/pts/")) << quiet.screen;
  EXPECT_EQ(quiet.Wait(), 130);
}

// The plotter answers three lines, then nothing: the plot goes on at line 4.
TEST(Plot, BreakOffNamesTheLineToGoOnFrom) {
  struct Case {
    std::vector<std::string> args;
    const char* type;
    const char* before;  // what comes before the hint
    int status;
    const char* tail;  // of the command, after -r 4
  } cases[] = {
      {{"a.plt"}, "k", "\b\bпрервано!\r\r\n", 0, " a.plt\r\n"},
      {{"-q", "-s", "2,9600", "a.plt"}, "\x03", "^C", 128 + SIGINT, " -q -s 2,9600 a.plt\r\n"},
      // With -v the ending covers the progress shown after the cell.
      // (" 0 %, осталось 0:00:00" and more after the cell's 12 columns).
      {{"-v", "a.plt"}, "k", "\b\bпрервано!               ", 0, " -v a.plt\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    TempDir dir;
    write_file(dir / "a.plt", Drawing(45));
    Plotter plotter;
    plotter.Ready();
    plotter.answerLimit = 3;
    Console console(dir, c.args, plotter.Device());
    // The device came from CM6470_COM2, and the command names it again.
    const std::string hint = "Черчение остановлено на строке 4. Продолжить: CM6470_COM2=" +
                             plotter.Device() + " " + bin_path("plotline") + " -r 4";
    ASSERT_TRUE(console.ReadUntil("never", plotter, true, 500) || plotter.answered == 3);
    ASSERT_EQ(plotter.answered, 3);
    console.Type(c.type);
    ASSERT_TRUE(console.ReadUntil(hint + c.tail, plotter, false)) << console.screen;
    EXPECT_EQ(console.End(plotter, false), c.status);
    EXPECT_LT(console.screen.find(c.before), console.screen.find(hint)) << console.screen;
  }
}

// The plotter answers three lines of the spiral's PD, then nothing: whatever ends
// the plot, it gets the closing line right after line 4, and the plot goes on there.
TEST(Plot, BreakOffInALongInstructionSendsOnlyTheClosingLine) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* type;  // typed, or else SIGTERM sent
    int status;
  } cases[] = {
      {"key", {"a.plt"}, "k", 0},
      {"Ctrl-C", {"-q", "a.plt"}, "\x03", 128 + SIGINT},
      {"SIGTERM", {"a.plt"}, nullptr, 128 + SIGTERM},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    write_file(dir / "a.plt", Spiral());
    const std::string saved = SavedStream(dir.path(), "a.plt");
    ASSERT_GT(std::count(saved.begin(), saved.end(), '\n'), 150) << saved;
    Plotter plotter;
    plotter.Ready();
    plotter.answerLimit = 3;
    Console console(dir, c.args, plotter.Device());
    ASSERT_TRUE(console.ReadUntil("never", plotter, true, 500) || plotter.answered == 3);
    ASSERT_EQ(plotter.answered, 3);
    if (c.type)
      console.Type(c.type);
    else
      console.Signal(SIGTERM);
    ASSERT_TRUE(console.ReadUntil("Черчение остановлено на строке 4. ", plotter, false))
        << console.screen;
    EXPECT_EQ(console.End(plotter, false), c.status);
    plotter.Serve(false);
    EXPECT_EQ(plotter.received, FramedLines(saved, 4) + "\nPK;\n");
  }
}

TEST(Plot, VerboseLineShowsThePercentConfirmedAndTheTimeLeft) {
  TempDir dir;
  write_file(dir / "a.plt", Drawing(45));
  Plotter plotter;
  plotter.Ready();
  Console console(dir, {"-v", "a.plt"}, plotter.Device());
  ASSERT_TRUE(console.ReadUntil("Ждем завершения плоттером", plotter, true)) << console.screen;
  EXPECT_EQ(console.End(plotter, true), 0);
  // The report first, then the line; the progress goes back to the cell each time.
  size_t report = console.screen.find("Время черчения (оценка): ");
  size_t progress = console.screen.find(" 0 %, осталось 0:");
  ASSERT_NE(report, std::string::npos) << console.screen;
  ASSERT_NE(progress, std::string::npos) << console.screen;
  EXPECT_LT(report, progress);
  EXPECT_NE(console.screen.find("\rЧерчение - . 0 %, осталось 0:0"), std::string::npos)
      << console.screen;
  EXPECT_NE(console.screen.find("\rЧерчение - "), std::string::npos);
  EXPECT_NE(console.screen.find("\b\bзавершено. Ждем завершения плоттером\r\r\n"),
            std::string::npos);
  EXPECT_EQ(console.screen.find("Черчение остановлено"), std::string::npos);
}

TEST(Plot, ATerminalThatGoesAwayIsNotPolledInASpin) {
  TempDir dir;
  write_file(dir / "a.plt", kDrawing);
  Plotter plotter;  // silent: plotline waits for it
  Console console(dir, {"a.plt"}, plotter.Device(), true);
  ASSERT_TRUE(console.ReadUntil("Черчение - ", plotter, false));
  console.HangUp();
  usleep(200000);
  long before = console.CpuTicks();
  usleep(1000000);
  long used = console.CpuTicks() - before;
  ASSERT_TRUE(console.Running());
  // A spinning wait would use about the whole second (sysconf(_SC_CLK_TCK) ticks).
  EXPECT_LT(used, sysconf(_SC_CLK_TCK) / 4) << "ticks used in one second: " << used;
}

// Ctrl-C then ends the plot as a key would: the plotter gets the closing line,
// and the status says which signal it was.
TEST(Plot, SilentPlotterWaitsInQuietModeUntilCtrlC) {
  for (const Driver& d : kDrivers) {
    SCOPED_TRACE(d.name);
    TempDir dir;
    write_file(dir / "a.plt", kDrawing);
    Plotter plotter;
    std::vector<std::string> args = d.option;
    args.insert(args.end(), {"-q", "a.plt"});
    Console console(dir, args, plotter.Device());
    console.ReadUntil("never", plotter, false, 300);
    console.Type("k");  // keys do not count with -q
    console.ReadUntil("never", plotter, false, 300);
    ASSERT_TRUE(console.Running());
    console.Type("\x03");
    EXPECT_EQ(console.End(plotter, false), 128 + SIGINT);
    EXPECT_EQ(console.screen, "k^C");
    EXPECT_EQ(console.Modes(), kCooked);
    EXPECT_EQ(plotter.received, "\nPS;SO;PK;\n");
  }
}

}  // namespace
