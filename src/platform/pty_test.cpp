/*
 * Exercises the master side of a pseudo-terminal against a slave opened directly with system
 * calls, as another program would. The tests follow the line from its initial settings through
 * traffic in both directions to a hang-up from either end.
 */
#include "platform/pty.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <string>

namespace {

// Bytes written on one side show on the other a moment later.
template <typename F>
bool Eventually(F done) {
  // At most 200 waits of 5 ms, about a second. The return calls done once more, so it must stay
  // true when repeated; the reading lambda below does, as its extra Read adds nothing.
  for (int i = 0; i < 200 && !done(); i++) usleep(5000);
  return done();
}

TEST(PtyMaster, GivesARawSlaveAtTheSpeed) {
  PtyMaster pty;
  ASSERT_EQ(pty.Open(9600), 0);
  struct stat st;
  ASSERT_EQ(stat(pty.SlavePath().c_str(), &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
  int s = open(pty.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(s, 0);
  termios t;
  ASSERT_EQ(tcgetattr(s, &t), 0);
  EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG), 0u);
  EXPECT_EQ(t.c_oflag & OPOST, 0u);
  EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B9600));
  close(s);
}

TEST(PtyMaster, TellsWhetherTheSlaveIsOpenAndWhatItLeftUnread) {
  PtyMaster pty;
  ASSERT_EQ(pty.Open(19200), 0);
  char buf[16];
  EXPECT_FALSE(pty.PeerOpen());
  // Open itself opened and closed the slave to set its modes, so the master sees a closed peer
  // here, not just an idle one.
  EXPECT_EQ(pty.Read(buf, sizeof buf), -1);
  // What the master sends before anyone opens the slave waits there.
  ASSERT_EQ(pty.Write("TTTT\r", 5), 5);
  EXPECT_TRUE(Eventually([&] { return pty.PeerUnread() == 5; }));

  int s = open(pty.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(s, 0);
  EXPECT_TRUE(pty.PeerOpen());
  // With the slave open, an empty line answers 0 instead of -1.
  EXPECT_EQ(pty.Read(buf, sizeof buf), 0);
  ASSERT_EQ(read(s, buf, sizeof buf), 5);
  EXPECT_EQ(pty.PeerUnread(), 0);

  // A host that writes and leaves at once: its bytes are still taken.
  ASSERT_EQ(write(s, "\nPK;\n", 5), 5);
  close(s);
  EXPECT_FALSE(pty.PeerOpen());
  std::string got;
  EXPECT_TRUE(Eventually([&] {
    ssize_t n = pty.Read(buf, sizeof buf);
    if (n > 0) got.append(buf, n);
    return got.size() == 5;
  }));
  EXPECT_EQ(got, "\nPK;\n");
  // Only now, with the queued bytes taken, does the closed slave show as -1.
  EXPECT_EQ(pty.Read(buf, sizeof buf), -1);
}

TEST(PtyMaster, ClosingHangsUpTheSlave) {
  PtyMaster pty;
  ASSERT_EQ(pty.Open(9600), 0);
  int s = open(pty.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(s, 0);
  pty.Close();
  EXPECT_FALSE(pty.IsOpen());
  pollfd p = {s, POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, 1000), 1);
  EXPECT_TRUE(p.revents & POLLHUP);
  // The descriptor s is still open, but PeerUnread gives up at once when the master is closed.
  EXPECT_EQ(pty.PeerUnread(), -1);
  close(s);
}

}  // namespace
