/*
 * Checks how COM numbers map to device paths and how a SerialDevice behaves on a pseudo-terminal,
 * whose far end the test feeds, reads, ignores or hangs up. Once a line is lost, the device keeps
 * the reason, and later calls answer from it.
 */
#include "platform/serial_device.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <termios.h>

#include "platform/test_pty.h"

TEST(ComDevicePath, EnvironmentNamesTheDeviceElseTheBuiltInPort) {
  unsetenv("CM6470_COM1");
  setenv("CM6470_COM2", "/dev/ttyUSB0", 1);
  // An empty value counts as unset, so COM3 falls back to /dev/ttyS2.
  setenv("CM6470_COM3", "", 1);
  struct Case {
    int n;
    const char* path;
  } cases[] = {{1, "/dev/ttyS0"}, {2, "/dev/ttyUSB0"},
               {3, "/dev/ttyS2"}, {8, "/dev/ttyS7"},
               {0, ""},           {9, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    EXPECT_EQ(ComDevicePath(c.n), c.path);
  }
  unsetenv("CM6470_COM2");
  unsetenv("CM6470_COM3");
}

TEST(SerialDevice, MissingDeviceGivesTheSystemsReason) {
  SerialDevice d;
  EXPECT_EQ(d.Open("/nonexistent/tty"), ENOENT);
  EXPECT_FALSE(d.IsOpen());
  // A failed open records no line error, so this is -1 (nothing to read) and not -2 (line lost).
  EXPECT_EQ(d.ReadByte(), -1);
}

TEST(SerialDevice, KeepsInputThatWaitedBeforeTheOpenAndTalksRaw) {
  TestPty pty;
  ASSERT_TRUE(pty.Ok());
  pty.Send("TTTT\r");
  SerialDevice d;
  ASSERT_EQ(d.Open(pty.Slave().c_str()), 0);
  EXPECT_FALSE(d.HasModemLines());
  // 7 data bits with even parity: a pseudo-terminal may not keep it, which is fine.
  EXPECT_EQ(d.Apply({9600, 7, 'e', 1}), 0);
  // Without modem lines this succeeds and changes nothing.
  EXPECT_EQ(d.SetModemLines(true, true), 0);
  std::string got;
  for (int c; (c = d.ReadByte()) >= 0;) got += static_cast<char>(c);
  EXPECT_EQ(got, "TTTT\r");  // CR not turned into LF
  EXPECT_EQ(d.ReadByte(), -1);

  for (char c : std::string("\nPS;\n")) EXPECT_EQ(d.WriteByte(c), 0);
  EXPECT_EQ(pty.Receive(5), "\nPS;\n");  // LF not turned into CR LF

  termios t;
  ASSERT_EQ(tcgetattr(d.Fd(), &t), 0);
  EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B9600));
}

TEST(SerialDevice, HangUpIsALostLine) {
  TestPty pty;
  ASSERT_TRUE(pty.Ok());
  SerialDevice d;
  ASSERT_EQ(d.Open(pty.Slave().c_str()), 0);
  pty.Hangup();
  EXPECT_EQ(d.ReadByte(), -2);
  EXPECT_EQ(d.Error(), EIO);
  EXPECT_NE(d.WriteByte('x'), 0);
}

TEST(SerialDevice, DeviceThatTakesNothingIsStuckNotAHang) {
  TestPty pty;
  ASSERT_TRUE(pty.Ok());
  SerialDevice d;
  ASSERT_EQ(d.Open(pty.Slave().c_str()), 0);
  // Nobody reads the far end: the line fills up, then a write gives up.
  int err = 0;
  // Writes return at once while there is room; the first one that finds none for 50 ms ends the
  // loop. The bound only keeps a line that never fills from looping forever.
  for (long i = 0; i < 10000000 && !err; ++i) err = d.WriteByte('x', 50);
  EXPECT_EQ(err, ETIMEDOUT);
  // The recorded error also makes Close skip its wait for queued output, which nobody would read.
  EXPECT_EQ(d.Error(), ETIMEDOUT);
}

TEST(SerialDevice, SecondUserOfALineFindsItBusy) {
  TestPty pty;
  ASSERT_TRUE(pty.Ok());
  SerialDevice first, second;
  ASSERT_EQ(first.Open(pty.Slave().c_str()), 0);
  // The flock belongs to the open file description, so a second open conflicts even within one
  // process; EWOULDBLOCK is reported as EBUSY.
  EXPECT_EQ(second.Open(pty.Slave().c_str()), EBUSY);
  first.Close();
  EXPECT_EQ(second.Open(pty.Slave().c_str()), 0);
}
