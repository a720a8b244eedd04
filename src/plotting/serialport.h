#pragma once

struct SerialParams;

// A byte-level serial line to the plotter. Each program has its own implementation
// (the DOS-style port with its UART driver, the windowed program's port); the serial
// plotter stream knows only this interface. The destructor closes the line.
class SerialPort {
 public:
  virtual ~SerialPort() = default;

  // Opens the line with the given settings. 0 on success or when already open, 1 when
  // the line could not be opened (Error() then says why). A port that did not open
  // reads no byte and drops every byte written.
  virtual int Open(const SerialParams& settings) = 0;
  // The next received byte (0 to 255), or -1 when none is waiting or the port is
  // closed. Never waits.
  virtual int GetByte() = 0;
  // Sends or queues one byte; does nothing when the port is closed.
  virtual void PutByte(unsigned char c) = 0;
  SerialPort& operator<<(unsigned char c) {
    PutByte(c);
    return *this;
  }

  // Non-zero once the line is lost for good: it could not be opened, the device hung
  // up or failed, or it stopped taking bytes. Nothing will arrive after that.
  virtual int Failed() const { return 0; }
  // A line for the user when Failed(): the COM port, the device and the system's
  // reason, without a line end. "" while the line is fine.
  virtual const char* Error() const { return ""; }
  // A descriptor that becomes readable when a byte may be waiting, for callers that
  // sleep instead of polling; -1 when there is none.
  virtual int WaitHandle() const { return -1; }
};
