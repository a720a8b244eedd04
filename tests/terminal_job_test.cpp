// plotline on a terminal with job control, and the serial device it plots on: what
// the terminal and the device are left with on every way out.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "support/run.h"

namespace {

constexpr tcflag_t kCooked = ECHO | ICANON;

// The serial line, played by the test: the slave side of a pseudo-terminal held
// open, which the program opens as COM2.
class Line {
 public:
  Line() {
    master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return;
    device = ptsname(master);
    held = open(device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  }
  ~Line() {
    if (held >= 0) close(held);
    if (master >= 0) close(master);
  }
  const std::string& Device() const { return device; }
  termios Settings() const {
    termios t{};
    tcgetattr(held, &t);
    return t;
  }
  void Set(const termios& t) { ASSERT_EQ(tcsetattr(held, TCSANOW, &t), 0); }
  bool Raw() const { return !(Settings().c_lflag & ICANON); }
  void Ready() { ASSERT_EQ(write(master, "TTTT\r", 5), 5); }
  // Takes what came in and answers each framed line when `answer` is set.
  void Serve(bool answer) {
    char buf[4096];
    pollfd p = {master, POLLIN, 0};
    while (poll(&p, 1, 0) == 1 && (p.revents & POLLIN)) {
      ssize_t n = read(master, buf, sizeof buf);
      if (n <= 0) return;
      for (ssize_t i = 0; i < n; ++i) {
        received += buf[i];
        if (buf[i] == '\n' && ++lineFeeds % 2 == 0 && answer) Ready();
      }
    }
  }
  std::string received;

 private:
  int master = -1, held = -1;
  int lineFeeds = 0;
  std::string device;
};

// A program on a pseudo-terminal of its own, its controlling terminal, with COM2
// on the line (or, with "@tty", on that very terminal).
class Session {
 public:
  Session(const TempDir& dir, const std::vector<std::string>& args, const std::string& com2) {
    pid = forkpty(&master, nullptr, nullptr, nullptr);
    if (pid == 0) {
      for (int sig : {SIGPIPE, SIGTSTP, SIGINT, SIGTERM, SIGHUP}) signal(sig, SIG_DFL);
      if (chdir(dir.path().c_str()) != 0) _exit(126);
      setenv("LC_ALL", "C.UTF-8", 1);
      setenv("PS1", "$ ", 1);
      setenv("HOME", dir.path().c_str(), 1);
      unsetenv("ENV");
      setenv("CM6470_COM2", com2 == "@tty" ? ttyname(0) : com2.c_str(), 1);
      std::vector<char*> argv;
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execvp(argv[0], argv.data());
      _exit(127);
    }
  }
  ~Session() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      Wait();
    }
    if (master >= 0) close(master);
  }
  // Reads the screen until `want` shows after position `from`, serving the line.
  bool ReadUntil(const std::string& want, Line& line, bool answer, size_t from = 0,
                 int ms = 10000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (screen.find(want, from) == std::string::npos) {
      if (std::chrono::steady_clock::now() > end) return false;
      line.Serve(answer);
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
  tcflag_t Modes() const {
    termios t{};
    tcgetattr(master, &t);
    return t.c_lflag & (ECHO | ICANON);
  }
  // Waits up to 2 s for the terminal to reach the modes.
  bool ModesBecome(tcflag_t modes) const {
    for (int i = 0; i < 200 && Modes() != modes; ++i) usleep(10000);
    return Modes() == modes;
  }
  void Signal(int sig) { kill(pid, sig); }
  // The exit status (128 + the signal for a signal); killed after 10 s.
  int Wait(Line* line = nullptr) {
    int st = 0;
    pid_t gone = 0;
    for (int i = 0; i < 1000 && (gone = waitpid(pid, &st, WNOHANG)) == 0; ++i) {
      if (line) line->Serve(true);
      usleep(10000);
    }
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

std::string Drawing() {
  std::string hpgl = "IN;SP1;";
  for (int i = 0; i < 40; ++i) hpgl += "PU" + std::to_string(i * 40) + ",0;CI300;";
  return hpgl;
}

// Ctrl-Z gives the shell a sane terminal (dash repairs nothing), and `fg` takes it
// again: single keys without echo, so that one key still breaks off.
TEST(TerminalJob, CtrlZGivesTheTerminalBackAndFgTakesItAgain) {
  const std::vector<std::vector<std::string>> shells = {{"dash", "-i"},
                                                        {"bash", "--norc", "--noediting", "-i"}};
  for (const auto& shell : shells) {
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

    s.Type("fg\r");
    size_t resumed = s.screen.size();
    ASSERT_TRUE(s.ReadUntil("a.plt", line, false, resumed)) << s.screen;
    EXPECT_TRUE(s.ModesBecome(0)) << s.screen;
    s.Type("k");  // no Enter: the key alone breaks off
    ASSERT_TRUE(s.ReadUntil("прервано!", line, false, resumed)) << s.screen;
    EXPECT_EQ(s.screen.find('k', s.screen.find("a.plt", resumed)), std::string::npos)
        << s.screen;
    ASSERT_TRUE(s.ReadUntil("$ ", line, false, s.screen.find("прервано!", resumed)))
        << s.screen;
    EXPECT_EQ(s.Modes(), kCooked);
    s.Type("echo status=$?\r");
    EXPECT_TRUE(s.ReadUntil("status=0", line, false, resumed)) << s.screen;
    s.Type("exit\r");
    s.Wait();
    line.Serve(false);
    EXPECT_EQ(line.received.substr(line.received.size() - 5), ";PK;\n");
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
      {"plot done", 0, "", 0},       {"key", 0, "k", 0},
      {"Ctrl-C", 0, "\x03", 128 + SIGINT}, {"SIGTERM", SIGTERM, "", 128 + SIGTERM},
      {"SIGHUP", SIGHUP, "", 128 + SIGHUP}, {"SIGPIPE", SIGPIPE, "", 128 + SIGPIPE},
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
      line.Set(before);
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
