#include "platform/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>

namespace {

// One terminal per process. The saved mode is written before `taken` is raised, so a
// signal handler that sees `taken` set finds a complete copy.
int tty = -1;
int users = 0;
termios saved;
volatile sig_atomic_t taken = 0;
bool exit_hook = false;

void RestoreAtExit() { terminal_restore(); }

int OpenForeground() {
  int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
  // A background job must not change the terminal (it would be stopped by SIGTTOU)
  // nor take the keys meant for the foreground.
  if (tcgetpgrp(fd) != getpgrp()) {
    close(fd);
    return -1;
  }
  return fd;
}

void Take() {
  tty = OpenForeground();
  if (tty < 0) return;
  termios mode;
  if (tcgetattr(tty, &mode) != 0) {
    close(tty);
    tty = -1;
    return;
  }
  saved = mode;
  taken = 1;
  if (!exit_hook) exit_hook = std::atexit(RestoreAtExit) == 0;
  mode.c_lflag &= ~(ICANON | ECHO);
  mode.c_cc[VMIN] = 1;
  mode.c_cc[VTIME] = 0;
  tcsetattr(tty, TCSANOW, &mode);
}

void GiveBack() {
  terminal_restore();
  if (tty >= 0) close(tty);
  tty = -1;
}

}  // namespace

void terminal_restore() {
  if (!taken) return;
  taken = 0;
  tcsetattr(tty, TCSANOW, &saved);
}

Keyboard::Keyboard() {
  if (users++ == 0) Take();
}

Keyboard::~Keyboard() {
  if (--users == 0) GiveBack();
}

bool Keyboard::HasTerminal() const { return tty >= 0; }

bool Keyboard::KeyWaiting() const {
  if (tty < 0) return false;
  pollfd p = {tty, POLLIN, 0};
  if (poll(&p, 1, 0) <= 0) return false;
  // A hung-up terminal reads as the end of input, which is no key.
  return (p.revents & POLLIN) && !(p.revents & (POLLHUP | POLLERR | POLLNVAL));
}

int Keyboard::ReadKey() {
  if (!KeyWaiting()) return -1;
  unsigned char c;
  return read(tty, &c, 1) == 1 ? c : -1;
}
