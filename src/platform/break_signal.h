#pragma once

#include <signal.h>

// The break signal: SIGINT (Ctrl-C) and SIGTERM stand for the DOS Ctrl-Break.
// The handler runs inside the signal handler, so it may use only
// async-signal-safe calls on state prepared in advance. When it returns 0 the
// program ends at once with status 0 (_exit: no buffered output is flushed, no
// destructor runs); any other result lets the program go on.
using BreakHandler = int (*)();

// Installs handler for the break signal while the object lives; the destructor
// gives back the dispositions and the handler that were there before.
class BreakSignal {
 public:
  explicit BreakSignal(BreakHandler handler);
  ~BreakSignal();
  BreakSignal(const BreakSignal&) = delete;
  BreakSignal& operator=(const BreakSignal&) = delete;

  bool Installed() const { return installed; }

 private:
  struct sigaction oldInt {};
  struct sigaction oldTerm {};
  BreakHandler previous;
  bool installed = false;
};
