#pragma once
// A program on a pseudo-terminal of its own, which is its controlling terminal:
// the screen it writes, the keys it gets, its terminal modes, signals, status.

#include <sys/types.h>
#include <termios.h>

#include <functional>
#include <string>
#include <vector>

#include "support/run.h"

class PtyProgram {
 public:
  struct Options {
    std::vector<std::string> env;  // NAME=value entries (LC_ALL=C.UTF-8 is always set)
    std::function<void()> inChild;  // runs in the child just before exec
  };

  // args[0]: a program of the build's bin directory, a path, or a command found
  // through PATH. The child starts with the default dispositions of the signals
  // a shell gives it (SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGTSTP).
  PtyProgram(const TempDir& dir, const std::vector<std::string>& args,
             const Options& options = {});
  ~PtyProgram();
  PtyProgram(const PtyProgram&) = delete;
  PtyProgram& operator=(const PtyProgram&) = delete;

  bool Started() const { return pid > 0 && master >= 0; }
  // Reads the screen until `want` shows at or after `from`, the program has
  // gone, or ms have passed; `meanwhile` runs between reads (a plotter served).
  bool ReadUntil(const std::string& want, int ms = 10000,
                 const std::function<void()>& meanwhile = {}, size_t from = 0);
  void Type(const std::string& keys);
  // The terminal's local modes (ECHO, ICANON, ...).
  tcflag_t LocalModes() const;
  bool Running();
  // Closes the terminal, as when its window goes away.
  void HangUp();
  void Signal(int sig);
  // The CPU time the program has used, in clock ticks; -1 when unknown.
  long CpuTicks() const;
  // The exit status, 128 + the signal for one that ended it; a program still
  // there after ms is killed. `meanwhile` runs while waiting.
  int Wait(int ms = 10000, const std::function<void()>& meanwhile = {});

  std::string screen;

 private:
  pid_t pid = -1;
  int master = -1;
};
