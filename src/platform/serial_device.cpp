#include "platform/serial_device.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/line_speed.h"

std::string ComDevicePath(int n) {
  if (n < 1 || n > 8) return "";
  char name[16];
  std::snprintf(name, sizeof name, "CM6470_COM%d", n);
  const char* value = std::getenv(name);
  if (value && *value) return value;
  std::snprintf(name, sizeof name, "/dev/ttyS%d", n - 1);
  return name;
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

int SerialDevice::Open(const char* path) {
  Close();
  error = 0;
  int f = ::open(path, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (f < 0) return errno;
  // One program at a time on a line: a second one would steal the plotter's replies.
  if (flock(f, LOCK_EX | LOCK_NB) != 0) {
    int err = errno == EWOULDBLOCK ? EBUSY : errno;
    ::close(f);
    return err;
  }
  termios t;
  if (tcgetattr(f, &t) != 0) {
    int err = errno;
    ::close(f);
    return err;
  }
  cfmakeraw(&t);
  t.c_iflag &= ~(IXOFF | IXANY | INPCK);
  t.c_cflag &= ~CRTSCTS;
  t.c_cflag |= CLOCAL | CREAD;
  // With VMIN 0 a read of nothing answers 0, which would look like a hang-up; with
  // VMIN 1 and O_NONBLOCK it answers EAGAIN and 0 means the end.
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  if (tcsetattr(f, TCSANOW, &t) != 0) {
    int err = errno;
    ::close(f);
    return err;
  }
  int lines;
  modemLines = ioctl(f, TIOCMGET, &lines) == 0;
  fd = f;
  return 0;
}

void SerialDevice::Close() {
  if (fd >= 0) ::close(fd);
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
