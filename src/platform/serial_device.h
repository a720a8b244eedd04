#pragma once

#include <string>

#include "platform/saved_line_settings.h"

// The environment variable that names the device of COMn: "CM6470_COM<n>".
std::string ComVariableName(int n);

// The device that stands for COMn (n = 1 to 8): the value of the environment
// variable CM6470_COM<n> when it is set and not empty, else chosen when it is not
// empty (the device a user picked for the port), else /dev/ttyS<n-1>. Empty for
// any other n.
std::string ComDevicePath(int n, const std::string& chosen = "");

// True when path is the controlling terminal of this process (the user's own
// screen and keyboard, also as /dev/tty): never a line to a plotter.
bool IsControllingTerminal(const char* path);

// SerialDevice::Open's answer, beside the errno values, for a device that is the
// controlling terminal.
constexpr int kControllingTerminal = 0x10000;
// The system's reason for an errno value, or ours for kControllingTerminal.
const char* SerialErrorText(int err);

// Format of the line: speed in baud, 5 to 8 data bits, parity 'n', 'e', 'o',
// 'm' (mark) or 's' (space), 1 or 2 stop bits.
struct LineFormat {
  long baud = 9600;
  int dataBits = 8;
  char parity = 'n';
  int stopBits = 1;
};

// A serial device in raw mode. Reading and writing never wait for long and use
// only async-signal-safe calls, so that they can run from a signal handler.
// Results are 0 or an errno value.
class SerialDevice {
 public:
  // How long a write waits for a device that takes no bytes before it counts as stuck.
  static constexpr int kStuckMs = 10000;

  SerialDevice() = default;
  ~SerialDevice();
  SerialDevice(const SerialDevice&) = delete;
  SerialDevice& operator=(const SerialDevice&) = delete;

  // Opens the device without waiting for carrier and puts it in raw mode. The input
  // already waiting is kept: the plotter's first reply may be in it. The program's
  // controlling terminal is refused (kControllingTerminal).
  int Open(const char* path);
  // Opens, refuses and locks the device as Open does and remembers its settings,
  // but changes nothing: for a device that another layer (QSerialPort) drives,
  // whose settings Close then puts back.
  int Hold(const char* path);
  // Puts the device's settings back as Open found them, once the output still
  // queued has left (within SavedLineSettings::kDrainMs), and closes it. The
  // settings come back also when the program ends without closing it.
  void Close();
  bool IsOpen() const { return fd >= 0; }
  int Fd() const { return fd; }

  // Sets speed and format. A device without modem lines (a pseudo-terminal) may
  // read the settings back differently, which is accepted; on a real serial device
  // a setting that does not hold is EINVAL.
  int Apply(const LineFormat& format);
  // Sets DTR and RTS where the device has them.
  int SetModemLines(bool dtr, bool rts);
  // The TIOCM_* bits of the modem lines, or -1 when the device has none.
  int ModemLines() const;
  bool HasModemLines() const { return modemLines; }

  // The next byte (0 to 255), -1 when none is waiting, -2 when the line is lost
  // (hung up or failed; Error() says why).
  int ReadByte();
  // Sends one byte, waiting at most timeoutMs for room; ETIMEDOUT when the device
  // takes nothing in that time (the line counts as lost then).
  int WriteByte(unsigned char c, int timeoutMs = kStuckMs);
  // Raises SIGIO in this process when input arrives.
  int EnableSignal();

  // The errno of the failure that lost the line, 0 while it is fine.
  int Error() const { return error; }
  // Marks the line as lost (for a failure found elsewhere); keeps the first reason.
  void Fail(int err) {
    if (!error) error = err;
  }

 private:
  int fd = -1;
  int error = 0;
  bool modemLines = false;
  SavedLineSettings saved;
};
