#include "platform/pc_hardware.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/serial_device.h"

namespace pc {
namespace {

constexpr unsigned kPicCommand = 0x20, kPicMask = 0x21;
// A set bit masks its IRQ. 0xB8 is 10111000, so IRQ 3 and 4 start masked and a driver must clear
// their bits before a UART can interrupt.
constexpr unsigned char kPowerOnMask = 0xB8;  // timer, keyboard, cascade and floppy open
constexpr unsigned kBases[4] = {0x3F8, 0x2F8, 0x3E8, 0x2E8};
constexpr int kIrqs[4] = {4, 3, 4, 3};
constexpr unsigned short kPowerOnDivisor = 12;  // 9600 baud
constexpr int kLogSize = 8192;

struct Uart {
  int probed = 0;  // 0 not yet, 1 device open, -1 no device
  SerialDevice dev;
  int openError = 0;
  std::string path;  // whole: a name cut short could be another device
  unsigned char rbr = 0, ier = 0, lcr = 0x03, mcr = 0, scr = 0;
  unsigned short divisor = kPowerOnDivisor;
  bool dataReady = false;
  bool threPending = false;

  // Leaves probed at 0, so the next access to the UART looks up and opens its device again.
  void PowerOn() {
    dev.Close();
    probed = openError = 0;
    path.clear();
    rbr = ier = mcr = scr = 0;
    lcr = 0x03;
    divisor = kPowerOnDivisor;
    dataReady = threPending = false;
  }
};

// Never destroyed: an exit-time clean-up (the driver's own) may still program a UART.
Uart* const uarts = new Uart[4];

volatile sig_atomic_t interruptFlag = 1;
volatile sig_atomic_t busy = 0;      // inside the emulation: SIGIO must wait
volatile sig_atomic_t deferred = 0;  // a SIGIO came while busy or with interrupts off

// Bit n stands for IRQ n: imr holds what is masked, irr what is requested, isr what is in service
// until its EOI.
unsigned char imr = kPowerOnMask, irr = 0, isr = 0;
bool irqLevel[8] = {};
InterruptHandler vectors[256] = {};

bool sigioInstalled = false;
struct sigaction oldSigio;
int wakePipe[2] = {-1, -1};

Access log[kLogSize];
volatile sig_atomic_t logCount = 0;
volatile sig_atomic_t recording = 0;

// Entries beyond kLogSize are dropped, so the log keeps the first 8192.
void Record(Op op, unsigned port, unsigned value) {
  if (!recording || logCount >= kLogSize) return;
  log[logCount] = Access{op, port, value};
  logCount = logCount + 1;
}

// Acknowledges and does nothing else; without the EOI the IRQ would stay in service and hold back
// its own and lower priorities.
void DefaultIrqHandler() { outportb(kPicCommand, 0x20); }

InterruptHandler PowerOnVector(int n) { return n >= 8 && n < 16 ? DefaultIrqHandler : nullptr; }

// The pipe does not block. When it is full the write fails, which does no harm: the reader already
// has something to wake it.
void Wake() {
  if (wakePipe[1] < 0) return;
  char c = 1;
  ssize_t ignored = write(wakePipe[1], &c, 1);
  (void)ignored;
}

void BlockSigio(bool block, sigset_t* old = nullptr) {
  sigset_t s;
  sigemptyset(&s);
  sigaddset(&s, SIGIO);
  sigprocmask(block ? SIG_BLOCK : SIG_UNBLOCK, &s, old);
}

// --- 8250

unsigned char Identify(const Uart& u) {
  if (u.dataReady && (u.ier & 0x01)) return 0x04;
  if (u.threPending && (u.ier & 0x02)) return 0x02;
  return 0x01;
}

// The 8259 of the PC takes requests on the rising edge of an IRQ line; OUT2 gates
// the UART's interrupt onto the line.
void UpdateLines() {
  bool level[8] = {};
  for (int i = 0; i < 4; ++i) {
    const Uart& u = uarts[i];
    // COM1 and COM3 share IRQ 4, COM2 and COM4 share IRQ 3; either UART of a pair holds the line
    // up.
    if (u.probed == 1 && (u.mcr & 0x08) && Identify(u) != 0x01) level[kIrqs[i]] = true;
  }
  for (int irq = 0; irq < 8; ++irq) {
    // A line that stays high makes no second request. A handler must therefore read the interrupt
    // identification until it gives 0x01, or later bytes raise nothing.
    if (level[irq] && !irqLevel[irq]) irr |= 1 << irq;
    irqLevel[irq] = level[irq];
  }
}

// Without O_ASYNC the dead device sends no more SIGIO; the wake-up lets a waiting program notice
// the loss.
void LoseLine(Uart& u) {
  int flags = fcntl(u.dev.Fd(), F_GETFL);
  if (flags >= 0) fcntl(u.dev.Fd(), F_SETFL, flags & ~O_ASYNC);
  Wake();
}

// Moves the next byte from the device into the receive buffer register once it is free.
void Fetch(Uart& u) {
  // An unread byte is never overwritten: further input stays with the device until the register is
  // read.
  if (u.probed != 1 || u.dataReady || u.dev.Error()) return;
  int c = u.dev.ReadByte();
  if (c >= 0) {
    u.rbr = static_cast<unsigned char>(c);
    u.dataReady = true;
    Wake();
  } else if (c == -2) {
    LoseLine(u);
  }
}

LineFormat Format(const Uart& u) {
  static const char kParity[8] = {'o', 'e', 'm', 's', 'o', 'e', 'm', 's'};
  LineFormat f;
  // Divisor 12 gives 9600 baud and 96 gives 1200; 0 counts as 65536, which comes to 1 baud.
  f.baud = 115200L / (u.divisor ? u.divisor : 65536L);
  f.dataBits = 5 + (u.lcr & 0x03);
  f.stopBits = (u.lcr & 0x04) ? 2 : 1;
  // Bits 4 and 5 pick the parity once bit 3 turns it on: 0x0B gives 'o', 0x1B gives 'e'.
  f.parity = (u.lcr & 0x08) ? kParity[(u.lcr >> 4) & 0x03] : 'n';
  return f;
}

void ApplyFormat(Uart& u) {
  int err = u.dev.Apply(Format(u));
  if (err) u.dev.Fail(err);
}

void InstallSigio();

// A failure is remembered as probed = -1 and not tried again until Reset.
void Probe(Uart& u, int com) {
  u.path = ComDevicePath(com);
  int err = u.dev.Open(u.path.c_str());
  if (err) {
    u.openError = err;
    u.probed = -1;
    return;
  }
  // Set before the calls below, because Fetch ignores a UART that is not marked open.
  u.probed = 1;
  ApplyFormat(u);
  // The handler must be in place before the device may signal, since an unhandled SIGIO ends the
  // process. This also makes the pipe that Fetch wakes.
  InstallSigio();
  u.dev.EnableSignal();
  Fetch(u);  // input that was waiting before the open raises no signal
}

// Port 0x2FC, for example, gives the second UART and register 4. Answers null for a port outside
// the four ranges or a UART without a device.
Uart* UartAt(unsigned port, unsigned* reg) {
  for (int i = 0; i < 4; ++i) {
    if (port >= kBases[i] && port < kBases[i] + 8) {
      *reg = port - kBases[i];
      if (!uarts[i].probed) Probe(uarts[i], i + 1);
      return uarts[i].probed == 1 ? &uarts[i] : nullptr;
    }
  }
  return nullptr;
}

unsigned char MsrFromLines(int lines) {
  if (lines < 0) return 0xB0;  // no modem lines: as if the cable were connected
  return (lines & TIOCM_CTS ? 0x10 : 0) | (lines & TIOCM_DSR ? 0x20 : 0) |
         (lines & TIOCM_RI ? 0x40 : 0) | (lines & TIOCM_CD ? 0x80 : 0);
}

unsigned char ReadUart(Uart& u, unsigned reg) {
  bool dlab = u.lcr & 0x80;
  switch (reg) {
    case 0:
      if (dlab) return u.divisor & 0xFF;
      // Cleared first, as Fetch takes nothing while it is set; the old byte is saved before Fetch
      // replaces it.
      u.dataReady = false;
      {
        unsigned char c = u.rbr;
        Fetch(u);
        return c;
      }
    case 1:
      return dlab ? u.divisor >> 8 : u.ier;
    case 2: {
      unsigned char id = Identify(u);
      // Reading the identification clears the transmitter request only if that is what was
      // reported. Behind a received byte (0x04) it stays pending for the next read.
      if (id == 0x02) u.threPending = false;
      return id;
    }
    case 3:
      return u.lcr;
    case 4:
      return u.mcr;
    case 5:
      // Lets a program that polls with interrupts off see input too. The transmitter always reads
      // as empty (0x60), because a written byte is passed on at once.
      Fetch(u);
      return (u.dataReady ? 0x01 : 0) | 0x60;
    case 6:
      return MsrFromLines(u.dev.ModemLines());
    default:
      return u.scr;
  }
}

// On a failed line the byte is dropped, yet the transmitter still reports empty, so a driver's
// send loop does not stall.
void Transmit(Uart& u, unsigned char c) {
  if (!u.dev.Error() && u.dev.WriteByte(c)) LoseLine(u);
  u.threPending = true;  // the byte is on its way: the holding register is empty again
}

void WriteUart(Uart& u, unsigned reg, unsigned char v) {
  bool dlab = u.lcr & 0x80;
  switch (reg) {
    case 0:
      if (dlab) {
        u.divisor = (u.divisor & 0xFF00) | v;
      } else {
        u.threPending = false;
        Transmit(u, v);
      }
      break;
    case 1:
      if (dlab) {
        u.divisor = (u.divisor & 0x00FF) | (v << 8);
      } else {
        // Switching this interrupt on raises it at once, as the holding register is empty; a
        // driver can start sending that way.
        if ((v & 0x02) && !(u.ier & 0x02)) u.threPending = true;
        u.ier = v & 0x0F;
      }
      break;
    // Nothing reaches the device while the latch is open, so a half-written divisor is never
    // applied. Writing 0x83, then 96, then 0x03 sets the line once, to 1200 baud.
    case 3: {
      unsigned char old = u.lcr;
      u.lcr = v;
      // The line changes when the divisor latch closes or the format changes.
      if (!(v & 0x80) && ((old & 0x80) || (old & 0x7F) != (v & 0x7F))) ApplyFormat(u);
      break;
    }
    case 4: {
      unsigned char old = u.mcr;
      u.mcr = v & 0x1F;
      if ((old ^ v) & 0x03) u.dev.SetModemLines(v & 0x01, v & 0x02);
      break;
    }
    case 7:
      u.scr = v;
      break;
    default:
      break;  // FIFO control (an 8250 has none), line and modem status
  }
}

// --- 8259

int NextIrq() {
  // IRQ 0 has the highest priority. With irr 0x18 and both unmasked, IRQ 3 goes first and IRQ 4
  // waits for its EOI. A masked request stays in irr and comes through once unmasked.
  for (int irq = 0; irq < 8; ++irq) {
    if (isr & (1 << irq)) return -1;  // the same or a higher priority is in service
    if (irr & ~imr & (1 << irq)) return irq;
  }
  return -1;
}

void WritePicCommand(unsigned char v) {
  if (v == 0x20) {  // non-specific EOI: the highest priority in service ends
    for (int irq = 0; irq < 8; ++irq) {
      if (isr & (1 << irq)) {
        isr &= ~(1 << irq);
        break;
      }
    }
  } else if ((v & 0xF8) == 0x60) {
    // Specific EOI: 0x63 ends IRQ 3.
    isr &= ~(1 << (v & 7));
  }
}

// Runs the handlers of the requests that may come through, as the processor does
// between two instructions.
void Deliver() {
  while (interruptFlag && !busy) {
    int irq = NextIrq();
    if (irq < 0) return;
    isr |= 1 << irq;
    irr &= ~(1 << irq);
    sigset_t old;
    // The handler runs with SIGIO blocked and the flag off, so its own port accesses start no
    // nested delivery.
    BlockSigio(true, &old);
    interruptFlag = 0;
    InterruptHandler h = vectors[8 + irq];
    if (h) h();
    interruptFlag = 1;  // iret
    // Restores the mask rather than unblocking: inside OnSigio the signal was blocked already and
    // must stay so.
    sigprocmask(SIG_SETMASK, &old, nullptr);
  }
}

void ServeDevices() {
  do {
    // Cleared before the fetch, so that a signal arriving during it causes another round instead
    // of being lost.
    deferred = 0;
    for (int i = 0; i < 4; ++i) Fetch(uarts[i]);
    UpdateLines();
  } while (deferred);
}

void ServeAndDeliver() {
  busy = 1;
  ServeDevices();
  // Deliver does nothing while busy is set.
  busy = 0;
  Deliver();
}

void OnSigio(int) {
  // The signal can land between a system call and the caller's look at errno.
  int saved = errno;
  Service();
  errno = saved;
}

void InstallSigio() {
  if (sigioInstalled) return;
  if (pipe2(wakePipe, O_NONBLOCK | O_CLOEXEC) != 0) wakePipe[0] = wakePipe[1] = -1;
  struct sigaction sa = {};
  sa.sa_handler = OnSigio;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGIO, &sa, &oldSigio);
  sigioInstalled = true;
}

// Every access is one instruction: a SIGIO in the middle waits until it is done.
struct Access_ {
  sig_atomic_t outer;
  Access_() : outer(busy) { busy = 1; }
  ~Access_() {
    busy = outer;
    if (outer || !interruptFlag) return;
    if (deferred) {
      ServeAndDeliver();
    } else {
      Deliver();
    }
  }
};

}  // namespace

unsigned char inportb(unsigned port) {
  Access_ a;
  unsigned char v = 0xFF;
  unsigned reg;
  if (port == kPicMask) {
    v = imr;
  } else if (port == kPicCommand) {
    v = irr;
  } else if (Uart* u = UartAt(port, &reg)) {
    v = ReadUart(*u, reg);
    UpdateLines();
  }
  Record(Op::In, port, v);
  return v;
}

void outportb(unsigned port, unsigned char value) {
  Access_ a;
  Record(Op::Out, port, value);
  unsigned reg;
  if (port == kPicMask) {
    imr = value;
  } else if (port == kPicCommand) {
    WritePicCommand(value);
  } else if (Uart* u = UartAt(port, &reg)) {
    WriteUart(*u, reg, value);
    UpdateLines();
  }
}

void outport(unsigned port, unsigned short value) {
  Access_ a;
  Record(Op::Out16, port, value);
  unsigned reg;
  if (Uart* u = UartAt(port, &reg)) {
    WriteUart(*u, reg, value & 0xFF);
    // The high byte goes to the next register of the same UART. With the latch closed, a write at
    // the base sends the low byte and puts the high byte in the interrupt enable register.
    if (reg < 7) WriteUart(*u, reg + 1, value >> 8);
    UpdateLines();
  }
}

// Does not nest: one enable() undoes several calls.
void disable() {
  BlockSigio(true);
  interruptFlag = 0;
  Record(Op::Cli, 0, 0);
}

void enable() {
  Record(Op::Sti, 0, 0);
  // Set before the signal is unblocked; otherwise the waiting SIGIO would find interrupts off and
  // merely be deferred.
  interruptFlag = 1;
  BlockSigio(false);  // a SIGIO that waited is delivered here
  if (busy) return;
  if (deferred) {
    ServeAndDeliver();
  } else {
    Deliver();
  }
}

InterruptHandler getvect(int number) {
  number &= 0xFF;
  InterruptHandler h = vectors[number] ? vectors[number] : PowerOnVector(number);
  Record(Op::GetVect, number, 0);
  return h;
}

void setvect(int number, InterruptHandler handler) {
  number &= 0xFF;
  Record(Op::SetVect, number, 0);
  vectors[number] = handler;
}

void Service() {
  if (busy || !interruptFlag) {
    deferred = 1;
    return;
  }
  ServeAndDeliver();
}

int LineError(int com) {
  if (com < 1 || com > 4) return 0;
  const Uart& u = uarts[com - 1];
  return u.probed == -1 ? u.openError : u.dev.Error();
}

// Opens nothing. Before the first access the answer lies in a shared string that the next such
// call overwrites.
const char* LinePath(int com) {
  if (com < 1 || com > 4) return "";
  Uart& u = uarts[com - 1];
  if (!u.probed) {
    static std::string guess;
    guess = ComDevicePath(com);
    return guess.c_str();
  }
  return u.path.c_str();
}

int WakeFd() { return wakePipe[0]; }

void DrainWake() {
  char buf[64];
  if (wakePipe[0] < 0) return;
  while (read(wakePipe[0], buf, sizeof buf) > 0) {
  }
}

void Reset() {
  BlockSigio(true);
  // The devices are closed before the previous SIGIO action returns, as that action may not expect
  // their signals.
  for (int i = 0; i < 4; ++i) {
    uarts[i].PowerOn();
  }
  if (sigioInstalled) sigaction(SIGIO, &oldSigio, nullptr);
  sigioInstalled = false;
  for (int& fd : wakePipe) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
  imr = kPowerOnMask;
  irr = isr = 0;
  for (bool& l : irqLevel) l = false;
  for (InterruptHandler& v : vectors) v = nullptr;
  recording = 0;
  logCount = 0;
  deferred = 0;
  busy = 0;
  interruptFlag = 1;
  BlockSigio(false);
}

void StartRecording() {
  logCount = 0;
  recording = 1;
}
void StopRecording() { recording = 0; }
int RecordedCount() { return logCount; }
const Access* Recorded() { return log; }

}  // namespace pc
