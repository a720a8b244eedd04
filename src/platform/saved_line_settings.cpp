#include "platform/saved_line_settings.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include "platform/exit_restore.h"
#include "platform/line_speed.h"

namespace {

// The table the exit and signal paths walk. An entry's mode is written before its
// fd is set, and its fd cleared before it is reused.
struct Entry {
  volatile sig_atomic_t fd = -1;
  termios mode;
};
constexpr int kEntries = 8;
Entry entries[kEntries];

void Sleep1ms() {
  timespec t = {0, 1000000};
  nanosleep(&t, nullptr);
}

// Bytes queued on the device for sending, or 0 when it cannot say.
int Queued(int fd) {
  int n = 0;
  return ioctl(fd, TIOCOUTQ, &n) == 0 ? n : 0;
}

// Waits until the queued output has left, at most the time it needs at the
// device's present speed and a little, and never more than maxMs.
void Drain(int fd, int maxMs) {
  termios now;
  if (maxMs <= 0 || tcgetattr(fd, &now) != 0) return;
  // A line that has hung up sends nothing more.
  pollfd p = {fd, POLLOUT, 0};
  if (poll(&p, 1, 0) == 1 && (p.revents & (POLLHUP | POLLERR | POLLNVAL))) return;
  long baud = SpeedInBaud(cfgetospeed(&now));
  int queued = Queued(fd);
  if (queued <= 0) return;
  long needMs = baud > 0 ? queued * 10000L / baud + 100 : maxMs;
  for (long waited = 0; waited < needMs && waited < maxMs && Queued(fd) > 0; ++waited) Sleep1ms();
}

void RestoreEntries(bool mayWait) {
  for (Entry& e : entries) {
    int fd = e.fd;
    if (fd < 0) continue;
    if (mayWait) Drain(fd, SavedLineSettings::kDrainMs);
    tcsetattr(fd, TCSANOW, &e.mode);
  }
}

}  // namespace

int SavedLineSettings::Save(int fd) {
  Restore(0);
  termios mode;
  if (tcgetattr(fd, &mode) != 0) return errno;
  if (!AddRestoreAction(RestoreEntries)) return ENOMEM;
  for (int i = 0; i < kEntries; ++i) {
    if (entries[i].fd >= 0) continue;
    entries[i].mode = mode;
    entries[i].fd = fd;
    slot = i;
    return 0;
  }
  return ENFILE;
}

int SavedLineSettings::SaveDevice(const char* path) {
  Restore(0);
  int fd = open(path, O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno;
  int err = Save(fd);
  if (err) {
    close(fd);
    return err;
  }
  ownFd = fd;
  return 0;
}

void SavedLineSettings::Restore(int drainMs) {
  if (slot < 0) return;
  Entry& e = entries[slot];
  int fd = e.fd;
  Drain(fd, drainMs);
  tcsetattr(fd, TCSANOW, &e.mode);
  e.fd = -1;
  slot = -1;
  if (ownFd >= 0) close(ownFd);
  ownFd = -1;
}
