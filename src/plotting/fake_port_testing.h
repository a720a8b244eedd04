#pragma once
// A serial port for tests, whose far end the test plays.

#include <deque>
#include <string>

#include "plotting/serialparams.h"
#include "plotting/serialport.h"

// A port whose far end the test plays: bytes to receive, and what was sent.
struct FakeLine {
  std::deque<int> in;
  std::string out;
  SerialParams opened;
  int opens = 0;
  int failed = 0;
  int handle = -1;  // the port's wait handle
};

class FakePort : public SerialPort {
 public:
  explicit FakePort(FakeLine& l) : line(l) {}
  int Open(const SerialParams& s) override {
    line.opened = s;
    ++line.opens;
    return 0;
  }
  int GetByte() override {
    if (line.in.empty()) return -1;
    int c = line.in.front();
    line.in.pop_front();
    return c;
  }
  void PutByte(unsigned char c) override { line.out += static_cast<char>(c); }
  int Failed() const override { return line.failed; }
  int WaitHandle() const override { return line.handle; }

 private:
  FakeLine& line;
};
