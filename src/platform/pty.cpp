#include "platform/pty.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "platform/line_speed.h"

namespace {

// The slave side's settings persist while the master stays open, so they are set
// once here, before any other program opens the line.
int MakeSlaveRaw(const char* path, long baud) {
  int s = open(path, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (s < 0) return errno;
  termios t;
  int err = 0;
  if (tcgetattr(s, &t) != 0) {
    err = errno;
  } else {
    cfmakeraw(&t);
    t.c_cflag |= CLOCAL | CREAD;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    cfsetispeed(&t, NearestSpeed(baud));
    cfsetospeed(&t, NearestSpeed(baud));
    if (tcsetattr(s, TCSANOW, &t) != 0) err = errno;
  }
  close(s);
  return err;
}

}  // namespace

PtyMaster::~PtyMaster() { Close(); }

int PtyMaster::Open(long baud) {
  Close();
  int m = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (m < 0) return errno;
  char name[128];
  if (grantpt(m) != 0 || unlockpt(m) != 0 || ptsname_r(m, name, sizeof name) != 0) {
    int err = errno;
    close(m);
    return err;
  }
  int err = MakeSlaveRaw(name, baud);
  if (err) {
    close(m);
    return err;
  }
  fd = m;
  slave = name;
  return 0;
}

void PtyMaster::Close() {
  if (fd >= 0) close(fd);
  fd = -1;
}

bool PtyMaster::PeerOpen() const {
  if (fd < 0) return false;
  pollfd p = {fd, POLLIN, 0};
  if (poll(&p, 1, 0) < 0) return false;
  return !(p.revents & POLLHUP);
}

int PtyMaster::PeerUnread() const {
  if (fd < 0) return -1;
  // Every open description of the slave shares one input queue.
  int s = open(slave.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (s < 0) return -1;
  int n = 0;
  if (ioctl(s, FIONREAD, &n) != 0) n = -1;
  close(s);
  return n;
}

ssize_t PtyMaster::Read(void* buf, size_t n) {
  if (fd < 0) return -2;
  ssize_t got = read(fd, buf, n);
  if (got > 0) return got;
  if (got < 0 && (errno == EAGAIN || errno == EINTR)) return 0;
  // With the slave side closed the master reads EIO once what was sent is taken.
  if (got == 0 || errno == EIO) return -1;
  return -2;
}

ssize_t PtyMaster::Write(const void* buf, size_t n) {
  if (fd < 0) return -1;
  ssize_t put = write(fd, buf, n);
  if (put >= 0) return put;
  return errno == EAGAIN || errno == EINTR ? 0 : -1;
}
