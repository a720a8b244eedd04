#pragma once

#include <string>

#include "platform/serial_device.h"
#include "plotting/serialparams.h"
#include "plotting/serialport.h"

// plotline's serial port: the built-in UART driver on the emulated PC, or, with
// fossil (-F), the system's own serial driver on the COM port's device, set up
// as the BIOS serial service would set it (1200 to 9600 baud, 7 or 8 bits).
class DosSerialPort : public SerialPort {
 public:
  explicit DosSerialPort(int fossil) : fossil(fossil) {}
  ~DosSerialPort() override;
  DosSerialPort(const DosSerialPort&) = delete;
  DosSerialPort& operator=(const DosSerialPort&) = delete;

  int Open(const SerialParams& settings) override;
  int GetByte() override;
  void PutByte(unsigned char c) override;
  int Failed() const override;
  const char* Error() const override;
  // The port and its device: "COM2 (/dev/ttyUSB0)".
  std::string Where() const;
  int WaitHandle() const override;

  // The settings the system driver gets with -F, from the BIOS initialisation table.
  static LineFormat BiosFormat(const SerialParams& settings);
  // The speed the line runs at with these settings: the BIOS table's with
  // fossil, else what the UART's divisor makes of the speed given (-s 2,0 is 2
  // baud, not 0).
  static long LineBaud(const SerialParams& settings, int fossil);

 private:
  int OpenBuiltIn();
  int OpenSystem();
  // Remembers why the line could not be opened: an errno value (with what to do
  // about it on path), or 0 with a text of our own.
  void SetError(int err, const char* text = nullptr, const std::string& path = "");
  int LineError() const;

  const int fossil;
  bool open = false;
  SerialParams port;
  SerialDevice device;  // with fossil
  int failure = 0;      // errno of a failed open
  std::string failureText;
  mutable std::string error;
};
