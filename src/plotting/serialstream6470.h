#pragma once

#include <memory>
#include <string>

#include "plotting/serialport.h"
#include "plotting/streams.h"

struct SerialParams;

// A Stream6470 whose lines go to the plotter over a serial port, framed by line
// feeds, with the plotter's handshake: "TTTT" CR says it is ready for the next
// line, "RRRR" CR asks for the last one again, anything else is ignored. The
// stream is ready while the last complete status line is the ready reply.
//
// One line per handshake: a drawing element can fill several lines at once (a
// circle, a long polyline), and a line completed before the plotter has answered
// the one before waits in the stream until the ready reply comes, instead of
// going out unasked and overrunning the plotter.
class SerialStream6470 : public Stream6470 {
 public:
  // Takes the port and opens it with the settings; whether it opened shows through
  // Failed() and Error(), the stream itself does not look.
  SerialStream6470(const SerialParams& settings, std::unique_ptr<SerialPort> port);
  // Closes the port; sends nothing.
  ~SerialStream6470() override = default;

  // When non-zero the stream reports ready whatever the plotter says, so that
  // closing a plotter that was broken off does not wait for it.
  // Lines still held back go out at once.
  void NoWait(short n) override;
  // Forgets the status received so far; the last line stays.
  void DropStatus();

  // Takes at most one byte from the port and answers readiness. Never waits.
  operator int() override;
  // Sends the line, or repeats the last one when line is null; answers readiness.
  int Send(const char* line) override;
  // The port is lost for good: nothing will ever make the stream ready.
  int Failed() override;

  int WaitHandle() const override { return port->WaitHandle(); }

  const SerialPort& Port() const { return *port; }
  // Lines completed but not yet sent, waiting for the plotter's ready reply.
  int Held() const override { return heldLines; }
  int DropHeld() override;
  // Lines the plotter has answered with its ready reply (a repeated line once).
  unsigned long Confirmed() const { return confirmed; }

 private:
  void Transmit(const char* line);
  void SendHeld();

  static constexpr int kStatus = 6;
  static constexpr int kLast = 140;

  char status[kStatus];
  char last[kLast];
  char* ptr;  // where the next status character goes (the line's own ptr is Stream6470's)
  short noWait;
  std::unique_ptr<SerialPort> port;
  bool awaiting = false;  // a line went out and its ready reply has not come yet
  unsigned long confirmed = 0;
  std::string held;       // lines held back, each ended by a NUL
  int heldLines = 0;
};
