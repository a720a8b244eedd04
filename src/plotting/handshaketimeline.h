#pragma once
// When a plotter that paces its host by a ready reply per line answers each line,
// and when a plot through it ends: the line carries one character at a time at 10
// bits a character, the host sends a line as soon as the reply to the one before
// has reached it, and the plotter answers a line once it can take the next.
// Seconds from the first character of the first line.

#include <cstddef>
#include <deque>

class HandshakeTimeline {
 public:
  // Characters in the ready reply ("TTTT" and CR).
  static constexpr int kReply = 5;

  // buffer: lines the plotter takes while it still draws (0: it answers a line
  // once it has drawn it).
  HandshakeTimeline(long baud, int buffer);

  // The plotter's side: a line has fully arrived at `received` and its motion takes
  // `motion`; answers when the plotter sends its ready reply.
  double Accept(double received, double motion);

  // The whole conversation: the host sends a line of `chars` characters (its two
  // framing line feeds not counted); answers when its ready reply has reached the
  // host.
  double Line(std::size_t chars, double motion);

  // When the plotter has drawn everything and the host has its last reply.
  double End() const { return motionEnd > hostFree ? motionEnd : hostFree; }
  // Seconds a character takes on the line.
  double CharSeconds() const { return charSeconds; }

 private:
  double charSeconds;
  int buffer;
  double motionEnd = 0;       // the plotter is done with every line taken
  double hostFree = 0;        // the host may send its next line
  std::deque<double> starts;  // when the last `buffer` lines began to be drawn
};
