#include "platform/exit_restore.h"

#include <signal.h>

#include <cstdlib>

namespace {

constexpr int kMaxActions = 8;
// Filled before count is raised, so that a handler sees only complete entries.
RestoreAction actions[kMaxActions];
volatile sig_atomic_t count = 0;

constexpr int kFatal[] = {SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGTERM};

void RestoreAndRaise(int sig) {
  RunRestoreActions(false);
  signal(sig, SIG_DFL);
  raise(sig);  // delivered when the handler returns: the signal is blocked until then
}

void AtExit() { RunRestoreActions(true); }

// Only signals still at their default: one that is ignored (nohup) or handled by
// the program (the break signal) keeps what it has.
void CatchFatalSignals() {
  for (int sig : kFatal) {
    struct sigaction old;
    if (sigaction(sig, nullptr, &old) != 0 || old.sa_handler != SIG_DFL) continue;
    struct sigaction sa {};
    sa.sa_handler = RestoreAndRaise;
    sigfillset(&sa.sa_mask);  // no second action run in the middle of the first
    sa.sa_flags = SA_RESETHAND;
    sigaction(sig, &sa, nullptr);
  }
}

}  // namespace

bool AddRestoreAction(RestoreAction action) {
  // Each time: a signal the program has since given back to its default is caught too.
  CatchFatalSignals();
  for (int i = 0; i < count; ++i) {
    if (actions[i] == action) return true;
  }
  if (count == kMaxActions) return false;
  actions[count] = action;
  count = count + 1;
  if (count == 1) std::atexit(AtExit);
  return true;
}

void RunRestoreActions(bool mayWait) {
  for (int i = count - 1; i >= 0; --i) actions[i](mayWait);
}
