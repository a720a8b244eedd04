// plotline's serial line as a user meets it: the -s numbers, which device a port
// is, what opening it says when it fails, and what the device is left with.

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/run.h"

namespace {

const std::string kBanner = "Драйвер плоттера СМ-6470, v1.0     (c) 2026 CM-6470 driver suite\n" +
                            std::string(79, '-') + "\n";

// `env` comes after the locale, which is how a test points a COM port at a device:
// CM6470_COM2=path. `args` is taken by value, so the inserted program name does not reach the
// caller's vector, which one test passes twice.
RunResult Plotline(const TempDir& dir, std::vector<std::string> args,
                   std::vector<std::string> env = {}) {
  args.insert(args.begin(), "plotline");
  RunOptions opt;
  opt.cwd = dir.path();
  opt.env = {"LC_ALL=C.UTF-8"};
  opt.env.insert(opt.env.end(), env.begin(), env.end());
  opt.timeout_seconds = 20;
  return run_program(args, opt);
}

// Cut to 16 bits, some of these would become acceptable values: 75136 - 65536 is 9600 baud, and
// 65543 - 65536 is 7 data bits. They have to be caught at full width, since a range check after
// narrowing would let them pass.
TEST(SerialLine, NumbersTooLargeForTheirFieldOrNegativeAreABadArgument) {
  TempDir dir;
  write_file(dir / "a.plt", "IN;SP1;PD100,0;");
  // Each would wrap into another port or speed (65537 into COM1, -1 into port 65534).
  for (const char* s : {"65537", "4294967297", "2,75136", "2,9600,65543", "-1", "2,-9600"}) {
    SCOPED_TRACE(s);
    RunResult r = Plotline(dir, {"-s", s, "a.plt"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, kBanner);
    EXPECT_EQ(r.err, std::string("Неверный аргумент ключа -s `") + s +
                         "': число не помещается в поле (порт от 1 до 9, скорость 1200, "
                         "2400, 4800 или 9600, 7 или 8 бит, четность e, n или o, 1 или 2 "
                         "стоп-бита)\n\n");
  }
}

// A pseudo-terminal's slave side as a serial device; the master is kept open.
class Pty {
 public:
  // `slave` is set only when all three steps succeed, so the tests take an empty name as failure.
  // O_CLOEXEC closes the master in the programs the test starts, and O_NOCTTY keeps it from
  // becoming the test's controlling terminal.
  Pty() {
    master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0) slave = ptsname(master);
  }
  ~Pty() {
    if (master >= 0) close(master);
  }
  std::string slave;

 private:
  int master = -1;
};

// The rest of the line from the first `start` on, without its newline. If `start` is missing the
// result is empty, and the find() checks on it then fail.
std::string Line(const std::string& text, const std::string& start) {
  size_t p = text.find(start);
  return p == std::string::npos ? "" : text.substr(p, text.find('\n', p) - p);
}

TEST(SerialLine, ListsTheDevicesAndWhatEachComPortIsNow) {
  TempDir dir;
  Pty pty;
  ASSERT_FALSE(pty.slave.empty());
  write_file(dir / "plain-file", "");
  RunResult r = Plotline(dir, {"-q", "-L"},
                         {"CM6470_COM3=" + pty.slave, "CM6470_COM4=/nonexistent/plotter",
                          "CM6470_COM5=" + (dir / "plain-file")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.substr(0, r.out.find('\n') + 1), "Последовательные устройства:\n");
  std::string com3 = Line(r.out, "  COM3");
  EXPECT_EQ(com3.substr(0, com3.find(')') + 1), "  COM3  " + pty.slave + " (CM6470_COM3)");
  // Picks the last two words: rfind finds the blank before the last word, find_last_of the blank
  // before the other. For an empty line the start works out as 0, so the comparison fails without
  // an exception.
  EXPECT_EQ(com3.substr(com3.find_last_of(' ', com3.rfind(' ') - 1) + 1), "можно открыть") << com3;
  EXPECT_NE(Line(r.out, "  COM4").find("нет такого устройства"), std::string::npos) << r.out;
  EXPECT_NE(Line(r.out, "  COM9").find("такого порта нет"), std::string::npos) << r.out;
  EXPECT_NE(Line(r.out, "  COM5").find("не последовательное устройство"), std::string::npos)
      << r.out;

  // Held by another program: it is named.
  int held = open(pty.slave.c_str(), O_RDWR | O_NOCTTY);
  // The lock lasts until close(held), so the holder that plotline must name is the test process
  // itself, e2e_test. LOCK_NB makes a lock already taken fail the test rather than hang it.
  ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
  r = Plotline(dir, {"-q", "-L"}, {"CM6470_COM3=" + pty.slave});
  EXPECT_NE(
      Line(r.out, "  COM3").find("занят: процесс " + std::to_string(getpid()) + " (e2e_test)"),
      std::string::npos)
      << r.out;
  close(held);
}

// Each of the three failures users meet first, with what to do about it.
TEST(SerialLine, APortThatDoesNotOpenSaysWhatToDo) {
  TempDir dir;
  write_file(dir / "a.plt", "IN;SP1;PD100,0;");
  Pty pty;
  ASSERT_FALSE(pty.slave.empty());
  for (const char* driver : {"", "-F"}) {
    SCOPED_TRACE(driver);
    std::vector<std::string> args = {"-q", "a.plt"};
    if (*driver) args.insert(args.begin(), driver);

    RunResult r = Plotline(dir, args, {"CM6470_COM2=/nonexistent/plotter"});
    EXPECT_EQ(r.status, 1);
    // Only the first line is fixed. What follows depends on the devices of the machine, so either
    // wording is accepted below.
    EXPECT_EQ(r.err.substr(0, r.err.find('\n') + 1),
              "Не удалось открыть порт COM2 (/nonexistent/plotter): No such file or directory\n");
    EXPECT_TRUE(r.err.find("\n  Последовательные устройства здесь: ") != std::string::npos ||
                r.err.find("\n  Последовательных устройств здесь нет") != std::string::npos)
        << r.err;

    int held = open(pty.slave.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
    r = Plotline(dir, args, {"CM6470_COM2=" + pty.slave});
    // Closed only after the run that must find the device busy. The second round locks it again
    // through a new descriptor, which would fail while this one was open.
    close(held);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Не удалось открыть порт COM2 (" + pty.slave +
                         "): Device or resource busy\n  Устройство занято: его держит процесс " +
                         std::to_string(getpid()) + " (e2e_test).\n");
  }
}

// As a user who is not in the device's group: the test runs as root and makes the
// device dialout's, then runs plotline under another uid.
TEST(SerialLine, PermissionDeniedNamesTheGroupToJoin) {
  const group* dialout = getgrnam("dialout");
  if (geteuid() != 0 || !dialout || access("/usr/bin/setpriv", X_OK) != 0)
    GTEST_SKIP() << "needs root, the group dialout and setpriv";
  TempDir dir;
  write_file(dir / "a.plt", "IN;SP1;PD100,0;");
  // The other uid has to enter the directory and read the drawing, or the run could fail before it
  // gets to the port.
  chmod(dir.path().c_str(), 0755);
  chmod((dir / "a.plt").c_str(), 0644);
  Pty pty;
  // Owner root, group dialout and mode 0660 leave nothing for others, the class uid 65534 falls
  // into once its groups are cleared.
  ASSERT_EQ(chown(pty.slave.c_str(), 0, dialout->gr_gid), 0);
  ASSERT_EQ(chmod(pty.slave.c_str(), 0660), 0);
  for (const char* driver : {"", "-F"}) {
    SCOPED_TRACE(driver);
    std::vector<std::string> args = {"/usr/bin/setpriv",
                                     "--reuid=65534",
                                     "--regid=65534",
                                     "--clear-groups",
                                     bin_path("plotline"),
                                     "-q",
                                     "a.plt"};
    // Goes in just before -q, behind plotline's path; at the front it would be run in place of
    // setpriv.
    if (*driver) args.insert(args.end() - 2, driver);
    RunOptions opt;
    opt.cwd = dir.path();
    opt.env = {"LC_ALL=C.UTF-8", "CM6470_COM2=" + pty.slave};
    RunResult r = run_program(args, opt);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Не удалось открыть порт COM2 (" + pty.slave +
                         "): Permission denied\n  Устройство " + pty.slave +
                         " доступно группе dialout, а пользователь nobody в неё не входит.\n"
                         "  Добавьте его в группу: sudo usermod -aG dialout $USER, затем войдите "
                         "в систему заново.\n");
  }
}

}  // namespace
