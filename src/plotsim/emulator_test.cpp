#include "plotsim/emulator.h"

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <functional>
#include <vector>

namespace {

class Lines : public LineSink {
 public:
  void Line(const std::string& text) override { got.push_back(text); }
  std::vector<std::string> got;
};

// Drives one emulator from the test's own thread, with a host on the slave side.
class EmulatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(pty.Open(9600), 0);
    // An always readable wake-up descriptor keeps each turn short.
    ASSERT_EQ(pipe(wake), 0);
    ASSERT_EQ(write(wake[1], "x", 1), 1);
  }
  void TearDown() override {
    CloseHost();
    close(wake[0]);
    close(wake[1]);
  }
  void OpenHost() {
    host = open(pty.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(host, 0);
  }
  void CloseHost() {
    if (host >= 0) close(host);
    host = -1;
  }
  void Send(const std::string& s) {
    ASSERT_EQ(write(host, s.data(), s.size()), static_cast<ssize_t>(s.size()));
  }
  // Runs the emulator until the host has read `want` bytes or ms have passed.
  std::string Replies(Emulator& emu, size_t want, int ms) {
    std::string got;
    int64_t end = NowNs() + ms * 1'000'000LL;
    while (got.size() < want && NowNs() < end) {
      emu.Turn(wake[0]);
      char buf[64];
      ssize_t n = read(host, buf, sizeof buf);
      if (n > 0) got.append(buf, n);
      if (n < 0 && errno != EAGAIN) break;
      usleep(1000);
    }
    return got;
  }
  void TurnUntil(Emulator& emu, const std::function<bool()>& done, int ms) {
    int64_t end = NowNs() + ms * 1'000'000LL;
    while (!done() && NowNs() < end) emu.Turn(wake[0]), usleep(1000);
  }

  PtyMaster pty;
  Lines lines;
  int host = -1;
  int wake[2] = {-1, -1};
};

TEST_F(EmulatorTest, AnswersLinesAndNoticesTheHostLeaving) {
  EmulatorConfig c;
  c.fast = true;
  Emulator emu(pty, c, lines);
  emu.Start();
  OpenHost();
  EXPECT_EQ(Replies(emu, 5, 2000), "TTTT\r");
  Send("\nPS;SO;SP1;MA200 400;DA600 400#600 800;\n\nPK;\n");
  EXPECT_EQ(Replies(emu, 10, 2000), "TTTT\rTTTT\r");
  EXPECT_EQ(lines.got, (std::vector<std::string>{"PS;SO;SP1;MA200 400;DA600 400#600 800;", "PK;"}));
  EXPECT_FALSE(emu.SessionOver());
  CloseHost();
  TurnUntil(
      emu, [&] { return emu.SessionOver(); }, 2000);
  EXPECT_TRUE(emu.SessionOver());
  EXPECT_EQ(emu.Stats().bytes, 45);
}

TEST_F(EmulatorTest, ReadsAtTheLineSpeed) {
  EmulatorConfig c;
  c.baud = 9600;
  Emulator emu(pty, c, lines);
  emu.Start();
  OpenHost();
  EXPECT_EQ(Replies(emu, 5, 2000), "TTTT\r");
  std::string line(95, 'X');
  line = "PS;" + line.substr(3) + ";";  // 96 characters, 98 bytes with the frame
  int64_t sent = NowNs();
  Send("\n" + line + "\n");
  EXPECT_EQ(Replies(emu, 5, 3000), "TTTT\r");
  // 98 bytes of 10 bits take 102 ms at 9600 baud; the answer cannot come sooner.
  EXPECT_GE(NowNs() - sent, 98 * 10'000'000'000LL / 9600);
  EXPECT_EQ(lines.got.size(), 1u);
}

TEST_F(EmulatorTest, AnswersOnlyWhenTheModelledMotionIsDone) {
  EmulatorConfig c;
  c.fast = true;
  c.motion = true;
  c.motionParams.downSpeed = 25;  // 5 mm in 0.2 s
  c.motionParams.accel = 0;
  c.motionParams.drop = 0.1;
  Emulator emu(pty, c, lines);
  emu.Start();
  OpenHost();
  EXPECT_EQ(Replies(emu, 5, 1000), "TTTT\r");
  int64_t sent = NowNs();
  Send("\nDA100 0;\n");
  EXPECT_EQ(Replies(emu, 5, 3000), "TTTT\r");
  EXPECT_GE(NowNs() - sent, 300'000'000);
  // A line with nothing to do is answered at once, after a spoiled one asked again.
  Send("\nDA100 0\n\nDA100 0;\n");
  EXPECT_EQ(Replies(emu, 10, 1000), "RRRR\rTTTT\r");
  EXPECT_EQ(lines.got, (std::vector<std::string>{"DA100 0;", "DA100 0;"}));
}

TEST_F(EmulatorTest, RepeatsTheReadyReplyOnlyWhenTheHostHasTakenIt) {
  EmulatorConfig c;
  c.fast = true;
  c.idleMs = 200;
  Emulator emu(pty, c, lines);
  emu.Start();
  OpenHost();
  // Left unread, the first reply is not sent again.
  TurnUntil(
      emu, [] { return false; }, 500);
  EXPECT_EQ(pty.PeerUnread(), 5);
  // Taken and left without an answer, it comes again.
  EXPECT_EQ(Replies(emu, 5, 1000), "TTTT\r");
  EXPECT_EQ(Replies(emu, 5, 2000), "TTTT\r");
  // Once a line has come, the plotter only answers lines.
  Send("\nPS;\n");
  EXPECT_EQ(Replies(emu, 5, 1000), "TTTT\r");
  EXPECT_EQ(Replies(emu, 1, 700), "");
}

TEST_F(EmulatorTest, ANewHostGetsAReadyReplyAtOnce) {
  EmulatorConfig c;
  c.fast = true;
  c.idleMs = 60000;
  Emulator emu(pty, c, lines);
  emu.Start();
  OpenHost();
  EXPECT_EQ(Replies(emu, 5, 1000), "TTTT\r");
  Send("\nPS;SO");  // the host leaves in the middle of a line
  TurnUntil(
      emu, [] { return false; }, 100);
  CloseHost();
  TurnUntil(
      emu, [&] { return emu.Stats().framingErrors > 0; }, 1000);
  EXPECT_EQ(emu.Stats().framingErrors, 1);
  TurnUntil(
      emu, [&] { return pty.PeerUnread() > 0; }, 1000);
  OpenHost();
  EXPECT_EQ(Replies(emu, 5, 1000), "TTTT\r");
  Send("\nPK;\n");
  EXPECT_EQ(Replies(emu, 5, 1000), "TTTT\r");
  EXPECT_EQ(lines.got, (std::vector<std::string>{"PK;"}));
}

TEST_F(EmulatorTest, HangsUpTheLine) {
  EmulatorConfig c;
  c.fast = true;
  c.faults.hangupAfter = 1;
  Emulator emu(pty, c, lines);
  emu.Start();
  OpenHost();
  EXPECT_EQ(Replies(emu, 5, 1000), "TTTT\r");
  Send("\nPS;SO;\n");
  TurnUntil(
      emu, [&] { return emu.HungUp(); }, 1000);
  ASSERT_TRUE(emu.HungUp());
  pollfd p = {host, POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, 1000), 1);
  EXPECT_TRUE(p.revents & POLLHUP);
  EXPECT_EQ(lines.got.size(), 1u);
}

}  // namespace
