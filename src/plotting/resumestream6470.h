#pragma once

#include <deque>
#include <functional>
#include <string>

#include "plotting/measuringstream6470.h"
#include "plotting/motionmodel.h"
#include "plotting/streams.h"

// Hands a command stream on to another Stream6470 from one of its lines on, so
// that a plot broken off can go on where it stopped. Lines are counted from 1, as
// a .647 file holds them. Before line `from` the target gets one line of its own:
// the opening commands, the pen the plotter would hold at that point and a pen-up
// move to where the pen would stand. From line 1 everything goes on unchanged.
//
// Optionally each line handed on also goes to a measuring stream, and the stream
// keeps, for every line the target has not yet confirmed, how far the stream and
// the model's time then are: the progress of a plot is read from that.
class ResumeStream6470 : public Stream6470 {
 public:
  // Neither stream is owned; both must outlive this one.
  ResumeStream6470(Stream6470& target, unsigned long from);

  // Every line handed on also goes to tap, and its progress is kept (Confirm).
  void Tap(MeasuringStream6470* tap) { this->tap = tap; }
  using LineFn = std::function<void(const std::string& line)>;
  // With a tap: the text of each line is kept too, until Confirm hands it over.
  void KeepText(bool on) { keepText = on; }
  // Told of each line before `from`: what an earlier plot already drew.
  void OnSkipped(LineFn f) { onSkipped = std::move(f); }

  operator int() override { return *target; }
  int Send(const char* line) override;
  void Sync() override { target->Sync(); }
  int Failed() override { return target->Failed(); }
  void NoWait(short n) override { target->NoWait(n); }
  int Held() const override { return target->Held(); }
  int DropHeld() override { return target->DropHeld(); }
  int WaitHandle() const override { return target->WaitHandle(); }

  // Lines of the whole stream seen so far, those held back included.
  unsigned long Lines() const { return lines; }
  unsigned long From() const { return from; }
  // The line of the whole stream that the target's nth line (from 1) carries;
  // the opening line of a resumed stream stands for line `from`.
  unsigned long Original(unsigned long n) const;

  // Where a tapped stream stands once the target's line `sent` is confirmed.
  struct Progress {
    unsigned long sent = 0;  // the target's lines, the opening line included
    long long bytes = 0;     // handed on up to it, as the tap counts them
    double seconds = 0;      // the model's time when its reply is in
    std::string text;        // the line itself, when kept
  };
  // The progress at the target's nth line; lines up to it are forgotten, each
  // newly confirmed one handed to `each` (its text when kept).
  Progress Confirm(unsigned long n, const LineFn& each = {});
  // The model's time when the reply next awaited is in; 0 when no line awaits one.
  double NextSeconds() const { return unconfirmed.empty() ? 0 : unconfirmed.front().seconds; }

 private:
  int Pass(const char* line);

  Stream6470* target;
  unsigned long from;
  MeasuringStream6470* tap = nullptr;
  bool keepText = false;
  LineFn onSkipped;
  MotionModel skipped;  // the plotter's state over the lines not handed on
  unsigned long lines = 0;
  unsigned long sent = 0;
  std::deque<Progress> unconfirmed;
  Progress confirmed;
};
