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
bool hung_up = false;
bool exit_hook = false;

void RestoreAtExit() { terminal_restore(); }

// Signals that end the program without a handler of ours (Ctrl-\, a hang-up)
// give the terminal back first and then end it as they would have.
constexpr int kFatal[] = {SIGQUIT, SIGHUP};
struct sigaction previous[sizeof kFatal / sizeof kFatal[0]];

void RestoreAndRaise(int sig) {
  terminal_restore();
  signal(sig, SIG_DFL);
  raise(sig);
}

void CatchFatal() {
  for (size_t i = 0; i < sizeof kFatal / sizeof kFatal[0]; ++i) {
    sigaction(kFatal[i], nullptr, &previous[i]);
    if (previous[i].sa_handler != SIG_DFL) continue;  // ignored (nohup) or the program's own
    struct sigaction sa {};
    sa.sa_handler = RestoreAndRaise;
    sigemptyset(&sa.sa_mask);
    sigaction(kFatal[i], &sa, nullptr);
  }
}

void ReleaseFatal() {
  for (size_t i = 0; i < sizeof kFatal / sizeof kFatal[0]; ++i) {
    if (previous[i].sa_handler == SIG_DFL) sigaction(kFatal[i], &previous[i], nullptr);
  }
}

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
  CatchFatal();
  mode.c_lflag &= ~(ICANON | ECHO);
  mode.c_cc[VMIN] = 1;
  mode.c_cc[VTIME] = 0;
  tcsetattr(tty, TCSANOW, &mode);
}

void GiveBack() {
  if (tty >= 0) ReleaseFatal();
  terminal_restore();
  if (tty >= 0) close(tty);
  tty = -1;
  hung_up = false;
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

int Keyboard::WaitHandle() const { return hung_up ? -1 : tty; }

bool Keyboard::KeyWaiting() const {
  if (tty < 0) return false;
  pollfd p = {tty, POLLIN, 0};
  if (poll(&p, 1, 0) <= 0) return false;
  // A hung-up terminal reads as the end of input, which is no key.
  if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) hung_up = true;
  return (p.revents & POLLIN) && !hung_up;
}

int Keyboard::ReadKey() {
  if (!KeyWaiting()) return -1;
  unsigned char c;
  return read(tty, &c, 1) == 1 ? c : -1;
}
