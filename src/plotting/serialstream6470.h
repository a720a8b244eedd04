#pragma once

#include <memory>

#include "plotting/serialport.h"
#include "plotting/streams.h"

struct SerialParams;

// A Stream6470 whose lines go to the plotter over a serial port, framed by line
// feeds, with the plotter's handshake: "TTTT" CR says it is ready for the next
// line, "RRRR" CR asks for the last one again, anything else is ignored. The
// stream is ready while the last complete status line is the ready reply.
class SerialStream6470 : public Stream6470 {
 public:
  // Takes the port and opens it with the settings; whether it opened shows through
  // Failed() and Error(), the stream itself does not look.
  SerialStream6470(const SerialParams& settings, std::unique_ptr<SerialPort> port);
  // Closes the port; sends nothing.
  ~SerialStream6470() override = default;

  // When non-zero the stream reports ready whatever the plotter says, so that
  // closing a plotter that was broken off does not wait for it.
  void NoWait(short n) { noWait = n; }
  // Forgets the status received so far; the last line stays.
  void DropStatus();

  // Takes at most one byte from the port and answers readiness. Never waits.
  operator int() override;
  // Sends the line, or repeats the last one when line is null; answers readiness.
  int Send(const char* line) override;
  // The port is lost for good: nothing will ever make the stream ready.
  int Failed() override;

  const SerialPort& Port() const { return *port; }

 private:
  static constexpr int kStatus = 6;
  static constexpr int kLast = 140;

  char status[kStatus];
  char last[kLast];
  char* ptr;  // where the next status character goes (the line's own ptr is Stream6470's)
  short noWait;
  std::unique_ptr<SerialPort> port;
};
