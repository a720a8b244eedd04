#pragma once

#include <cstddef>

#include "plotting/handshaketimeline.h"
#include "plotting/motionmodel.h"
#include "plotting/streams.h"

// A Stream6470 that writes nothing: it counts the lines and bytes that a .647 file
// or the serial line would get, runs each line through the motion model and the
// handshake, and so knows, before anything is plotted, how long the plot takes.
// Always ready.
class MeasuringStream6470 : public Stream6470 {
 public:
  MeasuringStream6470(const MotionParams& params, long baud);

  operator int() override { return 1; }
  int Send(const char* line) override;

  long Lines() const { return lines; }
  // As a .647 file holds them: each line with its CR LF (on the wire, its two LFs).
  long long Bytes() const { return bytes; }
  // The line's own time: every byte, and a ready reply per line, at 10 bits each.
  double WireSeconds() const;
  // From the first byte on the line until the plotter has drawn everything.
  double PlotSeconds() const { return timeline.End(); }
  const MotionModel& Model() const { return model; }

 private:
  MotionModel model;
  HandshakeTimeline timeline;
  long lines = 0;
  long long bytes = 0;
};
