#pragma once
// A Stream6470 for tests that keeps every line handed to Send.

#include <string>
#include <vector>

#include "plotting/streams.h"

// Ready at once, or only after `busy` polls.
class LineRecorder : public Stream6470 {
 public:
  std::vector<std::string> lines;
  int busy = 0;
  int polls = 0;
  operator int() override {
    ++polls;
    return busy > 0 ? (--busy, 0) : 1;
  }
  int Send(const char* line) override {
    lines.emplace_back(line);
    return 1;
  }
  // Every line, each ended by a line feed.
  std::string All() const {
    std::string all;
    for (auto& l : lines) all += l + "\n";
    return all;
  }
};
