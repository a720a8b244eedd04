#include "platform/break_signal.h"

#include <errno.h>
#include <unistd.h>

#include "platform/exit_restore.h"

namespace {

// Written before the handler is installed, read only by it.
volatile BreakHandler current = nullptr;
volatile sig_atomic_t deferring = 0;
volatile sig_atomic_t pending = 0;

// A break's exit status says which signal it was, as a shell reports a program
// that the signal ended (130 for Ctrl-C), so that "plotline ... && next" stops.
void OnBreak(int sig) {
  int saved = errno;
  if (deferring && !pending) {
    pending = sig;
    errno = saved;
    return;
  }
  BreakHandler handler = current;
  if (!handler || handler() == 0) {
    RunRestoreActions(false);  // _exit runs no destructor: the terminal, the serial lines
    _exit(128 + sig);
  }
  errno = saved;
}

}  // namespace

BreakSignal::BreakSignal(BreakHandler handler) : previous(current) {
  current = handler;
  struct sigaction sa {};
  sa.sa_handler = OnBreak;
  sigemptyset(&sa.sa_mask);
  sigaddset(&sa.sa_mask, SIGINT);
  sigaddset(&sa.sa_mask, SIGTERM);
  sa.sa_flags = SA_RESTART;
  if (sigaction(SIGINT, &sa, &oldInt) != 0) {
    current = previous;
    return;
  }
  if (sigaction(SIGTERM, &sa, &oldTerm) != 0) {
    sigaction(SIGINT, &oldInt, nullptr);
    current = previous;
    return;
  }
  installed = true;
}

BreakSignal::~BreakSignal() {
  if (!installed) return;
  sigaction(SIGTERM, &oldTerm, nullptr);
  sigaction(SIGINT, &oldInt, nullptr);
  current = previous;
}

DeferredBreak::DeferredBreak() {
  pending = 0;
  deferring = 1;
}

DeferredBreak::~DeferredBreak() { deferring = 0; }

int DeferredBreak::Pending() { return pending; }
