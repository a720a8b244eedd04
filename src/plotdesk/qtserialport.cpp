#include "plotdesk/qtserialport.h"

#include <poll.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QFileInfo>
#include <cerrno>
#include <cstring>

#include "platform/l10n.h"
#include "platform/serial_device.h"
#include "platform/serial_inventory.h"

std::optional<QtLineFormat> LineFormatOf(const SerialParams& s) {
  if (s.BaudRate == 0 || s.ByteSize < 5 || s.ByteSize > 8) return std::nullopt;
  if (s.StopBits != 1 && s.StopBits != 2) return std::nullopt;
  QtLineFormat f;
  f.baud = s.BaudRate;
  f.dataBits = static_cast<QSerialPort::DataBits>(s.ByteSize);
  f.parity = s.Par == SerialParams::None   ? QSerialPort::NoParity
             : s.Par == SerialParams::Even ? QSerialPort::EvenParity
                                           : QSerialPort::OddParity;
  f.stopBits = s.StopBits == 1 ? QSerialPort::OneStop : QSerialPort::TwoStop;
  return f;
}

DeskSerialPort::~DeskSerialPort() {
  if (!device) return;
  // Nothing may reach this object while its members go.
  QObject::disconnect(device.get(), nullptr, nullptr, nullptr);
  if (!device->isOpen()) return;
  device->close();
  guard.Close();
}

bool DeskSerialPort::Drain(int timeoutMs) {
  if (!device || !device->isOpen()) return true;
  const QDeadlineTimer deadline(timeoutMs);
  while (!Failed() && device->bytesToWrite() > 0 && !deadline.hasExpired()) {
    if (!device->waitForBytesWritten(int(deadline.remainingTime()))) break;
  }
  return device->bytesToWrite() == 0;
}

int DeskSerialPort::Open(const SerialParams& settings) {
  if (device) return 0;
  port = settings;
  device = std::make_unique<QSerialPort>();
  path = ComDevicePath(port.Port + 1, chosen);
  if (path.empty()) {
    Lose(Tr("такого порта нет"));
    return 1;
  }
  // Refused, locked against plotline and a second plotdesk, and its settings kept
  // for closing, before QSerialPort changes anything on it.
  if (int err = guard.Hold(path.c_str())) {
    LoseOpen(err);
    return 1;
  }
  // QSerialPort takes a name without a leading "/" for one in /dev; the rule
  // means a path, as it does for plotline.
  device->setPortName(QFileInfo(QString::fromLocal8Bit(path.c_str())).absoluteFilePath());
  device->setReadBufferSize(kQueue);
  if (!device->open(QIODevice::ReadWrite)) {
    // QSerialPort calls a line that another program has locked a permission
    // error; the user should hear that it is busy.
    const bool locked =
        device->error() == QSerialPort::PermissionError && ::access(path.c_str(), R_OK | W_OK) == 0;
    if (locked) {
      LoseOpen(EBUSY);
    } else {
      Lose(device->errorString());
    }
    guard.Close();
    return 1;
  }
  QObject::connect(device.get(), &QSerialPort::errorOccurred, device.get(),
                   [this](QSerialPort::SerialPortError e) { Check(e); });
  const std::optional<QtLineFormat> f = LineFormatOf(port);
  if (!f) return 1;
  bool ok = device->setBaudRate(f->baud);
  ok = device->setDataBits(f->dataBits) && ok;
  ok = device->setParity(f->parity) && ok;
  ok = device->setStopBits(f->stopBits) && ok;
  ok = device->setFlowControl(QSerialPort::NoFlowControl) && ok;
  // A pseudo-terminal (no modem lines) keeps 8 bits without parity whatever it is
  // told, and QSerialPort reads that back as a failure; the line works all the same.
  if (!ok && device->pinoutSignals() == QSerialPort::NoSignal &&
      device->error() == QSerialPort::UnsupportedOperationError) {
    ok = true;
  }
  device->clearError();
  return ok ? 0 : 1;
}

int DeskSerialPort::GetByte() {
  if (!device || !device->isOpen() || Failed()) return -1;
  // Takes in what the device holds without waiting, for callers between two turns
  // of the event loop; "no byte yet" is a time-out, not an error.
  if (device->bytesAvailable() == 0) device->waitForReadyRead(0);
  char c;
  return device->getChar(&c) ? static_cast<unsigned char>(c) : -1;
}

void DeskSerialPort::PutByte(unsigned char c) {
  if (!device || !device->isOpen() || Failed()) return;
  device->putChar(static_cast<char>(c));
  // A frame ends with a line feed: hand it on now rather than at the next turn of
  // the event loop, which the plotter's wait may not reach.
  if (c == '\n' || device->bytesToWrite() >= kQueue) device->flush();
}

bool DeskSerialPort::HungUp() const {
  pollfd p = {int(device->handle()), POLLIN, 0};
  return ::poll(&p, 1, 0) == 1 && (p.revents & (POLLHUP | POLLERR | POLLNVAL));
}

bool LineLostBy(QSerialPort::SerialPortError error, bool hungUp) {
  switch (error) {
    case QSerialPort::ReadError:
    case QSerialPort::ResourceError:
      return hungUp;
    case QSerialPort::WriteError:
      return true;
    default:
      return false;
  }
}

// A hang-up is named as the system names a read from a hung-up line: the text
// QSerialPort gives after such a read is left over from an earlier call.
void DeskSerialPort::Check(QSerialPort::SerialPortError e) {
  const bool hungUp = HungUp();
  if (LineLostBy(e, hungUp)) {
    Lose(hungUp ? QString::fromLocal8Bit(std::strerror(EIO)) : device->errorString());
  } else if (e == QSerialPort::ReadError || e == QSerialPort::ResourceError) {
    // A read that found nothing; the next read takes the port up again.
    device->clearError();
  }
}

// The reason, then what the user can do about it, on lines of its own.
void DeskSerialPort::LoseOpen(int err) {
  QString text = QString::fromStdString(OpenFailureText(path, err, port.Port + 1));
  // Here the device need not come from the environment.
  if (err == ENOENT) {
    text += QString::fromUtf8(Tr("\n  Устройство порта выбирается в «Файл» ▸ «Настроить плоттер»."));
  }
  Lose(text);
}

void DeskSerialPort::Lose(const QString& why) {
  if (!reason.isEmpty()) return;
  reason = why.isEmpty() ? QString(Tr("ошибка устройства")) : why;
  // A hung-up descriptor is always readable: the device's own notifier would read
  // nothing from it again and again for as long as the line stays open. Closed
  // after the current signal, not from inside the device's own handler.
  if (device && device->isOpen()) {
    QSerialPort* d = device.get();
    QMetaObject::invokeMethod(
        d,
        [d] {
          QObject::disconnect(d, nullptr, nullptr, nullptr);
          d->close();
        },
        Qt::QueuedConnection);
  }
}

const char* DeskSerialPort::Error() const {
  if (reason.isEmpty()) return "";
  error = Where() + ": " + reason.toStdString();
  return error.c_str();
}

std::string DeskSerialPort::Where() const {
  std::string where = "COM" + std::to_string(port.Port + 1);
  if (!path.empty()) where += " (" + path + ")";
  return where;
}
