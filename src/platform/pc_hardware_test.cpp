/*
 * Drives the emulated COM2 against a pseudo-terminal, with an interrupt handler of the kind a
 * driver hooks. The fixture points COM2 at the slave side and COM3 at a name that does not exist,
 * and resets the machine before and after each test. Tests send from the far end or write
 * registers, then look at what the handler collected, what came out on the line, or the recorded
 * accesses.
 */
#include "platform/pc_hardware.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <string>

#include "platform/test_pty.h"

namespace {

// COM2: base 0x2F8, IRQ 3, vector 0x0B.
constexpr unsigned kData = 0x2F8, kIer = 0x2F9, kIir = 0x2FA, kLcr = 0x2FB, kMcr = 0x2FC;

char received[64];
int receivedCount = 0;  // written from the interrupt handler
int threInterrupts = 0;

void Handler() {
  // Requests come on the rising edge, so the loop must go on until nothing is pending; leaving
  // earlier would keep the line high and end the interrupts.
  for (;;) {
    unsigned char id = pc::inportb(kIir);
    if (id & 1) break;
    if (id == 4) {
      unsigned char c = pc::inportb(kData);
      // Reads the byte even when the buffer is full, as the read is what clears the request.
      if (receivedCount < 64) received[receivedCount++] = c;
    } else if (id == 2) {
      ++threInterrupts;
      // Turns the transmitter interrupt off after its first report, so a test can count exactly
      // one.
      pc::outportb(kIer, pc::inportb(kIer) & ~0x02);
    }
  }
  // Without this EOI, IRQ 3 would stay in service and not be delivered again.
  pc::outportb(0x20, 0x20);
}

// SIGIO cuts nanosleep short; the remaining time is left in t and slept again. ms must be below
// 1000, since the nanosecond field takes less than a full second.
void SleepMs(int ms) {
  timespec t = {0, ms * 1000000L};
  while (nanosleep(&t, &t) != 0) {
  }
}

bool WaitFor(int count, int ms = 2000) {
  for (int i = 0; i < ms && receivedCount < count; ++i) SleepMs(1);
  return receivedCount >= count;
}

class PcHardware : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(pty.Ok());
    // The paths are looked up at a UART's first access, so they must be set before a test touches
    // a port.
    setenv("CM6470_COM2", pty.Slave().c_str(), 1);
    setenv("CM6470_COM3", "/nonexistent/tty", 1);
    pc::Reset();
    receivedCount = 0;
    threInterrupts = 0;
  }
  void TearDown() override {
    pc::Reset();
    unsetenv("CM6470_COM2");
    unsetenv("CM6470_COM3");
  }
  // The vector hooked, OUT2 and the received-data interrupt on, IRQ 3 unmasked.
  void Hook() {
    // The vector goes in first and the IRQ is unmasked last, so no request can arrive before
    // Handler is there. 0x0B sets DTR, RTS and OUT2; the mask goes from 0xB8 to 0xB0.
    pc::setvect(0x0B, Handler);
    pc::outportb(kMcr, 0x0B);
    pc::outportb(kIer, 0x01);
    pc::outportb(0x21, pc::inportb(0x21) & ~0x08);
  }
  std::string Received() const { return std::string(received, receivedCount); }

  TestPty pty;
};

TEST_F(PcHardware, PortWithoutDeviceHasNoUart) {
  EXPECT_EQ(pc::inportb(0x3E9), 0xFF);
  pc::outportb(0x3E9, 0);
  EXPECT_EQ(pc::inportb(0x3E9), 0xFF);
  EXPECT_EQ(pc::LineError(3), ENOENT);
  EXPECT_STREQ(pc::LinePath(3), "/nonexistent/tty");
  EXPECT_EQ(pc::inportb(kIer), 0x00);  // COM2 has its device
  EXPECT_EQ(pc::LineError(2), 0);
}

// The name's first 255 bytes are a link to a working device; the whole name is
// nothing, and nothing must be opened.
TEST_F(PcHardware, LongDeviceNameIsOpenedWhole) {
  std::string dir = ::testing::TempDir() + "pchw" + std::to_string(getpid());
  ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
  const std::string cut = dir + "/" + std::string(255 - dir.size() - 1, 'a');
  ASSERT_EQ(cut.size(), 255u);
  ASSERT_EQ(symlink(pty.Slave().c_str(), cut.c_str()), 0);
  const std::string whole = cut + "tty01";
  setenv("CM6470_COM3", whole.c_str(), 1);
  pc::Reset();
  EXPECT_EQ(pc::inportb(0x3E9), 0xFF);
  EXPECT_EQ(pc::LineError(3), ENOENT);
  EXPECT_EQ(pc::LinePath(3), whole);
  unlink(cut.c_str());
  rmdir(dir.c_str());
}

TEST_F(PcHardware, ArrivingBytesInterruptAsynchronously) {
  Hook();
  // No port is touched from here until the bytes are in: the signal alone must run the handler.
  pty.Send("abc");
  ASSERT_TRUE(WaitFor(3));
  EXPECT_EQ(Received(), "abc");
}

TEST_F(PcHardware, InterruptsOffHoldTheRequestUntilTheyAreBackOn) {
  Hook();
  pc::disable();
  pty.Send("de");
  SleepMs(100);
  EXPECT_EQ(receivedCount, 0);
  pc::enable();
  EXPECT_EQ(Received(), "de");  // served inside enable(), no waiting
}

TEST_F(PcHardware, MaskedIrqIsServedWhenUnmasked) {
  Hook();
  pc::outportb(0x21, pc::inportb(0x21) | 0x08);
  pty.Send("f");
  SleepMs(100);
  EXPECT_EQ(receivedCount, 0);
  // The request made while masked was kept, and is delivered before this write returns.
  pc::outportb(0x21, pc::inportb(0x21) & ~0x08);
  EXPECT_EQ(Received(), "f");
}

TEST_F(PcHardware, InputWaitingBeforeTheFirstAccessIsKept) {
  pty.Send("TTTT\r");
  SleepMs(50);
  // Bytes already waiting raise no signal. Opening the device fetches the first one, and each read
  // by the handler pulls in the next.
  Hook();
  ASSERT_TRUE(WaitFor(5));
  EXPECT_EQ(Received(), "TTTT\r");
}

TEST_F(PcHardware, DivisorAndLineControlSetTheDevice) {
  pc::StartRecording();
  pc::outportb(kLcr, 0x83);
  // 115200 / 96 = 1200 baud; the device changes when the next write closes the latch.
  pc::outport(kData, 96);
  pc::outportb(kLcr, 0x03);
  pc::StopRecording();
  // With the latch still open this would read the divisor's low byte, 0x60.
  EXPECT_EQ(pc::inportb(kData), 0);  // nothing received: the latch is closed again
  termios t;
  int fd = open(pty.Slave().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(tcgetattr(fd, &t), 0);
  close(fd);
  EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B1200));
  EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));

  // The 16-bit write counts as one access.
  ASSERT_EQ(pc::RecordedCount(), 3);
  const pc::Access* log = pc::Recorded();
  EXPECT_EQ(log[1].op, pc::Op::Out16);
  EXPECT_EQ(log[1].port, kData);
  EXPECT_EQ(log[1].value, 96u);
}

TEST_F(PcHardware, TransmitGoesOutAndRaisesTransmitterEmpty) {
  Hook();
  pc::outportb(kData, 'x');
  EXPECT_EQ(pty.Receive(1), "x");
  pc::disable();
  // The byte went out with this interrupt disabled, so nothing was reported then. Enabling it
  // makes the request, which disable() holds back until enable().
  pc::outportb(kIer, 0x03);
  EXPECT_EQ(threInterrupts, 0);
  pc::enable();
  EXPECT_EQ(threInterrupts, 1);
}

TEST_F(PcHardware, HangUpIsReportedAsALostLine) {
  Hook();
  pty.Hangup();
  SleepMs(20);
  // Looks at the device directly, so the result does not depend on the hang-up raising a signal.
  pc::Service();
  EXPECT_EQ(pc::LineError(2), EIO);
}

TEST_F(PcHardware, VectorsAndRecording) {
  pc::InterruptHandler old = pc::getvect(0x0B);
  EXPECT_NE(old, nullptr);  // the power-on handler of the IRQ
  pc::StartRecording();
  pc::setvect(0x0B, Handler);
  pc::disable();
  pc::enable();
  pc::StopRecording();
  // Asked after recording stopped, so that the lookup adds no fourth entry.
  EXPECT_EQ(pc::getvect(0x0B), Handler);
  ASSERT_EQ(pc::RecordedCount(), 3);
  EXPECT_EQ(pc::Recorded()[0].op, pc::Op::SetVect);
  EXPECT_EQ(pc::Recorded()[0].port, 0x0Bu);
  EXPECT_EQ(pc::Recorded()[1].op, pc::Op::Cli);
  EXPECT_EQ(pc::Recorded()[2].op, pc::Op::Sti);
  pc::Reset();
  EXPECT_EQ(pc::getvect(0x0B), old);
  EXPECT_EQ(pc::inportb(0x21), 0xB8);
}

}  // namespace
