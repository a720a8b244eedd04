// plotline plotting over a serial line: against the plotter emulator, and on a
// terminal of its own for the console, the keys and Ctrl-C.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "support/run.h"

namespace {

const char kDrawing[] = "IN;SP1;PU0,0;PD4000,0,4000,4000,0,4000,0,0;PU;SP2;PA2000,2000;CI1000;";

std::string Drawing(int circles) {
  std::string hpgl = "IN;SP1;";
  for (int i = 0; i < circles; ++i)
    hpgl += "PU" + std::to_string(i * 40) + "," + std::to_string(i * 25) + ";CI" +
            std::to_string(200 + i * 7) + ";";
  return hpgl;
}

// What plotline -o writes for the same drawing: the lines the plotter must get.
std::string Expected(const TempDir& dir, const std::string& name) {
  RunOptions opt;
  opt.cwd = dir.path();
  RunResult r = run_program({"plotline", "-q", "-o", "expected.647", name}, opt);
  EXPECT_EQ(r.status, 0) << r.err;
  return read_file(dir / "expected.647");
}

RunResult ThroughPlotsim(const TempDir& dir, const std::vector<std::string>& simOptions,
                         const std::vector<std::string>& plotline) {
  std::vector<std::string> args = {"plotsim", "--fast", "--record", dir / "got.647"};
  args.insert(args.end(), simOptions.begin(), simOptions.end());
  args.push_back("--");
  args.push_back(bin_path("plotline"));
  args.insert(args.end(), plotline.begin(), plotline.end());
  RunOptions opt;
  opt.cwd = dir.path();
  opt.env = {"LC_ALL=C.UTF-8"};
  return run_program(args, opt);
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
  std::string expected = Expected(dir, "a.plt");
  ASSERT_GT(expected.size(), 3000u);
  for (const Driver& d : kDrivers) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(d.name) + ", " + c.name);
      std::vector<std::string> args = d.option;
      args.insert(args.end(), {"-q", "a.plt"});
      RunResult r = ThroughPlotsim(dir, c.faults, args);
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
    RunResult r = ThroughPlotsim(dir, {"--hangup-after", "3"}, args);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Связь с плоттером потеряна: COM2 (/dev/pts/"), std::string::npos)
        << r.err;
  }
}

// The far end of the serial line, played by the test.
class Plotter {
 public:
  Plotter() {
    master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return;
    slave = ptsname(master);
    // Held open so that the line is up before plotline opens it.
    hold = open(slave.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios t;
    if (hold >= 0 && tcgetattr(hold, &t) == 0) {
      cfmakeraw(&t);
      tcsetattr(hold, TCSANOW, &t);
    }
  }
  ~Plotter() {
    if (hold >= 0) close(hold);
    if (master >= 0) close(master);
  }
  const std::string& Device() const { return slave; }
  void Ready() { Write("TTTT\r"); }
  void Write(const std::string& s) {
    ASSERT_EQ(write(master, s.data(), s.size()), static_cast<ssize_t>(s.size()));
  }
  // Takes what came in; answers each complete line when `answer` is set.
  void Serve(bool answer) {
    char buf[4096];
    pollfd p = {master, POLLIN, 0};
    while (poll(&p, 1, 0) == 1 && (p.revents & POLLIN)) {
      ssize_t n = read(master, buf, sizeof buf);
      if (n <= 0) return;
      for (ssize_t i = 0; i < n; ++i) {
        received += buf[i];
        if (buf[i] == '\n' && ++lineFeeds % 2 == 0 && answer && answered != answerLimit) {
          Ready();
          ++answered;
        }
      }
    }
  }
  std::string received;
  int answerLimit = -1;  // lines answered at most; -1: all
  int answered = 0;

 private:
  int master = -1, hold = -1;
  int lineFeeds = 0;
  std::string slave;
};

// plotline on a pseudo-terminal of its own, its controlling terminal.
class Console {
 public:
  Console(const TempDir& dir, const std::vector<std::string>& args, const std::string& device,
          bool ignoreHangUp = false) {
    pid = forkpty(&master, nullptr, nullptr, nullptr);
    if (pid == 0) {
      if (ignoreHangUp) signal(SIGHUP, SIG_IGN);  // as under nohup
      if (chdir(dir.path().c_str()) != 0) _exit(126);
      setenv("LC_ALL", "C.UTF-8", 1);
      setenv("CM6470_COM2", device.c_str(), 1);
      std::string path = bin_path("plotline");
      std::vector<char*> argv = {path.data()};
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(path.c_str(), argv.data());
      _exit(127);
    }
  }
  ~Console() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      Wait();
    }
    if (master >= 0) close(master);
  }
  // Reads the screen until `want` shows or the time is up, serving the plotter meanwhile.
  bool ReadUntil(const std::string& want, Plotter& plotter, bool answer, int ms = 10000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (screen.find(want) == std::string::npos) {
      if (std::chrono::steady_clock::now() > end) return false;
      plotter.Serve(answer);
      pollfd p = {master, POLLIN, 0};
      if (poll(&p, 1, 10) <= 0) continue;
      char buf[4096];
      ssize_t n = read(master, buf, sizeof buf);
      if (n <= 0) return false;
      screen.append(buf, n);
    }
    return true;
  }
  void Type(const std::string& s) {
    ASSERT_EQ(write(master, s.data(), s.size()), static_cast<ssize_t>(s.size()));
  }
  bool Running() { return waitpid(pid, nullptr, WNOHANG) == 0; }
  // Closes the terminal, as when its window goes away.
  void HangUp() {
    close(master);
    master = -1;
  }
  // The CPU time the program has used, in clock ticks.
  long CpuTicks() const {
    std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
    size_t p = stat.rfind(')');
    if (p == std::string::npos) return -1;
    std::vector<std::string> fields;
    for (size_t i = p + 2, j; i < stat.size(); i = j + 1) {
      j = stat.find(' ', i);
      if (j == std::string::npos) j = stat.size();
      fields.push_back(stat.substr(i, j - i));
    }
    // After the command: state is field 3; utime and stime are fields 14 and 15.
    return fields.size() > 12 ? std::stol(fields[11]) + std::stol(fields[12]) : -1;
  }
  tcflag_t Modes() const {
    termios t{};
    tcgetattr(master, &t);
    return t.c_lflag & (ECHO | ICANON);
  }
  // Serves the plotter until the program has gone (killed after 10 s), then its status.
  int End(Plotter& plotter, bool answer) {
    ReadUntil("\x01", plotter, answer);
    plotter.Serve(false);
    return Wait();
  }
  // The exit status; a program still there after 10 s is killed.
  int Wait() {
    int st = 0;
    pid_t gone = 0;
    for (int i = 0; i < 1000 && (gone = waitpid(pid, &st, WNOHANG)) == 0; ++i) usleep(10000);
    if (gone == 0) {
      kill(pid, SIGKILL);
      waitpid(pid, &st, 0);
    }
    pid = -1;
    return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  }
  std::string screen;

 private:
  pid_t pid = -1;
  int master = -1;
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
  // The closing line still went out, unasked.
  EXPECT_EQ(plotter.received.substr(plotter.received.size() - 5), ";PK;\n");
}

// The plotter answers three lines, then nothing: the plot goes on at line 4.
TEST(Plot, BreakOffNamesTheLineToGoOnFrom) {
  const std::string hint =
      "Черчение остановлено на строке 4. Продолжить: " + bin_path("plotline") + " -r 4";
  struct Case {
    std::vector<std::string> args;
    const char* type;
    const char* before;  // what comes before the hint
    int status;
  } cases[] = {
      {{"a.plt"}, "k", "прервано!\r\r\n", 0},
      {{"-q", "-s", "2,9600", "a.plt"}, "\x03", "^C", 128 + SIGINT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    TempDir dir;
    write_file(dir / "a.plt", Drawing(45));
    Plotter plotter;
    plotter.Ready();
    plotter.answerLimit = 3;
    Console console(dir, c.args, plotter.Device());
    ASSERT_TRUE(console.ReadUntil("never", plotter, true, 500) || plotter.answered == 3);
    ASSERT_EQ(plotter.answered, 3);
    console.Type(c.type);
    std::string tail = c.args.size() > 1 ? " -q -s 2,9600 a.plt\r\n" : " a.plt\r\n";
    ASSERT_TRUE(console.ReadUntil(hint + tail, plotter, false)) << console.screen;
    EXPECT_EQ(console.End(plotter, false), c.status);
    EXPECT_LT(console.screen.find(c.before), console.screen.find(hint)) << console.screen;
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
