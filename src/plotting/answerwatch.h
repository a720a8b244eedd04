#pragma once
// Whether a plotter still answers: a plot waits for each ready reply, and a
// plotter that is switched off, on another line speed or another cable never
// gives one. Told once when it has been silent for a while, and once when it
// answers again; the waiting itself goes on. No I/O: the caller looks at its
// clock and tells what the plotter did.

class AnswerWatch {
 public:
  enum class Event {
    None,
    Silent,    // no answer for Limit() seconds beyond the work expected since the
               // last one (or the start)
    Answered,  // an answer after Silent
  };

  explicit AnswerWatch(double limitSeconds = 10) : limit(limitSeconds) {}

  // mark: a count that moves on with every answer (the lines the plotter has
  // confirmed); now: seconds on a steady clock; busy: seconds the plotter is
  // expected to work before it answers, which the silence begins after.
  Event Look(unsigned long mark, double now, double busy = 0);

  double Limit() const { return limit; }
  bool Silent() const { return silent; }
  // Seconds since the last answer (or the first look).
  double Since(double now) const { return started ? now - last : 0; }

 private:
  double limit;
  bool started = false;
  bool silent = false;
  unsigned long mark = 0;
  double last = 0;
};
