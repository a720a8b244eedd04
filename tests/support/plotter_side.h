#pragma once
// The plotter's side of a test: what the plotter must get (the stream that
// plotline -o writes), and the emulator that records what it got.

#include <sys/types.h>

#include <string>
#include <vector>

#include "support/run.h"

// What plotline -q -o writes for the drawing `input` (a name relative to dir:
// plotline takes a leading "/" for an option word); "plotline failed: " and its
// error stream when it failed.
std::string SavedStream(const std::string& dir, const std::string& input);

// plotline with `args` as plotsim's command, plotsim recording into dir/got.647
// with its own options (faults) first.
RunResult PlotThroughPlotsim(const TempDir& dir, const std::vector<std::string>& simOptions,
                             const std::vector<std::string>& args);

// The emulator serving alone on a pseudo-terminal (plotsim -f -q -o record and
// the faults), for a program that opens the device itself.
class PlotsimServer {
 public:
  PlotsimServer(const std::string& record, const std::vector<std::string>& faults = {});
  // Kills the emulator when it is still there.
  ~PlotsimServer();
  PlotsimServer(const PlotsimServer&) = delete;
  PlotsimServer& operator=(const PlotsimServer&) = delete;

  // The pseudo-terminal it serves; "" when it did not start.
  const std::string& Device() const { return device; }
  // Waits up to ms for the emulator to end, as it does once the host has closed
  // the line; true when it ended with status 0.
  bool Finished(int ms = 10000);

 private:
  pid_t pid = -1;
  std::string device;
};
