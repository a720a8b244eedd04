#include "plotting/handshaketimeline.h"

HandshakeTimeline::HandshakeTimeline(long baud, int buffer)
    : charSeconds(baud > 0 ? 10.0 / static_cast<double>(baud) : 0), buffer(buffer) {}

double HandshakeTimeline::Accept(double received, double motion) {
  const double start = received > motionEnd ? received : motionEnd;
  motionEnd = start + motion;
  if (buffer == 0) return motionEnd;
  // Room in the plotter's store opens when the line `buffer` - 1 before this one
  // begins to be drawn: then fewer than `buffer` lines are waiting.
  starts.push_back(start);
  if (starts.size() > static_cast<std::size_t>(buffer)) starts.pop_front();
  const double room = starts.front();
  return room > received ? room : received;
}

double HandshakeTimeline::Line(std::size_t chars, double motion) {
  const double received = hostFree + static_cast<double>(chars + 2) * charSeconds;
  hostFree = Accept(received, motion) + kReply * charSeconds;
  return hostFree;
}
