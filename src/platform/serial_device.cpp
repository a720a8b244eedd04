#include "platform/serial_device.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/l10n.h"
#include "platform/line_speed.h"

std::string ComVariableName(int n) { return "CM6470_COM" + std::to_string(n); }

std::string ComDevicePath(int n, const std::string& chosen) {
  if (n < 1 || n > 8) return "";
  const char* value = std::getenv(ComVariableName(n).c_str());
  if (value && *value) return value;
  if (!chosen.empty()) return chosen;
  return "/dev/ttyS" + std::to_string(n - 1);
}

namespace {

// The controlling terminal's device number from /proc/self/stat (the seventh
// field, after the command name in parentheses), in the kernel's encoding; 0
// when there is none.
unsigned long ControllingTerminalNumber() {
  int f = ::open("/proc/self/stat", O_RDONLY | O_CLOEXEC);
  if (f < 0) return 0;
  char buf[1024];
  ssize_t n = ::read(f, buf, sizeof buf - 1);
  ::close(f);
  if (n <= 0) return 0;
  buf[n] = 0;
  const char* p = std::strrchr(buf, ')');
  unsigned long tty = 0;
  char state;
  int ppid, pgrp, session;
  if (!p || std::sscanf(p + 1, " %c %d %d %d %lu", &state, &ppid, &pgrp, &session, &tty) != 5)
    return 0;
  return tty;
}

}  // namespace

bool IsControllingTerminal(const char* path) {
  struct stat st;
  if (::stat(path, &st) != 0 || !S_ISCHR(st.st_mode)) return false;
  unsigned long tty = ControllingTerminalNumber();
  if (tty == 0) return false;
  if (st.st_rdev == makedev(5, 0)) return true;  // /dev/tty: whatever it is, it is ours
  unsigned long ttyMajor = (tty >> 8) & 0xfff, ttyMinor = (tty & 0xff) | ((tty >> 12) & 0xfff00);
  return major(st.st_rdev) == ttyMajor && minor(st.st_rdev) == ttyMinor;
}

const char* SerialErrorText(int err) {
  if (err == kControllingTerminal)
    return Tr("это управляющий терминал программы, а не линия к плоттеру");
  return std::strerror(err);
}

namespace {

tcflag_t DataBits(int bits) {
  switch (bits) {
    case 5:
      return CS5;
    case 6:
      return CS6;
    case 7:
      return CS7;
    default:
      return CS8;
  }
}

tcflag_t ParityFlags(char parity) {
  switch (parity) {
    case 'e':
      return PARENB;
    case 'o':
      return PARENB | PARODD;
    case 'm':
      return PARENB | PARODD | CMSPAR;
    case 's':
      return PARENB | CMSPAR;
    default:
      return 0;
  }
}

constexpr tcflag_t kFormatBits = CSIZE | PARENB | PARODD | CMSPAR | CSTOPB;

long NowMs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000L + t.tv_nsec / 1000000L;
}

}  // namespace

SerialDevice::~SerialDevice() { Close(); }

int SerialDevice::Hold(const char* path) {
  Close();
  error = 0;
  if (IsControllingTerminal(path)) return kControllingTerminal;
  int f = ::open(path, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (f < 0) return errno;
  // One program at a time on a line: a second one would steal the plotter's replies.
  if (flock(f, LOCK_EX | LOCK_NB) != 0) {
    int err = errno == EWOULDBLOCK ? EBUSY : errno;
    ::close(f);
    return err;
  }
  if (int err = saved.Save(f)) {
    ::close(f);
    return err;
  }
  fd = f;
  return 0;
}

int SerialDevice::Open(const char* path) {
  if (int err = Hold(path)) return err;
  termios t;
  tcgetattr(fd, &t);
  cfmakeraw(&t);
  t.c_iflag &= ~(IXOFF | IXANY | INPCK);
  t.c_cflag &= ~CRTSCTS;
  t.c_cflag |= CLOCAL | CREAD;
  // With VMIN 0 a read of nothing answers 0, which would look like a hang-up; with
  // VMIN 1 and O_NONBLOCK it answers EAGAIN and 0 means the end.
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  if (tcsetattr(fd, TCSANOW, &t) != 0) {
    int err = errno;
    saved.Restore(0);
    Close();
    return err;
  }
  int lines;
  modemLines = ioctl(fd, TIOCMGET, &lines) == 0;
  return 0;
}

void SerialDevice::Close() {
  if (fd < 0) return;
  // A line that is gone takes nothing more: no waiting for it.
  saved.Restore(error ? 0 : SavedLineSettings::kDrainMs);
  ::close(fd);
  fd = -1;
}

int SerialDevice::Apply(const LineFormat& format) {
  if (fd < 0) return EBADF;
  termios t;
  if (tcgetattr(fd, &t) != 0) return errno;
  speed_t speed = NearestSpeed(format.baud);
  t.c_cflag &= ~kFormatBits;
  t.c_cflag |= DataBits(format.dataBits) | ParityFlags(format.parity);
  if (format.stopBits == 2) t.c_cflag |= CSTOPB;
  cfsetispeed(&t, speed);
  cfsetospeed(&t, speed);
  // The C library reads the settings back and answers EINVAL when they differ,
  // which a pseudo-terminal does: it keeps 8 bits without parity.
  if (tcsetattr(fd, TCSANOW, &t) != 0 && (modemLines || errno != EINVAL)) return errno;
  if (!modemLines) return 0;
  termios back;
  if (tcgetattr(fd, &back) != 0) return errno;
  if ((back.c_cflag & kFormatBits) != (t.c_cflag & kFormatBits) || cfgetospeed(&back) != speed)
    return EINVAL;
  return 0;
}

int SerialDevice::SetModemLines(bool dtr, bool rts) {
  if (fd < 0) return EBADF;
  if (!modemLines) return 0;
  int set = (dtr ? TIOCM_DTR : 0) | (rts ? TIOCM_RTS : 0);
  int clear = (TIOCM_DTR | TIOCM_RTS) & ~set;
  if (set && ioctl(fd, TIOCMBIS, &set) != 0) return errno;
  if (clear && ioctl(fd, TIOCMBIC, &clear) != 0) return errno;
  return 0;
}

int SerialDevice::ModemLines() const {
  int lines;
  if (fd < 0 || !modemLines || ioctl(fd, TIOCMGET, &lines) != 0) return -1;
  return lines;
}

int SerialDevice::ReadByte() {
  if (fd < 0 || error) return error ? -2 : -1;
  unsigned char c;
  for (;;) {
    ssize_t n = ::read(fd, &c, 1);
    if (n == 1) return c;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    Fail(n == 0 ? EIO : errno);  // end of file on a terminal: it hung up
    return -2;
  }
  // A hung-up pseudo-terminal may still say "try again" while poll sees the hang-up.
  pollfd p = {fd, POLLIN, 0};
  if (::poll(&p, 1, 0) == 1 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) &&
      !(p.revents & POLLIN)) {
    Fail(EIO);
    return -2;
  }
  return -1;
}

int SerialDevice::WriteByte(unsigned char c, int timeoutMs) {
  if (fd < 0) return EBADF;
  if (error) return error;
  long deadline = NowMs() + timeoutMs;
  for (;;) {
    ssize_t n = ::write(fd, &c, 1);
    if (n == 1) return 0;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
      Fail(errno);
      return error;
    }
    long left = deadline - NowMs();
    if (left <= 0) {
      Fail(ETIMEDOUT);
      return error;
    }
    pollfd p = {fd, POLLOUT, 0};
    if (::poll(&p, 1, static_cast<int>(left)) == 1 && (p.revents & (POLLHUP | POLLERR))) {
      Fail(EIO);
      return error;
    }
  }
}

int SerialDevice::EnableSignal() {
  if (fd < 0) return EBADF;
  if (fcntl(fd, F_SETOWN, getpid()) != 0) return errno;
  int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags | O_ASYNC | O_NONBLOCK) != 0) return errno;
  return 0;
}
