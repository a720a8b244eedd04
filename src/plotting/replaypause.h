#pragma once

// Asked between two parts of one drawing element whether its replay should stop
// there for now: a stream that holds lines back for a plotter has enough of them.
class ReplayPause {
 public:
  virtual bool Now() = 0;

 protected:
  ~ReplayPause() = default;
};
