#pragma once
// The far end of a serial line, played by a test: the master of a pseudo-terminal
// whose slave, held open, the program opens as its COM port.

#include <termios.h>

#include <string>

class SerialFarEnd {
 public:
  // raw: the line starts raw, as a plotter's line is set; else as a fresh
  // terminal is (cooked).
  explicit SerialFarEnd(bool raw = true);
  ~SerialFarEnd();
  SerialFarEnd(const SerialFarEnd&) = delete;
  SerialFarEnd& operator=(const SerialFarEnd&) = delete;

  const std::string& Device() const { return device; }
  // The line's settings, as the program left them, and setting them.
  termios Settings() const;
  bool Set(const termios& t);
  bool Raw() const { return !(Settings().c_lflag & ICANON); }

  // The plotter's ready reply.
  void Ready() { Write("TTTT\r"); }
  void Write(const std::string& s);
  // Takes what came in; answers each complete (framed) line when `answer` is set.
  void Serve(bool answer);

  std::string received;
  int answerLimit = -1;  // lines answered at most; -1: all
  int answered = 0;

 private:
  int master = -1, held = -1;
  int lineFeeds = 0;
  std::string device;
};
