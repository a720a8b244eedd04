/*
 * Runs one COM port over either of two back ends, chosen for the object's lifetime by `fossil`:
 * the com_ routines with the pc:: line state, or a SerialDevice. Open stores the settings and
 * picks the back end; reading, writing and waiting then follow the same choice and do nothing
 * useful until `open` is set. A failed open leaves its reason in `failure` and `failureText`,
 * while errors on an open line are asked from the back end each time, so Failed and Error both go
 * through LineError.
 */
#include "plotline/serial.h"

#include <errno.h>
#include <string.h>

#include <cmath>

#include "platform/console_text.h"
#include "platform/l10n.h"
#include "platform/pc_hardware.h"
#include "platform/serial_inventory.h"
#include "plotline/irqcom.h"

namespace {

// In 16 bits as the verbose line counts it: -s 0 stores port 65535, which is "COM0".
std::string ComName(const SerialParams& s) {
  return "COM" + std::to_string(static_cast<uint16_t>(s.Port + 1));
}

int ParityMode(SerialParams::Parity p) {
  switch (p) {
    case SerialParams::None:
      return COM_NONE;
    case SerialParams::Even:
      return COM_EVEN;
    case SerialParams::Odd:
      return COM_ODD;
    default:
      return 3;
  }
}

}  // namespace

DosSerialPort::~DosSerialPort() {
  if (open && !fossil) {
    EControl.Clean();
    com_deinstall();
  }
}

// Settings outside the table are replaced, not refused: 19200 baud becomes 4800, any stop bit
// count but 1 becomes 2, any size but 8 becomes 7.
LineFormat DosSerialPort::BiosFormat(const SerialParams& s) {
  LineFormat f;
  switch (s.BaudRate) {
    case 1200:
    case 2400:
    case 4800:
    case 9600:
      f.baud = s.BaudRate;
      break;
    default:
      f.baud = 4800;
  }
  f.parity = s.Par == SerialParams::Odd ? 'o' : s.Par == SerialParams::Even ? 'e' : 'n';
  f.stopBits = s.StopBits == 1 ? 1 : 2;
  f.dataBits = s.ByteSize == 8 ? 8 : 7;
  return f;
}

long DosSerialPort::LineBaud(const SerialParams& settings, int fossil) {
  if (fossil) return BiosFormat(settings).baud;
  // The divisor is whole, so the real speed can differ from the one asked for: 12 gives 9600, 7
  // gives 16457.
  return std::lround(115200.0 / com_divisor(settings.BaudRate));
}

int DosSerialPort::Open(const SerialParams& settings) {
  // On an open port new settings are ignored and the call still succeeds.
  if (open) return 0;
  port = settings;
  failure = 0;
  failureText.clear();
  return fossil ? OpenSystem() : OpenBuiltIn();
}

int DosSerialPort::OpenBuiltIn() {
  int com = port.Port + 1;
  int result = com_install(com);
  if (result == 1) {
    SetError(0, Tr("встроенный драйвер работает только с COM1-COM4 (для других портов есть -F)"));
    return 1;
  }
  if (result == 2) {
    SetError(pc::LineError(com) ? pc::LineError(com) : ENODEV, nullptr, pc::LinePath(com));
    return 1;
  }
  if (result != 0) {
    SetError(EBUSY);
    return 1;
  }
  EControl << com_deinstall;
  com_raise_dtr();
  com_set_speed(port.BaudRate);
  com_set_parity(ParityMode(port.Par), port.StopBits);
  if (int err = pc::LineError(com)) {  // the device did not take the settings
    EControl.Clean();
    com_deinstall();
    SetError(err, nullptr, pc::LinePath(com));
    return 1;
  }
  open = true;
  return 0;
}

int DosSerialPort::OpenSystem() {
  std::string path = ComDevicePath(port.Port + 1);
  if (path.empty()) {
    SetError(0, Tr("такого порта нет"));
    return 1;
  }
  int err = device.Open(path.c_str());
  // Each step runs only if the one before succeeded, so `err` keeps the first failure.
  if (!err) err = device.Apply(BiosFormat(port));
  if (!err) err = device.SetModemLines(true, true);
  if (err) {
    device.Close();
    SetError(err, nullptr, path);
    return 1;
  }
  open = true;
  return 0;
}

void DosSerialPort::SetError(int err, const char* text, const std::string& path) {
  // Failed tests for nonzero, so a failure that has only a text is stored as -1.
  failure = err ? err : -1;
  if (text) {
    failureText = text;
  } else {
    failureText = path.empty() ? SerialErrorText(err) : OpenFailureText(path, err, port.Port + 1);
  }
}

int DosSerialPort::LineError() const {
  if (!open) return failure;
  if (fossil) return device.Error();
  pc::Service();  // a hang-up need not raise a signal
  return pc::LineError(port.Port + 1);
}

int DosSerialPort::GetByte() {
  if (!open) return -1;
  if (fossil) {
    int c = device.ReadByte();
    return c < 0 ? -1 : c;
  }
  int c = com_rx();
  if (c < 0) {
    // Only now: while the ring holds bytes the wake-up stays readable.
    pc::DrainWake();
    // A byte may have come between the first look and the drain, which took its wake-up; without
    // this second look it could lie unnoticed.
    c = com_rx();
  }
  return c;
}

void DosSerialPort::PutByte(unsigned char c) {
  if (!open) return;
  if (fossil) {
    device.WriteByte(c);
  } else {
    com_tx(static_cast<char>(c));
  }
}

int DosSerialPort::Failed() const { return LineError() != 0; }

const char* DosSerialPort::Error() const {
  int err = LineError();
  if (!err) return "";
  // Before opening, the code may be -1, which strerror cannot explain, so the stored text is used.
  error = Where() + ": " + (open ? std::string(strerror(err)) : failureText);
  // The pointer is into a member and holds only until the next call that finds an error.
  return error.c_str();
}

std::string DosSerialPort::Where() const {
  std::string path = fossil || port.Port > 3 ? ComDevicePath(port.Port + 1)
                                             : std::string(pc::LinePath(port.Port + 1));
  std::string where = ComName(port);
  if (!path.empty()) where += " (" + ShownName(path) + ")";
  return where;
}

// With the built-in driver, read until GetByte gives -1 before waiting again, as only then is the
// wake-up drained.
int DosSerialPort::WaitHandle() const {
  if (!open) return -1;
  return fossil ? device.Fd() : pc::WakeFd();
}
