#pragma once

#include <signal.h>

// The break signal: SIGINT (Ctrl-C) and SIGTERM stand for the DOS Ctrl-Break.
// The handler runs inside the signal handler, so it may use only
// async-signal-safe calls on state prepared in advance. When it returns 0 the
// program ends at once with status 128 + the signal's number (_exit: no buffered
// output is flushed, no destructor runs); any other result lets the program go on.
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

// While one lives, the first break signal only sets a mark (Pending) instead of
// running the handler, so that an output can end as after a key: the closing
// commands sent, the file finished. A second break signal runs the handler.
class DeferredBreak {
 public:
  DeferredBreak();
  ~DeferredBreak();
  DeferredBreak(const DeferredBreak&) = delete;
  DeferredBreak& operator=(const DeferredBreak&) = delete;

  // The signal that asked for the break; 0 while none has.
  static int Pending();
};
