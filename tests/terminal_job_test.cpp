// plotline on a terminal with job control, and the serial device it plots on: what
// the terminal and the device are left with on every way out.

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/pty_program.h"
#include "support/run.h"
#include "support/serial_far_end.h"

namespace {

constexpr tcflag_t kCooked = ECHO | ICANON;

// The serial line, played by the test: the slave side of a pseudo-terminal held
// open, which the program opens as COM2; it starts as a fresh terminal does.
class Line : public SerialFarEnd {
 public:
  Line() : SerialFarEnd(false) {}
};

// A program on a pseudo-terminal of its own, its controlling terminal, with COM2
// on the line (or, with "@tty", on that very terminal).
class Session : public PtyProgram {
 public:
  Session(const TempDir& dir, const std::vector<std::string>& args, const std::string& com2)
      : PtyProgram(dir, args, {{"PS1=$ ", "HOME=" + dir.path()}, [com2] {
                                 unsetenv("ENV");
                                 setenv("CM6470_COM2", com2 == "@tty" ? ttyname(0) : com2.c_str(),
                                        1);
                               }}) {}
  // Reads the screen until `want` shows after position `from`, serving the line.
  bool ReadUntil(const std::string& want, Line& line, bool answer, size_t from = 0,
                 int ms = 10000) {
    return PtyProgram::ReadUntil(
        want, ms, [&] { line.Serve(answer); }, from);
  }
  tcflag_t Modes() const { return LocalModes() & (ECHO | ICANON); }
  // Waits up to 2 s for the terminal to reach the modes.
  bool ModesBecome(tcflag_t modes) const {
    for (int i = 0; i < 200 && Modes() != modes; ++i) usleep(10000);
    return Modes() == modes;
  }
  // The exit status (128 + the signal for a signal); killed after 10 s.
  int Wait(Line* line = nullptr) {
    return PtyProgram::Wait(10000, [line] {
      if (line) line->Serve(true);
    });
  }
};

// Job control in the two shells users have; dash repairs nothing of the terminal
// after a job.
const std::vector<std::vector<std::string>> kShells = {{"dash", "-i"},
                                                       {"bash", "--norc", "--noediting", "-i"}};

std::string Drawing() {
  std::string hpgl = "IN;SP1;";
  for (int i = 0; i < 40; ++i) hpgl += "PU" + std::to_string(i * 40) + ",0;CI300;";
  return hpgl;
}

// Ctrl-Z gives the shell a sane terminal (dash repairs nothing), and `fg` takes it
// again: single keys without echo, so that one key still breaks off.
TEST(TerminalJob, CtrlZGivesTheTerminalBackAndFgTakesItAgain) {
  for (const auto& shell : kShells) {
    SCOPED_TRACE(shell[0]);
    TempDir dir;
    write_file(dir / "a.plt", Drawing());
    Line line;
    line.Ready();  // one answer, then silence: the plot goes on until broken off
    Session s(dir, shell, line.Device());
    ASSERT_TRUE(s.ReadUntil("$ ", line, false)) << s.screen;
    s.Type(bin_path("plotline") + " a.plt\r");
    ASSERT_TRUE(s.ReadUntil("Черчение - ", line, false)) << s.screen;
    EXPECT_TRUE(s.ModesBecome(0));

    s.Type("\x1a");
    size_t stopped = s.screen.size();
    ASSERT_TRUE(s.ReadUntil("Stopped", line, false, stopped)) << s.screen;
    ASSERT_TRUE(s.ReadUntil("$ ", line, false, stopped)) << s.screen;
    EXPECT_EQ(s.Modes(), kCooked);
    // Going on in the background, it leaves the shell's terminal alone.
    s.Type("bg\r");
    size_t background = s.screen.size();
    ASSERT_TRUE(s.ReadUntil("$ ", line, false, background)) << s.screen;
    usleep(300000);
    EXPECT_EQ(s.Modes(), kCooked);

    s.Type("fg\r");
    size_t resumed = s.screen.size();
    ASSERT_TRUE(s.ReadUntil("a.plt", line, false, resumed)) << s.screen;
    EXPECT_TRUE(s.ModesBecome(0)) << s.screen;
    s.Type("k");  // no Enter: the key alone breaks off
    ASSERT_TRUE(s.ReadUntil("прервано!", line, false, resumed)) << s.screen;
    EXPECT_EQ(s.screen.find('k', s.screen.find("a.plt", resumed)), std::string::npos) << s.screen;
    ASSERT_TRUE(s.ReadUntil("$ ", line, false, s.screen.find("прервано!", resumed))) << s.screen;
    EXPECT_EQ(s.Modes(), kCooked);
    s.Type("echo status=$?\r");
    EXPECT_TRUE(s.ReadUntil("status=0", line, false, resumed)) << s.screen;
    s.Type("exit\r");
    s.Wait();
    line.Serve(false);
    EXPECT_EQ(line.received.substr(line.received.size() - 5), ";PK;\n");
  }
}

// `plotline a.plt &`, then `fg`: the terminal is taken only then, and a key breaks off.
TEST(TerminalJob, StartedInTheBackgroundItTakesTheTerminalOnFg) {
  for (const auto& shell : kShells) {
    SCOPED_TRACE(shell[0]);
    TempDir dir;
    write_file(dir / "a.plt", Drawing());
    Line line;
    line.Ready();
    Session s(dir, shell, line.Device());
    ASSERT_TRUE(s.ReadUntil("$ ", line, false)) << s.screen;
    s.Type(bin_path("plotline") + " a.plt &\r");
    ASSERT_TRUE(s.ReadUntil("Черчение - ", line, false)) << s.screen;
    usleep(300000);
    EXPECT_EQ(s.Modes(), kCooked);  // the shell's, while it runs in the background
    s.Type("fg\r");
    size_t resumed = s.screen.size();
    ASSERT_TRUE(s.ReadUntil("a.plt", line, false, resumed)) << s.screen;
    EXPECT_TRUE(s.ModesBecome(0)) << s.screen;
    s.Type("k");
    ASSERT_TRUE(s.ReadUntil("прервано!", line, false, resumed)) << s.screen;
    ASSERT_TRUE(s.ReadUntil("$ ", line, false, s.screen.find("прервано!", resumed))) << s.screen;
    EXPECT_EQ(s.Modes(), kCooked);
    s.Type("exit\r");
    s.Wait();
  }
}

TEST(TerminalJob, SigpipeGivesTheTerminalBack) {
  TempDir dir;
  write_file(dir / "a.plt", Drawing());
  Line line;
  line.Ready();
  Session s(dir, {bin_path("plotline"), "a.plt"}, line.Device());
  ASSERT_TRUE(s.ReadUntil("Черчение - ", line, false)) << s.screen;
  EXPECT_TRUE(s.ModesBecome(0));
  s.Signal(SIGPIPE);
  EXPECT_EQ(s.Wait(), 128 + SIGPIPE);
  EXPECT_EQ(s.Modes(), kCooked);
}

// `CM6470_COM2=$(tty) plotline` would take the user's keys and leave the terminal
// raw at the plot's speed.
TEST(TerminalJob, TheControllingTerminalIsNoPlotterLine) {
  for (const char* driver : {"", "-F"}) {
    for (const char* device : {"@tty", "/dev/tty"}) {
      SCOPED_TRACE(std::string(driver) + " " + device);
      TempDir dir;
      write_file(dir / "a.plt", Drawing());
      Line line;
      std::vector<std::string> args = {bin_path("plotline"), "-q", "a.plt"};
      if (*driver) args.insert(args.begin() + 1, driver);
      Session s(dir, args, device);
      EXPECT_EQ(s.Wait(), 1);
      s.ReadUntil("\x01", line, false, 0, 200);
      EXPECT_NE(s.screen.find("Не удалось открыть порт COM2 ("), std::string::npos) << s.screen;
      EXPECT_NE(s.screen.find("): это управляющий терминал программы, а не линия к плоттеру"),
                std::string::npos)
          << s.screen;
      EXPECT_EQ(s.Modes(), kCooked);
    }
  }
}

// The device gets back its speed and modes as plotline found them, however the
// run ends.
TEST(TerminalJob, SerialDeviceSettingsComeBackOnEveryWayOut) {
  struct Case {
    const char* how;
    int signal;  // sent to plotline while it waits for the plotter; 0: none
    const char* keys;
    int status;
  } cases[] = {
      {"plot done", 0, "", 0},
      {"key", 0, "k", 0},
      {"Ctrl-C", 0, "\x03", 128 + SIGINT},
      {"SIGTERM", SIGTERM, "", 128 + SIGTERM},
      {"SIGHUP", SIGHUP, "", 128 + SIGHUP},
      {"SIGPIPE", SIGPIPE, "", 128 + SIGPIPE},
  };
  for (const char* driver : {"", "-F"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(driver) + " " + c.how);
      TempDir dir;
      write_file(dir / "a.plt", Drawing());
      Line line;
      termios before = line.Settings();  // a fresh terminal: cooked
      cfsetispeed(&before, B1200);
      cfsetospeed(&before, B1200);
      ASSERT_TRUE(line.Set(before));
      before = line.Settings();
      std::vector<std::string> args = {bin_path("plotline"), "a.plt"};
      if (*driver) args.insert(args.begin() + 1, driver);
      Session s(dir, args, line.Device());
      ASSERT_TRUE(s.ReadUntil("Черчение - ", line, false)) << s.screen;
      for (int i = 0; i < 200 && !line.Raw(); ++i) usleep(10000);
      ASSERT_TRUE(line.Raw());
      termios during = line.Settings();
      EXPECT_EQ(cfgetospeed(&during), B9600);
      bool answer = c.signal == 0 && !*c.keys;
      line.Ready();
      s.ReadUntil("never", line, answer, 0, 300);  // the plot runs a while
      if (c.signal) s.Signal(c.signal);
      if (*c.keys) s.Type(c.keys);
      EXPECT_EQ(s.Wait(&line), c.status) << s.screen;
      termios after = line.Settings();
      EXPECT_EQ(cfgetospeed(&after), B1200);
      EXPECT_EQ(after.c_lflag, before.c_lflag);
      EXPECT_EQ(after.c_iflag, before.c_iflag);
      EXPECT_EQ(after.c_oflag, before.c_oflag);
      EXPECT_EQ(after.c_cflag, before.c_cflag);
      EXPECT_EQ(s.Modes(), kCooked);
    }
  }
}

}  // namespace
