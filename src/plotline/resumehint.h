#pragma once
// The hint after a plot that ended early: the line it stopped at and the command
// that goes on from there, on the error stream. Ready in advance, so that the
// break handler can write it from inside the signal handler.

#include <atomic>
#include <string>

#include "plotline/resumecommand.h"

class ResumeHint {
 public:
  // The command of this run; until then there is no hint.
  void Arm(const ResumeCommand& command);
  // The first line of the whole stream the plotter has not confirmed; 0: the
  // plot is complete, or has not begun to be sent (nothing to go on with).
  void At(unsigned long line) { stopped.store(line, std::memory_order_relaxed); }
  unsigned long Line() const { return stopped.load(std::memory_order_relaxed); }

  // The hint for the line as it goes to the console: the text in the locale's
  // character set, the command's words as given; it ends with a line feed.
  std::string Text(unsigned long line) const;
  // Writes the hint for the current line to the error stream in the locale's
  // character set, if there is one; async-signal-safe.
  void WriteNow() const;

 private:
  static constexpr std::size_t kText = 4096;

  const ResumeCommand* command = nullptr;
  // The console text around the two numbers: before, between, after.
  char parts[3][kText] = {};
  std::atomic<unsigned long> stopped{0};
};

// The one hint of a plotline run.
extern ResumeHint resumeHint;
