#include "platform/terminal.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include "platform/exit_restore.h"

namespace {

// One terminal per process. The saved mode is written before `taken` is raised, so a
// signal handler that sees `taken` set finds a complete copy. The job-control
// handlers change both, with every other signal blocked.
int tty = -1;
int users = 0;
termios saved;
volatile sig_atomic_t taken = 0;
bool hung_up = false;

void RestoreAction(bool) { terminal_restore(); }

bool Foreground() { return tcgetpgrp(tty) == getpgrp(); }

// Our mode on the terminal: single keys at once, no echo. Takes the mode the
// terminal has now as the one to give back, unless it is held already (the job was
// stopped by SIGSTOP, which no handler sees, and the shell reset the terminal).
// A job sent on in the background holds nothing: the terminal and its mode are the
// foreground's, and changing them would stop us with SIGTTOU.
void Hold() {
  if (tty < 0) return;
  if (!Foreground()) {
    taken = 0;
    return;
  }
  if (!taken) {
    termios mode;
    if (tcgetattr(tty, &mode) != 0) return;
    saved = mode;
    taken = 1;
  }
  termios mode = saved;
  mode.c_lflag &= ~(ICANON | ECHO);
  mode.c_cc[VMIN] = 1;
  mode.c_cc[VTIME] = 0;
  tcsetattr(tty, TCSANOW, &mode);
}

// Ctrl-Z: the terminal goes back to the shell's mode while the job is stopped (a
// shell such as dash does not repair it), and is taken again when it goes on.
struct sigaction previousStop, previousCont;
bool jobControl = false;

void OnStop(int) {
  int err = errno;
  terminal_restore();
  struct sigaction dfl {
  }, ours;
  dfl.sa_handler = SIG_DFL;
  sigaction(SIGTSTP, &dfl, &ours);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  raise(SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);  // stops here until SIGCONT
  sigprocmask(SIG_BLOCK, &stop, nullptr);
  sigaction(SIGTSTP, &ours, nullptr);
  Hold();
  errno = err;
}

// Also after SIGSTOP, and after `fg` of a job that `bg` had sent on in the background.
void OnContinue(int) {
  int err = errno;
  Hold();
  errno = err;
}

void CatchJobControl() {
  struct sigaction old;
  if (sigaction(SIGTSTP, nullptr, &old) != 0 || old.sa_handler != SIG_DFL) return;
  struct sigaction sa {};
  sigfillset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sa.sa_handler = OnStop;
  sigaction(SIGTSTP, &sa, &previousStop);
  sa.sa_handler = OnContinue;
  sigaction(SIGCONT, &sa, &previousCont);
  jobControl = true;
}

void ReleaseJobControl() {
  if (!jobControl) return;
  sigaction(SIGTSTP, &previousStop, nullptr);
  sigaction(SIGCONT, &previousCont, nullptr);
  jobControl = false;
}

void Take() {
  tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  termios probe;
  if (tty >= 0 && tcgetattr(tty, &probe) != 0) {
    close(tty);
    tty = -1;
  }
  if (tty < 0) return;
  AddRestoreAction(RestoreAction);
  sigset_t all, old;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &old);
  // A job started in the background holds nothing until `fg` brings it forward.
  Hold();
  CatchJobControl();
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

void GiveBack() {
  sigset_t all, old;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &old);
  ReleaseJobControl();
  terminal_restore();
  if (tty >= 0) close(tty);
  tty = -1;
  hung_up = false;
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

}  // namespace

void terminal_restore() {
  if (!taken) return;
  taken = 0;
  if (Foreground()) tcsetattr(tty, TCSANOW, &saved);
}

Keyboard::Keyboard() {
  if (users++ == 0) Take();
}

Keyboard::~Keyboard() {
  if (--users == 0) GiveBack();
}

bool Keyboard::HasTerminal() const { return tty >= 0; }

// While the job runs in the background the terminal is not ours: its keys are the
// foreground's, and reading one would stop us with SIGTTIN.
int Keyboard::WaitHandle() const { return hung_up || !taken ? -1 : tty; }

bool Keyboard::KeyWaiting() const {
  if (tty < 0) return false;
  // bash's `fg` of a job that runs in the background gives it the terminal without
  // a SIGCONT: the terminal is taken again once it is seen to be ours.
  if (!taken && Foreground()) {
    sigset_t all, old;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &old);
    Hold();
    sigprocmask(SIG_SETMASK, &old, nullptr);
  }
  if (!taken) return false;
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
