#pragma once
// How far a plot has come and how long it still takes, for a display that is
// refreshed while the plot runs. No I/O: the clock is handed in.
//
// The time left starts as the motion model's and leans more and more on the pace
// the plot has shown against that model: a plotter slower than its model by a
// third makes the rest a third longer too. Between two replies the time left
// counts down with the clock, but not below what the model, at that pace, still
// gives the plot after the line whose reply is awaited: a plotter that stops
// answering (out of paper, paused) has that much at least still to draw. It is
// never less than the line needs for the bytes still to be confirmed either: the
// plot cannot end before they have crossed it.

#include <functional>

class TimeLeft {
 public:
  // Seconds on some steady clock.
  using Clock = std::function<double()>;
  // Refreshes of a display at most this often (s).
  static constexpr double kShowEvery = 0.25;

  // totalBytes: the whole stream's; totalSeconds: the model's time for it;
  // baud: the line's speed, 10 bits a character (0: no floor from the line).
  TimeLeft(long long totalBytes, double totalSeconds, Clock clock, long baud = 0);

  // The first line goes out now.
  void Start();
  // The plotter has confirmed the stream up to `bytes`, which the model reaches
  // after `modelled` seconds; the reply awaited next comes, by the model, after
  // `next` seconds (0: no line is awaited yet). Told of the same point again,
  // the count-down goes on.
  void Confirmed(long long bytes, double modelled, double next = 0);

  // Percent of the stream's bytes confirmed, 0 to 100 (100 only when all are).
  int Percent() const;
  // Seconds still to go, never below 0.
  double SecondsLeft() const;
  // True when a display should be refreshed now; then not again for kShowEvery.
  bool Due();

 private:
  // A new point confirmed: the pace and the end anew.
  void Reckon(long long bytes, double modelled);

  Clock clock;
  long long totalBytes;
  double totalSeconds;
  double secondsPerByte;
  double start = 0;
  long long bytes = 0;
  double lastModelled = 0;
  double pace = 1;         // the plot's time against the model's, as measured
  double end;              // when the plot is expected to end, on the clock
  double least = 0;        // seconds the plot takes at least, the awaited line done
  double lastShown = -1e300;
};
