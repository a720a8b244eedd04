#pragma once
// The plotter that does not answer, told on the error stream while the plot
// waits for it: once after the watch's limit, with what to check, and once
// when it answers again.

#include <functional>
#include <string>

#include "plotting/answerwatch.h"

class SilenceNotice {
 public:
  // where: the port and its device ("COM2 (/dev/ttyUSB0)"); baud: the speed the
  // line runs at; keys: whether a key breaks off (not with -q). A notice on the
  // terminal the console line is on leaves that line, and `resume` writes it
  // again below the notice.
  SilenceNotice(std::string where, long baud, bool keys, std::function<void()> resume);

  // confirmed: the lines the plotter has answered so far; busy: the seconds the
  // plotter is expected to take before it answers the next.
  void Look(unsigned long confirmed, double busy = 0);
  // Seconds without an answer, once the plotter counts as silent; else 0.
  double SilentFor() const;

  // The texts, for the given port, speed, keys and seconds without an answer.
  static std::string SilentText(const std::string& where, long baud, bool keys, double seconds);
  static std::string AnsweredText(double seconds);

 private:
  void Tell(const std::string& text);

  std::string where;
  long baud;
  bool keys;
  std::function<void()> resume;
  AnswerWatch watch;
};
