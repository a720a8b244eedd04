#pragma once
// The command plotsim runs against itself, and the signals that end a run.

#include <sys/types.h>

#include <string>
#include <vector>

// While it exists, SIGCHLD, SIGINT, SIGTERM and SIGHUP are caught and their
// numbers written to a pipe, so that the main loop sees them among its other
// events. The earlier dispositions come back with the destructor. Only one may
// exist at a time.
class SignalPipe {
 public:
  SignalPipe();
  ~SignalPipe();
  SignalPipe(const SignalPipe&) = delete;
  SignalPipe& operator=(const SignalPipe&) = delete;

  bool Ok() const { return fds[0] >= 0; }
  // Readable while a caught signal waits to be taken.
  int Fd() const { return fds[0]; }
  // The next caught signal, 0 when none waits.
  int Take();

 private:
  int fds[2] = {-1, -1};
  bool installed = false;
};

// Starts argv (searched in PATH) as a child process. Answers 0 and its pid, or the
// errno of why it could not start.
int StartChild(const std::vector<std::string>& argv, pid_t* pid);

// The child's exit status if it has ended (128 + the signal that ended it), -1 if
// it still runs.
int ChildEnded(pid_t pid);
