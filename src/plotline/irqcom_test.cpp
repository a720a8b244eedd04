/*
 * Runs the driver on emulated PC hardware, with a pseudo-terminal as the device behind COM2. Some
 * tests compare the recorded port operations or the registers left behind; others pass bytes
 * through the rings or capture the error stream. The driver's state is module-level and outlives a
 * test, so the fixture uninstalls it and resets the hardware before the next one.
 */
#include "plotline/irqcom.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/pc_hardware.h"
#include "platform/test_pty.h"
#include "plotline/serial.h"

namespace {

using pc::Op;

constexpr unsigned kIer = 0x2F9, kLcr = 0x2FB, kMcr = 0x2FC;

struct Step {
  Op op;
  unsigned port, value;
  bool operator==(const Step& o) const { return op == o.op && port == o.port && value == o.value; }
};

// Lets a failed comparison print readable steps. The names must follow the order of pc::Op, whose
// value is the index.
std::ostream& operator<<(std::ostream& os, const Step& s) {
  static const char* names[] = {"in", "out", "out16", "cli", "sti", "getvect", "setvect"};
  return os << names[static_cast<int>(s.op)] << std::hex << " 0x" << s.port << " 0x" << s.value;
}

std::vector<Step> Recorded() {
  std::vector<Step> steps;
  for (int i = 0; i < pc::RecordedCount(); ++i)
    steps.push_back({pc::Recorded()[i].op, pc::Recorded()[i].port, pc::Recorded()[i].value});
  return steps;
}

// The last value written to a port, -1 if none.
int LastOut(unsigned port) {
  int v = -1;
  for (const Step& s : Recorded())
    if ((s.op == Op::Out || s.op == Op::Out16) && s.port == port) v = static_cast<int>(s.value);
  return v;
}

void SleepMs(int ms) {
  // ms must stay below 1000, as tv_nsec holds less than a second. An interrupted nanosleep leaves
  // the rest in t, and the loop sleeps on with it.
  timespec t = {0, ms * 1000000L};
  while (nanosleep(&t, &t) != 0) {
  }
}

SerialParams Settings(const char* text) {
  // Fields that the text leaves out keep these values: "2,4800" changes the speed and still gives
  // 7 data bits, even parity and 1 stop bit.
  SerialParams p(1, 9600, 7, SerialParams::Even, 1, 0);
  p = text;
  return p;
}

class UartDriver : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(pty.Ok());
    // COM2 leads to the pseudo-terminal and COM1 to a path that does not exist, so that tests have
    // both a working and an absent UART.
    setenv("CM6470_COM2", pty.Slave().c_str(), 1);
    setenv("CM6470_COM1", "/nonexistent/tty", 1);
    pc::Reset();
  }
  void TearDown() override {
    com_deinstall();
    pc::Reset();
    unsetenv("CM6470_COM1");
    unsetenv("CM6470_COM2");
  }
  TestPty pty;
};

TEST_F(UartDriver, OpeningCom2ProgramsUartControllerAndVectorInOrder) {
  // com_install keeps bit 0 of modem control, DTR: 0x04 gives 0x0A, which raising DTR makes 0x0B,
  // while 0x15 gives 0x0B at once.
  struct Case {
    unsigned char mcrFound, mcrInstalled, mcrWithDtr;
  } cases[] = {{0x04, 0x0A, 0x0B}, {0x15, 0x0B, 0x0B}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mcrFound);
    pc::Reset();
    pc::outportb(0x21, 0x00);
    pc::outportb(kMcr, c.mcrFound);
    pc::StartRecording();
    DosSerialPort port(0);
    ASSERT_EQ(port.Open(SerialParams(1, 9600, 7, SerialParams::Even, 1, 0)), 0);
    pc::StopRecording();
    // The two empty cli/sti pairs after the masking are com_flush_tx and com_flush_rx. The mask
    // goes from 0x00 to 0x08, the bit of IRQ 3, and back.
    std::vector<Step> expected = {
        {Op::In, kIer, 0},
        {Op::Out, kIer, 0},
        {Op::In, kIer, 0},
        {Op::Cli, 0, 0},
        {Op::In, 0x21, 0x00},
        {Op::Out, 0x21, 0x08},
        {Op::Sti, 0, 0},
        {Op::Cli, 0, 0},
        {Op::Sti, 0, 0},
        {Op::Cli, 0, 0},
        {Op::Sti, 0, 0},
        {Op::GetVect, 0x0B, 0},
        {Op::SetVect, 0x0B, 0},
        {Op::Out, kLcr, 0x03},
        {Op::Cli, 0, 0},
        {Op::In, kMcr, c.mcrFound},
        {Op::Out, kMcr, c.mcrInstalled},
        {Op::Sti, 0, 0},
        {Op::Out, kIer, 0x01},
        {Op::Cli, 0, 0},
        {Op::In, 0x21, 0x08},
        {Op::Out, 0x21, 0x00},
        {Op::Sti, 0, 0},
        // DTR
        {Op::Cli, 0, 0},
        {Op::In, kMcr, c.mcrInstalled},
        {Op::Out, kMcr, c.mcrWithDtr},
        {Op::Sti, 0, 0},
        // 9600 baud
        {Op::Cli, 0, 0},
        {Op::In, kLcr, 0x03},
        {Op::Out, kLcr, 0x83},
        {Op::Out16, 0x2F8, 12},
        {Op::In, kLcr, 0x83},
        {Op::Out, kLcr, 0x03},
        {Op::Sti, 0, 0},
        // 7 data bits, even parity, 1 stop bit
        {Op::Cli, 0, 0},
        {Op::Out, kLcr, 0x1A},
        {Op::Sti, 0, 0},
    };
    EXPECT_EQ(Recorded(), expected);
    // The expected setvect step does not name the handler, so the vector is checked apart.
    EXPECT_EQ(pc::getvect(0x0B), com_interrupt_driver);
  }
}

TEST_F(UartDriver, SettingsGiveDivisorAndLineControl) {
  // Divisors are 115200 / baud, so 1200 gives 96. Two stop bits add 0x04: 0x03 becomes 0x07 and
  // 0x0A becomes 0x0E. "8,e" still gives 0x1A, as the driver's parity values carry 7 data bits.
  struct Case {
    const char* settings;
    int divisor, lcr;
  } cases[] = {
      {"2", 12, 0x1A},
      {"2,9600,8,n,2", 12, 0x07},
      {"2,9600,8,e,1", 12, 0x1A},
      {"2,1200,7,o,2", 96, 0x0E},
      {"2,2400,8,n,1", 48, 0x03},
      {"2,4800", 24, 0x1A},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    pc::Reset();
    pc::StartRecording();
    {
      DosSerialPort port(0);
      ASSERT_EQ(port.Open(Settings(c.settings)), 0);
      pc::StopRecording();
      EXPECT_EQ(LastOut(0x2F8), c.divisor);
      EXPECT_EQ(LastOut(kLcr), c.lcr);
    }
  }
}

TEST_F(UartDriver, RefusalsChangeNothing) {
  pc::StartRecording();
  EXPECT_EQ(com_install(5), 1);
  EXPECT_EQ(com_install(0), 1);
  EXPECT_EQ(pc::RecordedCount(), 0);
  EXPECT_EQ(com_install(2), 0);
  int afterInstall = pc::RecordedCount();
  EXPECT_EQ(com_install(2), 3);
  // An installed driver is reported before the number is checked, so 5 now gives 3 instead of 1.
  EXPECT_EQ(com_install(5), 3);
  EXPECT_EQ(pc::RecordedCount(), afterInstall);
}

TEST_F(UartDriver, PortWithoutDeviceIsNoUart) {
  pc::InterruptHandler before = pc::getvect(0x0C);
  EXPECT_EQ(com_install(1), 2);
  EXPECT_EQ(com_installed, 0);
  EXPECT_EQ(pc::getvect(0x0C), before);
  // 0xB8 is the mask after a reset: com_install gave up before touching the mask or the vector.
  EXPECT_EQ(pc::inportb(0x21), 0xB8);

  DosSerialPort port(0);
  EXPECT_EQ(port.Open(Settings("1")), 1);
  EXPECT_TRUE(port.Failed());
  // The reason, then what to do about it (which devices there are).
  const std::string error = port.Error();
  EXPECT_EQ(error.substr(0, error.find('\n')), "COM1 (/nonexistent/tty): No such file or directory");
  EXPECT_NE(error.find("\n  "), std::string::npos) << error;
  EXPECT_EQ(port.GetByte(), -1);
  port.PutByte('x');  // swallowed
}

TEST_F(UartDriver, DeinstallGivesBackWhatItFoundAndOnlyItsMaskBit) {
  pc::outportb(kIer, 0x05);
  pc::outportb(kMcr, 0x04);
  pc::InterruptHandler before = pc::getvect(0x0B);
  ASSERT_EQ(com_install(2), 0);
  EXPECT_EQ(pc::inportb(0x21), 0xB0);
  // The mask becomes 0xF1. com_deinstall then sets only bit 0x08 again, as it was in 0xB8, which
  // leaves 0xF9.
  pc::outportb(0x21, pc::inportb(0x21) | 0x41);  // someone else masks IRQ 0 and 6 meanwhile
  com_deinstall();
  EXPECT_EQ(com_installed, 0);
  EXPECT_EQ(pc::inportb(0x21), 0xF9);
  EXPECT_EQ(pc::inportb(kIer), 0x05);
  EXPECT_EQ(pc::inportb(kMcr), 0x04);
  EXPECT_EQ(pc::getvect(0x0B), before);
}

TEST_F(UartDriver, LinesGoOutAndRepliesComeInThroughTheRings) {
  DosSerialPort port(0);
  ASSERT_EQ(port.Open(Settings("2")), 0);
  for (char c : std::string("\nPS;SO;\n")) port << static_cast<unsigned char>(c);
  EXPECT_EQ(pty.Receive(8), "\nPS;SO;\n");
  EXPECT_TRUE(com_tx_empty());

  pty.Send("TTTT\r");
  std::string got;
  // Replies reach the ring through the handler in their own time, so GetByte is polled until all
  // five bytes are in.
  for (int i = 0; i < 2000 && got.size() < 5; ++i) {
    int c = port.GetByte();
    if (c >= 0)
      got += static_cast<char>(c);
    else
      SleepMs(1);
  }
  EXPECT_EQ(got, "TTTT\r");
  EXPECT_EQ(port.GetByte(), -1);
  EXPECT_FALSE(port.Failed());
}

TEST_F(UartDriver, The129thUnreadByteIsLost) {
  ASSERT_EQ(com_install(2), 0);
  std::string sent;
  for (int i = 0; i < 130; ++i) sent += static_cast<char>('!' + i % 90);
  pty.Send(sent);
  for (int i = 0; i < 2000 && rx_chars < 128; ++i) SleepMs(1);
  // Gives the last two of the 130 bytes time to arrive, so that a count of 128 means they were
  // dropped and not merely late.
  SleepMs(50);
  EXPECT_EQ(rx_chars, 128);
  std::string got;
  for (int c; (c = com_rx()) >= 0;) got += static_cast<char>(c);
  EXPECT_EQ(got, sent.substr(0, 128));
  SleepMs(50);
  EXPECT_EQ(com_rx(), -1);  // lost, not delayed
}

TEST_F(UartDriver, HangUpDuringThePlotIsReported) {
  DosSerialPort port(0);
  ASSERT_EQ(port.Open(Settings("2")), 0);
  EXPECT_FALSE(port.Failed());
  pty.Hangup();
  SleepMs(20);
  EXPECT_EQ(port.GetByte(), -1);
  EXPECT_TRUE(port.Failed());
  EXPECT_EQ(std::string(port.Error()), "COM2 (" + pty.Slave() + "): Input/output error");
}

// Runs f with the error stream going into a pipe, and answers what it wrote.
template <class F>
std::string ErrorStreamOf(F f) {
  int fds[2];
  if (pipe(fds) != 0) return "?";
  int saved = dup(2);
  dup2(fds[1], 2);
  f();
  // Descriptor 2 and fds[1] must both let go of the pipe, as the read loop ends only when no write
  // end is open. What f writes has to fit the pipe's buffer, since reading starts after f returns.
  dup2(saved, 2);
  close(saved);
  close(fds[1]);
  std::string out;
  char buf[256];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, n);
  close(fds[0]);
  return out;
}

int actions = 0;
void Action() { ++actions; }

TEST(ExitControl, RunsTheRegisteredActionOnceAndCounts) {
  actions = 0;
  ExitControl e;
  EXPECT_EQ(ErrorStreamOf([&] { e.Finish(); }), "");
  e << Action;
  EXPECT_EQ(ErrorStreamOf([&] { e.Finish(); }), "Special controls cleaned (0)\n");
  EXPECT_EQ(actions, 1);
  // Finish forgets the action it has run, so a second call writes nothing and does not count; the
  // next action therefore prints 1.
  EXPECT_EQ(ErrorStreamOf([&] { e.Finish(); }), "");
  e << Action;
  EXPECT_EQ(ErrorStreamOf([&] { e.Finish(); }), "Special controls cleaned (1)\n");
  e << Action;
  e.Clean();
  EXPECT_EQ(ErrorStreamOf([&] { e.Finish(); }), "");
  EXPECT_EQ(actions, 2);
}

TEST_F(UartDriver, ClosingNormallyWritesNothingAndGivesTheUartBack) {
  pc::InterruptHandler before = pc::getvect(0x0B);
  std::string err = ErrorStreamOf([] {
    // The port is destroyed inside the captured function, so that anything its closing writes is
    // seen.
    DosSerialPort port(0);
    port.Open(SerialParams(1, 9600, 7, SerialParams::Even, 1, 0));
  });
  EXPECT_EQ(err, "");
  EXPECT_EQ(com_installed, 0);
  EXPECT_EQ(pc::getvect(0x0B), before);
  EXPECT_EQ(ErrorStreamOf([] { EControl.Finish(); }), "");
}

TEST_F(UartDriver, BreakWhileOpenGivesTheMachineBackAsItWas) {
  pc::outportb(kMcr, 0x04);
  pc::InterruptHandler before = pc::getvect(0x0B);
  DosSerialPort port(0);
  ASSERT_EQ(port.Open(Settings("2")), 0);
  std::string err = ErrorStreamOf([] { EControl.Finish(); });
  // The number is left open: EControl lives as long as the process, so its count depends on the
  // tests run before.
  EXPECT_TRUE(err.starts_with("Special controls cleaned (")) << err;
  EXPECT_TRUE(err.ends_with(")\n")) << err;
  EXPECT_EQ(com_installed, 0);
  EXPECT_EQ(pc::getvect(0x0B), before);
  EXPECT_EQ(pc::inportb(0x21), 0xB8);
  EXPECT_EQ(pc::inportb(kIer), 0x00);
  EXPECT_EQ(pc::inportb(kMcr), 0x04);
  EXPECT_EQ(ErrorStreamOf([] { EControl.Finish(); }), "");  // once only
}

}  // namespace
