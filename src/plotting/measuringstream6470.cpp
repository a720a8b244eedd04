/*
 * Turns each line handed over into its length and its motion time; the timeline joins the two into
 * the plot's duration.
 */
#include "plotting/measuringstream6470.h"

#include <cstring>

MeasuringStream6470::MeasuringStream6470(const MotionParams& params, long baud)
    : model(params), timeline(baud, params.buffer) {}

int MeasuringStream6470::Send(const char* line) {
  if (!line) return 1;  // a repeat: nothing new on the file, and no repeats are modelled
  const std::size_t n = std::strlen(line);
  ++lines;
  bytes += static_cast<long long>(n) + 2;
  timeline.Line(n, model.Line(std::string_view(line, n)));
  return 1;
}

double MeasuringStream6470::WireSeconds() const {
  // One 8-character line at 10 baud: 10 bytes and 5 reply characters make 15 s.
  return static_cast<double>(bytes + static_cast<long long>(lines) * HandshakeTimeline::kReply) *
         timeline.CharSeconds();
}
