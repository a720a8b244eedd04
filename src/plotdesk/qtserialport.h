#pragma once
// plotdesk's serial port: the COM port's device through QSerialPort. The bytes
// come in while the dialogs' event loops run; reading one never waits for it.

#include <QSerialPort>
#include <QString>
#include <memory>
#include <optional>
#include <string>

#include "platform/serial_device.h"
#include "plotting/serialparams.h"
#include "plotting/serialport.h"

// The line format that the settings ask for, in QSerialPort's terms.
struct QtLineFormat {
  qint32 baud;
  QSerialPort::DataBits dataBits;
  QSerialPort::Parity parity;
  QSerialPort::StopBits stopBits;
};

// The format for the settings: parity "n" for None, "e" for Even, "o" for any other
// value; nothing when the speed, data bits (5 to 8) or stop bits (1 or 2) cannot be
// set on a line.
std::optional<QtLineFormat> LineFormatOf(const SerialParams& settings);

// Whether an error that QSerialPort reports loses the line. Its text after a read
// that found nothing is whatever errno someone else left (EAGAIN from the event
// loop's own reads, for one): only the port's own state, a hang-up or an error
// condition on its descriptor, tells a read or resource error from a quiet line.
// A write that failed did fail.
bool LineLostBy(QSerialPort::SerialPortError error, bool hungUp);

class DeskSerialPort : public SerialPort {
 public:
  // The receive buffer; the transmit side never holds more than one framed line.
  static constexpr int kQueue = 1024;
  // How long Drain waits, at most, for the plotter's closing line to leave.
  static constexpr int kDrainMs = 3000;

  // chosen: the device picked for the port in the serial dialog; the
  // CM6470_COM<n> variable still wins (ComDevicePath).
  explicit DeskSerialPort(std::string chosen = "") : chosen(std::move(chosen)) {}
  // Closes the device and puts back the settings it had before Open. Never
  // waits: bytes still queued are dropped (Drain first).
  ~DeskSerialPort() override;
  DeskSerialPort(const DeskSerialPort&) = delete;
  DeskSerialPort& operator=(const DeskSerialPort&) = delete;

  // 0 when open (or already opened), 1 otherwise. A device that opened but did not
  // take the settings stays open with the ones it had and still answers 1; only a
  // device that could not be opened counts as Failed().
  int Open(const SerialParams& settings) override;
  int GetByte() override;
  void PutByte(unsigned char c) override;
  int Failed() const override { return !reason.isEmpty(); }
  const char* Error() const override;
  // The port and its device, once Open has found it: "COM2 (/dev/ttyUSB0)".
  std::string Where() const;
  // Sends what is still queued (the closing line of a plot, usually), waiting at
  // most timeoutMs; true when nothing is left.
  bool Drain(int timeoutMs);
  // The device, once Open has made it; null before.
  QIODevice* Device() const { return device.get(); }

 private:
  // Remembers why the line is gone and stops watching it.
  void Lose(const QString& why);
  void LoseOpen(int err);
  bool HungUp() const;
  void Check(QSerialPort::SerialPortError e);

  SerialDevice guard;                   // holds the lock and the settings to put back
  std::unique_ptr<QSerialPort> device;  // null until Open
  SerialParams port;
  std::string chosen;
  std::string path;
  QString reason;  // why the line could not be opened or was lost; empty while fine
  mutable std::string error;
};
