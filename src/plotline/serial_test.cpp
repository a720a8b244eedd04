/*
 * Exercises the port through both back ends. The system driver talks to a pseudo-terminal that an
 * environment variable puts in place of COM2, which allows real reads, writes, a busy device and a
 * hang-up without hardware. The built-in driver is tested just for the port numbers it refuses.
 */
#include "plotline/serial.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include "platform/test_pty.h"

namespace {

SerialParams Settings(const char* text) {
  // Starts from 9600,7,e,1, so fields left out of the text keep these values: "2,19200" still
  // means 7 bits, even parity, one stop bit.
  SerialParams p(1, 9600, 7, SerialParams::Even, 1, 0);
  p = text;
  return p;
}

TEST(SystemSerialPort, TakesTheSettingsAsTheBiosTableMapsThem) {
  struct Case {
    const char* settings;
    long baud;
    int bits;
    char parity;
    int stop;
  } cases[] = {
      {"2", 9600, 7, 'e', 1},
      {"2,1200,8,n,2", 1200, 8, 'n', 2},
      {"2,2400,7,o,1", 2400, 7, 'o', 1},
      {"2,19200", 4800, 7, 'e', 1},
      {"2,300,5,e,1", 4800, 7, 'e', 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    LineFormat f = DosSerialPort::BiosFormat(Settings(c.settings));
    EXPECT_EQ(f.baud, c.baud);
    EXPECT_EQ(f.dataBits, c.bits);
    EXPECT_EQ(f.parity, c.parity);
    EXPECT_EQ(f.stopBits, c.stop);
  }
}

TEST(SystemSerialPort, TalksOverTheDeviceWithoutWaiting) {
  TestPty pty;
  ASSERT_TRUE(pty.Ok());
  // Must be set before Open, which looks the device path up at that moment.
  setenv("CM6470_COM2", pty.Slave().c_str(), 1);
  DosSerialPort port(1);
  ASSERT_EQ(port.Open(Settings("2")), 0);
  timespec t0, t1;
  clock_gettime(CLOCK_MONOTONIC, &t0);
  EXPECT_EQ(port.GetByte(), -1);
  clock_gettime(CLOCK_MONOTONIC, &t1);
  // With nothing sent, GetByte has to come back at once; 100 ms leaves room for a slow machine
  // while still catching a blocking read.
  EXPECT_LT((t1.tv_sec - t0.tv_sec) * 1000000000L + (t1.tv_nsec - t0.tv_nsec), 100000000L);

  pty.Send("TTTT\r");
  pollfd p = {port.WaitHandle(), POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, 2000), 1);
  EXPECT_EQ(port.GetByte(), 'T');
  port << 'P' << 'K';
  EXPECT_EQ(pty.Receive(2), "PK");

  DosSerialPort second(1);
  // The first port still holds the device, so this open has to fail as busy. Error may continue
  // with lines of advice, hence the comparison of the first line alone.
  EXPECT_EQ(second.Open(Settings("2")), 1);
  const std::string busy = second.Error();
  EXPECT_EQ(busy.substr(0, busy.find('\n')), "COM2 (" + pty.Slave() + "): Device or resource busy");

  pty.Hangup();
  // The loss of the line is looked for after several reads, not demanded of the first one.
  for (int i = 0; i < 10; ++i) port.GetByte();
  EXPECT_TRUE(port.Failed());
  unsetenv("CM6470_COM2");
}

TEST(SystemSerialPort, PortsThatCannotOpenSayWhy) {
  setenv("CM6470_COM4", "/nonexistent/tty", 1);
  struct Case {
    const char* settings;
    const char* error;
    bool advice;  // lines of what to do follow
  } cases[] = {
      {"4", "COM4 (/nonexistent/tty): No such file or directory", true},
      {"9", "COM9: такого порта нет", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    DosSerialPort port(1);
    EXPECT_EQ(port.Open(Settings(c.settings)), 1);
    EXPECT_TRUE(port.Failed());
    const std::string error = port.Error();
    EXPECT_EQ(error.substr(0, error.find('\n')), c.error);
    // Either form of advice counts, and a port with no device at all must show neither.
    EXPECT_EQ(error.find("\n  CM6470_COM4=") != std::string::npos ||
                  error.find("\n  Последовательн") != std::string::npos,
              c.advice)
        << error;
    EXPECT_EQ(port.GetByte(), -1);
  }
  unsetenv("CM6470_COM4");
}

TEST(BuiltInSerialPort, OnlyCom1ToCom4) {
  DosSerialPort port(0);
  EXPECT_EQ(port.Open(Settings("5")), 1);
  EXPECT_STREQ(port.Error(),
               "COM5 (/dev/ttyS4): встроенный драйвер работает только с COM1-COM4 (для других "
               "портов есть -F)");
  // -s 0 stores port 65535: named as the verbose line names it, not COM65536.
  for (bool fossil : {false, true}) {
    DosSerialPort zero(fossil);
    EXPECT_EQ(zero.Open(Settings("0")), 1);
    // rfind from position 0 tests the prefix alone, as the rest of the message differs between the
    // two drivers.
    EXPECT_EQ(std::string(zero.Error()).rfind("COM0: ", 0), 0u) << zero.Error();
  }
}

}  // namespace
